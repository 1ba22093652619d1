// The application model's start-up sequence and the refreshes it uses: the volume
// lists, the access check and the latest stored scan of each drive. Whatever may wait on
// a dead network or FUSE mount runs on the pool; the model changes only on the GUI
// thread, when the answer comes.

#include "Model/AppModel.h"
#include "Model/ModelTexts.h"
#include "Scanner/VolumeInventory.h"

#include <algorithm>

namespace brevanto {

namespace {

/// The first volume with the role, else the first volume.
std::optional<Volume> withRoleElseFirst(const std::vector<Volume>& volumes, VolumeRole role) {
    auto found = std::find_if(volumes.begin(), volumes.end(),
                              [role](const Volume& v) { return v.roles.contains(role); });
    if (found != volumes.end())
        return *found;
    if (!volumes.empty())
        return volumes.front();
    return std::nullopt;
}

const IndexError::Damaged* damage(const IndexFailure& failure) {
    const auto* index = std::get_if<IndexError>(&failure);
    return index ? std::get_if<IndexError::Damaged>(&index->value) : nullptr;
}

bool isInUse(const IndexFailure& failure) {
    const auto* index = std::get_if<IndexError>(&failure);
    return index && std::holds_alternative<IndexError::InUse>(index->value);
}

QString setAsideText(const std::string& detail, const RawPath& aside) {
    return QStringLiteral("The local index was damaged (") + qtText(detail) +
           QStringLiteral("), so it was set aside as ") + qtText(aside.displayString()) +
           QStringLiteral(" and a new, empty index was started.");
}

} // namespace

QFuture<void> AppModel::start() {
    return runStart();
}

Task<void> AppModel::runStart() {
    if (started_) {
        // A second run would mark the scans this run is writing as interrupted and open
        // a second history store: a later call only looks at the volumes and access again.
        Task<void> volumes = listVolumes();
        co_await volumes;
        Task<void> access = checkAccess();
        co_await access;
        co_return;
    }
    started_ = true;

    // 1-4: the index, with the scans an earlier run left unfinished marked interrupted.
    std::optional<std::string> failure;
    std::optional<RawPath> url = indexOverride();
    if (!url) {
        auto standard = indexOpener_->defaultURL();
        if (standard)
            url = std::move(*standard);
        else
            failure = standard.error().text();
    }
    std::optional<IndexFailure> refusal;
    if (url) {
        QFuture<StorageIndexOpener::Opened> opening = indexOpener_->open(*url);
        auto opened = co_await opening;
        if (!opened) {
            if (const IndexError::Damaged* damaged = damage(opened.error())) {
                // Never written on: kept under another name, as a reset keeps it, and a
                // new index is made in its place.
                std::string detail = damaged->detail;
                auto moving = work_->run([move = moveIndexAside_, database = *url, now = clock_->now()] {
                    return move(database, now);
                });
                auto moved = co_await moving;
                if (moved) {
                    QFuture<StorageIndexOpener::Opened> reopening = indexOpener_->open(*url);
                    opened = co_await reopening;
                    if (opened)
                        setNoticeMessage(setAsideText(detail, *moved));
                } else {
                    opened = std::unexpected(IndexFailure(moved.error()));
                }
            }
        }
        if (!opened) {
            failure = failureText(opened.error());
            refusal = opened.error();
        } else {
            std::shared_ptr<StorageIndexInterface> index = std::move(*opened);
            QFuture<StorageIndexInterface::Result<int64_t>> marking = index->markInterruptedScans();
            auto marked = co_await marking;
            if (marked)
                setIndex(std::move(index));
            else
                failure = marked.error().text();
        }
    }
    indexURL_ = url;
    if (failure) {
        // A reset would meet the same lock: the way out is the process that holds it.
        if (refusal && isInUse(*refusal))
            indexMessage_ = QStringLiteral("The local index could not be opened: ") + qtText(*failure);
        else
            indexMessage_ = QStringLiteral("The local index could not be opened (") + qtText(*failure) +
                            QStringLiteral("). Reset it in Settings to continue.");
        setErrorMessage(indexMessage_);
    }
    setIndexAttempted(true);

    // 5-6
    Task<void> volumes = listVolumes();
    co_await volumes;
    Task<void> access = checkAccess();
    co_await access;

    // 7: the launch folder is a target for this run only, not written to the store.
    if (auto folder = folderOverride()) {
        if (std::find(folderTargets_.begin(), folderTargets_.end(), *folder) == folderTargets_.end()) {
            std::vector<RawPath> targets = folderTargets_;
            targets.push_back(*folder);
            setFolderTargets(std::move(targets));
            launchOnlyFolder_ = *folder;
        }
        std::optional<Page> page;
        if (!launchKeys_.text(LaunchKeys::openPage))
            page = Page::explorer;
        Task<void> selecting = selectTarget(ScanTarget::folder(*folder), page, false);
        co_await selecting;
    }
    // 8
    if (!selection_ && !volumes_.empty()) {
        Task<void> selecting = selectTarget(ScanTarget::volume(volumes_.front()), std::nullopt, false);
        co_await selecting;
    }

    // The window shows its page before start-up opens the index: a Space page on screen
    // measured the layout without the stored scans, and is measured again now.
    launchScanKnown_ = true;
    if (page_ == Page::space)
        refreshSpace();

    // 9-14
    Task<void> driveScans = readDriveScans();
    co_await driveScans;
    QFuture<void> cleanupHistory = cleanup_->loadHistory();
    co_await cleanupHistory;
    smartCleanup_->startScheduler();
    QFuture<void> opening = history_->open(indexOverride());
    co_await opening;
    if (auto sampled = startupDataVolume()) {
        QFuture<void> sampling = history_->recordSample(*sampled);
        co_await sampling;
    }
    tracking_->start();
}

QFuture<void> AppModel::refreshVolumes() {
    return listVolumes();
}

Task<void> AppModel::listVolumes() {
    uint64_t generation = ++volumeListings_;
    auto listing = work_->run([inventory = inventory_] { return inventory->mountedVolumes(); });
    auto listed = co_await listing;
    if (generation != volumeListings_)
        co_return;
    if (!listed) {
        setErrorMessage(QStringLiteral("Could not list volumes: ") + qtText(listed.error().description));
        co_return;
    }
    std::vector<Volume> scannable = VolumeInventory::scannableVolumes(*listed);
    setAllVolumes(std::move(*listed));
    setVolumes(std::move(scannable));
    if (selection_) {
        if (const Volume* selected = selection_->volumeValue()) {
            auto fresh = std::find_if(volumes_.begin(), volumes_.end(),
                                      [&](const Volume& v) { return v.id == selected->id; });
            // An unmounted volume stays selected with the record it had.
            if (fresh != volumes_.end())
                setSelection(ScanTarget::volume(*fresh));
        }
    }
    if (page_ == Page::overview && session_ && activity_ == Activity::idle)
        rebuildUsage(false);
}

QFuture<void> AppModel::refreshPermissions() {
    return checkAccess();
}

Task<void> AppModel::checkAccess() {
    uint64_t check = ++accessChecks_;
    QFuture<FullDiskAccessStatus> checking = work_->run([probe = accessProbe_] { return probe(); });
    FullDiskAccessStatus status = co_await checking;
    if (check != accessChecks_)
        co_return;
    setFullDiskAccess(status);
    if (page_ == Page::overview)
        rebuildUsage(false);
}

QFuture<void> AppModel::refreshDriveScans() {
    return readDriveScans();
}

Task<void> AppModel::readDriveScans() {
    if (!index_)
        co_return;
    std::shared_ptr<StorageIndexInterface> index = index_;
    std::vector<Volume> volumes = volumes_;
    std::map<std::string, ScanSession> latest;
    for (const Volume& volume : volumes) {
        auto reading = index->latestScan(resolver_.roots(volume));
        auto scan = co_await reading;
        // A volume whose scan cannot be read has no entry.
        if (scan && *scan)
            latest.emplace(volume.id, std::move(**scan));
    }
    setLatestScanByVolume(std::move(latest));
}

std::optional<Volume> AppModel::startupVolume() const {
    return withRoleElseFirst(volumes_, VolumeRole::systemSealed);
}

std::optional<Volume> AppModel::startupDataVolume() const {
    return withRoleElseFirst(volumes_, VolumeRole::startupData);
}

} // namespace brevanto
