/*
 * Holds the bodies of the inert models and of the factory that makes them. The usual setter leaves
 * at once when the value is unchanged, stores it, and only then emits, so a directly connected
 * slot that reads the getter sees the new value and setting the same value twice signals once.
 * Operations that return a future do their storing, if they have some, before they return a
 * finished one. The tracking model differs: two of its setters also go through the login item or
 * the notification service, and what comes back decides whether observers are told.
 */
#include "TestSupport/InertPageModels.h"

#include "Model/AsyncWork.h"

#include <algorithm>

namespace brevanto::test {

// Gives up the share of the index together with the scan's identifier. Mode, metric and the
// hidden-files choice stay as they were, and no signal tells of the index going.
void InertExplorerModel::clear() {
    index_.reset();
    scanID_.reset();
    // An explorer without search text is cleared silently; otherwise the text is emptied before
    // the signal goes out.
    if (!searchText_.isEmpty()) {
        searchText_.clear();
        emit searchTextChanged();
    }
}

QFuture<void> InertExplorerModel::goBack() {
    return readyFuture();
}

QFuture<void> InertExplorerModel::goForward() {
    return readyFuture();
}

QFuture<void> InertExplorerModel::goUp() {
    return readyFuture();
}

void InertExplorerModel::setIncludeHidden(bool include) {
    if (include == includeHidden_)
        return;
    includeHidden_ = include;
    emit includeHiddenChanged();
}

void InertExplorerModel::setMode(Mode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
}

QFuture<void> InertExplorerModel::navigate(int64_t, bool, std::optional<int64_t>, int64_t) {
    return readyFuture();
}

// The filter is ignored. Going through the setters means each signal is emitted only for a real
// change, and an observer of the mode change already finds the search text empty.
QFuture<void> InertExplorerModel::showFiles(FindFilter) {
    setSearchText(QString());
    setMode(Mode::largestFiles);
    return readyFuture();
}

// Replaces the index, scan and metric together and emits nothing. The search text and the mode of
// an earlier scan survive, since only `clear` and the setters touch them.
QFuture<void> InertExplorerModel::open(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                                       SizeMetric metric) {
    index_ = std::move(index);
    scanID_ = scanID;
    metric_ = metric;
    return readyFuture();
}

QFuture<void> InertExplorerModel::reveal(std::vector<FileNode>) {
    return readyFuture();
}

void InertExplorerModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
}

QFuture<void> InertExplorerModel::toggleQuickLook() {
    return readyFuture();
}

QFuture<void> InertSpaceModel::refresh(std::optional<ScanSession>, std::vector<Volume>) {
    return readyFuture();
}

void InertSystemDataModel::setFilter(const QString& text) {
    if (text == filter_)
        return;
    filter_ = text;
    emit filterChanged();
}

// Answers true without looking at its arguments or at the rerun flag, which stays as the caller
// left it.
QFuture<bool> InertSystemDataModel::refresh(std::shared_ptr<StorageIndexInterface>, std::vector<ScanRoot>,
                                            std::vector<Volume>, RawPath) {
    return readyFuture(true);
}

void InertApplicationsModel::setFilterText(const QString& text) {
    if (text == filterText_)
        return;
    filterText_ = text;
    emit filterTextChanged();
}

QFuture<void> InertApplicationsModel::refresh() {
    return readyFuture();
}

void InertApplicationsModel::setSection(Section section) {
    if (section == section_)
        return;
    section_ = section;
    emit sectionChanged();
}

// The folder list starts with the default folder as its one entry. Without a login item the status
// keeps its initial value, notRegistered.
InertTrackingModel::InertTrackingModel(RawPath defaultFolder, TrackingSystem system, QObject* parent)
    : TrackingModelInterface(parent)
    , system_(std::move(system))
    , folders_{std::move(defaultFolder)} {
    if (system_.loginItem)
        launchAtLoginStatus_ = system_.loginItem->status();
}

void InertTrackingModel::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit changed();
}

void InertTrackingModel::setInterval(Interval interval) {
    if (interval == interval_)
        return;
    interval_ = interval;
    emit changed();
}

// Observers hear of the switch first and of the service's answer separately. The first time alerts
// go on, that makes two signals; if they go off and on again and the answer is the same, the
// switch alone is announced. Switching off keeps the last answer.
void InertTrackingModel::setLowSpaceAlerts(bool on) {
    if (on == lowSpaceAlerts_)
        return;
    lowSpaceAlerts_ = on;
    emit changed();
    if (on && system_.notifications)
        whenReady(system_.notifications->allowed(), this, [this](bool allowed) {
            // An empty optional equals neither true nor false, so the first answer is announced
            // even when it is false.
            if (notificationsAllowed_ == allowed)
                return;
            notificationsAllowed_ = allowed;
            emit changed();
        });
}

// Has no early return for an unchanged value: the login item is asked on each call, so a failed
// change can be tried again.
void InertTrackingModel::setLaunchAtLogin(bool enabled) {
    if (!system_.loginItem)
        return;
    LoginItemChange change = changeLoginItem(*system_.loginItem, enabled);
    // Compared before the problem is moved from. A second attempt that ends with the same problem
    // and status emits nothing.
    if (change.problem == launchAtLoginProblem_ && change.status == launchAtLoginStatus_)
        return;
    launchAtLoginProblem_ = std::move(change.problem);
    launchAtLoginStatus_ = change.status;
    emit changed();
}

void InertTrackingModel::setShowMenuBarExtra(bool show) {
    if (show == showMenuBarExtra_)
        return;
    showMenuBarExtra_ = show;
    emit changed();
}

// Keeps each folder once, in the order added.
void InertTrackingModel::addFolder(const RawPath& folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end())
        return;
    folders_.push_back(folder);
    emit changed();
}

// The default folder has no special standing here, so the list can become empty.
void InertTrackingModel::removeFolder(const RawPath& folder) {
    auto kept = std::remove(folders_.begin(), folders_.end(), folder);
    if (kept == folders_.end())
        return;
    folders_.erase(kept, folders_.end());
    emit changed();
}

std::unique_ptr<ExplorerModelInterface> InertPageModelFactory::makeExplorer() {
    return std::make_unique<InertExplorerModel>();
}

std::unique_ptr<SpaceModelInterface> InertPageModelFactory::makeSpace() {
    return std::make_unique<InertSpaceModel>();
}

std::unique_ptr<SystemDataModelInterface>
InertPageModelFactory::makeSystemData(std::shared_ptr<Preferences>) {
    return std::make_unique<InertSystemDataModel>();
}

std::unique_ptr<ApplicationsModelInterface> InertPageModelFactory::makeApplications() {
    return std::make_unique<InertApplicationsModel>();
}

std::unique_ptr<UpdaterModelInterface> InertPageModelFactory::makeUpdater() {
    return std::make_unique<InertUpdaterModel>();
}

// Entries are matched by path alone, and the one already kept wins along with its second value.
// The search covers entries added earlier in the same call: staging /a, /a and /b on an empty list
// keeps two and emits once.
void InertSmartCleanupModel::stage(std::vector<StagedPath> paths) {
    bool added = false;
    for (StagedPath& path : paths) {
        bool known = std::any_of(staged_.begin(), staged_.end(),
                                 [&path](const StagedPath& kept) { return kept.first == path.first; });
        if (!known) {
            staged_.push_back(std::move(path));
            added = true;
        }
    }
    if (added)
        emit stagedChanged();
}

void InertSmartCleanupModel::unstage(const RawPath& path) {
    if (std::erase_if(staged_, [&path](const StagedPath& kept) { return kept.first == path; }) > 0)
        emit stagedChanged();
}

// Drops the staged paths the receipt reports as moved and keeps the rest in order. With /a, /b and
// /c staged and /b and /d moved, /a and /c remain and one signal goes out.
void InertSmartCleanupModel::cleanupFinished(const CleanupReceiptSummary& receipt) {
    std::vector<RawPath> moved = receipt.movedPaths();
    auto gone = std::remove_if(staged_.begin(), staged_.end(), [&moved](const StagedPath& path) {
        return std::find(moved.begin(), moved.end(), path.first) != moved.end();
    });
    if (gone == staged_.end())
        return;
    staged_.erase(gone, staged_.end());
    emit stagedChanged();
}

std::unique_ptr<SmartCleanupModelInterface>
InertPageModelFactory::makeSmartCleanup(CleanupModelInterface&, std::shared_ptr<Preferences>) {
    return std::make_unique<InertSmartCleanupModel>();
}

// The model gets its own copy of the tracking system, so the factory can make further ones.
std::unique_ptr<TrackingModelInterface> InertPageModelFactory::makeTracking(std::shared_ptr<Preferences>,
                                                                            RawPath defaultFolder) {
    return std::make_unique<InertTrackingModel>(std::move(defaultFolder), trackingSystem_);
}

} // namespace brevanto::test
