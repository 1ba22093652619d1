// Cleanup History: loading the jobs (after settling interrupted ones), the free space each
// job gave back, restore and the later free-space re-check.

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupTexts.h"
#include "CleanupEngine/CleanupRecovery.h"
#include "Model/HistoryModel.h"
#include "Model/ModelTexts.h"
#include "Model/Observed.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace brevanto {

QFuture<void> CleanupModel::loadHistory() {
    return load();
}

std::unique_lock<std::mutex> CleanupModel::journalTurn() {
    static std::mutex turns; // one read of this process at a time
    return std::unique_lock(turns);
}

CleanupModel::HistoryRead CleanupModel::readJournal(const CleanupJournal& journal) {
    auto turn = journalTurn();
    HistoryRead read;
    // Without a job file there is nothing to settle, and the folder is not created.
    if (!journal.jobIDs().empty())
        read.reconciled = CleanupRecovery(journal).reconcileInterruptedJobs();
    read.receipts = journal.receipts();
    return read;
}

Task<void> CleanupModel::load() {
    const std::uint64_t generation = ++historyGeneration_;
    auto loading = work_.run([read = seams_.readHistory, journal = setup_.journal, current = receipts_] {
        HistoryRead found = read(journal);
        LoadedHistory loaded;
        loaded.reconciled = std::move(found.reconciled);
        loaded.changed = current ? found.receipts != *current : !found.receipts.empty();
        // An unchanged list is freed here, not on the GUI thread.
        if (loaded.changed)
            loaded.receipts = std::make_shared<const std::vector<CleanupReceipt>>(std::move(found.receipts));
        return loaded;
    });
    LoadedHistory loaded = co_await loading;
    if (generation == historyGeneration_ && loaded.changed) {
        SharedReceipts replaced = std::exchange(receipts_, std::move(loaded.receipts));
        emit receiptsChanged();
        // A long history takes a while to free: the pool does it.
        if (replaced)
            work_.run([replaced = std::move(replaced)] {});
    }
    // Whichever load settled them says so: a later one finds nothing left to settle.
    if (!loaded.reconciled.empty())
        setHistoryMessage(CleanupTexts::interruptedJobs(static_cast<std::int64_t>(loaded.reconciled.size())));
}

RecoveryMeasurement CleanupModel::measurementOf(const CleanupReceipt& receipt) const {
    // The first volume the job observed; without one, the root and no figures.
    const SpaceObservation* observed = receipt.space.empty() ? nullptr : &receipt.space.front();
    return RecoveryMeasurement::afterCleanup(
        Uuid::random(), receipt.id, observed ? observed->mountPath : RawPath("/"), receipt.startedAt,
        receipt.finishedAt.value_or(clock_->now()), observed ? observed->freeBefore : std::nullopt,
        observed ? observed->freeAfter : std::nullopt, observed ? observed->availableBefore : std::nullopt,
        observed ? observed->availableAfter : std::nullopt, receipt.bytesMovedToTrash());
}

void CleanupModel::keepMeasurement(RecoveryMeasurement measurement) {
    recoveryMeasurements_.insert(recoveryMeasurements_.begin(), measurement);
    emit recoveryMeasurementsChanged();
    // Nothing waits for the store; the list above is kept whatever it answers.
    if (history_)
        history_->record(std::move(measurement));
}

QFuture<void> CleanupModel::restore(Uuid job, std::optional<std::vector<int64_t>> items) {
    std::optional<std::set<std::int64_t>> chosen;
    if (items)
        chosen.emplace(items->begin(), items->end());
    return restoreItems(job, std::move(chosen));
}

Task<void> CleanupModel::restoreItems(Uuid job, std::optional<std::set<std::int64_t>> items) {
    auto restoring =
        work_.runOnThread("brv-restore", [journal = setup_.journal, job, items = std::move(items)] {
            const CleanupRecovery recovery(journal);
            auto outcomes = recovery.restore(job, items);
            if (!outcomes && outcomes.error().kind == CleanupError::Kind::anotherJobRunning) {
                // The lock may be this process's own, held by a history read settling
                // interrupted jobs (one follows every job): that is no other cleanup.
                auto turn = journalTurn();
                outcomes = recovery.restore(job, items);
            }
            return outcomes;
        });
    auto outcomes = co_await restoring;
    setHistoryMessage(outcomes ? CleanupTexts::restoreSummary(*outcomes)
                               : qtText(outcomes.error().description()));

    QFuture<void> loading = loadHistory();
    co_await loading;
    const std::vector<CleanupReceipt>& listed = receipts();
    auto reloaded =
        std::find_if(listed.begin(), listed.end(), [&job](const CleanupReceipt& r) { return r.id == job; });
    if (session_ && session_->receipt && session_->receipt->id == job) {
        std::optional<CleanupReceipt> receipt;
        if (reloaded != listed.end())
            receipt = *reloaded;
        if (receipt != session_->receipt)
            changeSession([&receipt](CleanupSession& session) { session.receipt = std::move(receipt); });
    }
    if (reloaded != listed.end())
        if (auto onFinished = onFinished_)
            onFinished(summary(*reloaded));
}

QFuture<void> CleanupModel::recheckRecovery(RecoveryMeasurement measurement) {
    return recheck(std::move(measurement));
}

Task<void> CleanupModel::recheck(RecoveryMeasurement measurement) {
    auto reading =
        work_.run([read = seams_.readFreeSpace, path = measurement.mountPath] { return read(path); });
    std::optional<FreeSpace> space = co_await reading;
    if (!space) {
        setRecheckMessage(CleanupTexts::recheckUnreadable(measurement.mountPath));
        co_return;
    }
    RecoveryMeasurement updated = measurement.rechecked(clock_->now(), space->free, space->available);
    std::erase_if(recoveryMeasurements_,
                  [&updated](const RecoveryMeasurement& m) { return m.id == updated.id; });
    recoveryMeasurements_.insert(recoveryMeasurements_.begin(), updated);
    emit recoveryMeasurementsChanged();
    // The history keeps its copy in its own time; the result shows at once.
    if (history_)
        history_->update(updated);
    setRecheckMessage(CleanupTexts::recheckResult(updated));
    QFuture<void> loading = loadHistory();
    co_await loading;
}

void CleanupModel::dismissHistoryMessage() {
    setHistoryMessage(std::nullopt);
}

} // namespace brevanto
