// Every layout over seeded random trees with ties, zeros, negative weights and weights near
// INT64_MAX: whatever the input, the pictures stay inside their space and never overlap.

#include "StorageVisualization/CirclePacking.h"
#include "StorageVisualization/RadialTreeLayout.h"
#include "StorageVisualization/SunburstLayout.h"
#include "StorageVisualization/TreemapLayout.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

using Node = WeightedTreeNode<std::int64_t>;
constexpr auto maxWeight = std::numeric_limits<std::int64_t>::max();
constexpr double turn = 2 * std::numbers::pi;

/// The raw 64-bit engine is the same on every standard library; distributions are not.
struct Random {
    std::mt19937_64 engine;
    // The result lies in 0 to n - 1, and n of 0 gives 0 instead of a division by zero. That
    // shortcut also leaves the engine where it was, so it uses up no number of the sequence.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine() % n; }
    // The top 53 bits scaled by 2^-53 give a double from 0 up to but not including 1, with no
    // rounding. A p of 1.0 therefore passes every time and a p of 0 fails every time.
    bool chance(double p) { return static_cast<double>(engine() >> 11) * 0x1.0p-53 < p; }
    double between(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine() >> 11) * 0x1.0p-53);
    }
    // N comes from the array itself and can't be zero, so the index drawn is in range for whatever
    // list a test passes.
    template <class T, std::size_t N>
    T pick(const T (&values)[N]) {
        return values[below(N)];
    }
};

// One draw out of 20 settles the kind: 0 and 1 give zero, 2 a figure from -999 to 0, 3 and 4 one
// within 999 of the limit, 5 to 9 one of four repeated values, and the other half an ordinary
// positive weight. Two children near the limit are enough to overflow a plain sum.
std::int64_t randomWeight(Random& r) {
    const auto kind = r.below(20);
    if (kind < 2)
        return 0;
    if (kind < 3)
        return -static_cast<std::int64_t>(r.below(1000));
    if (kind < 5)
        return maxWeight - static_cast<std::int64_t>(r.below(1000)); // near the limit
    if (kind < 10) {
        const std::int64_t ties[] = {1, 7, 100, 4096};
        return r.pick(ties);
    }
    // Adding 1 keeps this branch positive: half the draws end in 1 to 1000, the rest in 1 to
    // 10^12, so siblings can differ by many orders of magnitude.
    return 1 + static_cast<std::int64_t>(r.below(r.chance(0.5) ? 1000 : 1000000000000));
}

// The map leads from a child's identifier to its parent's. The root has no entry, so looking it up
// with at() throws.
struct Tree {
    Node root;
    std::map<std::int64_t, std::int64_t> parentOf;
};

// Identifiers are handed out before the children are built, so a node's number is lower than those
// of its descendants. Nodes at depth 4 get no children, which bounds the recursion at five levels
// counting the root.
Node randomNode(Random& r, int depth, std::int64_t& nextID, std::map<std::int64_t, std::int64_t>& parentOf) {
    Node node{nextID++, randomWeight(r), {}};
    if (depth < 4 && r.chance(depth == 0 ? 1.0 : 0.45)) {
        // One node in ten that gets here receives 20 to 99 children, enough to go past the smaller
        // child limits and budgets the tests pick. The others get 0 to 11, so even the root can
        // end up without any.
        const auto count = r.chance(0.1) ? 20 + r.below(80) : r.below(12);
        for (std::uint64_t i = 0; i < count; ++i) {
            Node child = randomNode(r, depth + 1, nextID, parentOf);
            parentOf[child.id] = node.id;
            node.children.push_back(std::move(child));
        }
    }
    // Most folders weigh what their children do (at the limit when that overflows); some
    // weigh more, some less, as cut listings and stale figures make them.
    if (r.chance(0.6) && !node.children.empty()) {
        // Negative children count as zero: weights of 5, -3 and 7 give the parent 12. If no child
        // is positive the parent becomes 0, whatever weight it drew before.
        std::int64_t sum = 0;
        for (const Node& child : node.children)
            sum = saturatingAdd(sum, std::max<std::int64_t>(child.weight, 0));
        node.weight = sum;
    }
    return node;
}

// Identifiers start at 1, which leaves -1 free as a mark for "no such node". Most roots without a
// positive weight are given one, as they would otherwise yield empty pictures; about a fifth of
// them stay as they are, so the empty case is covered too.
Tree randomTree(Random& r) {
    Tree tree;
    std::int64_t nextID = 1;
    tree.root = randomNode(r, 0, nextID, tree.parentOf);
    if (tree.root.weight <= 0 && r.chance(0.8))
        tree.root.weight = 1 + static_cast<std::int64_t>(r.below(1000000));
    return tree;
}

// Parents are visited before their children. The visitor is passed by value at each level, so
// anything it has to accumulate must be captured by reference.
template <class Visit>
void eachNode(const Node& node, Visit visit) {
    visit(node);
    for (const Node& child : node.children)
        eachNode(child, visit);
}

// Both sides are at least 0.5, so the area is positive, while the origin may be negative. A layout
// that assumes an origin at zero would fail the bounds checks.
LayoutRect randomRect(Random& r) {
    return {r.between(-50, 50), r.between(-50, 50), r.between(0.5, 2000), r.between(0.5, 2000)};
}

// Rectangles that merely touch give 0. Both extents must be tested before multiplying, since two
// rectangles apart on both axes have two negative extents whose product is positive. For example,
// 10 by 10 squares at (0, 0) and (5, 5) overlap by 25.
double overlapArea(const LayoutRect& a, const LayoutRect& b) {
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.x, b.x);
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// std::get throws if the content holds the root or a folded entry, so callers rule those out
// first.
template <class Content>
std::int64_t itemID(const Content& content) {
    return std::get<LayoutItem<std::int64_t>>(content).id;
}

/// The identifier of the node whose children an item or a folded entry belongs to.
template <class Content>
std::int64_t parentOf(const Content& content, const Tree& tree) {
    // A folded entry carries its parent with it, whereas an item is looked up in the tree. An
    // identifier the tree doesn't contain makes at() throw, so a layout can't invent nodes
    // unnoticed.
    if (const auto* folded = std::get_if<LayoutAggregate<std::int64_t>>(&content))
        return folded->parent;
    return tree.parentOf.at(itemID(content));
}

// GoogleTest builds a new fixture for each test, so each one starts from the same seed. Running a
// single test or changing their order leaves its trees as they were.
class LayoutProperties : public ::testing::Test {
protected:
    static constexpr int treeCount = 300;
    Random random{std::mt19937_64{20240611}};
};

// Each node with children is laid out on its own, in a fresh rectangle. The checks run inside a
// lambda, so a failed ASSERT or the early return leaves just that node and the walk goes on.
TEST_F(LayoutProperties, TreemapTilesFillTheRectangleWithoutOverlap) {
    for (int t = 0; t < treeCount; ++t) {
        const Tree tree = randomTree(random);
        eachNode(tree.root, [&](const Node& node) {
            if (node.children.empty())
                return;
            std::vector<WeightedItem<std::int64_t>> items;
            std::int64_t positive = 0;
            // Counts the children that may claim a tile; zero and negative weights are not
            // entitled to one.
            for (const Node& child : node.children) {
                items.push_back({child.id, child.weight});
                positive += child.weight > 0;
            }
            const LayoutRect rect = randomRect(random);
            const double areas[] = {0, 1, 80};
            const std::int64_t budgets[] = {0, 1, 3, 300};
            const double minimumArea = random.pick(areas);
            const std::int64_t budget = random.pick(budgets);
            const auto tiles = TreemapLayout::tiles(items, rect, minimumArea, budget);
            const std::string where = "tree " + std::to_string(t) + " node " + std::to_string(node.id);

            // At most one tile for each positive child within the budget, plus one for the folded
            // rest. Ten positive children and a budget of 3 allow four tiles; a budget of 0 still
            // allows one.
            ASSERT_LE(tiles.size(), static_cast<std::size_t>(std::min(positive, budget)) + 1) << where;
            // Rounding grows with the coordinates, so the slack follows the longer side: 2000
            // points allow 2e-6.
            const double tolerance = 1e-9 * std::max(rect.width, rect.height);
            double covered = 0;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const LayoutRect& tile = tiles[i].rect;
                EXPECT_GE(tile.width, 0) << where;
                EXPECT_GE(tile.height, 0) << where;
                EXPECT_GE(tile.x, rect.x - tolerance) << where;
                EXPECT_GE(tile.y, rect.y - tolerance) << where;
                EXPECT_LE(tile.maxX(), rect.maxX() + tolerance) << where;
                EXPECT_LE(tile.maxY(), rect.maxY() + tolerance) << where;
                // Whatever was folded must come last, so each tile before the last has to be a
                // plain item.
                if (i + 1 < tiles.size()) {
                    EXPECT_TRUE(std::holds_alternative<LayoutItem<std::int64_t>>(tiles[i].content)) << where;
                }
                for (std::size_t j = i + 1; j < tiles.size(); ++j)
                    EXPECT_LE(overlapArea(tile, tiles[j].rect), 1e-9 * rect.area()) << where;
                covered += tile.area();
            }
            // Staying inside and not overlapping would also hold for tiles that leave holes;
            // comparing the summed area with the rectangle rules those out. No tiles at all is
            // accepted just when no child has a positive weight, whatever the budget or minimum
            // area.
            if (!tiles.empty()) {
                EXPECT_NEAR(covered, rect.area(), 1e-9 * rect.area()) << where;
            } else {
                EXPECT_EQ(positive, 0) << where;
            }
        });
    }
}

// The arcs are walked once in the order they were returned, and each item's span is recorded for
// the arcs that follow. Siblings are gathered on the way and compared afterwards.
TEST_F(LayoutProperties, SunburstArcsStayInTheirParentsSpanApartFromTheirSiblings) {
    for (int t = 0; t < treeCount; ++t) {
        const Tree tree = randomTree(random);
        const int maxDepth = 1 + static_cast<int>(random.below(4));
        const double minimumAngles[] = {0, 0.012, 0.3};
        const auto arcs = SunburstLayout::arcs(tree.root, maxDepth, random.pick(minimumAngles));
        const std::string where = "tree " + std::to_string(t);

        std::map<std::int64_t, std::pair<double, double>> spanOf{{tree.root.id, {0.0, turn}}};
        std::map<std::int64_t, std::vector<std::pair<double, double>>> siblings;
        for (const auto& arc : arcs) {
            ASSERT_LE(arc.startAngle, arc.endAngle) << where;
            ASSERT_LE(arc.depth, maxDepth) << where;
            const std::int64_t parent = parentOf(arc.content, tree);
            // Depth first: the parent's arc came earlier.
            ASSERT_TRUE(spanOf.contains(parent)) << where;
            const auto [start, end] = spanOf[parent];
            EXPECT_GE(arc.startAngle, start - 1e-9) << where;
            EXPECT_LE(arc.endAngle, end + 1e-9) << where;
            siblings[parent].push_back({arc.startAngle, arc.endAngle});
            // Only items can be parents of later arcs. A folded arc records no span, so nothing
            // may claim to lie beneath it.
            if (std::holds_alternative<LayoutItem<std::int64_t>>(arc.content))
                spanOf[itemID(arc.content)] = {arc.startAngle, arc.endAngle};
        }
        // Once sorted by start angle, comparing neighbours is enough: each arc ends no earlier
        // than it starts, so if neighbours don't overlap, no other pair can.
        for (auto& [parent, spans] : siblings) {
            std::sort(spans.begin(), spans.end());
            for (std::size_t i = 1; i < spans.size(); ++i)
                EXPECT_LE(spans[i - 1].second, spans[i].first + 1e-9) << where << " parent " << parent;
        }
    }
}

// Each circle is checked against its parent's usable circle and against the siblings seen before
// it, so each pair is compared once.
TEST_F(LayoutProperties, PackedCirclesStayInsideTheirParentApartFromTheirSiblings) {
    for (int t = 0; t < treeCount; ++t) {
        const Tree tree = randomTree(random);
        const LayoutRect rect = randomRect(random);
        const int maxDepth = 1 + static_cast<int>(random.below(4));
        const std::int64_t limits[] = {0, 1, 5, 80};
        const double minimumRadii[] = {0, 2.5};
        const double paddings[] = {0, 3};
        const std::int64_t maxChildren = random.pick(limits);
        const double minimumRadius = random.pick(minimumRadii);
        const double padding = random.pick(paddings);
        const auto circles =
            CirclePacking::circles(tree.root, rect, maxDepth, maxChildren, minimumRadius, padding);
        const std::string where = "tree " + std::to_string(t);

        // Each group's circle: where its children must fit.
        std::map<std::int64_t, std::pair<LayoutPoint, double>> groupOf{
            {tree.root.id, {rect.center(), std::min(rect.width, rect.height) * 0.5 - padding}}};
        std::map<std::int64_t, std::vector<const PackedCircle<std::int64_t>*>> siblings;
        for (const auto& circle : circles) {
            ASSERT_LE(circle.depth, maxDepth) << where;
            const std::int64_t parent = parentOf(circle.content, tree);
            ASSERT_TRUE(groupOf.contains(parent)) << where;
            // This radius already has the padding taken off and can be negative: a side of 4 with
            // a padding of 3 gives -1. No circle with a positive radius passes the containment
            // check then, so the layout must return none there.
            const auto [center, radius] = groupOf[parent];
            const double tolerance = 1e-6 * radius + 1e-9;
            EXPECT_GT(circle.radius, 0) << where;
            // One circle lies within another when the distance between centres plus the inner
            // radius doesn't exceed the outer radius.
            EXPECT_LE(std::hypot(circle.center.x - center.x, circle.center.y - center.y) + circle.radius,
                      radius + tolerance)
                << where;
            for (const auto* sibling : siblings[parent])
                EXPECT_GE(
                    std::hypot(circle.center.x - sibling->center.x, circle.center.y - sibling->center.y),
                    circle.radius + sibling->radius - tolerance)
                    << where;
            // Added after the comparison, so a circle isn't measured against itself. The pointers
            // remain valid because the result vector isn't changed.
            siblings[parent].push_back(&circle);
            if (std::holds_alternative<LayoutItem<std::int64_t>>(circle.content))
                groupOf[itemID(circle.content)] = {circle.center, circle.radius - padding};
        }
    }
}

// The depth runs from 0 to 4 here, so a picture of the root alone is among the cases.
TEST_F(LayoutProperties, RadialNodesPointBackToTheirParentsOnTheirRing) {
    for (int t = 0; t < treeCount; ++t) {
        const Tree tree = randomTree(random);
        const LayoutRect rect = randomRect(random);
        const int maxDepth = static_cast<int>(random.below(5));
        const std::int64_t limits[] = {0, 1, 12, 1000};
        const double minimumAngles[] = {0, 0.05, 0.5};
        const auto nodes = RadialTreeLayout::nodes(tree.root, rect, maxDepth, random.pick(limits),
                                                   random.pick(minimumAngles), 26, 3);
        const std::string where = "tree " + std::to_string(t);
        if (tree.root.weight <= 0) {
            EXPECT_TRUE(nodes.empty()) << where;
            continue;
        }
        // The last argument must be the same root radius that was passed to the layout, or the
        // expected rings won't match.
        const double step = RadialTreeLayout::ringStep(rect, maxDepth, 26);
        const LayoutPoint center = rect.center();
        ASSERT_FALSE(nodes.empty()) << where;
        EXPECT_TRUE(std::holds_alternative<LayoutRoot<std::int64_t>>(nodes[0].content)) << where;
        EXPECT_FALSE(nodes[0].parentIndex) << where;
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const auto& node = nodes[i];
            ASSERT_TRUE(node.parentIndex) << where;
            ASSERT_GE(*node.parentIndex, 0) << where;
            // A parent's index is lower than its child's, so one forward pass can resolve all
            // links, and cycles are impossible.
            ASSERT_LT(*node.parentIndex, static_cast<std::int64_t>(i)) << where;
            const auto& parent = nodes[static_cast<std::size_t>(*node.parentIndex)];
            EXPECT_EQ(parent.depth + 1, node.depth) << where;
            EXPECT_LE(node.depth, maxDepth) << where;
            // Items and the root have an id; a folded entry doesn't and yields -1, which no node
            // carries, so a folded parent fails the comparison below. Both branches return the
            // same type because std::visit requires it.
            const std::int64_t parentID = std::visit(
                [](const auto& c) {
                    if constexpr (requires { c.id; })
                        return c.id;
                    else
                        return std::int64_t{-1};
                },
                parent.content);
            EXPECT_EQ(parentOf(node.content, tree), parentID) << where;
            const double distance = std::hypot(node.position.x - center.x, node.position.y - center.y);
            // The distance from the centre depends on the depth alone; the slack is relative for
            // long distances but doesn't drop below 1e-9.
            EXPECT_NEAR(distance, node.depth * step, 1e-9 * std::max(1.0, node.depth * step)) << where;
        }
    }
}

} // namespace

namespace {

// Starting from the number of entries lets the length take part in the hash as well as the
// contents.
template <class Entry>
std::size_t hashAll(const std::vector<Entry>& entries) {
    std::size_t seed = entries.size();
    for (const Entry& entry : entries)
        hashCombine(seed, std::hash<Entry>{}(entry));
    return seed;
}

// Each layout runs twice on the same values. Equal results must also hash equal, or a lookup by
// hash would miss a picture that compares equal.
TEST_F(LayoutProperties, TheSameTreeGivesEqualResultsThatHashEqual) {
    // Panes cache pictures by value; a layout must not depend on anything but its input.
    for (int t = 0; t < 20; ++t) {
        const Tree tree = randomTree(random);
        const LayoutRect rect = randomRect(random);
        std::vector<WeightedItem<std::int64_t>> items;
        for (const Node& child : tree.root.children)
            items.push_back({child.id, child.weight});
        const auto tiles = TreemapLayout::tiles(items, rect, 1, 300);
        const auto arcs = SunburstLayout::arcs(tree.root, 3, 0.012);
        const auto circles = CirclePacking::circles(tree.root, rect, 3, 80, 2.5, 3);
        const auto nodes = RadialTreeLayout::nodes(tree.root, rect, 3, 12, 0.05, 26, 3);
        // The copy holds the same values in other memory, so a result that depended on node
        // addresses would show up as a difference.
        const Tree copy = tree;
        EXPECT_EQ(TreemapLayout::tiles(items, rect, 1, 300), tiles);
        EXPECT_EQ(SunburstLayout::arcs(copy.root, 3, 0.012), arcs);
        EXPECT_EQ(CirclePacking::circles(copy.root, rect, 3, 80, 2.5, 3), circles);
        EXPECT_EQ(RadialTreeLayout::nodes(copy.root, rect, 3, 12, 0.05, 26, 3), nodes);
        EXPECT_EQ(hashAll(TreemapLayout::tiles(items, rect, 1, 300)), hashAll(tiles));
        EXPECT_EQ(hashAll(SunburstLayout::arcs(copy.root, 3, 0.012)), hashAll(arcs));
        EXPECT_EQ(hashAll(CirclePacking::circles(copy.root, rect, 3, 80, 2.5, 3)), hashAll(circles));
        EXPECT_EQ(hashAll(RadialTreeLayout::nodes(copy.root, rect, 3, 12, 0.05, 26, 3)), hashAll(nodes));
    }
}

} // namespace
