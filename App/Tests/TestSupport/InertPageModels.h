/*
 * Supplies subclasses of the page model interfaces that work without a disk, a scan or an updater
 * behind them, and a factory that hands them out through the interface types. Simple getters and
 * setters are written here, while those that signal or edit a list are in the source file. State
 * reaches a model through its setters or from a subclass, and getters answer from that state or
 * with a fixed value such as false or an empty list. The factory passes its tracking system on to
 * the tracking model, the one model here that takes constructor data besides a parent.
 */
#pragma once
// Stand-in page models for tests and benchmarks that keep what they are given and do
// nothing else. Setters store (telling observers of a change), callbacks are kept, and
// every asynchronous operation is finished at once. Their state is protected so that
// recording fakes can build on them. The tracking model alone speaks to the desktop,
// through the login item and notification service it is given (none by default).

#include "Model/PageModelFactory.h"
#include "Model/TrackingSystem.h"

namespace brevanto::test {

// Nothing in this class fills the selection, so both selection getters stay empty unless a
// subclass writes the members or overrides the getters. Navigation likewise leaves no trace: there
// is no history to go back to and the trail is empty.
class InertExplorerModel : public ExplorerModelInterface {
    Q_OBJECT

public:
    using ExplorerModelInterface::ExplorerModelInterface;

    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void clear() override;
    QFuture<void> goBack() override;
    QFuture<void> goForward() override;
    QFuture<void> goUp() override;
    bool includeHidden() const override { return includeHidden_; }
    void setIncludeHidden(bool include) override;
    // Null until `open` is given an index, and again after `clear`. The caller receives a share of
    // its own, so the index outlives a later `clear` for as long as that share is held.
    std::shared_ptr<StorageIndexInterface> index() const override { return index_; }
    Mode mode() const override { return mode_; }
    void setMode(Mode mode) override;
    QFuture<void> navigate(int64_t target, bool recordHistory, std::optional<int64_t> select,
                           int64_t pageLimit) override;
    /// Takes the mode and clears the search text.
    QFuture<void> showFiles(FindFilter filter) override;
    // A later call replaces the earlier callback. This class never calls the three callbacks; a
    // subclass does, and must check that one is set, because calling an empty std::function
    // throws.
    void setOnExclude(std::function<void(const RawPath&)> onExclude) override {
        onExclude_ = std::move(onExclude);
    }
    void setOnStageSelection(std::function<QFuture<void>()> onStage) override {
        onStage_ = std::move(onStage);
    }
    void setOnReviewSelection(std::function<QFuture<void>()> onReview) override {
        onReview_ = std::move(onReview);
    }
    QFuture<void> open(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                       SizeMetric metric) override;
    QFuture<void> reveal(std::vector<FileNode> nodes) override;
    std::optional<int64_t> scanID() const override { return scanID_; }
    QString searchText() const override { return searchText_; }
    void setSearchText(const QString& text) override;
    // Both selection getters return references to members, so a caller that needs the values after
    // a change or after the model is gone must copy them.
    const std::set<int64_t>& selection() const override { return selection_; }
    const std::vector<FileNode>& selectedNodes() const override { return selectedNodes_; }
    // Unlike the mode, the metric is stored without a signal, even when it changes.
    void setMetric(SizeMetric metric) override { metric_ = metric; }
    QFuture<void> toggleQuickLook() override;
    std::vector<FileNode> trail() const override { return {}; }

protected:
    bool includeHidden_ = false;
    Mode mode_ = Mode::list;
    SizeMetric metric_ = SizeMetric::allocated;
    QString searchText_;
    // `open` sets the index and the scan's identifier together and `clear` resets both, so code
    // that changes one should change the other.
    std::shared_ptr<StorageIndexInterface> index_;
    std::optional<int64_t> scanID_;
    std::function<void(const RawPath&)> onExclude_;
    std::function<QFuture<void>()> onStage_;
    std::function<QFuture<void>()> onReview_;
    std::set<int64_t> selection_;
    std::vector<FileNode> selectedNodes_;
};

// Reports nothing measured even after a refresh has finished, so a caller must not take the
// finished future as proof of a basis or a layout.
class InertSpaceModel : public SpaceModelInterface {
    Q_OBJECT

public:
    using SpaceModelInterface::SpaceModelInterface;

    std::optional<ScanSession> basis() const override { return std::nullopt; }
    std::optional<StorageLayout> layout() const override { return std::nullopt; }
    QFuture<void> refresh(std::optional<ScanSession> session, std::vector<Volume> volumes) override;
};

class InertSystemDataModel : public SystemDataModelInterface {
    Q_OBJECT

public:
    using SystemDataModelInterface::SystemDataModelInterface;

    QString filter() const override { return filter_; }
    void setFilter(const QString& text) override;
    void setOnManual(std::function<QFuture<void>(std::vector<RawPath>)> onManual) override {
        onManual_ = std::move(onManual);
    }
    void setOnReview(std::function<void(CleanupRequestList)> onReview) override {
        onReview_ = std::move(onReview);
    }
    QFuture<bool> refresh(std::shared_ptr<StorageIndexInterface> index, std::vector<ScanRoot> startupRoots,
                          std::vector<Volume> volumes, RawPath home) override;
    // A plain flag: setting it emits no signal and starts no pass, and `refresh` neither reads nor
    // resets it. Whoever sets it must also clear it.
    bool rerunRequested() const override { return rerunRequested_; }
    void setRerunRequested(bool requested) override { rerunRequested_ = requested; }
    bool searchesLocations() const override { return false; }

protected:
    QString filter_;
    bool rerunRequested_ = false;
    // Empty until installed. This one returns a future the caller can wait for, whereas the review
    // callback returns nothing.
    std::function<QFuture<void>(std::vector<RawPath>)> onManual_;
    std::function<void(CleanupRequestList)> onReview_;
};

// Stores the filter and the section but holds no applications, so neither changes a result;
// observers learn of each change through its own signal.
class InertApplicationsModel : public ApplicationsModelInterface {
    Q_OBJECT

public:
    using ApplicationsModelInterface::ApplicationsModelInterface;

    QString filterText() const override { return filterText_; }
    void setFilterText(const QString& text) override;
    QFuture<void> refresh() override;
    Section section() const override { return section_; }
    void setSection(Section section) override;

protected:
    QString filterText_;
    Section section_ = Section::applications;
};

// Says that no check is possible, and asking for one anyway has no effect.
class InertUpdaterModel : public UpdaterModelInterface {
    Q_OBJECT

public:
    using UpdaterModelInterface::UpdaterModelInterface;

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
};

class InertSmartCleanupModel : public SmartCleanupModelInterface {
    Q_OBJECT

public:
    using SmartCleanupModelInterface::SmartCleanupModelInterface;

    void cleanupFinished(const CleanupReceiptSummary& receipt) override;
    // The reference follows later changes, but iterators into it do not survive them: `stage`,
    // `unstage` and `cleanupFinished` may move or erase elements.
    const std::vector<StagedPath>& staged() const override { return staged_; }
    /// Keeps the paths not yet staged, so that the count of the Cleanup list is right
    /// before its page exists.
    void stage(std::vector<StagedPath> paths) override;
    void unstage(const RawPath& path) override;
    // Does nothing, so no cleanup starts by itself during a test.
    void startScheduler() override {}

protected:
    // Holds each path once as long as entries are added through `stage`. A subclass that writes
    // here directly must keep that rule and emit the signal itself.
    std::vector<StagedPath> staged_;
};

// Its settings share one signal, `changed`, which does not say what changed, so an observer has to
// read the getters again. The history, rescan and startup volume setters store silently.
class InertTrackingModel : public TrackingModelInterface {
    Q_OBJECT

public:
    /// With a login item, "Open at login" changes and reads it; with a notification
    /// service, switching low-space alerts on asks whether notifications can be shown.
    explicit InertTrackingModel(RawPath defaultFolder, TrackingSystem system = {}, QObject* parent = nullptr);

    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    Interval interval() const override { return interval_; }
    void setInterval(Interval interval) override;
    std::vector<RawPath> folders() const override { return folders_; }
    bool lowSpaceAlerts() const override { return lowSpaceAlerts_; }
    void setLowSpaceAlerts(bool on) override;
    bool showMenuBarExtra() const override { return showMenuBarExtra_; }
    void setShowMenuBarExtra(bool show) override;
    // Has three states: empty until the notification service has answered, then the latest answer.
    // Without a service it stays empty.
    std::optional<bool> notificationsAllowed() const override { return notificationsAllowed_; }
    // The status as last read, at construction or by `setLaunchAtLogin`. The getter does not ask
    // the login item again, so a change made to it elsewhere goes unseen.
    LaunchAtLoginStatus launchAtLoginStatus() const override { return launchAtLoginStatus_; }
    std::optional<QString> launchAtLoginProblem() const override { return launchAtLoginProblem_; }
    void addFolder(const RawPath& folder) override;
    void removeFolder(const RawPath& folder) override;
    // A QPointer does not own the history and turns null when the object is destroyed, so check it
    // before each use.
    QPointer<HistoryModel> history() const override { return history_; }
    void setHistory(QPointer<HistoryModel> history) override { history_ = std::move(history); }
    void setRescan(Rescan rescan) override { rescan_ = std::move(rescan); }
    void setStartupVolume(std::function<std::optional<Volume>()> startupVolume) override {
        startupVolume_ = std::move(startupVolume);
    }
    // Returns the stored function, not a volume. It is empty until one is set, and once set it may
    // still answer with no volume.
    const std::function<std::optional<Volume>()>& startupVolume() const override { return startupVolume_; }
    void setLaunchAtLogin(bool enabled) override;
    void start() override {}

protected:
    TrackingSystem system_;
    std::optional<bool> notificationsAllowed_;
    LaunchAtLoginStatus launchAtLoginStatus_ = LaunchAtLoginStatus::notRegistered;
    std::optional<QString> launchAtLoginProblem_;
    bool enabled_ = false;
    Interval interval_ = Interval::daily;
    std::vector<RawPath> folders_;
    bool lowSpaceAlerts_ = false;
    bool showMenuBarExtra_ = false;
    QPointer<HistoryModel> history_;
    Rescan rescan_;
    std::function<std::optional<Volume>()> startupVolume_;
};

// Does not override `makeMonitor` or `makeCleanup`; the recording factory built on it supplies
// those two.
class InertPageModelFactory : public PageModelFactory {
public:
    /// The tracking model it makes uses `trackingSystem`.
    explicit InertPageModelFactory(TrackingSystem trackingSystem = {})
        : trackingSystem_(std::move(trackingSystem)) {}

    std::unique_ptr<ExplorerModelInterface> makeExplorer() override;
    std::unique_ptr<SpaceModelInterface> makeSpace() override;
    std::unique_ptr<SystemDataModelInterface> makeSystemData(std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<ApplicationsModelInterface> makeApplications() override;
    std::unique_ptr<UpdaterModelInterface> makeUpdater() override;
    std::unique_ptr<SmartCleanupModelInterface>
    makeSmartCleanup(CleanupModelInterface& cleanup, std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<TrackingModelInterface> makeTracking(std::shared_ptr<Preferences> defaults,
                                                         RawPath defaultFolder) override;

protected:
    // Open to subclasses, so that one that makes a tracking model of its own can give it the same
    // system.
    TrackingSystem trackingSystem_;
};

} // namespace brevanto::test
