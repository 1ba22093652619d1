// One managed-storage provider pass over a home folder, as a pass without a scan index
// makes it: every candidate path sized by a walk (each beside du -sB1), then the six
// providers' reports on the machine's own tools and running applications, with the time
// each step took. The last line is one JSON object.

#include "CleanupEngine/RunningApplications.h"
#include "Scanner/ChildProcess.h"
#include "SystemDataInspector/ManagedStorageProviderRegistry.h"
#include "SystemDataInspector/ProviderBoundedMeasurement.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderProcessRunner.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace brevanto;

namespace {

// Gives the total in bytes that du prints, or nothing when the process cannot be run, exits with a
// non-zero status or prints nothing. A folder that du can read only in part also gives nothing,
// since du then exits with an error.
std::optional<std::int64_t> duBytes(const RawPath& path) {
    auto output = ChildProcess::run("/usr/bin/du", {"-sB1", path.bytes()}, std::chrono::minutes(10), 1 << 20);
    if (!output || output->status != 0 || output->output.empty())
        return std::nullopt;
    // The output is the number, a tab and the path; stoll stops at the tab, so "4096\t/home/x"
    // gives 4096.
    return std::stoll(output->output);
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const char* given = argc > 1 ? argv[1] : std::getenv("HOME");
    // The null test must come first, as HOME may be unset. An empty string fails the second test,
    // because its first character is the terminator.
    if (!given || given[0] != '/') {
        std::fprintf(stderr, "usage: provider-pass HOME\n");
        return 1;
    }
    const RawPath home(given);
    const std::vector<RawPath> candidates = ProviderPaths::candidatePaths(home);

    auto start = std::chrono::steady_clock::now();
    const std::map<RawPath, std::int64_t> sizes =
        providerSizes(candidates, nullptr, ProviderBoundedMeasurement());
    const double walkSeconds = since(start);

    int agreeing = 0;
    double duSeconds = 0;
    for (const RawPath& path : candidates) {
        auto found = sizes.find(path);
        // A candidate without a size is not given to du, so du_agrees is to be read against sized,
        // not candidates.
        if (found == sizes.end())
            continue;
        auto duStart = std::chrono::steady_clock::now();
        std::optional<std::int64_t> du = duBytes(path);
        duSeconds += since(duStart);
        // An empty optional never equals a number, so a failed du counts as not agreeing: three
        // sized paths with two matches and one failure add up to 2.
        agreeing += du == found->second;
        std::printf("%-60s %14lld  du %14s\n", path.displayString().c_str(),
                    static_cast<long long>(found->second), du ? std::to_string(*du).c_str() : "-");
    }

    ProviderEnvironment environment;
    environment.home = home;
    // The providers get the sizes measured above, which keeps the walk's cost in walk_seconds.
    environment.measure = ProviderEnvironment::lookup(sizes);
    environment.runner = std::make_shared<ProviderProcessRunner>();
    // If the running applications cannot be read, the pass goes on with an empty set.
    environment.runningBundleIDs =
        runningExecutableNames(RawPath("/proc"), ::getuid()).value_or(std::set<std::string>{});
    environment.dockerExecutable = ProviderEnvironment::defaultDockerExecutable();
    environment.now = Date::now();
    // Restarted only once the environment is filled, so pass_seconds leaves out the reading of
    // /proc and the Docker lookup.
    start = std::chrono::steady_clock::now();
    const std::vector<ProviderStorageReport> reports = ManagedStorageProviderRegistry(environment).reports();
    const double passSeconds = since(start);

    std::size_t resources = 0;
    for (const ProviderStorageReport& report : reports) {
        resources += report.resources.size();
        std::printf("%-10s %-28s %zu resources\n", report.providerID.c_str(),
                    report.availability.description().c_str(), report.resources.size());
    }
    std::printf("{\"candidates\": %zu, \"sized\": %zu, \"du_agrees\": %d, \"walk_seconds\": %.4f, "
                "\"du_seconds\": %.4f, \"pass_seconds\": %.4f, \"reports\": %zu, \"resources\": %zu}\n",
                candidates.size(), sizes.size(), agreeing, walkSeconds, duSeconds, passSeconds,
                reports.size(), resources);
    return 0;
}
