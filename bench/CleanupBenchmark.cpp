// The cleanup model on the real engine, as the application runs it, in a temporary home
// folder of its own, while a 1 ms timer on the GUI thread watches for stalls:
//
//   cleanup-benchmark [ITEMS...] [--history JOBS ITEMS]
//
// For each ITEMS (default 1,000 and 10,000): that many small files are reviewed (the plan
// is made on the pool: each walked and measured) and confirmed (the job moves them into
// the home's Trash on its own thread, journalling each); items per second of the job,
// beside `trash-put` moving as many other files of the same folder into the same Trash.
// Then the history: JOBS job files of ITEMS items each (one real job, its file copied
// under new job names), loaded by a fresh model as at start-up (every file read and
// rebuilt into receipts on the pool). The last line is one JSON object of figures.

#include "Cleanup/CleanupModel.h"
#include "CleanupEngine/CleanupRecovery.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/Preferences.h"
#include "StallProbe.h"
#include "StorageDomain/Json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

/// Runs the event loop until `done` holds.
template <class Predicate>
void waitUntil(Predicate done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

/// Lets the probe see the benchmark's own work (making files) under a phase of its own,
/// then names the next phase.
void enter(bench::StallProbe& probe, std::string phase) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    probe.phase = std::move(phase);
}

double secondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

/// The peak resident memory of this process so far, in bytes.
long long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

/// A home folder of its own, removed at the end; HOME and the data folder point into it.
struct Home {
    std::filesystem::path root;

    Home() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cleanup-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "work");
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    }
    ~Home() { std::filesystem::remove_all(root); }

    std::vector<RawPath> files(const std::string& prefix, int count) const {
        std::vector<RawPath> paths;
        for (int i = 0; i < count; ++i) {
            std::filesystem::path path = root / "work" / (prefix + std::to_string(i) + ".log");
            std::ofstream(path) << std::string(100, 'x');
            paths.emplace_back(path.string());
        }
        return paths;
    }
    std::unique_ptr<CleanupModel> model(AsyncWork& work) const {
        auto preferences = std::make_shared<MemoryPreferences>();
        preferences->setValue(CleanupModel::allowMovingKey, true);
        return std::make_unique<CleanupModel>(preferences, work, std::make_shared<QtClock>(),
                                              CleanupSetup::forRun(LaunchKeys(), RawPath(root.string())));
    }
};

/// Seconds `trash-put` takes to move the paths into the home's Trash; absent without it.
std::optional<double> trashPut(const Home& home, const std::vector<RawPath>& paths) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("trash-put"));
    if (program.isEmpty())
        return std::nullopt;
    QStringList arguments;
    for (const RawPath& path : paths)
        arguments << QString::fromStdString(path.bytes());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.root.string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString((home.root / ".local/share").string()));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    return secondsOf(timer);
}

Json moveItems(int count, bench::StallProbe& probe) {
    Home home;
    AsyncWork work;
    auto model = home.model(work);
    probe.phase = "benchmark's own files";
    std::vector<RawPath> paths = home.files("item", count);

    enter(probe, "plan " + std::to_string(count));
    QElapsedTimer timer;
    timer.start();
    auto planning = model->reviewManualSelection(paths);
    waitUntil([&] { return planning.isFinished(); });
    const double planSeconds = secondsOf(timer);
    const size_t planned = model->session()->plan.items.size();

    enter(probe, "job " + std::to_string(count));
    timer.restart();
    model->confirm();
    waitUntil([&] { return model->session()->stage.is(CleanupModelInterface::Stage::finished); });
    const double jobSeconds = secondsOf(timer);
    const std::int64_t moved = model->session()->receipt ? model->session()->receipt->movedCount() : 0;
    probe.phase = "history " + std::to_string(count);
    waitUntil([&] { return !model->receipts().empty(); });

    enter(probe, "benchmark's own files");
    std::vector<RawPath> others = home.files("peer", count);
    enter(probe, "trash-put " + std::to_string(count));
    std::optional<double> peer = trashPut(home, others);
    Json result = {{"items", count},
                   {"planned", planned},
                   {"moved", moved},
                   {"plan_seconds", planSeconds},
                   {"job_seconds", jobSeconds},
                   {"items_per_second", static_cast<double>(moved) / jobSeconds}};
    if (peer) {
        result["trash_put_seconds"] = *peer;
        result["trash_put_items_per_second"] = count / *peer;
    }
    return result;
}

Json loadHistory(int jobs, int items, bench::StallProbe& probe) {
    Home home;
    AsyncWork work;
    {
        auto model = home.model(work);
        probe.phase = "benchmark's own files";
        std::vector<RawPath> paths = home.files("item", items);
        enter(probe, "history's job");
        auto planning = model->reviewManualSelection(paths);
        waitUntil([&] { return planning.isFinished(); });
        model->confirm();
        waitUntil([&] { return model->session()->stage.is(CleanupModelInterface::Stage::finished); });
        enter(probe, "benchmark's own files");
    }
    const std::filesystem::path folder = home.root / ".local/share/Brevanto/Cleanup";
    std::filesystem::path original;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jsonl")
            original = entry.path();
    for (int i = 1; i < jobs; ++i)
        std::filesystem::copy_file(original, folder / (Uuid::random().text() + ".jsonl"));
    const auto bytes = static_cast<long long>(std::filesystem::file_size(original)) * jobs;

    // The engine's own reads, for comparison: the settling of interrupted jobs (which
    // finds none here) and the receipts.
    const CleanupJournal journal = CleanupJournal::standard(RawPath(home.root.string()));
    QElapsedTimer engine;
    engine.start();
    const auto settled = CleanupRecovery(journal).reconcileInterruptedJobs().size();
    const double reconcileSeconds = secondsOf(engine);
    engine.restart();
    const auto read = journal.receipts().size();
    const double receiptsSeconds = secondsOf(engine);

    const long long peakBefore = peakResidentBytes();
    auto model = home.model(work);
    Json loads = Json::array();
    for (int run = 0; run < 3; ++run) {
        enter(probe, "load " + std::to_string(run));
        QElapsedTimer timer;
        timer.start();
        auto loading = model->loadHistory();
        waitUntil([&] { return loading.isFinished(); });
        loads.push_back(secondsOf(timer));
    }
    return {{"jobs", jobs},
            {"items_per_job", items},
            {"journal_bytes", bytes},
            {"receipts", model->receipts().size()},
            {"load_seconds", loads},
            {"engine_reconcile_seconds", reconcileSeconds},
            {"engine_reconciled", settled},
            {"engine_receipts_seconds", receiptsSeconds},
            {"engine_receipts", read},
            {"peak_rss_before_bytes", peakBefore},
            {"peak_rss_after_bytes", peakResidentBytes()}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<int> counts;
    int historyJobs = 500;
    int historyItems = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--history" && i + 2 < argc) {
            historyJobs = std::atoi(argv[++i]);
            historyItems = std::atoi(argv[++i]);
        } else {
            counts.push_back(std::atoi(argv[i]));
        }
    }
    if (counts.empty())
        counts = {1000, 10000};

    bench::StallProbe probe;
    Json moves = Json::array();
    for (int count : counts) {
        moves.push_back(moveItems(count, probe));
        std::fprintf(stderr, "%s\n", moves.back().dump().c_str());
    }
    Json history = loadHistory(historyJobs, historyItems, probe);
    std::fprintf(stderr, "%s\n", history.dump().c_str());
    Json stalls = Json::object();
    for (const auto& [phase, ms] : probe.byPhase)
        stalls[phase] = ms;
    Json result = {{"moves", moves},
                   {"history", history},
                   {"longest_stall_ms", probe.longest},
                   {"longest_stall_during", probe.during},
                   {"stall_ms_by_phase", stalls}};
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
