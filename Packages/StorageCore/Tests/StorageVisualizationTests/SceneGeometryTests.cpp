/*
 * Pins the figures that turn a drawing area into treemap, sunburst, bubble and mind-map pictures,
 * and the hit tests that lead from a point back to an entry. The scene helpers settle insets and
 * limits that the layouts beneath them take as arguments, so the expected values reflect both. A
 * hit is an index into the layout's result, or nothing. The order of that result, with parents
 * ahead of their children, is therefore part of what is checked.
 */
#include "StorageVisualization/BubbleSceneGeometry.h"
#include "StorageVisualization/MindMapSceneGeometry.h"
#include "StorageVisualization/SunburstRings.h"
#include "StorageVisualization/TreemapSceneGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

using Node = WeightedTreeNode<std::int64_t>;
constexpr double pi = std::numbers::pi;
constexpr auto maxWeight = std::numeric_limits<std::int64_t>::max();

// The drawing area loses one point on each side, so a width of 2 becomes 0. The pair 80 and 300
// for depth 1 is also what the last call passes as its minimum area and tile budget.
TEST(TreemapSceneGeometry, LevelLimitsAndDrawingArea) {
    EXPECT_EQ(TreemapLevelLimits::forDepth(1), (TreemapLevelLimits{80, 300}));
    EXPECT_EQ(TreemapLevelLimits::forDepth(2), (TreemapLevelLimits{40, 60}));
    EXPECT_EQ(treemapDrawingArea(100, 50), (LayoutRect{1, 1, 98, 48}));
    // An area of 2 points or less leaves nothing to lay out.
    EXPECT_TRUE(TreemapLayout::tiles<std::int64_t>({{1, 10}}, treemapDrawingArea(2, 300), 80, 300).empty());
}

// A tile 56 points high has a 16-point header, and the interior keeps 2 points from the other
// edges: 56 - 16 - 2 leaves 38. Without a header 2 points go on all four sides, so 50 becomes 46.
// A tile narrower than 48 or lower than 40 has no interior.
TEST(TreemapSceneGeometry, FolderInteriorDependsOnTheTileSize) {
    struct Case {
        const char* name;
        LayoutRect tile;
        std::optional<TreemapFolderInterior> expected;
    };
    const Case cases[] = {
        {"tall enough for a header", {10, 20, 100, 56}, TreemapFolderInterior{16, {12, 36, 96, 38}}},
        {"between 40 and 56 points: no header, 2 points below the top",
         {10, 20, 100, 50},
         TreemapFolderInterior{0, {12, 22, 96, 46}}},
        {"the smallest that nests", {0, 0, 48, 40}, TreemapFolderInterior{0, {2, 2, 44, 36}}},
        {"too narrow", {0, 0, 47.9, 200}, std::nullopt},
        {"too low", {0, 0, 200, 39.9}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreemapFolderInterior::of(c.tile), c.expected) << c.name;
}

// The result may be negative when the children outweigh the parent; it isn't cut off at zero. Two
// children at the limit add up to the limit, not past it, which leaves 0. In the last case the sum
// stops at the lowest value, and taking that from 5 would overflow, so the result stops at the
// highest.
TEST(TreemapSceneGeometry, UnlistedWeightSaturates) {
    struct Case {
        const char* name;
        std::int64_t parentSize;
        std::vector<WeightedItem<std::int64_t>> children;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"children leave a rest", 100, {{1, 30}, {2, 20}}, 50},
        {"no children: the whole size", 7, {}, 7},
        {"children exceed the parent", 40, {{1, 30}, {2, 20}}, -10},
        {"children near the limit", maxWeight, {{1, maxWeight}, {2, maxWeight}}, 0},
        {"a huge negative figure", 5, {{1, std::numeric_limits<std::int64_t>::min()}, {2, -1}}, maxWeight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(treemapUnlistedWeight(c.parentSize, c.children), c.expected) << c.name;
}

// The radius is half the shorter side less 4 points, but at least 10: 300 / 2 - 4 = 146, while 20
// / 2 - 4 = 6 is raised to 10. The centre disc takes 24% of the radius and three rings share the
// rest, so the small one has rings of (10 - 2.4) / 3.
TEST(SunburstRings, GeometryOfTheDrawingArea) {
    const auto small = SunburstRings::forArea(20, 20);
    EXPECT_DOUBLE_EQ(small.radius, 10); // the minimum
    EXPECT_DOUBLE_EQ(small.innerRadius, 2.4);
    EXPECT_NEAR(small.ringWidth, 2.53, 0.005);
    EXPECT_EQ(small.center, (LayoutPoint{10, 10}));

    const auto large = SunburstRings::forArea(400, 300);
    EXPECT_DOUBLE_EQ(large.radius, 146);
    EXPECT_DOUBLE_EQ(large.ringWidth, (146 - 146 * 0.24) / 3);
    EXPECT_EQ(large.center, (LayoutPoint{200, 150}));
}

TEST(SunburstRings, HitTestsByRingAndAngle) {
    const auto rings = SunburstRings::forArea(400, 300);
    const Node root{1, 100, {{2, 50, {{20, 50, {}}}}, {3, 50, {}}}};
    const auto arcs = SunburstRings::arcs(root);
    ASSERT_EQ(arcs.size(), 3u); // 2 on [0, π), 20 on ring 2, 3 on [π, 2π)
    // Points half-way across a ring keep clear of the ring borders, so each case depends on the
    // angle alone. With a radius of 146 they lie about 53.5 and 90.5 points from the centre.
    const double ring1 = rings.innerRadius + rings.ringWidth / 2;
    const double ring2 = ring1 + rings.ringWidth;
    struct Case {
        const char* name;
        LayoutPoint point;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"straight above on ring 1: the arc starting at 0", {200, 150 - ring1}, 0},
        {"straight below: the boundary belongs to the arc starting there", {200, 150 + ring1}, 2},
        {"right on ring 2", {200 + ring2, 150}, 1},
        {"left on ring 2: no arc there", {200 - ring2, 150}, std::nullopt},
        {"the centre disc", {201, 151}, std::nullopt},
        {"beyond the third ring", {200, 150 - rings.radius - 2}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rings.hit(arcs, c.point), c.expected) << c.name;

    const auto above = rings.locate({200, 150 - ring1});
    ASSERT_TRUE(above);
    EXPECT_EQ(above->depth, 1);
    EXPECT_DOUBLE_EQ(above->angle, 0);
    // Left being three quarters of a turn, not one quarter, shows that angles run clockwise from
    // the top.
    const auto left = rings.locate({200 - ring1, 150});
    EXPECT_DOUBLE_EQ(left->angle, 1.5 * pi);
}

// Each segment gives up one point at its inner and outer edge, which leaves 2 points between
// neighbouring rings. Ring 2 would begin at the inner radius plus one ring width and so starts one
// point further out.
TEST(SunburstRings, SegmentLeavesAGapBetweenRings) {
    const auto rings = SunburstRings::forArea(400, 300);
    const auto segment = rings.segment(2, 0, pi / 2);
    EXPECT_DOUBLE_EQ(segment.innerRadius, rings.ringWidth + rings.innerRadius + 1);
    EXPECT_DOUBLE_EQ(segment.outerRadius, segment.innerRadius + rings.ringWidth - 2);
    // Drawing angles count from three o'clock.
    EXPECT_DOUBLE_EQ(segment.startAngle, -pi / 2);
    EXPECT_DOUBLE_EQ(segment.endAngle, 0);
    EXPECT_EQ(segment.outerBounds, (LayoutRect{200 - segment.outerRadius, 150 - segment.outerRadius,
                                               2 * segment.outerRadius, 2 * segment.outerRadius}));
    EXPECT_EQ(segment.innerBounds.width, 2 * segment.innerRadius);
}

// The centre of a child lies in its parent's circle as well, so the hit test has to choose the
// deeper of the two.
TEST(BubbleSceneGeometry, InnermostBubbleWins) {
    const Node root{1, 100, {{2, 60, {{20, 30, {}}, {21, 30, {}}}}, {3, 40, {}}}};
    const auto circles = BubbleSceneGeometry::circles(root, 400, 300);
    ASSERT_EQ(circles.size(), 4u); // 2, 20, 21, 3
    const auto& parent = circles[0];
    const auto& child = circles[1];
    EXPECT_EQ(BubbleSceneGeometry::hit(circles, child.center), 1u);
    EXPECT_EQ(BubbleSceneGeometry::hit(circles, circles[2].center), 2u);
    // The two equal children touch at their parent's centre; a point off that line by 0.9
    // of a child's radius lies in the gap beside both, inside the parent.
    const double dx = circles[2].center.x - child.center.x;
    // Turning the line between the children by a right angle, (dx, dy) to (-dy, dx), gives the
    // direction to step away in. At 0.9 of their radius r, the point is √(1 + 0.81) * r, about
    // 1.35 r, from both centres and so outside both.
    const double dy = circles[2].center.y - child.center.y;
    const double length = std::hypot(dx, dy);
    const double off = child.radius * 0.9;
    const LayoutPoint gap{parent.center.x - dy / length * off, parent.center.y + dx / length * off};
    EXPECT_EQ(BubbleSceneGeometry::hit(circles, gap), 0u);
    EXPECT_EQ(BubbleSceneGeometry::hit(circles, {0.5, 0.5}), std::nullopt);
}

// The chain goes four levels below the root, and the fourth must be left out without a folded
// entry in its place.
TEST(BubbleSceneGeometry, ShowsThreeLevels) {
    const Node root{1, 100, {{2, 100, {{3, 100, {{4, 100, {{5, 100, {}}}}}}}}}};
    const auto circles = BubbleSceneGeometry::circles(root, 800, 800);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles.back().depth, 3);
    // An area 4 points in: the only child's radius is 400 − 4 − 3.
    EXPECT_DOUBLE_EQ(circles[0].radius, 393);
}

// The insets are 60 points left and right and 20 above and below. Half the shorter side is then
// 130, and three levels share 130 - 26. A first-level node lies one step from the root, so the
// distance between the two nodes is the step itself.
TEST(MindMapSceneGeometry, RingStepAfterTheInsets) {
    EXPECT_EQ(MindMapSceneGeometry::layoutArea(400, 300), (LayoutRect{60, 20, 280, 260}));
    const auto nodes = MindMapSceneGeometry::nodes(Node{1, 10, {{2, 10, {}}}}, 400, 300);
    ASSERT_EQ(nodes.size(), 2u);
    const double step =
        std::hypot(nodes[1].position.x - nodes[0].position.x, nodes[1].position.y - nodes[0].position.y);
    EXPECT_NEAR(step, 34.7, 0.05);
    EXPECT_DOUBLE_EQ(step, (130.0 - 26) / 3);
}

// A small marker catches points up to 8 away, although it is drawn with a radius of 3. The third
// node lies within the root's 26 points, so the point (110, 100) belongs to both and the later
// index wins. The point (80, 100) is 20 from the root and 30 from that node.
TEST(MindMapSceneGeometry, SmallMarkersAreHitWithinEightPoints) {
    using RadialNode = RadialTreeNode<std::int64_t>;
    const std::vector<RadialNode> nodes = {
        {LayoutRoot<std::int64_t>{1}, 0, {100, 100}, 26, 0, 10, std::nullopt},
        {LayoutItem<std::int64_t>{2}, 1, {200, 100}, 3, 0, 1, 0},
        {LayoutItem<std::int64_t>{3}, 1, {110, 100}, 5, 0, 1, 0},
    };
    struct Case {
        const char* name;
        LayoutPoint point;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"a 3-point marker within 8 points", {207.9, 100}, 1},
        {"a 3-point marker past 8 points", {208.1, 100}, std::nullopt},
        {"overlapping markers: the later wins", {110, 100}, 2},
        {"the root's own marker", {80, 100}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MindMapSceneGeometry::hit(nodes, c.point), c.expected) << c.name;
}

// Each node receives the position of its first-level ancestor among the first-level nodes, so a
// whole branch shares one number. The root has no such ancestor and gets 0, the same as the first
// branch. The folded node counts as a first-level entry of its own, here number 3.
TEST(MindMapSceneGeometry, TopIndicesFollowTheFirstLevel) {
    const Node root{1,
                    1000,
                    {{2, 400, {{20, 200, {{200, 100, {}}}}}},
                     {3, 300, {{30, 300, {}}}},
                     {4, 200, {}},
                     {5, 1, {}},
                     {6, 1, {}}}};
    const auto nodes = MindMapSceneGeometry::nodes(root, 400, 300);
    // root, 2, 20, 200, 3, 30, 4, and the folded 5 and 6 (below 0.05 radians).
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_TRUE(std::holds_alternative<LayoutAggregate<std::int64_t>>(nodes.back().content));
    EXPECT_EQ(MindMapSceneGeometry::topIndices(nodes), (std::vector<std::int64_t>{0, 0, 0, 0, 1, 1, 2, 3}));
}

} // namespace
