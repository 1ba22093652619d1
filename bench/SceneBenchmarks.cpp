// Micro-benchmarks of the explorer's picture scenes: each scene built from a visual tree
// loaded to the explorer's limits (300 children of the current folder, 60 below each and
// 30 below those: 558,301 nodes; the treemap's own load stops after two levels, 18,301
// nodes) in a 3840 × 2160 drawing area, and the hit test that hovering runs once per
// pointer move. The scene-benchmarks executable:
//
//   scene-benchmarks --benchmark_filter=Scene
//
// The tree is built once, outside the timing, with make-tree's file sizes and names of
// make-tree's average length; folders weigh what they hold.

#include "StorageDomain/SaturatingArithmetic.h"
#include "SyntheticSizes.h"
#include "Visualization/BubbleScene.h"
#include "Visualization/MindMapScene.h"
#include "Visualization/SunburstScene.h"
#include "Visualization/TreemapScene.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

const QSizeF screen{3840, 2160};

/// A name of 8 to 22 bytes (14.5 on average, as in make-tree's trees).
std::string nameFor(bench::Draws& draws, std::int64_t id, bool folder) {
    std::string name = (folder ? "dir-" : "file-") + std::to_string(id);
    name.resize(8 + draws.below(15) - (folder ? 0 : 4), 'x');
    return folder ? name : name + ".dat";
}

FileNode makeNode(bench::Draws& draws, std::int64_t id, std::int64_t parent, bool folder, std::int64_t size,
                  int depth) {
    StorageMeasurement measurement;
    measurement.allocatedBytes = size;
    measurement.logicalBytes = size;
    return FileNode(1, id, parent, nameFor(draws, id, folder), folder ? NodeKind::directory : NodeKind::file,
                    {}, measurement, {}, 1, Date::fromSecondsSince1970(1.7e9), std::nullopt, depth);
}

const VisualTree& loadLimitTree() {
    static const VisualTree tree = [] {
        bench::Draws draws(7);
        VisualTree visual;
        std::int64_t nextID = 1;
        visual.root = makeNode(draws, nextID++, 0, true, 0, 0);
        visual.root.parentID.reset();
        auto& children = visual.childrenByParent[visual.root.id];
        for (int i = 0; i < 300; ++i) {
            FileNode child = makeNode(draws, nextID++, visual.root.id, true, 0, 1);
            auto& grandchildren = visual.childrenByParent[child.id];
            for (int j = 0; j < 60; ++j) {
                FileNode grandchild = makeNode(draws, nextID++, child.id, true, 0, 2);
                auto& files = visual.childrenByParent[grandchild.id];
                for (int k = 0; k < 30; ++k) {
                    files.push_back(
                        makeNode(draws, nextID++, grandchild.id, false, bench::fileSize(draws), 3));
                    grandchild.measurement.allocatedBytes = saturatingAdd(
                        grandchild.measurement.allocatedBytes, files.back().measurement.allocatedBytes);
                }
                child.measurement.allocatedBytes =
                    saturatingAdd(child.measurement.allocatedBytes, grandchild.measurement.allocatedBytes);
                grandchildren.push_back(std::move(grandchild));
            }
            visual.root.measurement.allocatedBytes =
                saturatingAdd(visual.root.measurement.allocatedBytes, child.measurement.allocatedBytes);
            children.push_back(std::move(child));
        }
        // Every list largest first, as the explorer loads them.
        for (auto& [parent, list] : visual.childrenByParent)
            std::stable_sort(list.begin(), list.end(), [](const FileNode& a, const FileNode& b) {
                return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
            });
        return visual;
    }();
    return tree;
}

/// The same tree two levels deep, as the explorer loads it for the treemap.
const VisualTree& treemapLoad() {
    static const VisualTree tree = [] {
        VisualTree twoLevels = loadLimitTree();
        for (const FileNode& child : twoLevels.childrenByParent.at(twoLevels.root.id))
            for (const FileNode& grandchild : twoLevels.childrenByParent.at(child.id))
                twoLevels.childrenByParent.erase(grandchild.id);
        return twoLevels;
    }();
    return tree;
}

/// Points spread over the drawing area, the same for every scene.
std::vector<QPointF> pointerPath() {
    bench::Draws draws(11);
    std::vector<QPointF> points;
    for (int i = 0; i < 1024; ++i)
        points.emplace_back(draws.unit() * screen.width(), draws.unit() * screen.height());
    return points;
}

/// Levels 2: the treemap's own load; 3: the tree of another picture, which stays on screen
/// while the treemap's load runs.
void TreemapSceneBuild(benchmark::State& state) {
    const VisualTree& tree = state.range(0) == 2 ? treemapLoad() : loadLimitTree();
    std::size_t tiles = 0;
    for (auto _ : state) {
        const auto result = TreemapScene::build(tree, screen);
        tiles = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(TreemapSceneBuild)->ArgName("levels")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

/// Times building a scene of type `Scene` and records how many entries `count` finds in it.
template <class Scene, class Count>
void timeScene(benchmark::State& state, const char* counter, Count count) {
    const VisualTree& tree = loadLimitTree();
    std::size_t entries = 0;
    for (auto _ : state) {
        const Scene scene(tree, screen);
        entries = count(scene);
        benchmark::DoNotOptimize(entries);
    }
    state.counters[counter] = static_cast<double>(entries);
}

void SunburstSceneBuild(benchmark::State& state) {
    timeScene<SunburstScene>(state, "arcs", [](const SunburstScene& s) { return s.arcs().size(); });
}
BENCHMARK(SunburstSceneBuild)->Unit(benchmark::kMillisecond);

void BubbleSceneBuild(benchmark::State& state) {
    timeScene<BubbleScene>(state, "bubbles", [](const BubbleScene& s) { return s.bubbles().size(); });
}
BENCHMARK(BubbleSceneBuild)->Unit(benchmark::kMillisecond);

void MindMapSceneBuild(benchmark::State& state) {
    timeScene<MindMapScene>(state, "items", [](const MindMapScene& s) { return s.items().size(); });
}
BENCHMARK(MindMapSceneBuild)->Unit(benchmark::kMillisecond);

/// Times one hit test at a time along a fixed path of pointer positions.
template <class Scene, class Hit>
void timeHits(benchmark::State& state, Hit hit) {
    const Scene scene(loadLimitTree(), screen);
    const auto points = pointerPath();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hit(scene, points[i++ % points.size()]));
    }
}

void SunburstSceneHit(benchmark::State& state) {
    timeHits<SunburstScene>(state, [](const SunburstScene& s, QPointF p) { return s.hit(p); });
}
BENCHMARK(SunburstSceneHit);

void BubbleSceneHit(benchmark::State& state) {
    timeHits<BubbleScene>(state, [](const BubbleScene& s, QPointF p) { return s.hit(p); });
}
BENCHMARK(BubbleSceneHit);

void MindMapSceneHit(benchmark::State& state) {
    timeHits<MindMapScene>(state, [](const MindMapScene& s, QPointF p) { return s.hit(p); });
}
BENCHMARK(MindMapSceneHit);

} // namespace

BENCHMARK_MAIN();
