// What the inventory's readers of the running system cost: the footprint measurer on the
// given paths (three at a time, four workers a walk, as every caller runs it), the process
// listing with its start times, and the launch jobs of this user's and the machine's
// folders. Each is the median of RUNS rounds; the last line is one JSON object.
//
//     footprint-benchmark [--runs=N] PATH...

#include "AppInventory/FootprintMeasurer.h"
#include "AppInventory/LaunchdJob.h"
#include "AppInventory/LibraryLocations.h"
#include "AppInventory/ProcessListing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class F>
double seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::vector<RawPath> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else
            paths.emplace_back(argv[i]);
    }
    const std::optional<LibraryLocations> locations = LibraryLocations::current();
    if (!locations) {
        std::fprintf(stderr, "no home folder\n");
        return 1;
    }

    std::vector<double> measuring, listing, jobsRead;
    std::map<RawPath, ItemMeasurement> measured;
    std::optional<ProcessSnapshot> snapshot;
    std::vector<LaunchdJob> jobs;
    const FootprintMeasurer measurer(3);
    for (int run = 0; run < runs; ++run) {
        measuring.push_back(
            seconds([&] { measured = measurer.measure(paths, std::make_shared<ScanCancellation>()); }));
        listing.push_back(seconds([&] { snapshot = ProcProcessListing().runningProcesses(); }));
        jobsRead.push_back(seconds([&] { jobs = LaunchdJob::read(*locations); }));
    }
    for (const auto& [path, m] : measured)
        std::printf("%lld\t%s%s\n", static_cast<long long>(m.allocatedBytes), path.displayString().c_str(),
                    m.isComplete ? "" : "\t(incomplete)");
    std::printf(
        "{\"runs\": %d, \"paths\": %zu, \"measured\": %zu, \"measure_seconds\": %.4f, \"processes\": %zu, "
        "\"unreadable_processes\": %lld, \"process_listing_seconds\": %.4f, \"launch_jobs\": %zu, "
        "\"launch_jobs_seconds\": %.4f}\n",
        runs, paths.size(), measured.size(), median(measuring), snapshot ? snapshot->all.size() : 0,
        snapshot ? static_cast<long long>(snapshot->unreadableCount) : -1LL, median(listing), jobs.size(),
        median(jobsRead));
    return 0;
}
