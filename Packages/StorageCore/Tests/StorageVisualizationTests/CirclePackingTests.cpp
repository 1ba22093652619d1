/*
 * Lays out small weighted trees and checks which circles come out, in what order and where. Most
 * tests compare the text from `describe`, where the number before the colon is the level below the
 * root, the one after it is the node's id, and a plus sign marks a fold with the number of
 * children in it. The arguments after the rectangle are the depth limit, the child limit, the
 * smallest radius and the inset.
 */
#include "LayoutDescription.h"
#include "StorageVisualization/CirclePacking.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace brevanto;
using brevanto::layouttest::describe;

namespace {

using Node = PackNode<std::int64_t>;
using Circle = PackedCircle<std::int64_t>;

double distance(LayoutPoint a, LayoutPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<Node> equalChildren(std::int64_t firstID, int count, std::int64_t weight) {
    std::vector<Node> children;
    for (int i = 0; i < count; ++i)
        children.push_back({firstID + i, weight, {}});
    return children;
}

// Each call breaks one condition: a root weight of 0 despite a child, a depth of 0, a rectangle
// without width, and a root without children.
TEST(CirclePacking, NothingForAnEmptyRootNoDepthOrNoRoom) {
    const Node child{2, 10, {}};
    const LayoutRect rect{0, 0, 100, 100};
    EXPECT_TRUE(CirclePacking::circles(Node{1, 0, {child}}, rect, 3, 80, 0, 0).empty());
    EXPECT_TRUE(CirclePacking::circles(Node{1, 10, {child}}, rect, 0, 80, 0, 0).empty());
    EXPECT_TRUE(CirclePacking::circles(Node{1, 10, {child}}, LayoutRect{0, 0, 0, 100}, 3, 80, 0, 0).empty());
    EXPECT_TRUE(CirclePacking::circles(Node{1, 10, {}}, rect, 3, 80, 0, 0).empty());
}

TEST(CirclePacking, AnOnlyChildFillsItsGroup) {
    // Node 3 weighs 4 of its parent's 10 yet loses only the inset: children are scaled to fill
    // their group, whatever weight is unaccounted for.
    const Node root{1, 10, {{2, 10, {{3, 4, {}}}}}};
    const auto circles = CirclePacking::circles(root, {0, 0, 100, 60}, 3, 80, 1, 3);
    ASSERT_EQ(describe(circles), (std::vector<std::string>{"1:2", "2:3"}));
    EXPECT_EQ(circles[0].center, (LayoutPoint{50, 30}));
    EXPECT_DOUBLE_EQ(circles[0].radius, 27); // 60 × 0.5 − 3
    EXPECT_EQ(circles[1].center, (LayoutPoint{50, 30}));
    EXPECT_DOUBLE_EQ(circles[1].radius, 24); // its parent's radius − 3
}

TEST(CirclePacking, TwoChildrenTouchAndAreCentredTogether) {
    const Node root{1, 5, {{2, 1, {}}, {3, 4, {}}}};
    const auto circles = CirclePacking::circles(root, {0, 0, 200, 100}, 3, 80, 0, 0);
    ASSERT_EQ(describe(circles), (std::vector<std::string>{"1:3", "1:2"}));
    const Circle& large = circles[0];
    const Circle& small = circles[1];
    // Area follows weight, so weights 4 and 1 give radii of 2 to 1.
    EXPECT_NEAR(large.radius / small.radius, 2.0, 1e-12);
    EXPECT_NEAR(distance(large.center, small.center), large.radius + small.radius, 1e-9);
    // The pair's bounding box is centred on the rectangle, and together they span its height.
    EXPECT_NEAR((std::min(large.center.x - large.radius, small.center.x - small.radius) +
                 std::max(large.center.x + large.radius, small.center.x + small.radius)) /
                    2,
                100, 1e-9);
    EXPECT_NEAR(large.center.y, 50, 1e-9);
    EXPECT_NEAR(small.center.y, 50, 1e-9);
    // Two touching circles fit a circle whose radius is the sum of theirs, here half the height of
    // 100. The radii are thus about 33.3 and 16.7.
    EXPECT_NEAR(large.radius + small.radius, 50, 1e-9);
}

TEST(CirclePacking, FoldsPastTheChildLimitAfterTheKeptChildrenAndTheirDescendants) {
    struct Case {
        const char* name;
        std::int64_t maxChildren;
        std::vector<std::string> expected;
    };
    // Child 10 is followed by its own child 100 before its sibling 11 appears, and the fold closes
    // the list. The smallest radius is 0, so only the child limit causes folding here.
    const Case cases[] = {
        {"three of five kept", 3, {"1:10", "2:100", "1:11", "1:12", "1:+2@1"}},
        {"a limit of 0 acts as 1", 0, {"1:10", "2:100", "1:+4@1"}},
        {"room for all", 80, {"1:10", "2:100", "1:11", "1:12", "1:13", "1:14"}},
    };
    auto children = equalChildren(10, 5, 100);
    children[0].children.push_back({100, 50, {}});
    const Node root{1, 500, children};
    for (const auto& c : cases) {
        const auto circles = CirclePacking::circles(root, {0, 0, 400, 400}, 3, c.maxChildren, 0, 2);
        EXPECT_EQ(describe(circles), c.expected) << c.name;
        // Empty when everything was kept. Otherwise the fold weighs as much as its members
        // together: 200 for two, 400 for four.
        if (const auto* folded = std::get_if<LayoutAggregate<std::int64_t>>(&circles.back().content)) {
            EXPECT_EQ(circles.back().weight, 100 * folded->count) << c.name;
        }
    }
}

TEST(CirclePacking, MovesTheSmallestKeptChildrenIntoTheFoldWhileAnyCircleIsTooSmall) {
    struct Case {
        const char* name;
        std::vector<Node> children;
        std::vector<std::string> expected;
    };
    // Radii follow the square roots of the weights, scaled to an outer radius of 50, and the
    // minimum is 2. In the first case 100, 100 and 1 become 25, 25 and 0.25, so 4 is folded and
    // then 3 joins it. In the last, 10 and 9 become about 26.3 and 23.7, so both stay.
    const Case cases[] = {
        // The smallest kept child moves first; the fold it joins is still too small, so the
        // next one follows, and the fold of both is large enough.
        {"until the test passes", {{2, 10000, {}}, {3, 10000, {}}, {4, 1, {}}}, {"1:2", "1:+2@1"}},
        // One kept child always stays, even with a fold still too small beside it.
        {"until one kept child is left", {{2, 100000000, {}}, {3, 1, {}}}, {"1:2", "1:+1@1"}},
        {"no trimming when all are large enough", {{2, 100, {}}, {3, 81, {}}}, {"1:2", "1:3"}},
    };
    for (const auto& c : cases) {
        // The root's weight of 1 is less than its children's. It only has to be above zero, as the
        // sizes come from the children's own weights.
        const auto circles = CirclePacking::circles(Node{1, 1, c.children}, {0, 0, 100, 100}, 3, 80, 2, 0);
        EXPECT_EQ(describe(circles), c.expected) << c.name;
    }
}

TEST(CirclePacking, NoCirclesInsideAParentTooSmallOrTooDeep) {
    // A chain of only children, so each radius is just the one above less the inset.
    const Node root{1, 10, {{2, 10, {{3, 10, {{4, 10, {}}}}}}}};
    // Radii 47, 44, 41: each level is large enough, but the third is past the depth.
    EXPECT_EQ(describe(CirclePacking::circles(root, {0, 0, 100, 100}, 2, 80, 1, 3)),
              (std::vector<std::string>{"1:2", "2:3"}));
    // 50 − 3 = 47 for the child; its inside, 44, is not above the minimum of 44.
    EXPECT_EQ(describe(CirclePacking::circles(root, {0, 0, 100, 100}, 3, 80, 44, 3)),
              (std::vector<std::string>{"1:2"}));
}

TEST(CirclePacking, TiesKeepTheListedOrder) {
    // The ids are out of numerical order on purpose: sorting ties by id would give 2, 4, 7.
    const Node root{1, 30, {{4, 10, {}}, {2, 10, {}}, {7, 10, {}}}};
    EXPECT_EQ(describe(CirclePacking::circles(root, {0, 0, 100, 100}, 1, 80, 0, 0)),
              (std::vector<std::string>{"1:4", "1:2", "1:7"}));
}

TEST(CirclePacking, ContainsCountsTheRim) {
    const Circle circle{LayoutItem<std::int64_t>{1}, 1, {10, 10}, 5, 1};
    // Exactly 5 from the centre, equal to the radius, still counts as inside; 5.01 does not.
    EXPECT_TRUE(circle.contains({15, 10}));
    EXPECT_TRUE(circle.contains({10, 10}));
    EXPECT_FALSE(circle.contains({15.01, 10}));
}

} // namespace
