#pragma once
// What the benchmarks of the explorer's views share: an application model whose
// explorer is the Explorer page's own model over the reads a benchmark gives it, with no
// volumes, preferences in memory and a cleanup model with nothing in its scope; the 1 ms timer that measures
// how long the GUI thread could not answer; and waiting on the event loop.

#include "Cleanup/CleanupModel.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AppModel.h"
#include "Model/Clock.h"
#include "Model/Preferences.h"
#include "Monitor/MonitorModel.h"
#include "StallProbe.h"
#include "TestSupport/InertPageModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::bench {

class NoVolumes final : public VolumeInventoryProviding {
public:
    std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() override {
        return std::vector<Volume>{};
    }
};

/// The reads an explorer makes of the index the application model opened.
using ExplorerIndexFor =
    std::function<std::shared_ptr<ExplorerIndex>(const std::shared_ptr<StorageIndexInterface>&)>;

/// Stand-in page models, with the Explorer page's own explorer.
class ExplorerPages final : public test::InertPageModelFactory {
public:
    ExplorerPages(AsyncWork& work, std::shared_ptr<Clock> clock, ExplorerIndexFor indexFor)
        : work_(work)
        , clock_(std::move(clock))
        , indexFor_(std::move(indexFor)) {}
    std::unique_ptr<ExplorerModelInterface> makeExplorer() override {
        return std::make_unique<ExplorerModel>(ExplorerServices{clock_, nullptr, indexFor_});
    }
    /// Without a home nothing is in its scope: a benchmark never cleans.
    std::unique_ptr<CleanupModelInterface> makeCleanup(std::shared_ptr<Preferences> defaults) override {
        return std::make_unique<CleanupModel>(std::move(defaults), work_, clock_,
                                              CleanupSetup::forRun({}, std::nullopt));
    }
    /// Samples only while a monitor view is on screen, which a benchmark never shows.
    std::unique_ptr<MonitorModelInterface> makeMonitor() override {
        return std::make_unique<MonitorModel>(MonitorServices{.clock = clock_, .work = &work_});
    }

private:
    AsyncWork& work_;
    std::shared_ptr<Clock> clock_;
    ExplorerIndexFor indexFor_;
};

/// An application model over `work` whose explorer reads through `indexFor`.
inline std::unique_ptr<AppModel> makeApp(AsyncWork& work, ExplorerIndexFor indexFor) {
    auto clock = std::make_shared<QtClock>();
    AppServices services;
    services.preferences = std::make_shared<MemoryPreferences>();
    services.clock = clock;
    services.work = &work;
    services.pages = std::make_shared<ExplorerPages>(work, clock, std::move(indexFor));
    services.indexOpener = nullptr;
    services.inventory = std::make_shared<NoVolumes>();
    services.firmlinkFile = "/nonexistent/firmlinks";
    return std::make_unique<AppModel>(std::move(services));
}

inline void waitUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

/// Waits for `done` for at most `milliseconds`; whether it came.
inline bool waitAtMost(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

inline double millisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

/// Runs `action` and waits until the load it starts has ended: the loading flag went on
/// and off again after the call.
inline void loadAfter(ExplorerModel& explorer, const std::function<void()>& action) {
    int changes = 0;
    QMetaObject::Connection counting =
        QObject::connect(&explorer, &ExplorerModel::isLoadingChanged, [&] { ++changes; });
    action();
    waitUntil([&] { return changes >= 2 && !explorer.isLoading(); });
    QObject::disconnect(counting);
}

} // namespace brevanto::bench
