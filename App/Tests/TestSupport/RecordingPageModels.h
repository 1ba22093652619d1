#pragma once
// Page models that record what the application model asks of them and let a test call
// the callbacks the application model installed, as the page would.

#include "Model/AsyncWork.h"
#include "Model/InertPageModels.h"
#include "TestSupport/FakeCall.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::test {

class RecordingExplorerModel final : public InertExplorerModel {
    Q_OBJECT

public:
    std::vector<SizeMetric> metricsSet;

    void setMetric(SizeMetric metric) override {
        metricsSet.push_back(metric);
        InertExplorerModel::setMetric(metric);
    }
    bool hasOnExclude() const { return static_cast<bool>(onExclude_); }
    /// The explorer's Exclude action.
    void exclude(const RawPath& path) { onExclude_(path); }
    bool hasOnStageSelection() const { return static_cast<bool>(onStage_); }
    bool hasOnReviewSelection() const { return static_cast<bool>(onReview_); }
    /// The explorer's "Add to Cleanup" and "Move to Trash" actions.
    QFuture<void> stageSelection() { return onStage_(); }
    QFuture<void> reviewSelection() { return onReview_(); }
};

class RecordingSystemDataModel final : public InertSystemDataModel {
    Q_OBJECT

public:
    /// The page sends items to cleanup.
    void review(CleanupRequestList requests) { onReview_(std::move(requests)); }
    /// The page removes items by hand.
    QFuture<void> manual(std::vector<RawPath> paths) { return onManual_(std::move(paths)); }
};

class RecordingApplicationsModel final : public InertApplicationsModel {
    Q_OBJECT

public:
    FakeCall<void> refreshCall;
    QFuture<void> refresh() override { return refreshCall(); }
};

class RecordingCleanupModel final : public InertCleanupModel {
    Q_OBJECT

public:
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
    std::optional<QString> message;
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
    QFuture<void> restore(Uuid job, std::optional<std::vector<int64_t>> items) override {
        restores.push_back({job, std::move(items)});
        return restoreCall();
    }
    std::optional<QString> historyMessage() const override { return message; }
    bool isPlanning() const override { return planning_; }
    /// A plan is being made, or no longer.
    void setPlanning(bool planning) {
        if (planning == planning_)
            return;
        planning_ = planning;
        emit isPlanningChanged();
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
    bool planning_ = false;
};

class RecordingSmartCleanupModel final : public InertSmartCleanupModel {
    Q_OBJECT

public:
    std::vector<CleanupReceiptSummary> finished;
    int64_t staged = 0;
    void cleanupFinished(const CleanupReceiptSummary& receipt) override { finished.push_back(receipt); }
    int64_t stagedCount() const override { return staged; }
    void setStaged(int64_t count) {
        staged = count;
        emit stagedChanged();
    }
};

class RecordingTrackingModel final : public InertTrackingModel {
    Q_OBJECT

public:
    using InertTrackingModel::InertTrackingModel;
    RawPath defaultFolder() const { return folders_.empty() ? RawPath() : folders_.front(); }
    const Rescan& rescan() const { return rescan_; }
    const std::function<std::optional<Volume>()>& startupVolume() const { return startupVolume_; }
};

/// Makes recording page models and keeps a pointer to each.
class RecordingPageModelFactory final : public InertPageModelFactory {
public:
    QPointer<RecordingExplorerModel> explorer;
    QPointer<RecordingSystemDataModel> systemData;
    QPointer<RecordingApplicationsModel> applications;
    QPointer<RecordingCleanupModel> cleanup;
    QPointer<RecordingSmartCleanupModel> smartCleanup;
    QPointer<RecordingTrackingModel> tracking;
    std::vector<std::string> made; // the order in which the models were made
    /// Makes the explorer in place of a recording one (`explorer` then stays empty):
    /// view tests put the Explorer page's own model there.
    std::function<std::unique_ptr<ExplorerModelInterface>()> makeExplorerModel;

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
