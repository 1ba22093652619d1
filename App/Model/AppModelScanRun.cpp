// The foreground scan from its start to the scan on screen: the scan row, the writer and
// the scanner on a thread of their own, live progress, the messages of a scan that ended
// badly, pruning, showing the scan and its history snapshot.

#include "Model/AppModel.h"
#include "Model/ModelTexts.h"
#include "Model/ScanRunner.h"

#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <utility>

namespace brevanto {

namespace {

/// The title of a scan's history snapshot: the folder's name, or the volume's.
std::string snapshotTitle(const ScanTarget& target) {
    if (const Volume* volume = target.volumeValue())
        return volume->name;
    return DisplayName::render(target.folderPath()->lastComponent());
}

} // namespace

int AppModel::foregroundWorkers() const {
    return std::clamp(processorCount_(), 2, 8);
}

void AppModel::startScan(std::vector<ScanRoot> roots, std::optional<Volume> volume) {
    if (!canScan())
        return;
    ScanOptions options(std::move(roots), DirectoryReaderKind::bulk, foregroundWorkers(), false,
                        exclusions_.scanExclusions());
    auto cancellation = std::make_shared<ScanCancellation>();
    cancellation_ = cancellation;
    // The snapshot is titled after the target as it is now: the selection may change
    // while the scan runs.
    std::string title = snapshotTitle(*selection_);
    setActivity(Activity::scanning);
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    setProgress(std::nullopt);
    if (page_ == Page::drives)
        setPage(Page::explorer);
    if (backgroundCancellation_)
        backgroundCancellation_->cancel();
    scanTask_ = runScan(std::move(options), std::move(volume), std::move(cancellation), std::move(title),
                        rescanEnded(), pruneEnded());
}

QFuture<void> AppModel::pruneEnded() {
    // Each waiter has a future of its own: a future is waited for by one task only.
    if (prunesDue_ == 0)
        return readyFuture();
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    pruneEndWaiters_.push_back(waiter);
    return waiter->future();
}

Task<void> AppModel::pruneOldScans(bool announced) {
    if (!announced)
        ++prunesDue_;
    if (std::shared_ptr<StorageIndexInterface> index = index_) {
        auto pruning = index->pruneScans(2);
        co_await pruning;
    }
    if (--prunesDue_ == 0)
        for (auto& waiter : std::exchange(pruneEndWaiters_, {}))
            waiter->finish();
}

Task<void> AppModel::runScan(ScanOptions options, std::optional<Volume> volume,
                             std::shared_ptr<ScanCancellation> cancellation, std::string title,
                             QFuture<void> rescanToEnd, QFuture<void> pruneToEnd) {
    std::shared_ptr<StorageIndexInterface> index = index_;
    // The two scans never run at the same time, nor a scan beside the deleting of old ones.
    co_await rescanToEnd;
    co_await pruneToEnd;
    if (cancellation->isCancelled()) {
        // Stopped while it waited: no scan row is made and the scan on screen stays.
        setActivity(Activity::idle);
        cancellation_.reset();
        scanTask_ = QFuture<void>();
        co_return;
    }
    auto beginning = index->beginScan(options, volume);
    auto begun = co_await beginning;
    if (!begun) {
        setErrorMessage(QStringLiteral("Scan failed: ") + qtText(begun.error().text()));
        setActivity(Activity::idle);
        co_return;
    }
    int64_t scanID = *begun;

    auto progress = [work = work_, model = QPointer<AppModel>(this),
                     cancellation](const ScanProgress& value) {
        // Called on the scanner's coordinator thread; a value that arrives once this scan
        // is over is dropped.
        work->post([model, cancellation, value] {
            if (model && model->activity_ != Activity::idle && model->cancellation_ == cancellation)
                model->setProgress(value);
        });
    };
    auto scanning =
        work_->runOnThread("brv-scan-run", [index, scanID, options, space = spacePolicy_, cancellation,
                                            firmlinkFile = firmlinkFile_, progress = std::move(progress)] {
            return ScanRunner::run(*index, scanID, options, space, cancellation, firmlinkFile, progress);
        });
    ScanRunner::Outcome outcome = co_await scanning;
    if (outcome.writerError) {
        setErrorMessage(QStringLiteral("Scan failed: ") + qtText(*outcome.writerError));
        setActivity(Activity::idle);
        co_return;
    }
    if (outcome.writeFailure)
        setErrorMessage(QStringLiteral("The scan was stopped and its results are incomplete. ") +
                        qtText(*outcome.writeFailure));
    else if (outcome.summary.state == ScanState::failed)
        setErrorMessage(QStringLiteral("The scan could not start. See Coverage for details."));

    Task<void> finishing = finishScan(scanID, std::move(title));
    co_await finishing;
}

Task<void> AppModel::finishScan(int64_t scanID, std::string title) {
    // Due from now: a scan started before the old scans are gone waits for them.
    ++prunesDue_;
    setActivity(Activity::idle);
    cancellation_.reset();
    scanTask_ = QFuture<void>();
    // Not waited for: a listing that hangs on a dead mount holds nothing up.
    refreshVolumes();
    Task<void> showing = showScan(scanID, std::nullopt, true);
    co_await showing;
    // Old scans go once the new one is on screen: deleting a large one takes seconds,
    // which a stop or the end of a scan need not wait for.
    Task<void> pruning = pruneOldScans(true);
    co_await pruning;
    Task<void> driveScans = readDriveScans();
    co_await driveScans;
    Task<void> recording = recordSnapshot(scanID, std::move(title), StorageSnapshot::Source::scan);
    co_await recording;
}

Task<void> AppModel::recordSnapshot(int64_t scanID, std::string title, StorageSnapshot::Source source) {
    std::shared_ptr<HistoryStoreInterface> store = history_->store();
    if (!index_ || !store)
        co_return;
    static const QString prefix = QStringLiteral("The scan could not be added to history: ");
    auto making = index_->makeSnapshot(scanID, std::move(title), source, 2, 3000);
    auto made = co_await making;
    if (!made) {
        history_->setProblem(prefix + qtText(made.error().text()));
        co_return;
    }
    if (!*made)
        co_return;
    auto recording = store->record(std::move(**made));
    auto recorded = co_await recording;
    if (!recorded) {
        history_->setProblem(prefix + qtText(recorded.error().text()));
        co_return;
    }
    history_->setCompareNewer(std::nullopt);
    QFuture<void> reloading = history_->reload();
    co_await reloading;
}

QFuture<void> AppModel::show(int64_t scanID) {
    return showScan(scanID);
}

Task<void> AppModel::showScan(int64_t scanID, std::optional<ScanTarget> forTarget, bool justMade) {
    if (!index_)
        co_return;
    std::shared_ptr<StorageIndexInterface> index = index_;
    static const QString prefix = QStringLiteral("Could not read scan results: ");
    auto reading = index->scan(scanID);
    auto read = co_await reading;
    // The newest scan of a target that is no longer selected: the selected one shows its
    // own, or nothing, and this late answer must not replace it.
    if (forTarget && !ScanTarget::same(selection_, *forTarget))
        co_return;
    if (!read) {
        setErrorMessage(prefix + qtText(read.error().text()));
        co_return;
    }
    std::optional<int64_t> shown = *read ? std::optional<int64_t>((*read)->id) : std::nullopt;
    // The Overview groups the startup disk by category from the System Data report, which
    // rests on the newest stored scan of that disk: a new one is measured with the scan,
    // not only once the System Data page is opened, and asked for before the scan is
    // shown, so that the Overview says from the start that the categories are coming.
    if (justMade && *read && (*read)->roots == resolver_.startupVolumeGroupRoots())
        refreshSystemData();
    // A scan of the same roots again (Scan, or a rescan of a tracked folder) keeps the
    // user in the folder they were in.
    std::vector<FileNode> trail;
    if (session_ && *read && session_->id != (*read)->id && session_->roots == (*read)->roots &&
        explorer_->scanID() == session_->id)
        trail = explorer_->trail();
    setSession(std::move(*read));
    // After each wait the rest goes on only while the scan on screen is still this one
    // (or still none, for an identifier the index no longer holds).
    auto stillShown = [this, shown] {
        return (session_ ? std::optional<int64_t>(session_->id) : std::nullopt) == shown;
    };
    auto covering = index->coverage(scanID, 500);
    auto covered = co_await covering;
    if (!stillShown())
        co_return;
    if (!covered) {
        setErrorMessage(prefix + qtText(failureText(covered.error())));
        co_return;
    }
    setCoverage(std::move(*covered));
    QFuture<void> opening = explorer_->open(index, scanID, metric_);
    co_await opening;
    if (!trail.empty() && stillShown()) {
        Task<void> returning = returnTo(index, scanID, std::move(trail));
        co_await returning;
    }
    if (stillShown())
        rebuildUsage(true);
}

Task<void> AppModel::returnTo(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                              std::vector<FileNode> trail) {
    // The root's name is its whole path; below it each folder adds its own name.
    std::vector<RawPath> paths;
    for (const FileNode& node : trail)
        paths.push_back(paths.empty() ? RawPath(node.name) : paths.back().appending(node.name));
    // Where the explorer opened the scan; once the user has gone elsewhere, that stays.
    auto folderShown = [this]() -> std::optional<int64_t> {
        std::vector<FileNode> shown = explorer_->trail();
        return shown.empty() ? std::nullopt : std::optional<int64_t>(shown.back().id);
    };
    const std::optional<int64_t> opened = folderShown();
    auto stillThere = [&] {
        return explorer_->scanID() == scanID && session_ && session_->id == scanID && folderShown() == opened;
    };
    // The deepest folder that is still there: a folder gone since, or left out of this
    // scan, gives way to the one above it.
    while (!paths.empty()) {
        auto finding = index->node(scanID, paths.back());
        auto found = co_await finding;
        if (!stillThere())
            co_return;
        paths.pop_back();
        if (!found || !*found || (*found)->kind != NodeKind::directory ||
            (*found)->flags.contains(NodeFlags::excluded))
            continue;
        if (opened == (*found)->id)
            co_return;
        QFuture<void> navigating = explorer_->navigate((*found)->id, false, std::nullopt, explorerPageLimit);
        co_await navigating;
        co_return;
    }
}

void AppModel::cancelScan() {
    if (activity_ != Activity::scanning)
        return;
    setActivity(Activity::cancelling);
    if (cancellation_)
        cancellation_->cancel();
    // A scan still waiting for old scans to go has begun nothing: it ends now, not once
    // they are gone.
    for (auto& waiter : std::exchange(pruneEndWaiters_, {}))
        waiter->finish();
}

void AppModel::stopScans() {
    cancelScan();
    if (backgroundCancellation_)
        backgroundCancellation_->cancel();
}

} // namespace brevanto
