// The figures of the Overview, Space and System Data pages: which scan each page
// measures, with which volumes and layout, and when a fresh disk layout is read; and the
// Space page's questions about one space category.

#include "Model/AppModel.h"
#include "StorageAccounting/CategoryMatcher.h"

#include <QPointer>

namespace brevanto {

namespace {

/// A layout this old or older is read again.
constexpr double layoutAgeLimit = 60;

} // namespace

void AppModel::rebuildUsage(bool forceLayout) {
    if (!index_ || !session_) {
        overview_->clear();
        return;
    }
    std::optional<StorageLayout> layout = space_->layout();
    bool stale = !layout || clock_->now().secondsSince(layout->observedAt) >= layoutAgeLimit;
    std::optional<Volume> volume;
    if (selection_)
        if (const Volume* selected = selection_->volumeValue())
            volume = *selected;
    overview_->refresh(std::move(volume), session_, allVolumes_, index_, std::move(layout),
                       forceLayout || stale, isGranted(fullDiskAccess_), true);
}

void AppModel::refreshOverview() {
    if (page_ == Page::overview && session_)
        rebuildUsage(false);
}

QFuture<void> AppModel::refreshSpace() {
    return measureSpace();
}

Task<void> AppModel::measureSpace() {
    while (true) {
        bool knewLaunchScan = launchScanKnown_;
        Task<void> listing = listVolumes();
        co_await listing;
        std::optional<ScanSession> measured;
        if (index_) {
            auto reading = index_->latestScan(resolver_.startupVolumeGroupRoots());
            auto latest = co_await reading;
            if (latest && *latest)
                measured = std::move(**latest);
        }
        // Without a stored scan of the startup disk, the scan on screen is measured.
        if (!measured)
            measured = session_;
        QFuture<void> refreshing = space_->refresh(std::move(measured), allVolumes_);
        co_await refreshing;
        // The Space page's layout is fresh now, and the overview takes it.
        if (session_)
            rebuildUsage(false);
        // Begun before start-up had opened the index and selected the scan on screen, and
        // still running once it had: start-up's own request may have found the Space page
        // loading and been dropped, so this one measures again.
        if (knewLaunchScan || !launchScanKnown_)
            co_return;
    }
}

QFuture<void> AppModel::refreshSystemData() {
    return passSystemData();
}

Task<void> AppModel::passSystemData() {
    // Counted from the call to the end, however the task ends (also dropped at a wait once
    // the model is gone).
    struct Counted {
        QPointer<AppModel> model;
        explicit Counted(AppModel* counting)
            : model(counting) {
            if (++model->systemDataRefreshes_ == 1)
                emit model->refreshingSystemDataChanged();
        }
        ~Counted() {
            if (model && --model->systemDataRefreshes_ == 0)
                emit model->refreshingSystemDataChanged();
        }
    } counted(this);
    while (true) {
        Task<void> listing = listVolumes();
        co_await listing;
        QFuture<bool> passing = systemData_->refresh(index_, resolver_.startupVolumeGroupRoots(), allVolumes_,
                                                     home_.value_or(RawPath()));
        bool ran = co_await passing;
        // Requests that came while the pass ran are served by one more, with fresh volumes.
        if (!ran || !systemData_->rerunRequested())
            co_return;
        systemData_->setRerunRequested(false);
    }
}

QFuture<std::vector<CategoryLocation>> AppModel::categoryLocations(SpaceCategory category) {
    return locate(category);
}

Task<std::vector<CategoryLocation>> AppModel::locate(SpaceCategory category) {
    std::vector<CategoryLocation> locations;
    for (RawPath& path : paths(category, home_.value_or(RawPath())))
        locations.push_back({std::move(path), std::nullopt});
    std::optional<ScanSession> basis = space_->basis();
    std::shared_ptr<StorageIndexInterface> index = index_;
    if (!index || !basis)
        co_return locations;
    for (CategoryLocation& location : locations) {
        auto finding = index->node(basis->id, location.path);
        auto found = co_await finding;
        if (found && *found)
            location.node = std::move(**found);
    }
    co_return locations;
}

QFuture<UnreadableLocations> AppModel::unreadableLocations(SpaceCategory category, int64_t limit) {
    return findUnreadable(category, limit);
}

Task<UnreadableLocations> AppModel::findUnreadable(SpaceCategory category, int64_t limit) {
    UnreadableLocations result;
    std::optional<ScanSession> basis = space_->basis();
    if (!index_ || !basis)
        co_return result;
    auto reading = index_->issues(basis->id, std::nullopt, OverviewModel::issueLimit);
    auto issues = co_await reading;
    if (!issues)
        co_return result;
    int64_t kept = 0;
    const CategoryMatcher& matcher = CategoryMatcher::standard();
    for (const CoverageIssue& issue : *issues) {
        if (!isGap(issue.kind) || matcher.position(issue.path).category != category)
            continue;
        if (kept++ < limit)
            result.paths.push_back(issue.path);
    }
    result.more = kept > limit;
    co_return result;
}

} // namespace brevanto
