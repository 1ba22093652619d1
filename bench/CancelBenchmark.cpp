// How soon a long index query gives the connection back once it is cancelled.
//
//   cancel-benchmark INDEX [RUNS]
//
// INDEX is an index file with at least one completed scan (bench/scan DIR INDEX makes
// one); its latest completed scan is read. For each query the explorer may leave behind
// (a search, a page of the largest files, a page deep into the largest folder), the
// query runs once uncancelled for its whole time, then RUNS times (default 20) on a
// thread of its own while the main thread cancels it after a delay spread over that
// time; the figure is the time from the cancel to the query's return. The last line
// is one JSON object; progress goes to standard error.

#include "StorageDomain/Json.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;
using Query = std::function<IndexTreeQueries::CancellableResult<IndexTreeQueries::NodeList>(
    const IndexTreeQueries&, const QueryCancellation&)>;

struct Flag {
    std::atomic<bool> cancelled{false};
    bool isCancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "cancel-benchmark: %s\n", text.c_str());
    std::exit(1);
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int64_t scalar(StorageIndex& index, const std::string& sql) {
    return index.withConnection([&](const SQLiteConnection& connection) {
        auto value = connection.scalarInt(sql);
        if (!value || !*value)
            fail("no answer to " + sql);
        return **value;
    });
}

/// The whole run's time, uncancelled, in milliseconds.
double uncancelled(StorageIndex& index, const Query& query) {
    auto started = Clock::now();
    bool ok = index.withConnection([&](const SQLiteConnection& connection) {
        return query(IndexTreeQueries(connection), QueryCancellation{}).has_value();
    });
    if (!ok)
        fail("the query failed");
    return millisecondsBetween(started, Clock::now());
}

/// Milliseconds from the cancel to the return, one figure a run. Runs that ended before
/// their cancel came are not counted.
std::vector<double> cancelled(StorageIndex& index, const Query& query, double wholeMilliseconds, int runs) {
    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        Flag flag;
        std::atomic<bool> finished{false};
        Clock::time_point returned;
        bool wasCancelled = false;
        std::thread worker([&] {
            index.withConnection([&](const SQLiteConnection& connection) {
                auto result = query(IndexTreeQueries(connection), flag);
                wasCancelled = !result && result.error().isCancelled();
            });
            returned = Clock::now();
            finished = true;
        });
        // Cancel somewhere between a tenth and nine tenths of the way through.
        double fraction = 0.1 + 0.8 * (runs > 1 ? static_cast<double>(run) / (runs - 1) : 0.5);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wholeMilliseconds * fraction));
        Clock::time_point cancelledAt = Clock::now();
        bool alreadyDone = finished.load();
        flag.cancelled = true;
        worker.join();
        if (!alreadyDone && wasCancelled)
            latencies.push_back(millisecondsBetween(cancelledAt, returned));
    }
    return latencies;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: cancel-benchmark INDEX [RUNS]\n");
        return 2;
    }
    int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 20;
    auto opened = StorageIndex::open(RawPath(std::string(argv[1])));
    if (!opened)
        fail(failureText(opened.error()));
    StorageIndex& index = **opened;
    int64_t scan = scalar(index, "SELECT id FROM scans WHERE state = 'completed' ORDER BY id DESC LIMIT 1");
    std::string ofScan = std::to_string(scan);
    int64_t nodes = scalar(index, "SELECT count(*) FROM nodes WHERE scan_id = " + ofScan);
    int64_t folder = scalar(index, "SELECT parent_id FROM nodes WHERE scan_id = " + ofScan +
                                       " AND parent_id IS NOT NULL GROUP BY parent_id ORDER BY count(*) DESC "
                                       "LIMIT 1");
    int64_t children = scalar(index, "SELECT count(*) FROM nodes WHERE scan_id = " + ofScan +
                                         " AND parent_id = " + std::to_string(folder));

    struct Case {
        const char* name;
        Query query;
    };
    const Case cases[] = {
        // Matches nothing, so every visible row is read and tested.
        {"search", [&](const IndexTreeQueries& q,
                       const QueryCancellation& c) { return q.search(scan, "no such name", false, 100, c); }},
        // No stored index orders files by logical size: every file is sorted.
        {"largest_files_page",
         [&](const IndexTreeQueries& q, const QueryCancellation& c) {
             return q.largestFiles(scan, SizeMetric::logical, false, 1000, c);
         }},
        // The last page of the largest folder by name: every child is sorted first.
        {"deep_folder_page",
         [&](const IndexTreeQueries& q, const QueryCancellation& c) {
             return q.children(scan, folder, ChildOrder{ChildOrder::Key::name(), true}, false, 100,
                               std::max<int64_t>(0, children - 100), c);
         }},
    };

    Json result = Json::object();
    result["nodes"] = nodes;
    result["largest_folder_children"] = children;
    result["runs"] = runs;
    for (const Case& c : cases) {
        (void)uncancelled(index, c.query); // warm the cache
        double whole = uncancelled(index, c.query);
        std::vector<double> latencies = cancelled(index, c.query, whole, runs);
        if (latencies.empty())
            fail(std::string(c.name) + " always ended before its cancel");
        std::sort(latencies.begin(), latencies.end());
        double median = latencies[latencies.size() / 2];
        double worst = latencies.back();
        std::fprintf(stderr, "%s: whole %.1f ms, after cancel median %.2f ms, max %.2f ms (%zu runs)\n",
                     c.name, whole, median, worst, latencies.size());
        Json figures = Json::object();
        figures["uncancelled_ms"] = whole;
        figures["cancel_median_ms"] = median;
        figures["cancel_max_ms"] = worst;
        figures["cancelled_runs"] = static_cast<int64_t>(latencies.size());
        result[c.name] = figures;
    }
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
