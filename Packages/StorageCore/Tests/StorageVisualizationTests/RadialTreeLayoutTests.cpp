/*
 * Checks the radial tree layout on small trees whose angles, radii and positions can be worked out
 * by hand. Most cases go through one helper with a 400 by 300 rectangle, a root radius of 26 and a
 * minimum radius of 3, so the centre is (200, 150). The order and folding of nodes are compared as
 * text first, and single nodes are then examined by their index in that order.
 */
#include "LayoutDescription.h"
#include "StorageVisualization/RadialTreeLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace brevanto;
using brevanto::layouttest::describe;

namespace {

using Node = SunburstNode<std::int64_t>;
using RadialNode = RadialTreeNode<std::int64_t>;
constexpr double pi = std::numbers::pi;

std::vector<RadialNode> layOut(const Node& root, int maxDepth = 3, std::int64_t maxChildren = 12,
                               double minimumAngle = 0.05) {
    return RadialTreeLayout::nodes(root, {0, 0, 400, 300}, maxDepth, maxChildren, minimumAngle, 26, 3);
}

// Either reason is enough alone: a root weight of 0 hides even a child that weighs 5, and a
// rectangle without height hides a root that weighs 5.
TEST(RadialTreeLayout, NothingForAnEmptyRootOrRectangle) {
    EXPECT_TRUE(layOut(Node{1, 0, {{2, 5, {}}}}).empty());
    EXPECT_TRUE(RadialTreeLayout::nodes(Node{1, 5, {}}, {0, 0, 400, 0}, 3, 12, 0.05, 26, 3).empty());
}

TEST(RadialTreeLayout, TheRootSitsInTheCentre) {
    const auto alone = layOut(Node{1, 5, {}});
    ASSERT_EQ(describe(alone), (std::vector<std::string>{"0:root 1"}));
    EXPECT_EQ(alone[0].position, (LayoutPoint{200, 150}));
    EXPECT_EQ(alone[0].radius, 26);
    EXPECT_EQ(alone[0].angle, 0);
    EXPECT_EQ(alone[0].weight, 5);
    EXPECT_FALSE(alone[0].parentIndex);

    // At depth 0 the child is dropped altogether and not folded into an aggregate.
    EXPECT_EQ(describe(layOut(Node{1, 5, {{2, 5, {}}}}, 0)), (std::vector<std::string>{"0:root 1"}));
}

TEST(RadialTreeLayout, RingStepSharesTheHalfSizeAmongTheLevels) {
    struct Case {
        LayoutRect rect;
        int maxDepth;
        double expected;
    };
    const Case cases[] = {
        {{0, 0, 400, 300}, 3, (150.0 - 26) / 3},
        {{0, 0, 400, 300}, 0, 150.0 - 26}, // no levels counts as one
        {{0, 0, 400, 300}, -2, 150.0 - 26},
        {{0, 0, 40, 40}, 3, 1}, // never below one point
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RadialTreeLayout::ringStep(c.rect, c.maxDepth, 26), c.expected);
    EXPECT_NEAR(RadialTreeLayout::ringStep({0, 0, 400, 300}, 3, 26), 41.3, 0.05);
}

// Angles run clockwise from straight up and y grows downwards. The child spans the whole turn, so
// its middle is π, which puts it below the centre.
TEST(RadialTreeLayout, AChildWithAllTheWeightSitsStraightBelow) {
    const auto nodes = layOut(Node{1, 100, {{2, 100, {{3, 25, {}}}}}});
    ASSERT_EQ(describe(nodes), (std::vector<std::string>{"0:root 1", "1:2", "2:3"}));
    const double step = (150.0 - 26) / 3;
    EXPECT_DOUBLE_EQ(nodes[1].angle, pi);
    EXPECT_NEAR(nodes[1].position.x, 200, 1e-9);
    EXPECT_NEAR(nodes[1].position.y, 150 + step, 1e-9);
    EXPECT_DOUBLE_EQ(nodes[1].radius, 26);
    EXPECT_EQ(nodes[1].parentIndex, 0);
    // The grandchild takes the first quarter of the turn: mid-angle π/4, two rings out, and
    // a marker for a quarter of the root's weight.
    EXPECT_DOUBLE_EQ(nodes[2].angle, pi / 4);
    EXPECT_NEAR(std::hypot(nodes[2].position.x - 200, nodes[2].position.y - 150), 2 * step, 1e-9);
    // The radius follows the square root of the share of the root's weight: 26 * √(25 / 100) = 13.
    EXPECT_DOUBLE_EQ(nodes[2].radius, 13);
    EXPECT_EQ(nodes[2].parentIndex, 1);
}

TEST(RadialTreeLayout, FoldsPastTheChildLimitOrBelowTheMinimumAngle) {
    // Thirteen children: the 13th is folded however large it is.
    Node root{1, 1300, {}};
    for (int i = 0; i < 13; ++i)
        root.children.push_back({10 + i, 100, {}});
    root.children[0].children.push_back({100, 50, {}});
    const auto nodes = layOut(root);
    // The root, twelve children, the one grandchild and the folded node make 15.
    ASSERT_EQ(nodes.size(), 15u);
    EXPECT_EQ(describe(nodes)[2], "2:100");
    EXPECT_EQ(describe(nodes).back(), "1:+1@1");
    EXPECT_EQ(nodes.back().parentIndex, 0);
    EXPECT_EQ(nodes.back().weight, 100);
    // The folded node sits in the middle of the last thirteenth, on the first ring.
    EXPECT_NEAR(nodes.back().angle, 2 * pi * 12.5 / 13, 1e-12);
    EXPECT_DOUBLE_EQ(nodes.back().radius, std::max(3.0, 26 * std::sqrt(100.0 / 1300)));

    // A child exactly at the minimum angle keeps its node; one below it folds.
    const Node edge{1, 1000, {{2, 990, {}}, {3, 8, {}}, {4, 2, {}}}};
    // This is the angle of a weight of 8 in 1000, so child 3 meets the limit exactly and child 4,
    // with 2, falls short.
    const double minimumAngle = 2 * pi * 8.0 / 1000;
    EXPECT_EQ(describe(layOut(edge, 3, 12, minimumAngle)),
              (std::vector<std::string>{"0:root 1", "1:2", "1:3", "1:+1@1"}));
}

TEST(RadialTreeLayout, MarkersNeverShrinkBelowTheMinimum) {
    // A minimum angle of 0 keeps the tiny child from being folded. Its radius would be 26 * √(1 /
    // 1000000) = 0.026 and is raised to 3.
    const auto nodes = layOut(Node{1, 1000000, {{2, 999999, {}}, {3, 1, {}}}}, 3, 12, 0);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_DOUBLE_EQ(nodes[2].radius, 3);
}

} // namespace
