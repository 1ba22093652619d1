/*
 * Makes the models a test inspects. Each method first adds a name to `made`, so the order is kept
 * even when a replacement function then supplies the model. Otherwise it builds a recording model,
 * notes its address for the test and gives ownership to the caller.
 */
#include "TestSupport/RecordingPageModels.h"

namespace brevanto::test {

std::unique_ptr<ExplorerModelInterface> RecordingPageModelFactory::makeExplorer() {
    made.push_back("explorer");
    // Looked up on each call, so a test must install the replacement before the explorer is asked
    // for.
    if (makeExplorerModel)
        return makeExplorerModel();
    auto model = std::make_unique<RecordingExplorerModel>();
    // Taken before the unique pointer is handed over. The QPointer does not keep the model alive
    // and turns null once its owner destroys it.
    explorer = model.get();
    return model;
}

std::unique_ptr<SpaceModelInterface> RecordingPageModelFactory::makeSpace() {
    made.push_back("space");
    auto model = std::make_unique<RecordingSpaceModel>();
    space = model.get();
    return model;
}

std::unique_ptr<SystemDataModelInterface>
RecordingPageModelFactory::makeSystemData(std::shared_ptr<Preferences>) {
    made.push_back("systemData");
    auto model = std::make_unique<RecordingSystemDataModel>();
    systemData = model.get();
    return model;
}

std::unique_ptr<ApplicationsModelInterface> RecordingPageModelFactory::makeApplications() {
    made.push_back("applications");
    auto model = std::make_unique<RecordingApplicationsModel>();
    applications = model.get();
    return model;
}

std::unique_ptr<UpdaterModelInterface> RecordingPageModelFactory::makeUpdater() {
    made.push_back("updater");
    auto model = std::make_unique<RecordingUpdaterModel>();
    updater = model.get();
    return model;
}

std::unique_ptr<MonitorModelInterface> RecordingPageModelFactory::makeMonitor() {
    made.push_back("monitor");
    if (makeMonitorModel)
        return makeMonitorModel();
    // No pointer to this one is kept, so a test reaches it through whoever received it.
    return std::make_unique<RecordingMonitorModel>();
}

std::unique_ptr<CleanupModelInterface>
RecordingPageModelFactory::makeCleanup(std::shared_ptr<Preferences> defaults) {
    made.push_back("cleanup");
    if (makeCleanupModel)
        return makeCleanupModel(std::move(defaults));
    auto model = std::make_unique<RecordingCleanupModel>();
    cleanup = model.get();
    return model;
}

std::unique_ptr<SmartCleanupModelInterface>
RecordingPageModelFactory::makeSmartCleanup(CleanupModelInterface& cleanup,
                                            std::shared_ptr<Preferences> defaults) {
    made.push_back("smartCleanup");
    // The replacement gets the caller's own cleanup model by reference; the recording one uses
    // neither argument.
    if (makeSmartCleanupModel)
        return makeSmartCleanupModel(cleanup, std::move(defaults));
    auto model = std::make_unique<RecordingSmartCleanupModel>();
    smartCleanup = model.get();
    return model;
}

std::unique_ptr<TrackingModelInterface>
RecordingPageModelFactory::makeTracking(std::shared_ptr<Preferences> defaults, RawPath defaultFolder) {
    made.push_back("tracking");
    if (makeTrackingModel)
        return makeTrackingModel(std::move(defaults), std::move(defaultFolder));
    // Uses the system given to the factory, as the inert tracking model would.
    auto model = std::make_unique<RecordingTrackingModel>(std::move(defaultFolder), trackingSystem_);
    tracking = model.get();
    return model;
}

} // namespace brevanto::test
