#pragma once
// The page models of the running application: each page's own model.

#include "Explorer/StorageExplorerIndex.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/DesktopServices.h"
#include "Model/LaunchKeys.h"
#include "Model/PageModelFactory.h"
#include "Model/TrackingSystem.h"

#include <memory>

namespace brevanto {

class ApplicationPageModels final : public PageModelFactory {
public:
    /// The explorer reads the indexes `indexes` opens for the application model; the
    /// models that read the system do so on `work`'s pool. The cleanup model works in
    /// the scope, journal and Trash the run's launch keys name, else the user's own.
    ApplicationPageModels(AsyncWork& work, std::shared_ptr<Clock> clock,
                          std::shared_ptr<DesktopServices> desktop,
                          std::shared_ptr<StorageExplorerIndex::Opener> indexes, LaunchKeys launchKeys);

    std::unique_ptr<ExplorerModelInterface> makeExplorer() override;
    std::unique_ptr<SpaceModelInterface> makeSpace() override;
    /// Inspects the machine on the pool and on threads of its own, reading the indexes
    /// `indexes` opened; reveals and starts applications through the desktop.
    std::unique_ptr<SystemDataModelInterface> makeSystemData(std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<CleanupModelInterface> makeCleanup(std::shared_ptr<Preferences> defaults) override;
    /// The Cleanup page's model over the cleanup model this factory made (any other is a
    /// fault of the caller, and ends the program); it waits for power-profiles-daemon and
    /// heat before an automatic cleanup.
    std::unique_ptr<SmartCleanupModelInterface>
    makeSmartCleanup(CleanupModelInterface& cleanup, std::shared_ptr<Preferences> defaults) override;
    /// Reads this user's inventory and measures on the pool; selects the application the
    /// run's `BrevantoSelectApp` names.
    std::unique_ptr<ApplicationsModelInterface> makeApplications() override;
    /// Unconfigured: this build has no update component, and the package manager
    /// updates the program.
    std::unique_ptr<UpdaterModelInterface> makeUpdater() override;
    /// Samples the running system on the pool, on the application's clock.
    std::unique_ptr<MonitorModelInterface> makeMonitor() override;
    /// Watches with inotify, waits for power-profiles-daemon, heat and battery, and
    /// leaves Brevanto's own data and preferences folders unwatched.
    std::unique_ptr<TrackingModelInterface> makeTracking(std::shared_ptr<Preferences> defaults,
                                                         RawPath defaultFolder) override;

private:
    AsyncWork& work_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<DesktopServices> desktop_;
    std::shared_ptr<StorageExplorerIndex::Opener> indexes_;
    LaunchKeys launchKeys_;
    TrackingSystem trackingSystem_;
};

} // namespace brevanto
