#pragma once
// The one page model every cleanup of the application passes through. A page hands it
// removals; it has the planner make them into a plan under the user's scope and the
// protected-path policy, holds the plan in a review session that the cleanup sheet
// shows, lets the user leave items out, and on confirmation runs the job that moves the
// items to the Trash on a thread of its own, following its progress, until the job ends
// with its receipt or an error. It owns the safe-mode switch, hands finished jobs to the
// application model, records the free space each job gave back, keeps the jobs that
// Cleanup History lists (settling the ones an earlier run left unfinished), restores
// items from the Trash and re-checks the free space later.
//
// It lives on the GUI thread and changes its state only there; planning, the job, a
// restore, the history's journal reads and the free-space readings run elsewhere, each on
// copies. One review exists at a time: a review asked for while a plan is being made, or
// while a review or job is open, is dropped.

#include "Cleanup/CleanupReviews.h"
#include "Cleanup/CleanupSession.h"
#include "Cleanup/CleanupSetup.h"
#include "Cleanup/FreeSpace.h"
#include "CleanupEngine/CleanupError.h"
#include "CleanupEngine/CleanupExecutor.h"
#include "Model/AsyncWork.h"
#include "Model/CleanupModelInterface.h"
#include "Model/Clock.h"
#include "Model/Preferences.h"
#include "Model/Task.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RecoveryModels.h"

#include <QFuture>
#include <QString>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace brevanto {

class CleanupModel final : public CleanupModelInterface {
    Q_OBJECT

public:
    /// The user's permission to move items to the Trash; absent is safe mode.
    static inline const QString allowMovingKey = QStringLiteral("CleanupAllowMovingToTrash");

    using JobResult = std::expected<CleanupReceipt, CleanupError>;
    /// Runs a confirmed job, on the job's thread.
    using RunJob =
        std::function<JobResult(const CleanupExecutor&, const CleanupPlan&, const CleanupConfirmation&,
                                const ScanCancellation&, const CleanupExecutor::Progress&)>;
    using ReadFreeSpace = std::function<std::optional<FreeSpace>(const RawPath&)>;
    /// What one load of the history found in the journal.
    struct HistoryRead {
        std::vector<Uuid> reconciled; // the interrupted jobs it settled
        std::vector<CleanupReceipt> receipts;
    };
    using ReadHistory = std::function<HistoryRead(const CleanupJournal&)>;

    /// How jobs run, the history is read and free space is read; the application leaves
    /// them empty, for the executor, `readJournal` and the file system's own figures.
    struct Seams {
        RunJob runJob;
        ReadHistory readHistory;
        ReadFreeSpace readFreeSpace;
    };

    /// Settles the journal's interrupted jobs, then reads every receipt; blocking. Reads
    /// of this process take turns, so that none reads a journal while another settles
    /// jobs in it.
    static HistoryRead readJournal(const CleanupJournal& journal);
    /// This process's turn at the journal, which its history reads hold while they may
    /// hold the journal's lock: a restore or job refused for the lock waits for it and
    /// tries once more before it reports another cleanup running.
    static std::unique_lock<std::mutex> journalTurn();

    /// The switch is read from `defaults`; `setup` holds the run's launch keys and home.
    /// `work` outlives the model.
    CleanupModel(std::shared_ptr<Preferences> defaults, AsyncWork& work, std::shared_ptr<Clock> clock,
                 CleanupSetup setup, Seams seams = {}, QObject* parent = nullptr);
    /// Stops a running job after the item it is moving.
    ~CleanupModel() override;

    // MARK: State

    /// The review or job the cleanup sheet shows; the sheet is up exactly while present.
    const std::optional<CleanupSession>& session() const { return session_; }
    std::optional<Stage> sessionStage() const override;
    bool isPlanning() const override { return isPlanning_; }
    const std::vector<CleanupReceipt>& receipts() const override;
    std::optional<QString> historyMessage() const override { return historyMessage_; }
    /// The job selected in Cleanup History; views set it.
    const std::optional<Uuid>& selectedReceipt() const { return selectedReceipt_; }
    void setSelectedReceipt(std::optional<Uuid> job);
    /// False is safe mode. Setting it stores it in the preferences, changed or not.
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);
    /// The free space of the jobs run since launch, newest first, one per measurement.
    const std::vector<RecoveryMeasurement>& recoveryMeasurements() const { return recoveryMeasurements_; }
    /// The result of the last free-space re-check.
    const std::optional<QString>& recheckMessage() const { return recheckMessage_; }
    std::optional<RawPath> fixtureRoot() const override { return setup_.fixtureRoot; }
    QFuture<std::vector<RawPath>> ownRecords() override;
    const std::optional<RawPath>& fixtureTrash() const { return setup_.fixtureTrash; }
    const CleanupJournal& journal() const { return setup_.journal; }
    /// The stop token of the current or last job: the sheet's Stop cancels it. Replaced at
    /// each confirmation.
    const std::shared_ptr<ScanCancellation>& cancellation() const { return cancellation_; }

    QPointer<HistoryModel> history() const override { return history_; }
    void setHistory(QPointer<HistoryModel> history) override { history_ = std::move(history); }
    void setOnFinished(std::function<void(const CleanupReceiptSummary&)> onFinished) override {
        onFinished_ = std::move(onFinished);
    }
    void setOnCompleted(std::function<void(const CleanupReceiptSummary&)> onCompleted) override {
        onCompleted_ = std::move(onCompleted);
    }

    /// What the next plan or job is made with: built afresh on every read, so that the
    /// switch counts from the next plan or job on. Building its policy or executor reads
    /// the user's folder settings.
    CleanupSetup setup() const;
    MutationScope scope() const { return setup().scope(); }
    ProtectedPathPolicy policy() const { return setup().policy(); }
    CleanupExecutor executor() const { return setup().executor(); }

    /// Hands the receipt of an automatic cleanup, which ran without a review, to the
    /// application model as every finished cleanup is.
    void reportScheduled(const CleanupReceipt& receipt);

    // MARK: Reviews (each finished once its review is open, or once it was dropped)

    QFuture<void> review(QString title, CleanupRequestList requests, std::set<RawPath> optIn,
                         QStringList guidance, bool closesWhenDone) override;
    QFuture<void> review(CleanupReview review);
    QFuture<void> reviewManualSelection(std::vector<RawPath> paths) override;
    /// Nothing happens unless the plan is reviewable.
    QFuture<void> reviewUninstall(const UninstallPlan& plan) override;
    QFuture<void> reviewLeftover(const OrphanCandidate& candidate) override;
    QFuture<void> reviewCaches(const InstalledApplication& application,
                               const ApplicationFootprint& footprint) override;

    /// Leaves the item out, or takes it back in; only while reviewing.
    void toggle(const CleanupItem& item);
    /// Closes the session, except while its job runs (which this does not stop).
    void dismiss() override;
    /// Starts the job of the reviewed plan, unless every item is left out.
    void confirm();

    // MARK: History

    QFuture<void> loadHistory() override;
    QFuture<void> restore(Uuid job, std::optional<std::vector<int64_t>> items) override;
    /// Reads the measured volume's free space again and says how it compares with the
    /// free space before the cleanup.
    QFuture<void> recheckRecovery(RecoveryMeasurement measurement);
    void dismissHistoryMessage();

    /// What the application model reads of a job.
    static CleanupReceiptSummary summary(const CleanupReceipt& receipt);

signals:
    void selectedReceiptChanged();
    void isEnabledChanged();
    void recoveryMeasurementsChanged();
    void recheckMessageChanged();

private:
    using SharedReceipts = std::shared_ptr<const std::vector<CleanupReceipt>>;
    struct LoadedHistory {
        std::vector<Uuid> reconciled;
        SharedReceipts receipts;
        bool changed = false;
    };

    Task<void> makePlan(CleanupReview review);
    Task<void> runJob(CleanupPlan plan, std::set<std::int64_t> excluded, Date confirmedAt, CleanupSetup setup,
                      std::shared_ptr<ScanCancellation> token);
    Task<void> finish(Uuid plan, JobResult outcome);
    Task<void> load();
    Task<void> restoreItems(Uuid job, std::optional<std::set<std::int64_t>> items);
    Task<void> recheck(RecoveryMeasurement measurement);

    void updateProgress(std::int64_t done, std::int64_t total, const Uuid& plan);
    /// What is handed on of a job that produced a receipt, taken before the receipt is
    /// stored in the session.
    struct JobEnd {
        CleanupReceiptSummary summary;
        RecoveryMeasurement measurement;
    };
    JobEnd endOf(const CleanupReceipt& receipt) const;
    /// Calls the callbacks, then keeps the measurement of the free space the job gave back.
    void report(JobEnd end);
    RecoveryMeasurement measurementOf(const CleanupReceipt& receipt) const;
    void keepMeasurement(RecoveryMeasurement measurement);
    void setSession(std::optional<CleanupSession> session);
    /// Changes the present session, which `change` always does.
    void changeSession(const std::function<void(CleanupSession&)>& change);
    void setIsPlanning(bool planning);
    void setHistoryMessage(std::optional<QString> message);
    void setRecheckMessage(std::optional<QString> message);

    std::shared_ptr<Preferences> defaults_;
    AsyncWork& work_;
    std::shared_ptr<Clock> clock_;
    CleanupSetup setup_;
    Seams seams_;

    std::optional<CleanupSession> session_;
    bool isPlanning_ = false;
    SharedReceipts receipts_;
    std::optional<QString> historyMessage_;
    std::optional<Uuid> selectedReceipt_;
    bool isEnabled_ = false;
    std::vector<RecoveryMeasurement> recoveryMeasurements_;
    std::optional<QString> recheckMessage_;
    std::shared_ptr<ScanCancellation> cancellation_ = std::make_shared<ScanCancellation>();
    QPointer<HistoryModel> history_;
    std::function<void(const CleanupReceiptSummary&)> onFinished_;
    std::function<void(const CleanupReceiptSummary&)> onCompleted_;

    // Loads may overlap (start-up, the end of a job, a restore, the history page) and end
    // in any order: only the newest begun publishes its jobs.
    std::uint64_t historyGeneration_ = 0;
};

} // namespace brevanto
