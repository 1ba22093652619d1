// An application's image comes from its desktop entry, by the entry's own bytes or from
// the icon theme, else the bundled symbol; never from its bundle path made text, never
// from anything but a regular file of a bounded size, and never waiting on a FIFO.

#include "Applications/ApplicationIcon.h"
#include "TestSupport/TempTree.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto::test {
namespace {

QByteArray png(const QColor& color, int edge = 16) {
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

InstalledApplication withIcon(std::optional<std::string> icon) {
    InstalledApplication app;
    app.path = RawPath("/opt/b\xff"
                       "undle");
    app.desktop = InstalledApplication::Desktop{};
    app.desktop->icon = std::move(icon);
    return app;
}

QColor centre(const QImage& image) {
    return QColor(image.convertToFormat(QImage::Format_ARGB32).pixel(image.width() / 2, image.height() / 2));
}

TEST(ApplicationIconTests, TheEntrysIconFileByItsBytesOrThroughALink) {
    TempTree tree;
    // A name that is not UTF-8, in red, beside a bundle whose text form leads elsewhere.
    tree.writeFile("ic\xff"
                   "on.png",
                   png(Qt::red).toStdString());
    tree.makeSymlink("link.png", tree.root() + "/ic\xff"
                                               "on.png");
    for (const std::string& path : {tree.root() + "/ic\xff" + "on.png", tree.root() + "/link.png"}) {
        SCOPED_TRACE(path);
        const QImage image = applicationImage(withIcon(path), {});
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(centre(image), QColor(Qt::red));
    }
    // A large picture comes down to the icon's edge.
    tree.writeFile("big.png", png(Qt::blue, 300).toStdString());
    const QImage big = applicationImage(withIcon(tree.root() + "/big.png"), {});
    EXPECT_EQ(big.size(), QSize(iconEdge, iconEdge));
    EXPECT_FALSE(applicationPlaceholder().isNull());
}

TEST(ApplicationIconTests, ThemeNamesFromTheSearchFolders) {
    TempTree tree;
    tree.writeFile("icons/hicolor/48x48/apps/org.example.Red.png", png(Qt::red).toStdString());
    tree.writeFile("icons/Breeze/apps/48/green.png", png(Qt::green).toStdString());
    tree.writeFile("icons/Breeze/48x48/apps/org.example.Red.png", png(Qt::yellow).toStdString());
    tree.writeFile("icons/hicolor/scalable/apps/vector.svg",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                   R"(<rect width="10" height="10" fill="#0000ff"/></svg>)");
    const IconSearch plain{{QString::fromStdString(tree.root() + "/icons")}, {}};
    const IconSearch breeze{plain.folders, {QStringLiteral("Breeze")}};
    const struct {
        const char* why;
        std::string icon;
        const IconSearch* search;
        std::optional<QColor> colour; // none: no image
    } cases[] = {
        {"hicolor's", "org.example.Red", &plain, QColor(Qt::red)},
        {"the theme's own first", "org.example.Red", &breeze, QColor(Qt::yellow)},
        {"a theme laid out by context", "green", &breeze, QColor(Qt::green)},
        {"with its extension", "org.example.Red.png", &plain, QColor(Qt::red)},
        {"a scalable image", "vector", &plain, QColor(Qt::blue)},
        {"a name no theme has", "brevanto-no-such-icon", &plain, std::nullopt},
        {"a name with a folder", "../icons/hicolor/48x48/apps/org.example.Red", &plain, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QImage image = applicationImage(withIcon(c.icon), *c.search);
        EXPECT_EQ(image.isNull(), !c.colour.has_value());
        if (c.colour && !image.isNull()) {
            EXPECT_EQ(centre(image), *c.colour);
        }
    }
}

TEST(ApplicationIconTests, OnlyRegularFilesWithinTheLimitAndNeverAWaitOnAFifo) {
    TempTree tree;
    const std::string fifo = tree.root() + "/icon.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    tree.makeDirectory("folder.png");
    tree.writeFile("huge.png", std::string(static_cast<size_t>(iconFileLimit) + 1, 'x'));
    tree.writeFile("text.png", "not an image");
    tree.makeDirectory("icons/hicolor/48x48/apps");
    ASSERT_EQ(::mkfifo((tree.root() + "/icons/hicolor/48x48/apps/themed.png").c_str(), 0600), 0);

    // Opening a FIFO for reading waits for a writer for ever: were it opened so, this
    // test would not end.
    for (const std::string& icon :
         {fifo, tree.root() + "/folder.png", tree.root() + "/huge.png", tree.root() + "/text.png",
          tree.root() + "/none.png", std::string("themed")}) {
        SCOPED_TRACE(icon);
        EXPECT_TRUE(applicationImage(withIcon(icon), {{QString::fromStdString(tree.root() + "/icons")}, {}})
                        .isNull());
    }
    EXPECT_TRUE(applicationImage(withIcon(std::nullopt), {}).isNull());
}

} // namespace
} // namespace brevanto::test
