#pragma once
// Makes the page models the application model owns. The application's factory makes
// each page's own model; tests make recording ones.

#include "Model/ApplicationsModelInterface.h"
#include "Model/CleanupModelInterface.h"
#include "Model/ExplorerModelInterface.h"
#include "Model/MonitorModelInterface.h"
#include "Model/Preferences.h"
#include "Model/SmartCleanupModelInterface.h"
#include "Model/SpaceModelInterface.h"
#include "Model/SystemDataModelInterface.h"
#include "Model/TrackingModelInterface.h"
#include "Model/UpdaterModelInterface.h"
#include "StorageDomain/RawPath.h"

#include <memory>

namespace brevanto {

class PageModelFactory {
public:
    virtual ~PageModelFactory() = default;

    /// With no index and no scan.
    virtual std::unique_ptr<ExplorerModelInterface> makeExplorer() = 0;
    /// Not loading, with no layout, breakdown, basis or startup volume.
    virtual std::unique_ptr<SpaceModelInterface> makeSpace() = 0;
    virtual std::unique_ptr<SystemDataModelInterface>
    makeSystemData(std::shared_ptr<Preferences> defaults) = 0;
    virtual std::unique_ptr<ApplicationsModelInterface> makeApplications() = 0;
    virtual std::unique_ptr<UpdaterModelInterface> makeUpdater() = 0;
    /// Samples nothing until a monitor view asks.
    virtual std::unique_ptr<MonitorModelInterface> makeMonitor() = 0;
    virtual std::unique_ptr<CleanupModelInterface> makeCleanup(std::shared_ptr<Preferences> defaults) = 0;
    virtual std::unique_ptr<SmartCleanupModelInterface>
    makeSmartCleanup(CleanupModelInterface& cleanup, std::shared_ptr<Preferences> defaults) = 0;
    /// Reads its settings from the store; tracks `defaultFolder` alone when the store
    /// holds no folder list.
    virtual std::unique_ptr<TrackingModelInterface> makeTracking(std::shared_ptr<Preferences> defaults,
                                                                 RawPath defaultFolder) = 0;
};

} // namespace brevanto
