// Every scene over seeded random visual trees (ties, zeros, damaged negative sizes and
// sizes near INT64_MAX, lists longer than the fold limits): each item names the node it
// shows by that node's identifier, items without a node get distinct negative ones,
// nested tiles stay inside their folder and colour indices follow the first level.

#include "VisualTreeBuilder.h"
#include "Visualization/BubbleScene.h"
#include "Visualization/MindMapScene.h"
#include "Visualization/SunburstScene.h"
#include "Visualization/TreemapScene.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>
#include <unordered_map>

using namespace brevanto;

namespace {

constexpr auto maxBytes = std::numeric_limits<std::int64_t>::max();

// A fixed engine with a plain modulo gives the same sequence with every standard library, which
// the library's distributions don't promise. below(n) returns 0 to n - 1; for n == 0 it returns 0
// without drawing.
struct Random {
    std::mt19937_64 engine;
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine() % n; }
};

// Of twelve equal chances, one gives 0, one gives 0 down to -99, one lands within 99 of the
// maximum, two give 4096 and seven give an ordinary positive size.
std::int64_t randomSize(Random& r) {
    switch (r.below(12)) {
    case 0:
        return 0;
    case 1:
        return -static_cast<std::int64_t>(r.below(100));
    case 2:
        // Two siblings of this kind already add up to more than an int64 holds, so the layouts
        // also meet totals that would overflow.
        return maxBytes - static_cast<std::int64_t>(r.below(100));
    case 3:
    case 4:
        return 4096; // ties
    default:
        // The inner draw picks the range first, so about half of these sizes stay at 1000 or less;
        // a single draw up to 100000000000 would hardly ever be that small.
        return 1 + static_cast<std::int64_t>(r.below(r.below(2) ? 1000 : 100000000000));
    }
}

/// A random tree three levels deep; now and then a list longer than a fold limit.
VisualTreeBuilder randomTree(Random& r) {
    // The root's size is drawn on its own, so it need not match the sum of its children.
    VisualTreeBuilder builder("/data", randomSize(r));
    // A lambda can't name itself, so it receives itself as `self`. The written return type is
    // needed because the body calls `self` before a type could be deduced.
    const auto fill = [&](auto& self, std::int64_t parent, int level) -> void {
        // One list in eight has 70 to 319 entries, the others 0 to 8, so empty lists occur too.
        const auto count = r.below(8) == 0 ? 70 + r.below(250) : r.below(9);
        for (std::uint64_t i = 0; i < count; ++i) {
            // At level 3 the && stops before the draw and the entry is a file, which ends the
            // recursion.
            const bool folder = level < 3 && r.below(3) == 0;
            const auto id = builder.add(parent, "n" + std::to_string(i),
                                        folder ? NodeKind::directory : NodeKind::file, randomSize(r));
            // One folder in four gets no list, though its size may be large.
            if (folder && level < 3 && r.below(4) != 0)
                self(self, id, level + 1);
        }
    };
    fill(fill, builder.rootID(), 1);
    return builder;
}

/// Every node of the tree by identifier, with its parent's identifier.
std::unordered_map<std::int64_t, std::int64_t> parentsOf(const VisualTree& tree) {
    // The root is entered as well, with 0 for its missing parent, so that contains() accepts its
    // identifier.
    std::unordered_map<std::int64_t, std::int64_t> parents{{tree.root.id, 0}};
    for (const auto& [parent, children] : tree.childrenByParent)
        for (const auto& child : children)
            parents[child.id] = parent;
    return parents;
}

/// An item with a node carries that node under its own identifier; one without a node
/// has a negative identifier that no other item of the build has.
void expectIdentifiers(const std::vector<const VisualItem*>& items,
                       const std::unordered_map<std::int64_t, std::int64_t>& parents) {
    // Fresh for each call, so negative identifiers must differ within one scene but may recur in
    // the next.
    std::set<std::int64_t> synthetic;
    for (const VisualItem* item : items) {
        if (item->node) {
            EXPECT_EQ(item->id, item->node->id);
            EXPECT_TRUE(parents.contains(item->id)) << item->id;
        } else {
            EXPECT_LT(item->id, 0);
            // insert() reports false in `second` when the identifier was already there.
            EXPECT_TRUE(synthetic.insert(item->id).second) << item->id;
        }
    }
}

bool inside(const LayoutRect& inner, const LayoutRect& outer) {
    // Absorbs rounding in the layout arithmetic; edges that touch count as inside.
    constexpr double slack = 1e-9;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.maxY() <= outer.maxY() + slack;
}

class SceneProperties : public testing::Test {
protected:
    static constexpr int trees = 150;
    // GoogleTest makes a new fixture for each test, so each starts from this seed. The three tests
    // also draw in the same order, a tree and then a size, so they see the same trees and areas.
    // One extra draw changes everything that follows it.
    Random random{std::mt19937_64(20260139)};

    QSizeF randomSize() {
        return {static_cast<double>(random.below(1200)), static_cast<double>(random.below(900))};
    }
};

} // namespace

TEST_F(SceneProperties, TreemapTilesNameTheirNodesAndNestInsideTheirFolder) {
    for (int t = 0; t < trees; ++t) {
        auto builder = randomTree(random);
        const VisualTree& tree = builder.tree();
        const QSizeF size = randomSize();
        const auto tiles = TreemapScene::build(tree, size);
        const auto parents = parentsOf(tree);
        std::vector<const VisualItem*> items;
        // The latest first-level tile if it has a header, else null. Tiles arrive as a flat list,
        // so this pointer is what ties a nested tile to its folder.
        const TreemapTileShape* folder = nullptr;
        int firstLevel = 0;
        for (const auto& tile : tiles) {
            items.push_back(&tile.item);
            if (tile.item.depth == 1) {
                // The area less a margin of 1 on each side: 800 by 600 gives 798 by 598 at (1, 1).
                // An area narrower than 2 leaves a negative width that no real tile fits, so the
                // scene must then be empty.
                EXPECT_TRUE(inside(tile.rect, {1, 1, size.width() - 2, size.height() - 2}));
                EXPECT_EQ(tile.item.colorIndex, firstLevel++);
                // A tile without a header resets the pointer, so a nested tile after it fails
                // below instead of being compared with an older folder.
                folder = tile.headerHeight ? &tile : nullptr;
                continue;
            }
            ASSERT_EQ(tile.item.depth, 2);
            ASSERT_NE(folder, nullptr) << "a nested tile follows its folder";
            EXPECT_TRUE(inside(tile.rect, folder->rect));
            EXPECT_EQ(tile.item.colorIndex, folder->item.colorIndex);
            if (tile.item.node) {
                EXPECT_EQ(tile.item.node->parentID, folder->item.id);
            }
        }
        expectIdentifiers(items, parents);
        // Stops at the first tree with a failed check and prints its number, rather than repeating
        // the failure for the remaining trees.
        ASSERT_FALSE(HasFailure()) << "tree " << t;
    }
}

TEST_F(SceneProperties, SunburstArcsNameTheirNodesAndTakeTheirFirstRingsColour) {
    for (int t = 0; t < trees; ++t) {
        auto builder = randomTree(random);
        const VisualTree& tree = builder.tree();
        const SunburstScene scene(tree, randomSize());
        const auto parents = parentsOf(tree);
        std::vector<const VisualItem*> items;
        // Filled while walking, so it relies on a parent's arc coming before those of its
        // children; otherwise at() throws and the test fails.
        std::unordered_map<std::int64_t, int> colourOf;
        for (const auto& arc : scene.arcs()) {
            items.push_back(&arc.item);
            EXPECT_LE(arc.start, arc.end);
            // A folded arc has no node to look up a parent for; its identifier is still checked
            // through `items`.
            if (!arc.item.node)
                continue;
            colourOf[arc.item.id] = arc.item.colorIndex;
            if (arc.item.depth > 1) {
                // Comparing with the direct parent is enough: ring 2 matches ring 1, ring 3
                // matches ring 2, so the first ring's colour reaches the outermost arc.
                EXPECT_EQ(arc.item.colorIndex, colourOf.at(parents.at(arc.item.id)));
            }
        }
        expectIdentifiers(items, parents);
        ASSERT_FALSE(HasFailure()) << "tree " << t;
    }
}

TEST_F(SceneProperties, BubblesAndMindMapItemsNameTheirNodes) {
    using Aggregate = LayoutAggregate<std::int64_t>;
    for (int t = 0; t < trees; ++t) {
        auto builder = randomTree(random);
        const VisualTree& tree = builder.tree();
        const auto parents = parentsOf(tree);
        const QSizeF size = randomSize();

        const BubbleScene bubbles(tree, size);
        for (const auto& bubble : bubbles.bubbles()) {
            // The content tells a circle for folded items, which names only their parent, from a
            // circle for a single node.
            if (const auto* folded = std::get_if<Aggregate>(&bubble.circle.content)) {
                EXPECT_FALSE(bubble.node);
                EXPECT_TRUE(parents.contains(folded->parent));
            } else {
                ASSERT_TRUE(bubble.node);
                EXPECT_EQ(std::get<LayoutItem<std::int64_t>>(bubble.circle.content).id, bubble.node->id);
                if (bubble.circle.depth == 1) {
                    EXPECT_EQ(parents.at(bubble.node->id), tree.root.id);
                }
            }
        }

        const MindMapScene map(tree, size);
        for (std::size_t i = 0; i < map.items().size(); ++i) {
            const auto& item = map.items()[i];
            if (const auto* folded = std::get_if<Aggregate>(&item.node.content)) {
                EXPECT_FALSE(item.file);
                // The folded item names its folder twice, by identifier and by position in the
                // list, and both must lead to the same folder.
                EXPECT_EQ(folded->parent,
                          map.items()[static_cast<std::size_t>(*item.node.parentIndex)].file->id);
                continue;
            }
            ASSERT_TRUE(item.file);
            // The root comes first and has no parent, so it must leave the loop before parentIndex
            // is read.
            if (i == 0) {
                EXPECT_EQ(item.node.content,
                          (RadialTreeNode<std::int64_t>::Content{LayoutRoot{tree.root.id}}));
                continue;
            }
            const auto& parent = map.items()[static_cast<std::size_t>(*item.node.parentIndex)];
            // Parents precede their children: item 5 may only point to 0 to 4. Together with the
            // topIndex check, this carries a branch's index from its first item to its deepest
            // one.
            EXPECT_LT(*item.node.parentIndex, static_cast<std::int64_t>(i));
            EXPECT_EQ(parents.at(item.file->id), parent.file->id);
            if (item.node.depth > 1) {
                EXPECT_EQ(item.topIndex, parent.topIndex);
            }
        }
        ASSERT_FALSE(HasFailure()) << "tree " << t;
    }
}
