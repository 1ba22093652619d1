/*
 * Pins down the rules for cache keys, totals, spoken texts, fills and labels, which are plain
 * functions of a tree or an item and need no widget. Most tests walk a table of cases, so a
 * changed rule shows up as the row that fails. Trees come from the builder and are then edited in
 * place, and single items come from a small helper that varies just what the fills depend on.
 */
#include "VisualTreeBuilder.h"
#include "Visualization/LayoutCache.h"
#include "Visualization/PaneRules.h"

#include <gtest/gtest.h>
#include <limits>

namespace brevanto {
namespace {

TEST(PaneRulesTest, CacheKeysNameRootScanParentsMetricHiddenAndWholePoints) {
    VisualTreeBuilder builder("/data", 1000);
    VisualTree& tree = builder.tree();
    tree.root.id = 42;
    tree.root.scanID = 7;
    // Indexing the map is enough to add an empty entry; the third field of the key counts these
    // parents, here 3.
    for (std::int64_t parent : {42, 100, 101})
        tree.childrenByParent[parent];
    struct Case {
        SizeMetric metric;
        bool hidden;
        QSizeF size;
        const char* key;
    };
    const Case cases[] = {
        {SizeMetric::allocated, true, {812.6, 500.0}, "42|7|3|allocated|true|812x500"},
        {SizeMetric::logical, false, {812.99, 499.99}, "42|7|3|logical|false|812x499"},
        {SizeMetric::allocated, true, {0.4, 0.0}, "42|7|3|allocated|true|0x0"},
    };
    // Sizes are cut down to whole points, not rounded: 812.99 x 499.99 gives 812x499, and 0.4
    // gives 0.
    for (const Case& c : cases) {
        tree.metric = c.metric;
        tree.includeHidden = c.hidden;
        EXPECT_EQ(PaneRules::cacheKey(tree, c.size), QString::fromUtf8(c.key));
    }
    // A sub-point resize keeps the key; crossing a whole point changes it.
    tree.metric = SizeMetric::allocated;
    EXPECT_EQ(PaneRules::cacheKey(tree, {812.1, 500}), PaneRules::cacheKey(tree, {812.5, 500}));
    EXPECT_NE(PaneRules::cacheKey(tree, {812.9, 500}), PaneRules::cacheKey(tree, {813.0, 500}));
    // A fourth parent turns the 3 into a 4, so a layout made before those children arrived is not
    // reused.
    tree.childrenByParent[102];
    EXPECT_EQ(PaneRules::cacheKey(tree, {812, 500}), QStringLiteral("42|7|4|allocated|true|812x500"));
}

TEST(PaneRulesTest, ANewCacheIsEmpty) {
    const LayoutCache<int> cache;
    EXPECT_FALSE(cache.key);
    EXPECT_FALSE(cache.cached);
}

TEST(PaneRulesTest, TotalFollowsTheTreesMetric) {
    // The second number is the allocated size and the last one the logical size, different so that
    // a mix-up shows.
    VisualTreeBuilder builder("/data", 1000, std::nullopt, 700);
    builder.tree().metric = SizeMetric::allocated;
    EXPECT_EQ(PaneRules::total(builder.tree()), 1000);
    builder.tree().metric = SizeMetric::logical;
    EXPECT_EQ(PaneRules::total(builder.tree()), 700);
}

TEST(PaneRulesTest, AccessibilityTextGivesTheShareOnlyOfAPositiveTotal) {
    const EnglishLocale english;
    VisualItem item;
    item.title = QStringLiteral("Item");
    item.bytes = 256;
    // 256 of 1000 is 25.6 %, rounded to 26. A total of 0 or below drops the share, which also
    // avoids dividing by zero.
    EXPECT_EQ(PaneRules::accessibilityText(item, 1000, ByteUnitStyle::decimal),
              QStringLiteral("Item, 256 bytes, 26%"));
    EXPECT_EQ(PaneRules::accessibilityText(item, 0, ByteUnitStyle::decimal),
              QStringLiteral("Item, 256 bytes"));
    item.bytes = 0;
    EXPECT_EQ(PaneRules::accessibilityText(item, -5, ByteUnitStyle::binary), QStringLiteral("Item, 0 bytes"));
}

// Without a kind the item has no node, which is how a folded item looks to the fill rules. The
// node's other values are fixed fillers.
VisualItem itemOf(std::optional<NodeKind> kind, int depth, int colorIndex) {
    VisualItem item;
    item.depth = depth;
    item.colorIndex = colorIndex;
    if (kind)
        item.node = VisualTreeBuilder::node(5, 1, "x", *kind, 10, std::nullopt, std::nullopt);
    return item;
}

TEST(PaneRulesTest, TreemapFills) {
    using Role = PaneFill::Role;
    struct Case {
        std::optional<NodeKind> kind;
        int depth;
        int colorIndex;
        PaneFill fill;
    };
    // Items without a node are gray at 0.22 at both depths, and a first-level file is gray at
    // 0.45. Otherwise the opacity is 0.55 or 0.42 for folders by depth and 0.28 for files and
    // links. Series colours go up to index 7; 8 and -1 fall to the other role, whose index is 0.
    const Case cases[] = {
        {std::nullopt, 1, 2, {Role::gray, 0, 0.22}},
        {std::nullopt, 2, 2, {Role::gray, 0, 0.22}},
        {NodeKind::directory, 1, 2, {Role::series, 2, 0.55}},
        {NodeKind::directory, 2, 2, {Role::series, 2, 0.42}},
        {NodeKind::file, 1, 2, {Role::gray, 0, 0.45}},
        {NodeKind::file, 2, 2, {Role::series, 2, 0.28}},
        {NodeKind::directory, 1, 8, {Role::other, 0, 0.55}},
        {NodeKind::file, 2, 8, {Role::other, 0, 0.28}},
        {NodeKind::directory, 2, -1, {Role::other, 0, 0.42}},
        {NodeKind::symlink, 2, 7, {Role::series, 7, 0.28}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneRules::treemapFill(itemOf(c.kind, c.depth, c.colorIndex)), c.fill)
            << c.depth << " " << c.colorIndex;
}

TEST(PaneRulesTest, SunburstOpacities) {
    struct Case {
        std::optional<NodeKind> kind;
        int depth;
        double opacity;
    };
    // Folders start at 0.7 and lose 0.13 per level: 0.57, then 0.44. Files take 0.6 of that, so
    // depth 2 gives 0.342. At depth 9 the formula would go below zero, and 0.25 is the floor;
    // items without a node have 0.25 at either depth.
    const Case cases[] = {
        {NodeKind::directory, 1, 0.7},  {NodeKind::file, 1, 0.42},      {NodeKind::directory, 2, 0.57},
        {NodeKind::file, 2, 0.342},     {NodeKind::directory, 3, 0.44}, {NodeKind::file, 3, 0.264},
        {NodeKind::directory, 9, 0.25}, {std::nullopt, 1, 0.25},        {std::nullopt, 3, 0.25},
    };
    for (const Case& c : cases) {
        const PaneFill fill = PaneRules::sunburstFill(itemOf(c.kind, c.depth, 3));
        EXPECT_NEAR(fill.opacity, c.opacity, 1e-9) << c.depth;
        // Unlike in the treemap, a first-level file keeps its series colour here.
        EXPECT_EQ(fill.role, c.kind ? PaneFill::Role::series : PaneFill::Role::gray);
    }
    EXPECT_EQ(PaneRules::sunburstFill(itemOf(NodeKind::directory, 1, 8)).role, PaneFill::Role::other);
}

TEST(PaneRulesTest, LabelCandidatesAndLimits) {
    const QString title = QStringLiteral("Photos");
    const QString size = QStringLiteral("2 MB");
    // Candidates run from the fullest text to the title alone. With true there is no two-line form
    // and the height stays 14 even when 300 is offered; with false the two-line form is tried
    // first.
    EXPECT_EQ(PaneRules::labelCandidates(title, size, true, 300),
              (LabelCandidates{{QStringLiteral("Photos  2 MB"), title}, 14}));
    EXPECT_EQ(PaneRules::labelCandidates(title, size, false, 30),
              (LabelCandidates{{QStringLiteral("Photos\n2 MB"), QStringLiteral("Photos  2 MB"), title}, 28}));
    // Both limits are exclusive: a width of exactly 40 or a height of exactly 13 is too small,
    // however large the other side is.
    EXPECT_FALSE(PaneRules::labelFits(40, 100));
    EXPECT_FALSE(PaneRules::labelFits(100, 13));
    EXPECT_TRUE(PaneRules::labelFits(40.5, 13.5));
    EXPECT_EQ(PaneRules::labelWidthLimit(100), 92);
}

} // namespace
} // namespace brevanto
