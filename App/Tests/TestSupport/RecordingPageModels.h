#pragma once
// Page models that record what the application model asks of them and let a test call
// the callbacks the application model installed, as the page would.

#include "Model/AsyncWork.h"
#include "Model/MonitorModelInterface.h"
#include "TestSupport/FakeCall.h"
#include "TestSupport/InertPageModels.h"

#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace brevanto::test {

class RecordingExplorerModel final : public InertExplorerModel {
    Q_OBJECT

public:
    struct Navigation {
        int64_t target = 0;
        bool recordHistory = false;
        std::optional<int64_t> select;
        int64_t pageLimit = 0;
    };

    std::vector<SizeMetric> metricsSet;
    std::vector<Navigation> navigations;
    int clears = 0;
    /// What the explorer has selected and loaded, as a test sets it.
    std::set<int64_t> selected;
    std::vector<FileNode> selectedNodeList;

    const std::set<int64_t>& selection() const override { return selected; }
    const std::vector<FileNode>& selectedNodes() const override { return selectedNodeList; }
    void clear() override {
        ++clears;
        InertExplorerModel::clear();
    }
    QFuture<void> navigate(int64_t target, bool recordHistory, std::optional<int64_t> select,
                           int64_t pageLimit) override {
        navigations.push_back({target, recordHistory, select, pageLimit});
        return readyFuture();
    }
    /// The filters of every list of files shown.
    std::vector<FindFilter> filesShown;
    QFuture<void> showFiles(FindFilter filter) override {
        filesShown.push_back(filter);
        return InertExplorerModel::showFiles(std::move(filter));
    }

    void setMetric(SizeMetric metric) override {
        metricsSet.push_back(metric);
        InertExplorerModel::setMetric(metric);
    }
    bool hasOnExclude() const { return static_cast<bool>(onExclude_); }
    /// The explorer's Exclude action.
    void exclude(const RawPath& path) { onExclude_(path); }

    // What the menus read, set by a test (telling observers), and what they asked for.
    std::vector<FileNode> shownTrail;
    bool back = false;
    bool forward = false;
    int backs = 0;
    int forwards = 0;
    int ups = 0;
    int quickLooks = 0;
    std::vector<std::vector<FileNode>> reveals;

    void select(std::set<int64_t> ids, std::vector<FileNode> rows = {}) {
        selected = std::move(ids);
        selectedNodeList = std::move(rows);
        emit selectionChanged();
    }
    void setHistory(bool canBack, bool canForward) {
        back = canBack;
        forward = canForward;
        emit historyChanged();
    }
    void setTrail(std::vector<FileNode> trail) {
        shownTrail = std::move(trail);
        emit trailChanged();
    }
    std::vector<FileNode> trail() const override { return shownTrail; }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return forward; }
    QFuture<void> goBack() override {
        ++backs;
        return readyFuture();
    }
    QFuture<void> goForward() override {
        ++forwards;
        return readyFuture();
    }
    QFuture<void> goUp() override {
        ++ups;
        return readyFuture();
    }
    QFuture<void> toggleQuickLook() override {
        ++quickLooks;
        return readyFuture();
    }
    QFuture<void> reveal(std::vector<FileNode> nodes) override {
        reveals.push_back(std::move(nodes));
        return readyFuture();
    }
    bool hasOnStageSelection() const { return static_cast<bool>(onStage_); }
    bool hasOnReviewSelection() const { return static_cast<bool>(onReview_); }
    /// The explorer's "Add to Cleanup" and "Move to Trash" actions.
    QFuture<void> stageSelection() { return onStage_(); }
    QFuture<void> reviewSelection() { return onReview_(); }
};

class RecordingSystemDataModel final : public InertSystemDataModel {
    Q_OBJECT

public:
    bool locations = false;
    /// The page lists its locations (true) or explains System Data (false).
    void setSearchesLocations(bool searches) {
        locations = searches;
        emit searchesLocationsChanged();
    }
    bool searchesLocations() const override { return locations; }
    /// While set, each pass waits until `releasePass`.
    bool holdPasses = false;
    int passes = 0;

    QFuture<bool> refresh(std::shared_ptr<StorageIndexInterface>, std::vector<ScanRoot>, std::vector<Volume>,
                          RawPath) override {
        if (busy_) {
            rerunRequested_ = true;
            return readyFuture(false);
        }
        ++passes;
        if (!holdPasses)
            return readyFuture(true);
        busy_ = true;
        held_ = std::make_shared<QPromise<bool>>();
        held_->start();
        return held_->future();
    }
    /// Ends the pass that waits.
    void releasePass() {
        busy_ = false;
        auto held = std::move(held_);
        held->addResult(true);
        held->finish();
    }

    /// The page sends items to cleanup.
    void review(CleanupRequestList requests) { onReview_(std::move(requests)); }
    /// The page removes items by hand.
    QFuture<void> manual(std::vector<RawPath> paths) { return onManual_(std::move(paths)); }

private:
    bool busy_ = false;
    std::shared_ptr<QPromise<bool>> held_;
};

class RecordingSpaceModel final : public InertSpaceModel {
    Q_OBJECT

public:
    std::optional<ScanSession> measured;
    std::optional<StorageLayout> readLayout;
    std::vector<std::optional<ScanSession>> refreshes;

    std::optional<ScanSession> basis() const override { return measured; }
    std::optional<StorageLayout> layout() const override { return readLayout; }
    /// Measures the scan it is given with a layout read now, as the Space page does. While
    /// `refreshCall` holds, a refresh runs until released, and one asked for meanwhile is
    /// dropped unrecorded, as the Space page's model drops it.
    QFuture<void> refresh(std::optional<ScanSession> session, std::vector<Volume>) override {
        ++asked;
        if (refreshCall.pendingCount() > 0)
            return readyFuture();
        refreshes.push_back(session);
        measured = std::move(session);
        if (layoutOnRefresh)
            readLayout = layoutOnRefresh;
        return refreshCall();
    }
    std::optional<StorageLayout> layoutOnRefresh;
    FakeCall<void> refreshCall;
    /// Every refresh asked for, the dropped ones too.
    int asked = 0;
};

class RecordingApplicationsModel final : public InertApplicationsModel {
    Q_OBJECT

public:
    FakeCall<void> refreshCall;
    QFuture<void> refresh() override { return refreshCall(); }
};

/// Keeps what it is given, records each review and restore, and finishes every
/// operation as its fake calls say.
class RecordingCleanupModel final : public CleanupModelInterface {
    Q_OBJECT

public:
    using CleanupModelInterface::CleanupModelInterface;

    struct Review {
        QString title;
        CleanupRequestList requests;
        std::set<RawPath> optIn;
        QStringList guidance;
        bool closesWhenDone = true;
    };
    struct Restore {
        Uuid job;
        std::optional<std::vector<int64_t>> items;
    };

    std::vector<Review> reviews;
    std::vector<std::vector<RawPath>> manualSelections;
    std::vector<Restore> restores;
    FakeCall<void> restoreCall;
    FakeCall<void> loadHistoryCall;
    std::optional<QString> message;
    std::optional<RawPath> fixture;

    std::optional<RawPath> fixtureRoot() const override { return fixture; }
    /// What `ownRecords` answers.
    std::vector<RawPath> records;
    QFuture<std::vector<RawPath>> ownRecords() override { return readyFuture(records); }

    QFuture<void> loadHistory() override { return loadHistoryCall(); }

    QFuture<void> review(QString title, CleanupRequestList requests, std::set<RawPath> optIn,
                         QStringList guidance, bool closesWhenDone) override {
        reviews.push_back(
            {std::move(title), std::move(requests), std::move(optIn), std::move(guidance), closesWhenDone});
        return readyFuture();
    }
    QFuture<void> reviewManualSelection(std::vector<RawPath> paths) override {
        manualSelections.push_back(std::move(paths));
        return readyFuture();
    }
    std::vector<UninstallPlan> uninstalls;
    std::vector<OrphanCandidate> leftovers;
    std::vector<std::pair<InstalledApplication, ApplicationFootprint>> cacheCleanups;
    QFuture<void> reviewUninstall(const UninstallPlan& plan) override {
        uninstalls.push_back(plan);
        return readyFuture();
    }
    QFuture<void> reviewLeftover(const OrphanCandidate& candidate) override {
        leftovers.push_back(candidate);
        return readyFuture();
    }
    QFuture<void> reviewCaches(const InstalledApplication& application,
                               const ApplicationFootprint& footprint) override {
        cacheCleanups.emplace_back(application, footprint);
        return readyFuture();
    }
    QFuture<void> restore(Uuid job, std::optional<std::vector<int64_t>> items) override {
        restores.push_back({job, std::move(items)});
        return restoreCall();
    }
    std::optional<QString> historyMessage() const override { return message; }

    bool planning = false;
    std::optional<Stage> stage;
    int dismisses = 0;
    void setPlanning(bool building) {
        planning = building;
        emit isPlanningChanged();
    }
    /// The session's stage; absent: no session.
    void setStage(std::optional<Stage> now) {
        stage = now;
        emit sessionChanged();
    }
    bool isPlanning() const override { return planning; }
    std::optional<Stage> sessionStage() const override { return stage; }
    /// As the cleanup model does: the sheet stays while a cleanup runs.
    void dismiss() override {
        ++dismisses;
        if (stage != Stage::running)
            setStage(std::nullopt);
    }

    /// The journal's jobs as a history load would have read them.
    void setReceipts(std::vector<CleanupReceipt> receipts) {
        receipts_ = std::move(receipts);
        emit receiptsChanged();
    }

    QPointer<HistoryModel> history() const override { return history_; }
    void setHistory(QPointer<HistoryModel> history) override { history_ = std::move(history); }
    const std::vector<CleanupReceipt>& receipts() const override { return receipts_; }
    void setOnCompleted(std::function<void(const CleanupReceiptSummary&)> onCompleted) override {
        onCompleted_ = std::move(onCompleted);
    }
    void setOnFinished(std::function<void(const CleanupReceiptSummary&)> onFinished) override {
        onFinished_ = std::move(onFinished);
    }

    bool hasCallbacks() const { return onFinished_ && onCompleted_; }
    /// An executed cleanup: `onFinished`, then `onCompleted`.
    void complete(const CleanupReceiptSummary& receipt) {
        onFinished_(receipt);
        onCompleted_(receipt);
    }
    /// A restore or a scheduled cleanup: `onFinished` alone.
    void finish(const CleanupReceiptSummary& receipt) { onFinished_(receipt); }

private:
    QPointer<HistoryModel> history_;
    std::vector<CleanupReceipt> receipts_;
    std::function<void(const CleanupReceiptSummary&)> onCompleted_;
    std::function<void(const CleanupReceiptSummary&)> onFinished_;
};

/// Keeps the process-list filter the main window writes.
class RecordingMonitorModel final : public MonitorModelInterface {
    Q_OBJECT

public:
    using MonitorModelInterface::MonitorModelInterface;

    QString search() const override { return search_; }
    void setSearch(const QString& text) override {
        if (text == search_)
            return;
        search_ = text;
        emit searchChanged();
    }

private:
    QString search_;
};

class RecordingUpdaterModel final : public InertUpdaterModel {
    Q_OBJECT

public:
    bool canCheck = false;
    int checks = 0;
    void setCanCheck(bool can) {
        canCheck = can;
        emit canCheckForUpdatesChanged();
    }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
};

class RecordingSmartCleanupModel final : public InertSmartCleanupModel {
    Q_OBJECT

public:
    std::vector<CleanupReceiptSummary> finished;
    std::vector<std::vector<StagedPath>> staged;
    int schedulerStarts = 0;
    /// Records each call, and keeps the list as the inert model does.
    void stage(std::vector<StagedPath> paths) override {
        staged.push_back(paths);
        InertSmartCleanupModel::stage(std::move(paths));
    }
    void cleanupFinished(const CleanupReceiptSummary& receipt) override {
        finished.push_back(receipt);
        InertSmartCleanupModel::cleanupFinished(receipt);
    }
    void startScheduler() override { ++schedulerStarts; }
    /// A Cleanup list of `count` items, not recorded as a call.
    void setStaged(int64_t count) {
        std::vector<StagedPath> paths;
        for (int64_t item = 0; item < count; ++item)
            paths.emplace_back(RawPath("/staged/" + std::to_string(item)), std::nullopt);
        InertSmartCleanupModel::stage(std::move(paths));
    }
};

class RecordingTrackingModel final : public InertTrackingModel {
    Q_OBJECT

public:
    using InertTrackingModel::InertTrackingModel;
    int starts = 0;
    void start() override { ++starts; }
    RawPath defaultFolder() const { return folders_.empty() ? RawPath() : folders_.front(); }
    const Rescan& rescan() const { return rescan_; }
};

/// Makes recording page models and keeps a pointer to each.
class RecordingPageModelFactory final : public InertPageModelFactory {
public:
    using InertPageModelFactory::InertPageModelFactory;

    QPointer<RecordingExplorerModel> explorer;
    QPointer<RecordingSpaceModel> space;
    QPointer<RecordingSystemDataModel> systemData;
    QPointer<RecordingApplicationsModel> applications;
    QPointer<RecordingUpdaterModel> updater;
    QPointer<RecordingCleanupModel> cleanup;
    QPointer<RecordingSmartCleanupModel> smartCleanup;
    QPointer<RecordingTrackingModel> tracking;
    std::vector<std::string> made; // the order in which the models were made
    /// Makes the explorer in place of a recording one (`explorer` then stays empty):
    /// view tests put the Explorer page's own model there.
    std::function<std::unique_ptr<ExplorerModelInterface>()> makeExplorerModel;
    /// Makes the monitor in place of a recording one: view tests put the Monitor page's
    /// own model there.
    std::function<std::unique_ptr<MonitorModelInterface>()> makeMonitorModel;
    /// Makes the tracking model in place of a recording one (`tracking` then stays empty):
    /// view tests put change tracking's own model there.
    std::function<std::unique_ptr<TrackingModelInterface>(std::shared_ptr<Preferences>, RawPath)>
        makeTrackingModel;
    /// Makes the cleanup model in place of a recording one (`cleanup` then stays empty):
    /// view tests put the cleanup pages' own model there.
    std::function<std::unique_ptr<CleanupModelInterface>(std::shared_ptr<Preferences>)> makeCleanupModel;
    /// Makes the Cleanup page's model in place of a recording one (`smartCleanup` then
    /// stays empty).
    std::function<std::unique_ptr<SmartCleanupModelInterface>(CleanupModelInterface&,
                                                              std::shared_ptr<Preferences>)>
        makeSmartCleanupModel;

    std::unique_ptr<ExplorerModelInterface> makeExplorer() override;
    std::unique_ptr<SpaceModelInterface> makeSpace() override;
    std::unique_ptr<SystemDataModelInterface> makeSystemData(std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<ApplicationsModelInterface> makeApplications() override;
    std::unique_ptr<UpdaterModelInterface> makeUpdater() override;
    std::unique_ptr<MonitorModelInterface> makeMonitor() override;
    std::unique_ptr<CleanupModelInterface> makeCleanup(std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<SmartCleanupModelInterface>
    makeSmartCleanup(CleanupModelInterface& cleanup, std::shared_ptr<Preferences> defaults) override;
    std::unique_ptr<TrackingModelInterface> makeTracking(std::shared_ptr<Preferences> defaults,
                                                         RawPath defaultFolder) override;
};

} // namespace brevanto::test
