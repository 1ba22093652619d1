// The explorer's list on a big folder: the real explorer model and node table, offscreen,
// over a finished index (bench/scan DIR INDEX makes one).
//
//   listing-benchmark INDEX [PICTURES]
//
// It opens the latest completed scan the way the application does, enters the scan's
// folder with the most children, then sorts by every sortable column in both directions
// and presses Show More ten times. Each step is timed from the call until its rows are
// in the table and painted. A 1 ms timer on the GUI thread measures the longest gap
// between its ticks over the whole run: the longest the window could not answer. With
// PICTURES, the table is saved there as listing-*.png, and after the figures the same
// folder is shown in the column browser and the item inspector and saved beside
// (listing-columns*.png, listing-inspector-*.png). The last line is one JSON object.

#include "Explorer/ColumnBrowserView.h"
#include "Explorer/ExplorerModel.h"
#include "Explorer/ItemInspector.h"
#include "Explorer/NodePresentation.h"
#include "Explorer/NodeTable.h"
#include "Explorer/NodeTableModel.h"
#include "IndexedExplorer.h"
#include "Model/AppModel.h"
#include "StorageDomain/Json.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace brevanto;
using bench::millisecondsSince;
using bench::waitAtMost;
using bench::waitUntil;

/// Lets the views lay out and paint what they were given.
void letSettle() {
    waitAtMost([] { return false; }, 100);
}

} // namespace

int main(int argc, char** argv) {
    bench::ViewArguments arguments = bench::viewArguments(argc, argv, "listing-benchmark");
    QApplication application(argc, argv);
    const QString& pictures = arguments.pictures;
    bench::IndexedExplorer indexed(arguments.index);
    if (!indexed.ready())
        return 1;
    const bench::LargestFolder& largest = indexed.largest;
    AppModel& app = indexed.app();
    ExplorerModel& explorer = indexed.explorer();

    NodeTable table(app);
    table.resize(1200, 800);
    table.show();
    bench::StallProbe probe;
    auto save = bench::pictureSaver(pictures, table, QStringLiteral("listing"));
    auto loadAfter = [&](const std::function<void()>& action) { bench::loadAfter(explorer, action); };
    auto painted = [&] { table.view()->viewport()->repaint(); };

    QElapsedTimer timer;
    probe.phase = "open";
    timer.start();
    QFuture<void> opened;
    loadAfter([&] { opened = explorer.open(indexed.storage, largest.scan, SizeMetric::allocated); });
    waitUntil([&] { return opened.isFinished(); });
    double openMilliseconds = millisecondsSince(timer);

    probe.phase = "enter";
    timer.restart();
    loadAfter([&] { explorer.navigate(largest.folder, true, std::nullopt, ExplorerModel::pageSize); });
    painted();
    double firstRows = millisecondsSince(timer);
    save("entered");

    struct Step {
        std::string name;
        double milliseconds;
    };
    std::vector<Step> sorts;
    for (int column : {NodeTableModel::name, NodeTableModel::primarySize, NodeTableModel::kind,
                       NodeTableModel::secondarySize, NodeTableModel::items, NodeTableModel::modified}) {
        for (int turn = 0; turn < 2; ++turn) {
            std::string name = NodeTableModel::header(column, SizeMetric::allocated).toStdString();
            probe.phase = "sort " + name;
            timer.restart();
            loadAfter([&] { table.model().clickHeader(column); });
            painted();
            bool ascending = explorer.tableSortOrder().front().forward;
            sorts.push_back({name + (ascending ? " ascending" : " descending"), millisecondsSince(timer)});
        }
    }
    save("sorted");

    std::vector<double> pages;
    for (int page = 0; page < 10; ++page) {
        probe.phase = "show more";
        timer.restart();
        loadAfter([&] { explorer.loadMore(); });
        painted();
        pages.push_back(millisecondsSince(timer));
    }
    table.view()->scrollToBottom();
    painted();
    save("paged");
    probe.phase = "end";
    // A last turn so the probe sees the gap up to here.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 20; });

    Json sortTimes = Json::object();
    for (const Step& step : sorts)
        sortTimes[step.name] = step.milliseconds;
    std::vector<double> sorted = pages;
    std::sort(sorted.begin(), sorted.end());
    Json result = {
        {"nodes", largest.nodes},
        {"folder_children", largest.children},
        {"open_ms", openMilliseconds},
        {"first_rows_ms", firstRows},
        {"sort_ms", sortTimes},
        {"show_more_ms", pages},
        {"show_more_median_ms", sorted[sorted.size() / 2]},
        {"rows_loaded", table.model().rowCount()},
        {"longest_stall_ms", probe.longest},
        {"longest_stall_during", probe.during},
        {"longest_stall_by_step_ms", probe.byPhase},
    };
    if (!pictures.isEmpty()) {
        // The same folder as the other views show it; nothing here is timed.
        auto saveView = [&](QWidget& view, const char* name) {
            letSettle();
            view.grab().save(
                QDir(pictures).filePath(QStringLiteral("listing-%1.png").arg(QLatin1String(name))));
        };
        table.hide();
        loadAfter([&] { explorer.setMode(ExplorerModel::Mode::columns); });
        ColumnBrowserView columns(app);
        columns.resize(1200, 640);
        columns.show();
        letSettle();
        // A fresh strip starts at its first column: scrolled to the folder's column, and
        // that to its end, where its paging row is.
        columns.horizontalScrollBar()->setValue(columns.horizontalScrollBar()->maximum());
        columns.columnViews().back()->scrollToBottom();
        saveView(columns, "columns");
        // The largest file of the folder's first page that carries a badge, else its largest file.
        std::optional<FileNode> file;
        auto rank = [](const FileNode& node) {
            return std::pair(!badges(node).empty(), node.measurement.allocatedBytes);
        };
        for (const FileNode& node : explorer.columns().back().rows)
            if (node.kind == NodeKind::file && (!file || rank(node) > rank(*file)))
                file = node;
        if (file) {
            explorer.setSelection({file->id});
            waitAtMost([&] { return columns.infoColumn() && columns.infoColumn()->path(); }, 5000);
            saveView(columns, "columns-info");
        }
        columns.hide();
        loadAfter([&] { explorer.setMode(ExplorerModel::Mode::list); });

        ItemInspector inspector(app);
        inspector.resize(ItemInspector::panelWidth, 720);
        inspector.show();
        explorer.setSelection({});
        waitAtMost([&] { return inspector.currentDetails() != nullptr; }, 5000);
        saveView(inspector, "inspector-folder");
        // The folder's three largest children, as its inspector lists them.
        std::set<int64_t> several;
        if (const ItemInspector::Details* details = inspector.currentDetails())
            for (size_t i = 0; i < 3 && i < details->largest.size(); ++i)
                several.insert(details->largest[i].id);
        if (file) {
            explorer.setSelection({file->id});
            waitAtMost([&] { return inspector.currentDetails() != nullptr; }, 5000);
            saveView(inspector, "inspector-file");
        }
        explorer.setSelection(several);
        saveView(inspector, "inspector-several");
    }

    std::printf("%s\n", result.dump().c_str());
    return 0;
}
