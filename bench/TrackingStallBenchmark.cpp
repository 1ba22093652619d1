// What change tracking costs the GUI thread while a tracked tree changes a lot:
//
//   tracking-stall-benchmark DIR [FILES] [FOLDERS]
//
// Tracks DIR/tracked (made afresh) with the application's tracking model over the real
// inotify watcher and its 30-second latency, while a 1 ms timer on the GUI thread
// watches for stalls: three seconds with nothing to do ("idle", the timer's own jitter on
// a busy machine), then three phases:
//   1. "files": a thread of the benchmark makes one new folder and FILES empty files in
//      it (200,000 unless told);
//   2. "taken in": the watcher is flushed from the pool, as a rescan does before it takes
//      its stream position, and the GUI thread waits until the ledger holds every file
//      (or says that the kernel dropped events);
//   3. "folders": one batch of FOLDERS events of as many distinct folders (200,000 unless
//      told), handed to the model from another thread as the watcher hands its batches,
//      until the ledger holds them all.
// For each phase: the longest wait between two ticks of the timer, the GUI thread's own
// processor time (its /proc task status) and how long the phase took. The last line is
// one JSON object; the main thread's id is printed first, for `pidstat -t -p PID`, and
// "measured" once the phases are over (the removal of the tree follows).

#include "Activity/TrackingModel.h"
#include "ChangeMonitor/ChangeEvents.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/Preferences.h"
#include "StallProbe.h"
#include "StorageDomain/Json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace brevanto;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "tracking-stall-benchmark: %s\n", text.c_str());
    std::exit(1);
}

/// The processor seconds the main thread has used (user and system).
double mainThreadSeconds() {
    std::ifstream stat("/proc/self/task/" + std::to_string(::getpid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // State is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        if (number == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

/// The system's file events, with the newest watcher and its handler kept so that the
/// benchmark can flush it and hand the model batches of its own.
class KeptFileEvents final : public FileEvents {
public:
    std::unique_ptr<ChangeWatcher> watcher(std::vector<RawPath> roots,
                                           ChangeWatcher::Handler handler) override {
        {
            std::lock_guard lock(mutex);
            this->handler = handler;
        }
        std::unique_ptr<ChangeWatcher> made = system->watcher(std::move(roots), std::move(handler));
        newest = made.get();
        return made;
    }
    std::uint64_t currentEventID() override { return system->currentEventID(); }
    bool isMissing(const RawPath& path) override { return system->isMissing(path); }

    std::shared_ptr<FileEvents> system = systemFileEvents();
    ChangeWatcher* newest = nullptr;
    std::mutex mutex; // guards `handler`
    ChangeWatcher::Handler handler;
};

/// Runs the GUI thread's event loop until `done` holds or `seconds` have passed.
bool spinUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (static_cast<double>(clock.elapsed()) > seconds * 1000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Phase {
    std::string name;
    double seconds = 0;
    double guiSeconds = 0;
    double longestStallMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2)
        fail("usage: tracking-stall-benchmark DIR [FILES] [FOLDERS]");
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200'000;
    const int folders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200'000;
    namespace fs = std::filesystem;
    const fs::path tracked = fs::absolute(argv[1]) / "tracked";
    std::error_code error;
    fs::remove_all(tracked, error);
    fs::create_directories(tracked);
    std::printf("main thread %d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);

    AsyncWork work;
    auto defaults = std::make_shared<MemoryPreferences>();
    const RawPath root(tracked.string());
    defaults->setValue(TrackingModel::foldersKey,
                       QByteArray::fromStdString(encodeJson(std::vector<RawPath>{root})));
    auto events = std::make_shared<KeptFileEvents>();
    TrackingServices services;
    services.clock = std::make_shared<QtClock>();
    services.work = &work;
    services.fileEvents = events;
    services.firstCheck = 1'000'000'000; // no tick while measuring
    TrackingModel model(defaults, root, std::move(services));
    model.setEnabled(true);
    // Started once the first walk is done and the unknown past marked.
    if (!spinUntil([&] { return model.ledger().isDirty() && events->newest; }, 60))
        fail("tracking did not start");
    {
        auto flushing = work.run([watcher = events->newest] { watcher->flush(); });
        spinUntil([&] { return flushing.isFinished(); }, 60);
    }
    spinUntil([] { return false; }, 0.5);

    bench::StallProbe probe;
    std::vector<Phase> phases;
    auto measure = [&](std::string name, const std::function<bool()>& run) {
        probe.phase = name;
        Phase phase{name};
        QElapsedTimer clock;
        clock.start();
        const double gui = mainThreadSeconds();
        const bool ok = run();
        phase.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        phase.guiSeconds = mainThreadSeconds() - gui;
        phase.longestStallMs = probe.byPhase[name];
        std::fprintf(stderr, "%s: %.2f s, the GUI thread busy %.3f s, longest stall %.1f ms%s\n",
                     name.c_str(), phase.seconds, phase.guiSeconds, phase.longestStallMs,
                     ok ? "" : " (timed out)");
        phases.push_back(phase);
        return ok;
    };

    // The timer's own jitter on this machine, with nothing to do.
    measure("idle", [] { return !spinUntil([] { return false; }, 3); });
    const std::int64_t before = model.ledger().changeCount();
    measure("files", [&] {
        std::atomic<bool> made = false;
        std::jthread maker([&] {
            fs::path burst = tracked / "burst";
            fs::create_directory(burst);
            for (int i = 0; i < files; ++i) {
                std::string name = (burst / ("f" + std::to_string(i))).string();
                int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
            made = true;
        });
        return spinUntil([&] { return made.load(); }, 600);
    });
    bool dropped = false;
    measure("taken in", [&] {
        auto flushing = work.run([watcher = events->newest] { watcher->flush(); });
        return spinUntil(
            [&] {
                dropped = model.ledger().reasons().contains(root) &&
                          model.ledger().reasons().at(root) == "the system dropped change events";
                return flushing.isFinished() &&
                       (dropped || model.ledger().changeCount() - before >= static_cast<std::int64_t>(files));
            },
            600);
    });
    const std::int64_t counted = model.ledger().changeCount() - before;

    const std::int64_t beforeFolders = model.ledger().changeCount();
    measure("folders", [&] {
        // Made and handed on by a thread of its own, as the watcher's thread does.
        std::jthread handing([&] {
            std::vector<ChangeEvent> batch;
            batch.reserve(static_cast<std::size_t>(folders));
            for (int i = 0; i < folders; ++i)
                batch.push_back(ChangeEvents::make(
                    root.appending("tree" + std::to_string(i % 997)).appending("folder" + std::to_string(i)),
                    events->currentEventID(), 0));
            std::lock_guard lock(events->mutex);
            events->handler(std::move(batch));
        });
        return spinUntil([&] { return model.ledger().changeCount() - beforeFolders >= folders; }, 600);
    });
    // The sampler beside the benchmark stops here: what follows is its own tidying up.
    std::printf("measured\n");
    std::fflush(stdout);
    spinUntil([] { return false; }, 1.5);
    model.setEnabled(false);

    Json figures = {{"files", files},
                    {"folders", folders},
                    {"changes_counted", counted},
                    {"kernel_dropped_events", dropped},
                    {"areas", static_cast<std::int64_t>(model.ledger().areas().size())}};
    for (const Phase& phase : phases) {
        std::string key = phase.name == "taken in" ? "taken_in" : phase.name;
        figures[key + "_seconds"] = phase.seconds;
        figures[key + "_gui_cpu_seconds"] = phase.guiSeconds;
        figures[key + "_longest_stall_ms"] = phase.longestStallMs;
    }
    fs::remove_all(tracked, error);
    std::printf("%s\n", figures.dump().c_str());
    return 0;
}
