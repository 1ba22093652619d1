// Background rescans of tracked folders: the same road as a foreground scan, with two
// workers on a thread that lowers its own priority and no live progress, shown only when
// the user is looking at that very folder.

#include "Model/AppModel.h"
#include "Model/ScanRunner.h"
#include "Model/ThreadPriority.h"

#include <utility>

namespace brevanto {

QFuture<std::optional<ScanSession>> AppModel::backgroundRescan(RawPath folder) {
    return rescanFolder(std::move(folder));
}

QFuture<void> AppModel::rescanEnded() {
    // Each waiter has a future of its own: a future is waited for by one task only.
    if (!isBackgroundScanning_)
        return readyFuture();
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    rescanEndWaiters_.push_back(waiter);
    return waiter->future();
}

Task<std::optional<ScanSession>> AppModel::rescanFolder(RawPath folder) {
    if (activity_ != Activity::idle || isBackgroundScanning_ || !index_)
        co_return std::nullopt;
    std::vector<RawPath> exclusions = exclusions_.scanExclusions();
    auto cancellation = std::make_shared<ScanCancellation>();
    backgroundCancellation_ = cancellation;
    setIsBackgroundScanning(true);
    backgroundTask_ = rescanWork(index_, folder, std::move(exclusions), cancellation);
    QFuture<std::optional<ScanSession>> working = backgroundTask_;
    std::optional<ScanSession> session = co_await working;
    backgroundTask_ = QFuture<std::optional<ScanSession>>();
    backgroundCancellation_.reset();
    setIsBackgroundScanning(false);
    // Whoever waited for this rescan to end (a foreground scan, an index reset) goes on.
    for (auto& waiter : std::exchange(rescanEndWaiters_, {}))
        waiter->finish();
    if (!session)
        co_return std::nullopt;

    bool cancelled = session->state == ScanState::cancelled;
    if (!cancelled) {
        Task<void> recording = recordSnapshot(session->id, DisplayName::render(folder.lastComponent()),
                                              StorageSnapshot::Source::tracking);
        co_await recording;
    }
    Task<void> pruning = pruneOldScans();
    co_await pruning;
    const RawPath* selected = selection_ ? selection_->folderPath() : nullptr;
    if (activity_ == Activity::idle && selected && selected->bytes() == folder.bytes() && !cancelled) {
        Task<void> showing = showScan(session->id);
        co_await showing;
    }
    co_return session;
}

Task<std::optional<ScanSession>> AppModel::rescanWork(std::shared_ptr<StorageIndexInterface> index,
                                                      RawPath folder, std::vector<RawPath> exclusions,
                                                      std::shared_ptr<ScanCancellation> cancellation) {
    // A folder that cannot be resolved is not rescanned; resolving it may wait on a dead
    // mount, so it happens on the pool.
    auto resolving = work_->run([resolver = resolver_, folder] { return resolver.roots(folder); });
    auto roots = co_await resolving;
    // A foreground scan that stopped this rescan before its row exists leaves no row.
    if (!roots || cancellation->isCancelled())
        co_return std::nullopt;
    ScanOptions options(std::move(*roots), DirectoryReaderKind::bulk, 2, false, std::move(exclusions));
    auto beginning = index->beginScan(options, std::nullopt);
    auto begun = co_await beginning;
    if (!begun)
        co_return std::nullopt;
    int64_t scanID = *begun;
    auto scanning = work_->runOnThread("brv-rescan", [index, scanID, options, space = spacePolicy_,
                                                      cancellation, firmlinkFile = firmlinkFile_] {
        // The writer's thread and the scanner's threads, started from here, inherit
        // the lowered priority; this thread ends with the rescan.
        lowerThisThreadForBackgroundWork();
        return ScanRunner::run(*index, scanID, options, space, cancellation, firmlinkFile, {});
    });
    ScanRunner::Outcome outcome = co_await scanning;
    // Without a writer the row stays running until the next start marks it interrupted.
    if (outcome.writerError)
        co_return std::nullopt;
    auto reading = index->scan(scanID);
    auto read = co_await reading;
    if (!read || !*read)
        co_return std::nullopt;
    co_return std::move(**read);
}

} // namespace brevanto
