// A picture pane of the explorer being resized, offscreen, over a finished index opened
// read-only (bench/scan DIR INDEX makes one).
//
//   pane-resize-benchmark INDEX MODE [PICTURES]
//
// MODE is a view mode's title ("treemap", "sunburst", "bubbles", "mind map", ...); the
// pane is the one the explorer view places for it (VisualizationPanes::make). The
// explorer opens the newest completed scan the way the application does and shows its
// root in that mode, then the scan's folder with the most children. Over each, the pane
// is shown and resized in 200 steps from 600 × 400 to 1400 × 900 points (4 × 2.5 points
// a step, so every step crosses whole points and builds the scene again); each step is
// timed twice: the resize, in which the pane builds its scene for the new size, and
// a synchronous paint. Between steps the event loop runs for 2 ms, and a 1 ms timer on
// the GUI thread measures the longest gap between its ticks: the longest the window
// could not answer. A pane drawn on the shared painted pane also reports how many times
// it built its scene over the steps. With PICTURES, the pane is saved there at its last size
// (pane-MODE-root.png, pane-MODE-folder.png). The last line is one JSON object.

#include "BenchIndex.h"
#include "OffscreenExplorer.h"
#include "ReadOnlyExplorerIndex.h"
#include "StorageDomain/Json.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/VisualizationPanes.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

constexpr int steps = 200;

/// Median, 95th percentile and maximum of a series of milliseconds.
Json summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double share) {
        const auto index =
            static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
        return values[std::min(index, values.size() - 1)];
    };
    return {{"median", at(0.5)}, {"p95", at(0.95)}, {"max", values.back()}};
}

/// The nodes the visual tree holds below its root.
std::size_t treeNodes(const VisualTree& tree) {
    std::size_t count = 0;
    for (const auto& [parent, children] : tree.childrenByParent)
        count += children.size();
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: pane-resize-benchmark INDEX MODE [PICTURES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string indexPath = argv[1];
    const std::string modeName = argv[2];
    const QString pictures = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    const std::optional<ExplorerModel::Mode> mode = ExplorerModelInterface::modeForLaunchTitle(modeName);
    if (!mode) {
        std::fprintf(stderr, "no view mode is called %s\n", modeName.c_str());
        return 2;
    }

    QApplication application(argc, argv);
    AsyncWork work;
    std::shared_ptr<bench::ReadOnlyExplorerIndex> index = bench::ReadOnlyExplorerIndex::open(indexPath, work);
    const bench::LargestFolder largest = index->withConnection(
        [](const SQLiteConnection& connection) { return bench::largestFolder(connection); });
    std::fprintf(stderr, "scan %lld: %lld nodes; folder %lld has %lld children\n",
                 static_cast<long long>(largest.scan), static_cast<long long>(largest.nodes),
                 static_cast<long long>(largest.folder), static_cast<long long>(largest.children));

    std::unique_ptr<AppModel> app = bench::makeApp(work, [index](const auto&) { return index; });
    auto& explorer = static_cast<ExplorerModel&>(app->explorer());
    bench::StallProbe probe;

    probe.phase = "open";
    QFuture<void> opened;
    bench::loadAfter(explorer, [&] { opened = explorer.open(nullptr, largest.scan, SizeMetric::allocated); });
    bench::waitUntil([&] { return opened.isFinished(); });
    if (explorer.trail().empty()) {
        std::fprintf(stderr, "the scan did not open: %s\n",
                     explorer.message().value_or(QString()).toStdString().c_str());
        return 1;
    }

    std::unique_ptr<QWidget> pane(VisualizationPanes::make(*app, explorer, *mode, nullptr));
    if (!pane) {
        std::fprintf(stderr, "no pane draws the mode %s\n", modeName.c_str());
        return 1;
    }
    pane->resize(600, 400);
    pane->show();

    Json runs = Json::object();
    auto run = [&](const std::string& name, const std::function<void()>& load) {
        probe.phase = name + " load";
        QElapsedTimer timer;
        timer.start();
        bench::loadAfter(explorer, load);
        const double loadMilliseconds = bench::millisecondsSince(timer);
        if (!explorer.visual()) {
            std::fprintf(stderr, "no tree for %s: %s\n", name.c_str(),
                         explorer.message().value_or(QString()).toStdString().c_str());
            std::exit(1);
        }
        const std::size_t nodes = treeNodes(*explorer.visual());
        pane->resize(600, 400);
        bench::waitAtMost([] { return false; }, 50);

        std::vector<double> resizes, paints;
        // A painted pane counts its scene builds: one per step shows the resize built it. The
        // bubbles and the mind map paint on a canvas below their bar.
        auto* painted = qobject_cast<PaintedPane*>(pane.get());
        if (!painted)
            painted = pane->findChild<PaintedPane*>();
        const int buildsBefore = painted ? painted->builds() : 0;
        probe.phase = name + " resize";
        for (int step = 1; step <= steps; ++step) {
            bench::waitAtMost([] { return false; }, 2);
            timer.restart();
            pane->resize(static_cast<int>(600 + 4 * step), static_cast<int>(std::lround(400 + 2.5 * step)));
            resizes.push_back(bench::millisecondsSince(timer));
            timer.restart();
            pane->repaint();
            paints.push_back(bench::millisecondsSince(timer));
        }
        bench::waitAtMost([] { return false; }, 20);
        probe.phase = name + " done";
        if (!pictures.isEmpty())
            pane->grab().save(QDir(pictures).filePath(
                QStringLiteral("pane-%1-%2.png")
                    .arg(QString::fromStdString(modeName), QString::fromStdString(name))));
        runs[name] = {
            {"tree_nodes", nodes},
            {"load_ms", loadMilliseconds},
            {"load_longest_stall_ms", probe.byPhase[name + " load"]},
            {"resize_scene_ms", summary(resizes)},
            {"paint_ms", summary(paints)},
            {"scene_builds", painted ? Json(painted->builds() - buildsBefore) : Json()},
            {"resize_longest_stall_ms", probe.byPhase[name + " resize"]},
        };
    };
    run("root", [&] { explorer.setMode(*mode); });
    run("folder", [&] { explorer.navigate(largest.folder, true, std::nullopt, ExplorerModel::pageSize); });

    Json result = {
        {"mode", modeName},
        {"nodes", largest.nodes},
        {"folder_children", largest.children},
        {"steps", steps},
        {"runs", runs},
        {"longest_stall_ms", probe.longest},
        {"longest_stall_during", probe.during},
    };
    pane.reset();
    app.reset();
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
