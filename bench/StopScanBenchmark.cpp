// How soon Stop Scan ends a scan, as the application model runs it:
//
//   stop-scan-benchmark DIR [RUNS] [AFTER_MS...]
//
// The application model over a real index in a temporary folder (its pages inert, no
// volumes) selects DIR. Then RUNS rounds (3 unless told) of each AFTER_MS (500, 2000 and
// 5000 unless told): DIR is scanned to the end, as a user scans again and again, then a
// scan of DIR is started and, AFTER_MS after its first progress record, Stop is pressed
// (`AppModel::cancelScan`); from the second round on the index holds older scans of DIR
// that the application prunes, a complete one among them. For each stop: the
// milliseconds from the press to the activity's return to idle (what the window shows as
// "Stopping…"), to the stopped scan's session on screen, and the GUI thread's longest
// wait meanwhile (a 1 ms timer). The last line is one JSON object.

#include "Cleanup/CleanupModel.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/Preferences.h"
#include "Model/StorageIndexAdapter.h"
#include "Monitor/MonitorModel.h"
#include "StallProbe.h"
#include "StorageDomain/Json.h"
#include "TestSupport/InertPageModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "stop-scan-benchmark: %s\n", text.c_str());
    std::exit(1);
}

class NoVolumes final : public VolumeInventoryProviding {
public:
    std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() override {
        return std::vector<Volume>{};
    }
};

/// Stand-in pages; a cleanup model with nothing in its scope and a monitor that samples
/// only while on screen, as the application's are made.
class Pages final : public test::InertPageModelFactory {
public:
    Pages(AsyncWork& work, std::shared_ptr<Clock> clock)
        : work_(work)
        , clock_(std::move(clock)) {}
    std::unique_ptr<CleanupModelInterface> makeCleanup(std::shared_ptr<Preferences> defaults) override {
        return std::make_unique<CleanupModel>(std::move(defaults), work_, clock_,
                                              CleanupSetup::forRun({}, std::nullopt));
    }
    std::unique_ptr<MonitorModelInterface> makeMonitor() override {
        return std::make_unique<MonitorModel>(MonitorServices{.clock = clock_, .work = &work_});
    }

private:
    AsyncWork& work_;
    std::shared_ptr<Clock> clock_;
};

/// Runs the event loop until `done`, for at most `milliseconds`; whether it came.
bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

double millisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

/// Starts a scan of the selection, answering the space alert as "Scan Anyway" would.
void scan(AppModel& model) {
    model.requestScan();
    waitFor([&] { return model.activity() != AppModel::Activity::idle || model.spaceConfirmation(); },
            60'000);
    if (auto confirmation = model.spaceConfirmation())
        model.confirmScan(*confirmation);
    if (!waitFor([&] { return model.activity() == AppModel::Activity::scanning; }, 60'000))
        fail("the scan did not start");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stop-scan-benchmark DIR [RUNS] [AFTER_MS...]\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<int> delays;
    for (int i = 3; i < argc; ++i)
        delays.push_back(std::max(0, std::atoi(argv[i])));
    if (delays.empty())
        delays = {500, 2000, 5000};

    std::string scratch = (std::filesystem::temp_directory_path() / "brevanto-stop-XXXXXX").string();
    if (!::mkdtemp(scratch.data()))
        fail("cannot make a temporary folder");
    const std::string index = scratch + "/index.sqlite";

    const char* keys[] = {
        "stop-scan-benchmark", "-BrevantoIndexPath",      index.c_str(), "-BrevantoSelectFolder",
        folder.c_str(),        "-BrevantoSkipOnboarding", "true"};
    AsyncWork work;
    auto clock = std::make_shared<QtClock>();
    AppServices services;
    services.launchKeys = LaunchKeys::parse(static_cast<int>(std::size(keys)), keys);
    services.preferences = std::make_shared<MemoryPreferences>();
    services.clock = clock;
    services.work = &work;
    services.pages = std::make_shared<Pages>(work, clock);
    services.indexOpener = std::make_shared<StorageIndexAdapter::Opener>(work);
    services.inventory = std::make_shared<NoVolumes>();
    services.firmlinkFile = "/nonexistent/firmlinks";
    auto model = std::make_unique<AppModel>(std::move(services));
    QFuture<void> started = model->start();
    if (!waitFor([&] { return started.isFinished(); }, 120'000) || !model->selection())
        fail("the model did not start on the folder");

    // The files a whole scan measured, from its last progress record.
    int64_t files = 0;
    QObject::connect(model.get(), &AppModel::progressChanged, model.get(), [&] {
        if (model->progress())
            files = std::max(files, model->progress()->totals.files);
    });
    auto scanWhole = [&]() -> double {
        QElapsedTimer whole;
        whole.start();
        scan(*model);
        if (!waitFor([&] { return model->activity() == AppModel::Activity::idle; }, 3'600'000))
            fail("a whole scan did not end");
        return millisecondsSince(whole) / 1000;
    };
    const double wholeSeconds = scanWhole();
    std::fprintf(stderr, "whole scan: %.2f s, %lld files\n", wholeSeconds, static_cast<long long>(files));

    Json stops = Json::array();
    std::vector<double> idle;
    std::vector<double> shown;
    double longestStall = 0;
    for (int delay : delays)
        for (int run = 0; run < runs; ++run) {
            if (!stops.empty())
                scanWhole();
            scan(*model);
            if (!waitFor([&] { return model->progress().has_value(); }, 60'000))
                fail("no progress came");
            waitFor([] { return false; }, delay);
            if (model->activity() != AppModel::Activity::scanning) {
                std::fprintf(stderr, "the scan ended before %d ms\n", delay);
                continue;
            }
            const int64_t filesAtStop = model->progress()->totals.files;
            std::optional<int64_t> before =
                model->session() ? std::optional(model->session()->id) : std::nullopt;
            bench::StallProbe stalls;
            QElapsedTimer stopping;
            stopping.start();
            model->cancelScan();
            if (!waitFor([&] { return model->activity() == AppModel::Activity::idle; }, 600'000))
                fail("the stop did not end");
            const double toIdle = millisecondsSince(stopping);
            waitFor(
                [&] {
                    return model->session() && std::optional(model->session()->id) != before &&
                           model->session()->state == ScanState::cancelled;
                },
                600'000);
            const double toShown = millisecondsSince(stopping);
            idle.push_back(toIdle);
            shown.push_back(toShown);
            longestStall = std::max(longestStall, stalls.longest);
            Json stop = Json::object();
            stop["after_ms"] = delay;
            stop["files_at_stop"] = filesAtStop;
            stop["to_idle_ms"] = toIdle;
            stop["to_shown_ms"] = toShown;
            stop["gui_longest_stall_ms"] = stalls.longest;
            stops.push_back(stop);
            std::fprintf(stderr, "stop after %d ms (%lld files): idle in %.1f ms, shown in %.1f ms\n", delay,
                         static_cast<long long>(filesAtStop), toIdle, toShown);
        }

    model.reset();
    std::filesystem::remove_all(scratch);
    Json result = Json::object();
    result["folder_files"] = files;
    result["whole_scan_seconds"] = wholeSeconds;
    result["stops"] = stops;
    result["to_idle_median_ms"] = median(idle);
    result["to_idle_max_ms"] = idle.empty() ? 0 : *std::max_element(idle.begin(), idle.end());
    result["to_shown_median_ms"] = median(shown);
    result["gui_longest_stall_ms"] = longestStall;
    std::printf("%s\n", result.dump().c_str());
    return 0;
}
