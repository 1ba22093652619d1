// The two whole-scan loads of the explorer's list panes on a finished index, timed while a
// 1 ms timer on the GUI thread watches for stalls:
//
//   visual-loads-benchmark INDEX [RUNS]
//
// "Biggest files anywhere" of the Top Sizes pane (the 50 largest files by allocated size,
// hidden items included) with, for comparison, "Biggest folders anywhere"; and the Age Map
// pane's age summary over the scan's root (the whole scan's age histogram, then its files
// of at least 100 MB unchanged for a year). Each read runs as the application runs it: a
// job on the application's pool over one connection, its answer handed back to the GUI
// thread by a queued call; the age summary's two reads one after the other. A load is timed
// from the call until its answer is on the GUI thread. The index is opened read-only and
// immutable, so the benchmark writes nothing beside it. The last line is one JSON object.

#include "Model/AsyncWork.h"
#include "ReadOnlyConnection.h"
#include "StallProbe.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/OverviewQueries.h"
#include "StorageIndex/SystemDataIndexQueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

/// Runs the event loop until `future` has its answer; the milliseconds it took from `start`.
template <class T>
double waitFor(const QFuture<T>& future, const QElapsedTimer& start) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return static_cast<double>(start.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Json summary(const std::vector<double>& values) {
    return {{"median_ms", median(values)},
            {"min_ms", *std::min_element(values.begin(), values.end())},
            {"max_ms", *std::max_element(values.begin(), values.end())}};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: visual-loads-benchmark INDEX [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    QCoreApplication application(argc, argv);
    const SQLiteConnection connection = bench::openReadOnly(argv[1]);
    auto scanValue =
        connection.scalarInt("SELECT id FROM scans WHERE state = 'completed' ORDER BY id DESC LIMIT 1");
    auto nodesValue = scanValue && *scanValue
                          ? connection.scalarInt("SELECT count(*) FROM nodes WHERE scan_id = " +
                                                 std::to_string(**scanValue))
                          : decltype(scanValue)();
    if (!scanValue || !*scanValue || !nodesValue || !*nodesValue) {
        std::fprintf(stderr, "no completed scan in %s\n", argv[1]);
        return 1;
    }
    const int64_t scan = **scanValue;
    std::fprintf(stderr, "scan %lld: %lld nodes\n", static_cast<long long>(scan),
                 static_cast<long long>(**nodesValue));

    AsyncWork work;
    bench::StallProbe probe;
    const Date now = Date::now();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now.secondsSince1970 * 1000));
    const Date yearAgo =
        Date::fromSecondsSince1970(static_cast<double>(local.addYears(-1).toSecsSinceEpoch()));

    std::vector<double> files, folders, histogram, untouched, ages;
    size_t fileCount = 0, folderCount = 0, untouchedCount = 0;
    int64_t histogramBytes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto largestFiles = work.run([&] {
            return IndexTreeQueries(connection)
                .largestFiles(scan, SizeMetric::allocated, true, 50)
                .value_or(std::vector<FileNode>());
        });
        files.push_back(waitFor(largestFiles, timer));
        fileCount = largestFiles.result().size();

        timer.restart();
        auto largestFolders = work.run([&] {
            return SystemDataIndexQueries(connection)
                .largestDirectories(scan, 50, 0)
                .value_or(std::vector<FileNode>());
        });
        folders.push_back(waitFor(largestFolders, timer));
        folderCount = largestFolders.result().size();

        timer.restart();
        auto ageHistogram = work.run([&] {
            auto found =
                OverviewQueries(connection).ageHistogram(scan, std::nullopt, now, &AgeHistogram::localMonth);
            return found ? found->totalBytes : -1;
        });
        histogram.push_back(waitFor(ageHistogram, timer));
        histogramBytes = ageHistogram.result();
        QElapsedTimer second;
        second.start();
        auto bigFiles = work.run([&] {
            return OverviewQueries(connection)
                .largeUntouchedFiles(scan, yearAgo, 100'000'000, 30)
                .value_or(std::vector<FileNode>());
        });
        untouched.push_back(waitFor(bigFiles, second));
        ages.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        untouchedCount = bigFiles.result().size();
    }
    // One more turn so the probe sees the gap up to here.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 20)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    Json result = {
        {"nodes", **nodesValue},
        {"runs", runs},
        {"largest_files", summary(files)},
        {"largest_files_rows", fileCount},
        {"largest_folders", summary(folders)},
        {"largest_folders_rows", folderCount},
        {"age_summary", summary(ages)},
        {"age_histogram", summary(histogram)},
        {"age_histogram_total_bytes", histogramBytes},
        {"untouched_files", summary(untouched)},
        {"untouched_rows", untouchedCount},
        {"longest_stall_ms", probe.longest},
    };
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
