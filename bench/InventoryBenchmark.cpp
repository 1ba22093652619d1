// The whole application inventory of this machine as the Applications page makes it: the
// median time of RUNS (5) rounds of `snapshot` of the live configuration. The last line is
// one JSON object; with --json it also holds the applications, receipts, jobs, leftovers,
// processes, problems and one uninstall plan per application in their JSON forms, and
// with --measure each bundle's and leftover's measurement.
#include "AppInventory/ApplicationInventory.h"
#include "AppInventory/FootprintMeasurer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

// Takes the values by copy, so sorting leaves the caller's list in its own order. With an even
// count it returns the upper of the two middle values rather than their mean: 5 values give index
// 2, the third smallest, and 4 values also give index 2. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Launch jobs have no JSON form of their own: their fields by name.
Json jobJson(const LaunchdJob& job) {
    Json j = Json::object();
    json::put(j, "plistPath", job.plistPath);
    json::put(j, "domain", job.domain);
    json::put(j, "label", job.label);
    json::put(j, "program", job.program);
    json::put(j, "associatedBundleIdentifiers", job.associatedBundleIdentifiers);
    return j;
}

} // namespace

int main(int argc, char** argv) {
    bool asJson = false, measure = false;
    int runs = 5;
    // Flags and the round count may come in any order, and the last count wins. Text that is not a
    // number reads as 0 and is raised to 1, as are 0 and negative counts, so at least one round
    // runs.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            asJson = true;
        else if (std::strcmp(argv[i], "--measure") == 0)
            measure = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    // Building the live configuration is timed apart from the rounds, so its cost shows in
    // live_seconds and not in the median.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<ApplicationInventory> inventory = ApplicationInventory::live({});
    const double liveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!inventory) {
        std::fprintf(stderr, "no home folder\n");
        return 1;
    }
    std::vector<double> times;
    std::optional<InventorySnapshot> snapshot;
    // Since runs is at least 1, the snapshot is set once this loop ends, and the code below
    // dereferences it without a check. Each round replaces the one before, so the counts and lists
    // come from the last round while the time is the median of them all.
    for (int run = 0; run < runs; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        snapshot = inventory->snapshot(Date::now());
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }

    Json out = Json::object();
    out["runs"] = runs;
    out["live_seconds"] = liveSeconds;
    out["snapshot_seconds"] = median(times);
    out["application_count"] = snapshot->applications.size();
    out["receipt_count"] = snapshot->receipts.size();
    out["job_count"] = snapshot->jobs.size();
    out["orphan_count"] = snapshot->orphans.size();
    out["process_count"] = snapshot->processes.all.size();
    out["problem_count"] = snapshot->problems.size();
    if (asJson) {
        out["applications"] = json::write(snapshot->applications);
        out["receipts"] = json::write(snapshot->receipts);
        Json jobs = Json::array();
        for (const LaunchdJob& job : snapshot->jobs)
            jobs.push_back(jobJson(job));
        out["jobs"] = jobs;
        out["orphans"] = json::write(snapshot->orphans);
        Json processes = Json::object();
        json::put(processes, "all", snapshot->processes.all);
        json::put(processes, "unreadableCount", snapshot->processes.unreadableCount);
        out["processes"] = processes;
        out["problems"] = json::write(snapshot->problems);
        // Plans follow the order of the applications. Each is made for the snapshot's own time
        // rather than the current one, so all of them share one reference time.
        Json plans = Json::array();
        for (const InstalledApplication& app : snapshot->applications)
            plans.push_back(json::write(snapshot->plan(app, snapshot->takenAt)));
        out["plans"] = plans;
    }
    if (measure) {
        // Bundles and leftovers go into a single measure call, so measure_seconds covers both
        // together.
        std::vector<RawPath> paths;
        for (const InstalledApplication& app : snapshot->applications)
            paths.push_back(app.path);
        for (const OrphanCandidate& orphan : snapshot->orphans)
            paths.push_back(orphan.path);
        const auto begin = std::chrono::steady_clock::now();
        const std::map<RawPath, ItemMeasurement> measured =
            FootprintMeasurer().measure(paths, std::make_shared<ScanCancellation>());
        // Read before the results are turned into JSON, so that work is not counted.
        out["measure_seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        Json measurements = Json::array();
        // The map is keyed by path: entries come out in path order, and a path listed twice
        // appears once.
        for (const auto& [path, measurement] : measured) {
            Json one = Json::object();
            json::put(one, "path", path);
            json::put(one, "measurement", measurement);
            measurements.push_back(one);
        }
        out["measurements"] = measurements;
    }
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
