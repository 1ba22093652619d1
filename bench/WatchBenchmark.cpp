// What change tracking's watcher costs on a tree: the time to place a watch on every
// folder (and to replay a checkpoint over them), the memory it keeps for them, and how
// soon the first change after a quiet spell reaches the handler.
//
//   watch-benchmark DIR [RUNS]
//
// The watcher runs with no latency beyond its own; each of RUNS rounds (default 20)
// writes one file in a folder deep in the tree and times it until the handler has that
// folder's path (a change is reported as the folder's that holds it). The last line is
// one JSON object; progress goes to standard error.

#include "ChangeMonitor/FileEventWatcher.h"
#include "ChangeMonitor/ProcessFootprint.h"
#include "StorageDomain/Json.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "watch-benchmark: %s\n", text.c_str());
    std::exit(1);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folders below `root` on its own file system, and the deepest of them.
std::pair<std::int64_t, std::string> folders(const std::string& root) {
    namespace fs = std::filesystem;
    std::int64_t count = 1;
    std::string deepest = root;
    std::size_t depth = 0;
    std::error_code error;
    for (auto at =
             fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         at != fs::recursive_directory_iterator(); at.increment(error)) {
        if (error)
            break;
        if (!at->is_directory(error) || at->is_symlink(error))
            continue;
        ++count;
        if (static_cast<std::size_t>(at.depth()) + 1 > depth) {
            depth = static_cast<std::size_t>(at.depth()) + 1;
            deepest = at->path().string();
        }
    }
    return {count, deepest};
}

struct Arrivals {
    std::mutex mutex;
    std::condition_variable arrived;
    std::string awaited;
    bool seen = false;

    FileEventWatcher::Handler handler() {
        return [this](std::vector<ChangeEvent> batch) {
            std::lock_guard lock(mutex);
            for (const ChangeEvent& event : batch)
                seen = seen || event.path.bytes() == awaited;
            arrived.notify_all();
        };
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        fail("usage: watch-benchmark DIR [RUNS]");
    const std::string root = std::filesystem::canonical(argv[1]).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    auto [folderCount, deepest] = folders(root);
    std::fprintf(stderr, "%lld folders, the deepest %s\n", static_cast<long long>(folderCount),
                 deepest.c_str());

    Arrivals arrivals;
    FileEventWatcher watcher({RawPath(root)}, arrivals.handler());
    std::optional<std::int64_t> before = ProcessFootprint::current();
    Clock::time_point start = Clock::now();
    std::optional<FileEventWatcher::Start> started =
        watcher.start(std::nullopt, std::nullopt, std::chrono::seconds(0), {});
    if (!started)
        fail("the watcher did not start");
    watcher.flush();
    const double watchSeconds = secondsSince(start);
    std::optional<std::int64_t> after = ProcessFootprint::current();
    const bool partial = !watcher.partiallyWatchedRoots().empty();
    const std::uint64_t moment = FileEventWatcher::currentEventID();
    std::fprintf(stderr, "watched in %.3f s%s\n", watchSeconds, partial ? " (partly: the watch limit)" : "");

    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        std::string file = deepest + "/watch-benchmark-" + std::to_string(run);
        {
            std::lock_guard lock(arrivals.mutex);
            arrivals.awaited = deepest;
            arrivals.seen = false;
        }
        Clock::time_point written = Clock::now();
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            fail("cannot write " + file);
        ::close(fd);
        std::unique_lock lock(arrivals.mutex);
        if (!arrivals.arrived.wait_for(lock, std::chrono::seconds(30), [&] { return arrivals.seen; }))
            fail("no event for " + file);
        latencies.push_back(secondsSince(written) * 1000);
        lock.unlock();
        ::unlink(file.c_str());
        watcher.flush();
    }
    watcher.stop();

    // The replay of a checkpoint: the same walk, each folder's times read as well.
    start = Clock::now();
    std::optional<std::string> volume = FileEventWatcher::volumeUUID(RawPath(root));
    started = watcher.start(moment, volume, std::chrono::seconds(0), {});
    if (!started)
        fail("the watcher did not start again");
    watcher.flush();
    const double replaySeconds = secondsSince(start);
    watcher.stop();

    std::sort(latencies.begin(), latencies.end());
    Json figures = {
        {"folders", folderCount},
        {"partly_watched", partial},
        {"watch_seconds", watchSeconds},
        {"replay_seconds", replaySeconds},
        {"resumed", started->resumed},
        {"rss_before_bytes", before.value_or(0)},
        {"rss_watching_bytes", after.value_or(0)},
        {"first_event_ms_median", latencies[latencies.size() / 2]},
        {"first_event_ms_max", latencies.back()},
    };
    std::printf("%s\n", figures.dump().c_str());
    return 0;
}
