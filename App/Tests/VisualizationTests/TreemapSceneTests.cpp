// The treemap scene on hand-built visual trees: the unlisted rest of a folder, nesting
// and headers, folded tiles and their counts, the order of synthetic identifiers, colour
// indices and sizes near the limits of Int64.

#include "VisualTreeBuilder.h"
#include "Visualization/TreemapScene.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevanto;

namespace {

constexpr auto maxBytes = std::numeric_limits<std::int64_t>::max();

std::vector<std::int64_t> idsOf(const std::vector<TreemapTileShape>& tiles) {
    std::vector<std::int64_t> ids;
    for (const auto& tile : tiles)
        ids.push_back(tile.item.id);
    return ids;
}

// The slack takes up rounding, as the edges come from divided areas and can miss the outer edge by
// a tiny fraction.
bool inside(const LayoutRect& inner, const LayoutRect& outer) {
    constexpr double slack = 1e-9;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.maxY() <= outer.maxY() + slack;
}

} // namespace

TEST(TreemapScene, AFolderWithoutListedChildrenIsOneOtherItemsTileFillingTheInset) {
    VisualTreeBuilder folder("/data", 1000);
    const auto tiles = TreemapScene::build(folder.tree(), {200, 100});
    ASSERT_EQ(tiles.size(), 1u);
    const TreemapTileShape& tile = tiles[0];
    // An inset of 1 on each side leaves 198 × 98 of 200 × 100. No child is listed, so all 1000
    // bytes are the rest, and that tile takes the first synthetic id, -1.
    EXPECT_EQ(tile.rect, (LayoutRect{1, 1, 198, 98}));
    EXPECT_EQ(tile.item.id, -1);
    EXPECT_EQ(tile.item.title, QStringLiteral("Other items"));
    EXPECT_FALSE(tile.item.node);
    EXPECT_EQ(tile.item.bytes, 1000);
    EXPECT_EQ(tile.item.depth, 1);
    EXPECT_EQ(tile.item.colorIndex, 0);
    EXPECT_FALSE(tile.item.groupCount);
    EXPECT_FALSE(tile.headerHeight);

    VisualTreeBuilder empty("/empty", 0);
    EXPECT_TRUE(TreemapScene::build(empty.tree(), {200, 100}).empty());
    // The inset uses up the whole width of 2, and with a height of 1.5 less than nothing is left,
    // so there is no area to lay out.
    EXPECT_TRUE(TreemapScene::build(folder.tree(), {2, 100}).empty());
    EXPECT_TRUE(TreemapScene::build(folder.tree(), {200, 1.5}).empty());
}

// The children add up to 150 of 100, so the rest would be -50. It counts as none, and the two
// files share the whole area between them.
TEST(TreemapScene, NoRestWhenTheChildrenWeighMoreThanTheirParent) {
    VisualTreeBuilder folder("/data", 100);
    const auto a = folder.file(folder.rootID(), "a.bin", 80);
    const auto b = folder.file(folder.rootID(), "b.bin", 70);
    const auto tiles = TreemapScene::build(folder.tree(), {102, 102});
    EXPECT_EQ(idsOf(tiles), (std::vector<std::int64_t>{a, b}));
    EXPECT_EQ(tiles[0].item.title, QStringLiteral("a.bin"));
    ASSERT_TRUE(tiles[0].item.node);
    EXPECT_EQ(tiles[0].item.node->id, a);
    EXPECT_EQ(tiles[1].item.colorIndex, 1);
}

TEST(TreemapScene, AFolderTileNestsItsChildrenBelowAHeaderWhenItIsLargeEnough) {
    struct Case {
        double width;
        double height;
        NodeKind kind;
        // A header of 0 and no header are different answers: 0 means that tiles are nested without
        // a title strip, absent that nothing is nested.
        std::optional<double> header; // absent: the tile holds no nested tiles
        double nestedTop;             // below the tile's top edge
    };
    const Case cases[] = {
        {100, 50, NodeKind::directory, 0, 2},   // 40 to 56 high: no header
        {100, 40, NodeKind::directory, 0, 2},   // exactly the lowest that nests
        {100, 56, NodeKind::directory, 16, 16}, // high enough for a header
        {100, 39, NodeKind::directory, {}, 0},  // too low
        {47, 100, NodeKind::directory, {}, 0},  // too narrow
        {100, 100, NodeKind::file, {}, 0},      // files never nest
        {100, 100, NodeKind::symlink, {}, 0},   // nor do links
    };
    for (const Case& c : cases) {
        VisualTreeBuilder tree("/data", 1000);
        const auto folder = tree.add(tree.rootID(), "inner", c.kind, 1000);
        const auto child = tree.file(folder, "inside.txt", 1000);
        // The 2 added each way make up for the inset, so the only child, which weighs as much as
        // the root, gets exactly the size of the case.
        const auto tiles = TreemapScene::build(tree.tree(), {c.width + 2, c.height + 2});
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ASSERT_FALSE(tiles.empty());
        EXPECT_EQ(tiles[0].rect, (LayoutRect{1, 1, c.width, c.height}));
        EXPECT_EQ(tiles[0].headerHeight, c.header);
        if (!c.header) {
            EXPECT_EQ(tiles.size(), 1u);
            continue;
        }
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_EQ(tiles[1].item.id, child);
        EXPECT_EQ(tiles[1].item.depth, 2);
        // Nested tiles keep 2 free at the left, right and bottom, and at the top either 2 or the
        // header. For 100 × 56 that is {3, 17, 96, 38}, 38 being 56 less 16 and 2.
        EXPECT_EQ(tiles[1].rect, (LayoutRect{3, 1 + c.nestedTop, c.width - 4, c.height - c.nestedTop - 2}));
    }

    // A folder with no listed children stays one tile.
    VisualTreeBuilder tree("/data", 1000);
    tree.folder(tree.rootID(), "unlisted", 1000);
    const auto tiles = TreemapScene::build(tree.tree(), {202, 202});
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_FALSE(tiles[0].headerHeight);
}

TEST(TreemapScene, SyntheticIdentifiersFollowTheLevelsAndAFoldedRestIsCounted) {
    // The titles checked below have English words and plurals, so the locale is fixed.
    EnglishLocale english;
    // 100 × 100 points for 10,000 bytes: one square point per byte.
    VisualTreeBuilder tree("/data", 10000);
    const auto a = tree.folder(tree.rootID(), "a", 9940);
    tree.file(tree.rootID(), "t1", 30);
    tree.file(tree.rootID(), "t2", 10);
    // The first level's rest (20 bytes) is below 80 square points and folds with t1 and t2.
    const auto a1 = tree.file(a, "a1", 9000);
    tree.file(a, "a2", 1);
    // Inside `a`, 939 bytes are unlisted and big enough for a tile; a2 folds.
    const auto tiles = TreemapScene::build(tree.tree(), {102, 102});

    // Ids are given out level by level, while the tiles of a folder come right after it. The first
    // level uses -1 for its rest, which then folds and has no tile, and -2 for the folded tile;
    // the level inside `a` goes on with -3 and -4.
    EXPECT_EQ(idsOf(tiles), (std::vector<std::int64_t>{a, a1, -3, -4, -2}));
    EXPECT_EQ(tiles[0].headerHeight, 16);
    EXPECT_EQ(tiles[2].item.title, QStringLiteral("Other items"));
    EXPECT_EQ(tiles[2].item.bytes, 939);
    EXPECT_FALSE(tiles[2].item.groupCount);
    EXPECT_EQ(tiles[3].item.title, QStringLiteral("1 smaller item"));
    EXPECT_EQ(tiles[3].item.groupCount, 1);
    // Folded are t1 (30), t2 (10) and the rest of 20 bytes, 10,000 less 9,940, 30 and 10. The rest
    // counts as one item, which makes 3 items and 60 bytes.
    EXPECT_EQ(tiles[4].item.title, QStringLiteral("3 smaller items"));
    EXPECT_EQ(tiles[4].item.groupCount, 3);
    EXPECT_EQ(tiles[4].item.bytes, 60);
    EXPECT_FALSE(tiles[4].item.node);
    // Nested tiles take their folder's colour; the first level's folded tile its own.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tiles[static_cast<std::size_t>(i)].item.colorIndex, 0) << i;
    EXPECT_EQ(tiles[4].item.colorIndex, 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(inside(tiles[static_cast<std::size_t>(i)].rect, tiles[0].rect)) << i;
}

TEST(TreemapScene, FoldsTooSmallChildrenWithGroupedCounts) {
    EnglishLocale english;
    // Exactly the sum of the children, so there is no rest and the folded tile gets -1. On 200 ×
    // 200 points its 1,234 bytes cover about 49 square points: it's shown although it is below the
    // 80 at which a child folds.
    VisualTreeBuilder tree("/data", 1001234);
    tree.file(tree.rootID(), "big", 1000000);
    for (int i = 0; i < 1234; ++i)
        tree.file(tree.rootID(), "tiny" + std::to_string(i), 1);
    const auto tiles = TreemapScene::build(tree.tree(), {202, 202});
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1].item.title, QStringLiteral("1,234 smaller items"));
    EXPECT_EQ(tiles[1].item.groupCount, 1234);
    EXPECT_EQ(tiles[1].item.id, -1);
}

TEST(TreemapScene, EachLevelHasItsTileBudget) {
    EnglishLocale english;
    VisualTreeBuilder tree("/data", 0);
    std::int64_t total = 0;
    const auto folder = tree.folder(tree.rootID(), "many", 61 * 1000);
    for (int i = 0; i < 61; ++i)
        tree.file(folder, "f" + std::to_string(i), 1000);
    total += 61 * 1000;
    for (int i = 0; i < 300; ++i)
        tree.file(tree.rootID(), "g" + std::to_string(i), 100);
    total += 300 * 100;
    // Set once the children are known: 61,000 and 30,000 make 91,000, which leaves no rest to take
    // a place in the budget.
    tree.tree().root.measurement.allocatedBytes = total;

    // About 44 square points per byte, so even a file of 100 bytes gets some 4,400. None is too
    // small for a tile, and only the budget can fold one.
    const auto tiles = TreemapScene::build(tree.tree(), {2002, 2002});
    std::size_t firstLevel = 0, secondLevel = 0;
    std::vector<std::int64_t> folded;
    for (const auto& tile : tiles) {
        ++(tile.item.depth == 1 ? firstLevel : secondLevel);
        if (tile.item.groupCount)
            folded.push_back(*tile.item.groupCount);
    }
    EXPECT_EQ(firstLevel, 301u); // 300 own tiles and the 301st child folded
    EXPECT_EQ(secondLevel, 61u); // 60 own tiles and the 61st child folded
    EXPECT_EQ(folded, (std::vector<std::int64_t>{1, 1}));
}

TEST(TreemapScene, SizesFollowTheTreesMetric) {
    VisualTreeBuilder tree("/data", 10, std::nullopt, 400);
    tree.add(tree.rootID(), "sparse.img", NodeKind::file, 10, 300);
    tree.tree().metric = SizeMetric::logical;
    // By logical size the root has 400 and the file 300, which leaves a rest of 100. By allocated
    // size both are 10 and there would be no rest, so the second tile shows that parent and child
    // are read by the same metric.
    const auto tiles = TreemapScene::build(tree.tree(), {102, 102});
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].item.bytes, 300);
    EXPECT_EQ(tiles[1].item.title, QStringLiteral("Other items"));
    EXPECT_EQ(tiles[1].item.bytes, 100);
}

TEST(TreemapScene, SizesNearTheLimitOfInt64StayInsideTheArea) {
    struct Case {
        std::int64_t root;
        std::int64_t a;
        std::int64_t b;
        bool rest;
    };
    const Case cases[] = {
        {maxBytes, maxBytes - 1, maxBytes - 2, false}, // the children's sum stops at the limit
        {maxBytes, 1000, 1000, true},                  // a rest of almost INT64_MAX
        {-5, maxBytes, 1, false},                      // a damaged parent size
    };
    for (const Case& c : cases) {
        VisualTreeBuilder tree("/data", c.root);
        const auto a = tree.folder(tree.rootID(), "a", c.a);
        // Both files are as heavy as their folder, so the sum inside `a` goes past its parent too,
        // and in the first and third cases past the limit of the type.
        tree.file(a, "a1", c.a);
        tree.file(a, "a2", c.a);
        tree.file(tree.rootID(), "b", c.b);
        const auto tiles = TreemapScene::build(tree.tree(), {802, 602});
        ASSERT_FALSE(tiles.empty());
        bool rest = false;
        for (const auto& tile : tiles) {
            EXPECT_TRUE(inside(tile.rect, {1, 1, 800, 600}));
            // Only the first level counts, as a nested rest would carry the same title.
            rest = rest || (tile.item.depth == 1 && tile.item.title == QStringLiteral("Other items"));
        }
        EXPECT_EQ(rest, c.rest) << c.root;
    }
}
