// The whole explorer view with a large selection: the navigation bar, the criteria bar,
// the node table with the inspector beside it, the selection's action bar and the
// footer, offscreen, over a finished index (bench/scan DIR INDEX makes one).
//
//   explorer-view-benchmark INDEX [PICTURES]
//
// It opens the latest completed scan the way the application does and enters the scan's
// folder with the most children. It presses the footer's Show More ten times, selects
// every loaded row with Ctrl+A in the table, and presses Show More ten times more with
// that selection. A 1 ms timer on the GUI thread measures the longest gap between its
// ticks in each step: the longest the window could not answer while that page came in.
// Each step is also timed from the press until its rows are in the table and painted.
// With PICTURES, the view is saved there as explorer-view-*.png. The last line is one
// JSON object.

#include "Design/PlainButton.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFooter.h"
#include "Explorer/ExplorerModel.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/NodeTable.h"
#include "IndexedExplorer.h"
#include "Model/AppModel.h"
#include "StorageDomain/Json.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace brevanto;
using bench::millisecondsSince;
using bench::waitAtMost;
using bench::waitUntil;

/// What one step took and how long the GUI thread stalled during it.
struct Step {
    std::string name;
    double milliseconds = 0;
    double stall = 0;
    size_t selected = 0;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bench::ViewArguments arguments = bench::viewArguments(argc, argv, "explorer-view-benchmark");
    QApplication application(argc, argv);
    const QString& pictures = arguments.pictures;
    bench::IndexedExplorer indexed(arguments.index);
    if (!indexed.ready())
        return 1;
    const bench::LargestFolder& largest = indexed.largest;
    AppModel& app = indexed.app();
    ExplorerModel& explorer = indexed.explorer();

    ExplorerView view(app);
    view.resize(1400, 900);
    view.show();
    bench::StallProbe probe;
    auto save = bench::pictureSaver(pictures, view, QStringLiteral("explorer-view"));
    // The ticks that a step's last work held back arrive before the next step begins.
    auto letTicksIn = [] { waitAtMost([] { return false; }, 10); };

    QFuture<void> opened;
    probe.phase = "open";
    bench::loadAfter(explorer,
                     [&] { opened = explorer.open(indexed.storage, largest.scan, SizeMetric::allocated); });
    waitUntil([&] { return opened.isFinished(); });
    probe.phase = "enter";
    QElapsedTimer timer;
    timer.start();
    bench::loadAfter(explorer,
                     [&] { explorer.navigate(largest.folder, true, std::nullopt, ExplorerModel::pageSize); });
    NodeTable* table = view.table();
    if (!table) {
        std::fprintf(stderr, "the view shows no table\n");
        return 1;
    }
    table->view()->viewport()->repaint();
    double enterMilliseconds = millisecondsSince(timer);
    letTicksIn();
    save("entered");

    std::vector<Step> steps;
    auto showMore = [&](const std::string& name) {
        probe.phase = name;
        timer.restart();
        PlainButton* button = view.footer()->showMoreButton();
        bench::loadAfter(explorer, [&] { button->click(); });
        table->view()->viewport()->repaint();
        double taken = millisecondsSince(timer);
        letTicksIn();
        steps.push_back({name, taken, probe.byPhase[name], explorer.selection().size()});
    };
    for (int page = 1; page <= 10; ++page)
        showMore("show more " + std::to_string(page));

    probe.phase = "select all";
    timer.restart();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(table->view(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(table->view(), &release);
    view.repaint();
    double selectMilliseconds = millisecondsSince(timer);
    letTicksIn();
    steps.push_back(
        {"select all", selectMilliseconds, probe.byPhase["select all"], explorer.selection().size()});
    save("selected");

    for (int page = 11; page <= 20; ++page)
        showMore("show more " + std::to_string(page) + " selected");
    table->view()->scrollToBottom();
    table->view()->viewport()->repaint();
    save("paged");
    probe.phase = "end";
    letTicksIn();

    Json perStep = Json::array();
    std::vector<double> plainStalls;
    std::vector<double> selectedStalls;
    std::vector<double> plainTimes;
    std::vector<double> selectedTimes;
    double worstPage = 0;
    for (const Step& step : steps) {
        perStep.push_back({{"step", step.name},
                           {"ms", step.milliseconds},
                           {"stall_ms", step.stall},
                           {"selected", step.selected}});
        if (step.name == "select all")
            continue;
        worstPage = std::max(worstPage, step.stall);
        (step.selected > 0 ? selectedStalls : plainStalls).push_back(step.stall);
        (step.selected > 0 ? selectedTimes : plainTimes).push_back(step.milliseconds);
    }
    Json result = {
        {"nodes", largest.nodes},
        {"folder_children", largest.children},
        {"enter_ms", enterMilliseconds},
        {"rows_loaded", explorer.rows().size()},
        {"selected", explorer.selection().size()},
        {"show_more_median_ms", median(plainTimes)},
        {"show_more_selected_median_ms", median(selectedTimes)},
        {"show_more_stall_median_ms", median(plainStalls)},
        {"show_more_selected_stall_median_ms", median(selectedStalls)},
        {"show_more_longest_stall_ms", worstPage},
        {"select_all_stall_ms", probe.byPhase["select all"]},
        {"footer", view.footer()->summaryText()->text().toStdString()},
        {"steps", perStep},
    };
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
