/*
 * Checks the texts a status line reports and how it shortens a title that is too long. Each test
 * builds its items by hand, passes them to the line with a total and a unit style, and reads back
 * either the whole list of texts or the elided title.
 */
#include "FakePaneHost.h"
#include "Pictures.h"
#include "VisualTreeBuilder.h"
#include "Visualization/VisualStatusLine.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

// With withNode false the item has no node at all, so flags goes unused.
VisualItem itemWith(QString title, std::int64_t bytes, NodeFlags flags, bool withNode = true) {
    VisualItem item;
    item.title = std::move(title);
    item.bytes = bytes;
    item.depth = 1;
    if (withNode) {
        item.node =
            VisualTreeBuilder::node(5, 1, "x", NodeKind::directory, bytes, std::nullopt, std::nullopt);
        item.node->flags = flags;
    }
    return item;
}

TEST(VisualStatusLineTest, RowsOfHintItemShareAndBadges) {
    const test::EnglishTexts english;
    VisualStatusLine line(QStringLiteral("Click to select, double-click to open."));
    EXPECT_EQ(line.texts(), QStringList{QStringLiteral("Click to select, double-click to open.")});

    // The share is the item's bytes out of the total passed beside it: 256 of 1000 gives 25.6%.
    line.show(itemWith(QStringLiteral("Photos"), 256, {NodeFlags::mountPointSkipped, NodeFlags::excluded}),
              1000, ByteUnitStyle::decimal);
    EXPECT_EQ(line.texts(),
              (QStringList{QStringLiteral("Photos"), QStringLiteral("256 bytes"), QStringLiteral("25.6%"),
                           QStringLiteral("Other volume · Excluded")}));

    // An empty root: no share. An item without a node: never badges.
    line.show(itemWith(QStringLiteral("Photos"), 0, {}), 0, ByteUnitStyle::decimal);
    EXPECT_EQ(line.texts(), (QStringList{QStringLiteral("Photos"), QStringLiteral("0 bytes")}));
    line.show(itemWith(QStringLiteral("Other items"), 100, {}, false), 1000, ByteUnitStyle::decimal);
    EXPECT_EQ(line.texts(), (QStringList{QStringLiteral("Other items"), QStringLiteral("100 bytes"),
                                         QStringLiteral("10.0%")}));

    // Binary units divide by 1024, so 1536 bytes read 1.50 KiB. The total of 0 drops only the
    // share, and the size keeps index 1.
    line.show(itemWith(QStringLiteral("Photos"), 1536, {}), 0, ByteUnitStyle::binary);
    EXPECT_EQ(line.texts()[1], QStringLiteral("1.50 KiB"));
}

TEST(VisualStatusLineTest, ALongTitleKeepsBothEnds) {
    VisualStatusLine line(QStringLiteral("hint"));
    const QString title =
        QStringLiteral("beginning-") + QString(200, QLatin1Char('m')) + QStringLiteral("-ending");
    line.show(itemWith(title, 10, {}), 100, ByteUnitStyle::decimal);
    // The title has 10 + 200 + 7 = 217 characters. The cut must fall in the middle and leave an
    // ellipsis (U+2026) there, with the start and the end still readable.
    const QString shown = line.elidedTitle(200);
    EXPECT_LT(shown.size(), title.size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("beg"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ending"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    line.resize(400, line.sizeHint().height());
    test::Pictures::grab(line, QStringLiteral("status-line-long-title"));
}

} // namespace
} // namespace brevanto
