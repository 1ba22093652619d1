/*
 * Checks how a tree of weighted nodes becomes ring arcs: a child's angle is its share of its
 * parent's slice, and arcs come out depth first, so a node's descendants precede its next sibling.
 * The tests build small trees by hand, pass them to SunburstLayout::arcs with a ring limit and a
 * minimum angle, and compare angles or the short strings from describe. Slices below the minimum
 * are gathered into one aggregate arc after the kept siblings.
 */
#include "LayoutDescription.h"
#include "StorageVisualization/SunburstLayout.h"

#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace brevanto;
using brevanto::layouttest::describe;

namespace {

using Node = SunburstNode<std::int64_t>;
using Arc = SunburstArc<std::int64_t>;
constexpr double pi = std::numbers::pi;

TEST(SunburstLayout, NothingForAnEmptyRootOrNoRings) {
    // The child's weight is positive, so the empty results must come from the root's weight of 0
    // or -4, or from the ring limit of 0.
    const Node child{2, 10, {}};
    EXPECT_TRUE(SunburstLayout::arcs(Node{1, 0, {child}}, 3, 0).empty());
    EXPECT_TRUE(SunburstLayout::arcs(Node{1, -4, {child}}, 3, 0).empty());
    EXPECT_TRUE(SunburstLayout::arcs(Node{1, 10, {child}}, 0, 0).empty());
}

TEST(SunburstLayout, SlicesAreSharesOfTheParent) {
    struct Case {
        const char* name;
        Node root;
        std::vector<std::pair<double, double>> expected;
    };
    // Shares are taken of the larger of the parent's weight and the children's sum: 30 under 100
    // gives 0.6 pi and leaves a gap, while 30 and 10 under 10 are divided by 40 and give 1.5 pi
    // and 0.5 pi.
    const Case cases[] = {
        {"an only child of the root's weight spans the turn", {1, 80, {{2, 80, {}}}}, {{0, 2 * pi}}},
        {"children of half the weight fill half a turn",
         {1, 100, {{2, 30, {}}, {3, 20, {}}}},
         {{0, 0.6 * pi}, {0.6 * pi, pi}}},
        {"children heavier than the parent share the turn",
         {1, 10, {{2, 30, {}}, {3, 10, {}}}},
         {{0, 1.5 * pi}, {1.5 * pi, 2 * pi}}},
        {"a grandchild takes its share of its parent's slice",
         {1, 100, {{2, 50, {{3, 25, {}}}}}},
         {{0, pi}, {0, pi / 2}}},
    };
    for (const auto& c : cases) {
        const auto arcs = SunburstLayout::arcs(c.root, 3, 0.012);
        ASSERT_EQ(arcs.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_NEAR(arcs[i].startAngle, c.expected[i].first, 1e-12) << c.name;
            EXPECT_NEAR(arcs[i].endAngle, c.expected[i].second, 1e-12) << c.name;
        }
    }
    // Compared exactly, not within 1e-12: a full turn must end on 2 * pi itself, without a
    // rounding gap.
    const auto whole = SunburstLayout::arcs(Node{1, 80, {{2, 80, {}}}}, 3, 0);
    EXPECT_EQ(whole[0].startAngle, 0.0);
    EXPECT_EQ(whole[0].endAngle, 2 * pi);
    const auto half = SunburstLayout::arcs(Node{1, 100, {{2, 50, {}}}}, 3, 0);
    EXPECT_EQ(half[0].endAngle, pi);
}

TEST(SunburstLayout, FoldsNarrowSlicesAfterTheKeptOnesAndTheirDescendants) {
    // Root 1000: child 5 of weight 3 is exactly at the minimum angle and keeps its arc; 6
    // and 7 fall below it and fold, and 6's own child gets no arc.
    const double minimumAngle = 3.0 * (2 * pi) / 1000;
    // The child weights add up to 1000 and stand out of order, so the expected 2, 3, 5 also shows
    // the sort by falling weight.
    const Node root{1,
                    1000,
                    {{6, 2, {{60, 2, {}}}},
                     {2, 600, {{20, 300, {}}, {21, 300, {{210, 300, {}}}}}},
                     {7, 1, {}},
                     {5, 3, {}},
                     {3, 394, {}}}};
    const auto arcs = SunburstLayout::arcs(root, 3, minimumAngle);
    EXPECT_EQ(describe(arcs),
              (std::vector<std::string>{"1:2", "2:20", "2:21", "3:210", "1:3", "1:5", "1:+2@1"}));
    // Folded weights add up, 2 + 1 = 3. arcs[5] is child 5, the last kept sibling, and the
    // aggregate must start where it ends.
    EXPECT_EQ(arcs.back().weight, 3);
    EXPECT_NEAR(arcs.back().startAngle, arcs[5].endAngle, 1e-15);
    EXPECT_NEAR(arcs.back().span(), 3.0 * (2 * pi) / 1000, 1e-15);

    // One ring fewer: the deepest arc is gone, nothing else changes.
    EXPECT_EQ(describe(SunburstLayout::arcs(root, 2, minimumAngle)),
              (std::vector<std::string>{"1:2", "2:20", "2:21", "1:3", "1:5", "1:+2@1"}));
}

TEST(SunburstLayout, ArcContainsItsStartButNotItsEnd) {
    // Ring 2, from 1.0 to 2.0. With a half-open range, neighbours can share a boundary angle
    // without both claiming it.
    const Arc arc{LayoutItem<std::int64_t>{1}, 2, 1.0, 2.0, 5};
    EXPECT_TRUE(arc.contains(1.0, 2));
    EXPECT_TRUE(arc.contains(1.5, 2));
    EXPECT_FALSE(arc.contains(2.0, 2));
    EXPECT_FALSE(arc.contains(1.5, 1));
    EXPECT_DOUBLE_EQ(arc.span(), 1.0);
}

TEST(SunburstLayout, SaturatedSumsStayInsideTheTurn) {
    constexpr auto maxWeight = std::numeric_limits<std::int64_t>::max();
    // Child 2 alone weighs as much as the root and the three together exceed the int64 limit, so
    // its share can already fill the turn and the later arcs must not run past it.
    const Node root{1, maxWeight, {{2, maxWeight, {}}, {3, maxWeight - 1, {}}, {4, 5, {}}}};
    const auto arcs = SunburstLayout::arcs(root, 3, 0.012);
    ASSERT_FALSE(arcs.empty());
    for (const auto& arc : arcs) {
        EXPECT_GE(arc.startAngle, 0.0);
        EXPECT_LE(arc.endAngle, 2 * pi);
        EXPECT_LE(arc.startAngle, arc.endAngle);
    }
}

} // namespace
