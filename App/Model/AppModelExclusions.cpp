// The user's exclusions as the Scanning settings change them, and the reset that empties
// the scan index.

#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

#include <sys/stat.h>

namespace brevanto {

namespace {

const QString resetFailed = QStringLiteral("Could not reset the index: ");

/// A scan leaves excluded folders out and measures a file all the same, so only the
/// chosen folders (not links to them, which a scan never follows) become exclusions.
struct ChosenKinds {
    std::vector<RawPath> folders;
    std::vector<RawPath> others;
};

ChosenKinds byKind(const std::vector<RawPath>& paths) {
    ChosenKinds kinds;
    for (const RawPath& path : paths) {
        struct stat st {};
        auto cPath = path.cString();
        if (cPath && ::lstat(*cPath, &st) == 0 && S_ISDIR(st.st_mode))
            kinds.folders.push_back(path);
        else
            kinds.others.push_back(path);
    }
    return kinds;
}

} // namespace

QFuture<void> AppModel::addExclusionWithPanel() {
    return pickExclusions();
}

Task<void> AppModel::pickExclusions() {
    if (!panels_)
        co_return;
    auto choosing = panels_->choose(
        OpenPanelRequest::make(QStringLiteral("Exclude"),
                               QStringLiteral("Choose items to skip in future scans."), true, true, true));
    std::optional<QStringList> chosen = co_await choosing;
    if (!chosen)
        co_return;
    Task<std::vector<RawPath>> checking = existingChoices(*chosen);
    std::vector<RawPath> paths = co_await checking;
    auto sorting = work_->run([paths] { return byKind(paths); });
    ChosenKinds kinds = co_await sorting;
    // Each adds and saves on its own; the last one's notice stays on screen.
    for (const RawPath& path : kinds.folders)
        exclude(path);
    if (!kinds.others.empty()) {
        const auto more = static_cast<std::int64_t>(kinds.others.size()) - 1;
        QString named = QStringLiteral("\u201C") +
                        qtText(DisplayName::render(kinds.others.front().lastComponent())) +
                        QStringLiteral("\u201D");
        if (more > 0)
            named += QStringLiteral(" and ") + counted(more, "other item");
        setNoticeMessage(named + byCount(more + 1, " is not a folder and was", " are not folders and were") +
                         QStringLiteral(" not added: a scan leaves out excluded folders only."));
    }
}

void AppModel::removeExclusion(const Uuid& id) {
    exclusions_.remove(id);
    // Observers hear of the list whether or not it held that entry.
    emit exclusionsChanged();
    persistExclusions();
}

QFuture<void> AppModel::resetIndex() {
    return runReset();
}

Task<void> AppModel::runReset() {
    if (activity_ != Activity::idle)
        co_return;
    if (!index_) {
        Task<void> replacing = resetWithoutIndex();
        co_await replacing;
        co_return;
    }
    if (isBackgroundScanning_) {
        // A rescan's writer would add rows after the reset that no pruning removes.
        backgroundCancellation_->cancel();
        QFuture<void> ending = rescanEnded();
        co_await ending;
        if (activity_ != Activity::idle || !index_)
            co_return;
    }
    std::shared_ptr<StorageIndexInterface> index = index_;
    auto resetting = index->resetIndex();
    auto reset = co_await resetting;
    if (!reset) {
        // Compacting comes after the rows are gone: whether they are tells the two apart.
        auto listing = index->scans(1);
        auto left = co_await listing;
        if (!left || !left->empty()) {
            setErrorMessage(resetFailed + qtText(reset.error().text()));
            co_return;
        }
        setNoticeMessage(QStringLiteral("The index was emptied but could not be compacted: ") +
                         qtText(reset.error().text()));
    }
    clearShownScan();
    setLatestScanByVolume({});
}

Task<void> AppModel::resetWithoutIndex() {
    std::optional<RawPath> url = indexOverride();
    if (!url) {
        auto standard = indexOpener_->defaultURL();
        if (!standard) {
            setErrorMessage(resetFailed + qtText(standard.error().text()));
            co_return;
        }
        url = std::move(*standard);
    }
    // The files that could not be opened are kept, under other names: never deleted.
    auto moving = work_->run(
        [move = moveIndexAside_, database = *url, now = clock_->now()] { return move(database, now); });
    auto moved = co_await moving;
    if (!moved) {
        setErrorMessage(resetFailed + qtText(moved.error().text()));
        co_return;
    }
    auto opening = indexOpener_->open(*url);
    auto opened = co_await opening;
    if (!opened) {
        setErrorMessage(resetFailed + qtText(failureText(opened.error())));
        co_return;
    }
    if (errorMessage_ && errorMessage_ == indexMessage_)
        setErrorMessage(std::nullopt);
    setIndex(std::move(*opened));
    clearShownScan();
    Task<void> driveScans = readDriveScans();
    co_await driveScans;
}

} // namespace brevanto
