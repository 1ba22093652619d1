/*
 * Builds the models behind the application's pages from the pool, clock, desktop, index opener and
 * launch keys handed to one constructor call. The explorer and System Data models reach the index
 * opener through weak pointers, so their callbacks never keep it alive. The cleanup model has to
 * be made before the smart cleanup model, which takes that very object and refuses any other
 * class. The pool is held by reference and must therefore outlive this factory.
 */
#include "Shell/ApplicationPageModels.h"

#include "Activity/TrackingModel.h"
#include "Applications/ApplicationIcon.h"
#include "Applications/ApplicationsModel.h"
#include "Cleanup/CleanupModel.h"
#include "Explorer/ExplorerModel.h"
#include "Model/IniPreferences.h"
#include "Model/SystemPowerConditions.h"
#include "Model/UpdaterModel.h"
#include "Model/UserFolders.h"
#include "Monitor/MonitorModel.h"
#include "Settings/DesktopTrackingSystem.h"
#include "SmartCleanup/SmartCleanupModel.h"
#include "Space/SpaceModel.h"
#include "StorageIndex/HistoryStore.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataPlatform.h"

namespace brevanto {

// The shared pointers are moved in and the pool stays a plain reference. The tracking system is
// obtained once here, and `makeTracking` hands its model a copy.
ApplicationPageModels::ApplicationPageModels(AsyncWork& work, std::shared_ptr<Clock> clock,
                                             std::shared_ptr<DesktopServices> desktop,
                                             std::shared_ptr<StorageExplorerIndex::Opener> indexes,
                                             LaunchKeys launchKeys)
    : work_(work)
    , clock_(std::move(clock))
    , desktop_(std::move(desktop))
    , indexes_(std::move(indexes))
    , launchKeys_(std::move(launchKeys))
    , trackingSystem_(desktopTrackingSystem()) {}

std::unique_ptr<ExplorerModelInterface> ApplicationPageModels::makeExplorer() {
    // The callback stored in the model captures a weak pointer: a shared one would keep the opener
    // alive for as long as the model holds its callback.
    std::weak_ptr<StorageExplorerIndex::Opener> indexes = indexes_;
    return std::make_unique<ExplorerModel>(
        ExplorerServices{clock_, desktop_, [indexes](const std::shared_ptr<StorageIndexInterface>& index) {
                             // Locking keeps the opener alive for the length of this one call.
                             // Once it is gone, the explorer gets a null index instead of a
                             // dangling pointer.
                             auto opener = indexes.lock();
                             return opener ? opener->explorerIndex(index) : nullptr;
                         }});
}

std::unique_ptr<SpaceModelInterface> ApplicationPageModels::makeSpace() {
    return std::make_unique<SpaceModel>(work_);
}

std::unique_ptr<SystemDataModelInterface>
ApplicationPageModels::makeSystemData(std::shared_ptr<Preferences> defaults) {
    std::weak_ptr<StorageExplorerIndex::Opener> indexes = indexes_;
    // The defaults come first, because the system, desktop and clock set below replace what they
    // hold; the other fields stay as they are.
    SystemDataServices services = systemDataServices(work_);
    // The same weak hold as in `makeExplorer`, but this asks the opener for `storageIndex` where
    // the explorer asks for `explorerIndex`.
    services.system = SystemDataSystem::live([indexes](const std::shared_ptr<StorageIndexInterface>& index) {
        auto opener = indexes.lock();
        return opener ? opener->storageIndex(index) : nullptr;
    });
    services.desktop = desktop_;
    services.clock = clock_;
    return std::make_unique<SystemDataModel>(std::move(defaults), std::move(services));
}

std::unique_ptr<CleanupModelInterface>
ApplicationPageModels::makeCleanup(std::shared_ptr<Preferences> defaults) {
    // The setup is worked out from the launch keys and the home folder at each call, before the
    // model exists.
    return std::make_unique<CleanupModel>(std::move(defaults), work_, clock_,
                                          CleanupSetup::forRun(launchKeys_, UserFolders::home()));
}

std::unique_ptr<SmartCleanupModelInterface>
ApplicationPageModels::makeSmartCleanup(CleanupModelInterface& cleanup,
                                        std::shared_ptr<Preferences> defaults) {
    // The smart cleanup model needs the concrete class, not the interface. The cast gives null for
    // any other implementation, and `qFatal` then ends the program before `*model` is dereferenced
    // below.
    auto* model = qobject_cast<CleanupModel*>(&cleanup);
    if (!model)
        qFatal("The Cleanup page needs the cleanup model the application's factory made");
    SmartCleanupServices services;
    services.work = &work_;
    services.clock = clock_;
    services.power = std::make_shared<SystemPowerConditions>(work_);
    services.firstCheck = launchKeys_.integer(LaunchKeys::scheduleFirstCheck);
    return std::make_unique<SmartCleanupModel>(*model, std::move(defaults), std::move(services));
}

std::unique_ptr<ApplicationsModelInterface> ApplicationPageModels::makeApplications() {
    // The icon search is taken once, when the model is made, and copied into each job. The
    // application is copied too, because the job can run on the pool after the caller's reference
    // has ended.
    return std::make_unique<ApplicationsModel>(
        liveApplicationsSource(work_), clock_, launchKeys_.text(LaunchKeys::selectApp),
        [&work = work_, search = IconSearch::current()](const InstalledApplication& app) {
            return work.run([app, search] { return applicationImage(app, search); });
        });
}

std::unique_ptr<UpdaterModelInterface> ApplicationPageModels::makeUpdater() {
    return std::make_unique<UpdaterModel>(QVariantMap());
}

std::unique_ptr<MonitorModelInterface> ApplicationPageModels::makeMonitor() {
    return std::make_unique<MonitorModel>(MonitorServices{.clock = clock_, .work = &work_});
}

std::unique_ptr<TrackingModelInterface>
ApplicationPageModels::makeTracking(std::shared_ptr<Preferences> defaults, RawPath defaultFolder) {
    // `ownData` receives at most two folders: one found from the history store and one from the
    // preferences file.
    TrackingServices services;
    services.clock = clock_;
    services.work = &work_;
    services.fileEvents = systemFileEvents();
    services.power = std::make_shared<SystemPowerConditions>(work_);
    services.desktop = trackingSystem_;
    services.firstCheck = launchKeys_.integer(LaunchKeys::trackingFirstCheck);
    // Brevanto's own writes (its index, history, journals and preferences) never make a
    // tracked folder look changed.
    if (auto history = HistoryStore::defaultURL())
        if (auto folder = history->parent())
            if (auto data = folder->parent())
                services.ownData.push_back(std::move(*data));
    // The preferences file gives its parent folder, while the history store above gives the folder
    // two levels up. Each step may yield nothing, and then that folder is left out and the model
    // is still made.
    if (auto config = UserFolders::configHome())
        if (auto folder = IniPreferences::fileFor(*config, std::nullopt).parent())
            services.ownData.push_back(std::move(*folder));
    return std::make_unique<TrackingModel>(std::move(defaults), std::move(defaultFolder),
                                           std::move(services));
}

} // namespace brevanto
