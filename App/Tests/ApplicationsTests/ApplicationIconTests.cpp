// An application's image comes from its desktop entry, by the entry's own bytes, else
// the bundled symbol; never from its bundle path made text.

#include "Applications/ApplicationIcon.h"
#include "TestSupport/TempTree.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

QImage imageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ApplicationIconTests, TheEntrysIconFileByItsBytesElseTheBundledSymbol) {
    TempTree tree;
    // A name that is not UTF-8, in red, beside a bundle whose text form leads elsewhere.
    const std::string icon = tree.root() + "/ic\xff"
                                           "on.png";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    tree.writeFile("ic\xff"
                   "on.png",
                   png.toStdString());

    InstalledApplication app;
    app.path = RawPath(tree.root() + "/b\xff"
                                     "undle");
    app.desktop = InstalledApplication::Desktop{};
    app.desktop->icon = icon;
    QImage drawn = imageOf(applicationIcon(app, {}));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(QColor(drawn.pixel(8, 8)), QColor(Qt::red));

    struct Case {
        const char* why;
        std::optional<std::string> icon;
    };
    for (const Case& c : std::vector<Case>{{"no entry icon", std::nullopt},
                                           {"a missing file", tree.root() + "/none.png"},
                                           {"a name no theme has", "brevanto-no-such-icon"}}) {
        SCOPED_TRACE(c.why);
        app.desktop->icon = c.icon;
        QImage fallback = imageOf(applicationIcon(app, {}));
        EXPECT_FALSE(fallback.isNull());
        EXPECT_NE(QColor(fallback.pixel(8, 8)), QColor(Qt::red));
    }
}

} // namespace
} // namespace brevanto::test
