#pragma once
// What the application model and the main window use of the cleanup model: the review
// sheet's session, the review and restore operations, Cleanup History and its jobs (which
// the Activity page sums up), and the two callbacks the application model installs.

#include "Model/CleanupReceiptSummary.h"
#include "Model/CleanupRequestList.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/Uuid.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace brevanto {

class HistoryModel;

class CleanupModelInterface : public QObject {
    Q_OBJECT

public:
    /// The stage of the cleanup under review or under way.
    enum class Stage { reviewing, running, finished };

    using QObject::QObject;

    /// Closes the cleanup sheet, except while a cleanup runs.
    virtual void dismiss() = 0;
    /// A test folder given by a launch key of the cleanup pages; absent normally.
    virtual std::optional<RawPath> fixtureRoot() const = 0;

    virtual QPointer<HistoryModel> history() const = 0;
    virtual void setHistory(QPointer<HistoryModel> history) = 0;

    /// Brevanto's own records (the index and history with their journals, the cleanup
    /// journals), as written and with their links resolved: no cleanup may touch them,
    /// and nothing offers them for removal. Read off the GUI thread, since resolving a
    /// link reads the disk.
    virtual QFuture<std::vector<RawPath>> ownRecords() = 0;

    /// The last Cleanup History action's text.
    virtual std::optional<QString> historyMessage() const = 0;
    /// A new review is refused while a plan is being built.
    virtual bool isPlanning() const = 0;

    /// Settles jobs an earlier run left unfinished, then reads every receipt.
    virtual QFuture<void> loadHistory() = 0;
    /// Every job in the journal, the latest started first, as the last load read them.
    virtual const std::vector<CleanupReceipt>& receipts() const = 0;

    /// Called after an executed cleanup, right after `onFinished`.
    virtual void setOnCompleted(std::function<void(const CleanupReceiptSummary&)> onCompleted) = 0;
    /// Called after an executed cleanup, a restore of a job's items and a scheduled cleanup.
    virtual void setOnFinished(std::function<void(const CleanupReceiptSummary&)> onFinished) = 0;

    /// Restores items of a job from the Trash; no item list means every item. Reports its
    /// own problems in `historyMessage`.
    virtual QFuture<void> restore(Uuid job, std::optional<std::vector<int64_t>> items) = 0;
    /// Builds a plan for the requests and opens the review sheet.
    virtual QFuture<void> review(QString title, CleanupRequestList requests, std::set<RawPath> optIn,
                                 QStringList guidance, bool closesWhenDone) = 0;
    /// Opens the review of moving the paths the user picked to the Trash.
    virtual QFuture<void> reviewManualSelection(std::vector<RawPath> paths) = 0;
    /// Opens the review of removing the application as the plan says; nothing happens
    /// unless the plan is reviewable.
    virtual QFuture<void> reviewUninstall(const UninstallPlan& plan) = 0;
    /// Opens the review of moving one leftover of a removed application to the Trash.
    virtual QFuture<void> reviewLeftover(const OrphanCandidate& candidate) = 0;
    /// Opens the review of the rebuildable caches that belong to the application alone.
    virtual QFuture<void> reviewCaches(const InstalledApplication& application,
                                       const ApplicationFootprint& footprint) = 0;

    /// The stage of the session; absent when there is none (the sheet is closed).
    virtual std::optional<Stage> sessionStage() const = 0;

signals:
    void historyMessageChanged();
    void isPlanningChanged();
    void receiptsChanged();
    void sessionChanged();
};

} // namespace brevanto
