// Micro-benchmarks of the picture layouts: each over one folder of 120,000 children, over
// a whole tree of 1,000,000 nodes shaped like bench/make-tree's, and over a tree at the
// explorer's load limits (300 children, 60 per folder below, 30 below that), in a
// 3840 × 2160 drawing area with the pictures' own limits. Part of micro-benchmarks:
//
//   micro-benchmarks --benchmark_filter=Layout
//
// The trees are built once, outside the timing. The sizes follow make-tree's rules (one
// entry in twelve a folder, attached preferentially to recent and shallow ones, a few huge
// folders, files spread Zipf-like, Pareto sizes) from a fixed seed.

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageVisualization/BubbleSceneGeometry.h"
#include "StorageVisualization/CirclePacking.h"
#include "StorageVisualization/MindMapSceneGeometry.h"
#include "StorageVisualization/RadialTreeLayout.h"
#include "StorageVisualization/SunburstLayout.h"
#include "StorageVisualization/SunburstRings.h"
#include "StorageVisualization/TreemapLayout.h"
#include "StorageVisualization/TreemapSceneGeometry.h"
#include "SyntheticSizes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace brevanto;
using bench::Draws;
using bench::fileSize;
using Node = WeightedTreeNode<std::int64_t>;

constexpr double screenWidth = 3840;
constexpr double screenHeight = 2160;
constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

/// A flat tree as parent indices and sizes; entry 0 is the root, parents come first.
struct FlatTree {
    std::vector<std::int64_t> parent{-1};
    std::vector<std::int64_t> size{0};
    std::vector<int> depth{0};
};

FlatTree makeTree(std::int64_t total, std::uint64_t seed) {
    Draws draws(seed);
    FlatTree tree;
    std::vector<std::int64_t> folders{0};
    const auto add = [&tree](std::int64_t parent, std::int64_t size) {
        tree.parent.push_back(parent);
        tree.size.push_back(size);
        tree.depth.push_back(tree.depth[static_cast<std::size_t>(parent)] + 1);
        return static_cast<std::int64_t>(tree.parent.size() - 1);
    };
    const std::int64_t folderCount = std::max<std::int64_t>(1, total / 12);
    while (static_cast<std::int64_t>(folders.size()) <= folderCount) {
        const auto count = folders.size();
        const auto pick = draws.unit() < 0.5 ? count - 1 - draws.below(std::min<std::size_t>(count, 64))
                                             : static_cast<std::size_t>(std::pow(draws.unit(), 2.0) * count);
        if (tree.depth[static_cast<std::size_t>(folders[pick])] >= 12)
            continue;
        folders.push_back(add(folders[pick], 0));
    }
    const std::int64_t hugeSize = 100000 + total / 50;
    for (int i = 0; i < 3 && total - static_cast<std::int64_t>(tree.parent.size()) > 4 * hugeSize; ++i) {
        const auto folder = folders[1 + draws.below(folders.size() - 1)];
        for (std::int64_t k = 0; k < hugeSize; ++k)
            add(folder, fileSize(draws));
    }
    while (static_cast<std::int64_t>(tree.parent.size()) < total) {
        const auto pick =
            static_cast<std::size_t>(std::pow(draws.unit(), 3.0) * static_cast<double>(folders.size()));
        add(folders[std::min(pick, folders.size() - 1)], fileSize(draws));
    }
    // Folders weigh what they hold; parents always come before their children.
    for (std::size_t i = tree.parent.size(); i-- > 1;) {
        auto& parentSize = tree.size[static_cast<std::size_t>(tree.parent[i])];
        parentSize = saturatingAdd(parentSize, tree.size[i]);
    }
    return tree;
}

/// The nested tree of `flat` below entry `at`, with identifiers = index + 1.
Node nested(const FlatTree& flat, const std::vector<std::vector<std::int64_t>>& children, std::int64_t at) {
    Node node{at + 1, flat.size[static_cast<std::size_t>(at)], {}};
    const auto& list = children[static_cast<std::size_t>(at)];
    node.children.reserve(list.size());
    for (std::int64_t child : list)
        node.children.push_back(nested(flat, children, child));
    return node;
}

Node nestedTree(const FlatTree& flat) {
    std::vector<std::vector<std::int64_t>> children(flat.parent.size());
    for (std::size_t i = 1; i < flat.parent.size(); ++i)
        children[static_cast<std::size_t>(flat.parent[i])].push_back(static_cast<std::int64_t>(i));
    return nested(flat, children, 0);
}

/// The 1,000,000-node tree.
const Node& wholeTree() {
    static const Node tree = nestedTree(makeTree(1000000, 1));
    return tree;
}

/// The largest folder of the tree, re-rooted: 120,000 children.
const Node& hugeFolder() {
    static const Node folder = [] {
        const Node* largest = &wholeTree();
        std::vector<const Node*> stack{largest};
        while (!stack.empty()) {
            const Node* node = stack.back();
            stack.pop_back();
            if (node->children.size() > largest->children.size())
                largest = node;
            for (const Node& child : node->children)
                stack.push_back(&child);
        }
        return *largest;
    }();
    return folder;
}

/// A folder loaded to the explorer's limits: 300 children, 60 below each, 30 below those.
const Node& loadLimitTree() {
    static const Node tree = [] {
        Draws draws(7);
        std::int64_t nextID = 1;
        Node root{nextID++, 0, {}};
        for (int i = 0; i < 300; ++i) {
            Node child{nextID++, 0, {}};
            for (int j = 0; j < 60; ++j) {
                Node grandchild{nextID++, 0, {}};
                for (int k = 0; k < 30; ++k) {
                    grandchild.children.push_back({nextID++, fileSize(draws), {}});
                    grandchild.weight = saturatingAdd(grandchild.weight, grandchild.children.back().weight);
                }
                child.weight = saturatingAdd(child.weight, grandchild.weight);
                child.children.push_back(std::move(grandchild));
            }
            root.weight = saturatingAdd(root.weight, child.weight);
            root.children.push_back(std::move(child));
        }
        return root;
    }();
    return tree;
}

/// The children as treemap items, identified by their position among the children.
std::vector<WeightedItem<std::int64_t>> itemsOf(const Node& node) {
    std::vector<WeightedItem<std::int64_t>> items;
    items.reserve(node.children.size());
    for (std::size_t i = 0; i < node.children.size(); ++i)
        items.push_back({static_cast<std::int64_t>(i), node.children[i].weight});
    return items;
}

/// Nested treemap levels as the treemap picture draws them, down to `maxDepth` levels:
/// every folder tile large enough shows its own children inside.
std::size_t nestedTiles(const Node& node, const LayoutRect& rect, int depth, int maxDepth) {
    const auto limits = TreemapLevelLimits::forDepth(depth);
    const auto tiles = TreemapLayout::tiles(itemsOf(node), rect, limits.minimumTileArea, limits.maximumTiles);
    std::size_t count = tiles.size();
    if (depth == maxDepth)
        return count;
    for (const auto& tile : tiles) {
        const auto* item = std::get_if<LayoutItem<std::int64_t>>(&tile.content);
        if (!item)
            continue;
        const Node& child = node.children[static_cast<std::size_t>(item->id)];
        if (child.children.empty())
            continue;
        if (const auto interior = TreemapFolderInterior::of(tile.rect))
            count += nestedTiles(child, interior->inner, depth + 1, maxDepth);
    }
    return count;
}

enum Tree : int { folder120k, tree1M, loadLimits };

const Node& treeFor(const benchmark::State& state) {
    switch (state.range(0)) {
    case folder120k:
        return hugeFolder();
    case tree1M:
        return wholeTree();
    default:
        return loadLimitTree();
    }
}

/// Levels each picture draws: all of them for the whole tree, its own depth otherwise.
int depthFor(const benchmark::State& state, int pictureDepth) {
    return state.range(0) == tree1M ? 64 : pictureDepth;
}

void TreemapLayoutBenchmark(benchmark::State& state) {
    const Node& root = treeFor(state);
    const int maxDepth = state.range(0) == tree1M ? 64 : state.range(0) == loadLimits ? 2 : 1;
    std::size_t tiles = 0;
    for (auto _ : state) {
        tiles = nestedTiles(root, treemapDrawingArea(screenWidth, screenHeight), 1, maxDepth);
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(TreemapLayoutBenchmark)->Name("TreemapLayout")->ArgName("tree")->DenseRange(0, 2);

/// Times `layOut()` and records how many entries its result holds.
template <class LayOut>
void timeLayout(benchmark::State& state, const char* counter, LayOut layOut) {
    std::size_t count = 0;
    for (auto _ : state) {
        const auto result = layOut();
        count = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters[counter] = static_cast<double>(count);
}

/// The second argument: 1 for the picture's own fold limits, 0 for none, so that every
/// node of the tree is placed.
bool folding(const benchmark::State& state) {
    return state.range(1) != 0;
}

void SunburstLayoutBenchmark(benchmark::State& state) {
    const Node& root = treeFor(state);
    const int maxDepth = depthFor(state, SunburstRings::ringCount);
    const double minimumAngle = folding(state) ? SunburstRings::minimumAngle : 0;
    timeLayout(state, "arcs", [&] { return SunburstLayout::arcs(root, maxDepth, minimumAngle); });
}

void CirclePackingBenchmark(benchmark::State& state) {
    using Bubbles = BubbleSceneGeometry;
    const Node& root = treeFor(state);
    const LayoutRect area =
        LayoutRect{0, 0, screenWidth, screenHeight}.insetBy(Bubbles::areaInset, Bubbles::areaInset);
    const int maxDepth = depthFor(state, Bubbles::maxDepth);
    const bool limited = folding(state);
    timeLayout(state, "circles", [&] {
        return CirclePacking::circles(root, area, maxDepth, limited ? Bubbles::maxChildren : noLimit,
                                      limited ? Bubbles::minimumRadius : 0, limited ? Bubbles::padding : 0);
    });
}

void RadialTreeLayoutBenchmark(benchmark::State& state) {
    using MindMap = MindMapSceneGeometry;
    const Node& root = treeFor(state);
    const LayoutRect area = MindMap::layoutArea(screenWidth, screenHeight);
    const int maxDepth = depthFor(state, MindMap::maxDepth);
    const bool limited = folding(state);
    timeLayout(state, "nodes", [&] {
        return RadialTreeLayout::nodes(root, area, maxDepth, limited ? MindMap::maxChildren : noLimit,
                                       limited ? MindMap::minimumAngle : 0, MindMap::maximumMarker,
                                       MindMap::minimumMarker);
    });
}

const std::vector<std::vector<std::int64_t>> treesAndFolding = {{folder120k, tree1M, loadLimits}, {1, 0}};
BENCHMARK(SunburstLayoutBenchmark)
    ->Name("SunburstLayout")
    ->ArgNames({"tree", "folding"})
    ->ArgsProduct(treesAndFolding);
BENCHMARK(CirclePackingBenchmark)
    ->Name("CirclePacking")
    ->ArgNames({"tree", "folding"})
    ->ArgsProduct(treesAndFolding)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RadialTreeLayoutBenchmark)
    ->Name("RadialTreeLayout")
    ->ArgNames({"tree", "folding"})
    ->ArgsProduct(treesAndFolding);

} // namespace
