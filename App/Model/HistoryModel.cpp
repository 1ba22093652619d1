/*
 * Runs each history request as a coroutine that asks the store, waits for the answer and publishes
 * the result through assignObserved and a change signal. The public calls only forward to private
 * tasks. Nothing reaches the store until openStore has set store_; until then the other tasks end
 * early. Recording a sample, clearing and opening all lead into reloadLists, which in turn ends in
 * loadComparison. Because other calls can run during each wait, both of these check a generation
 * counter before they publish.
 */
#include "Model/HistoryModel.h"

#include "Model/ModelTexts.h"
#include "Model/Observed.h"

#include <algorithm>

namespace brevanto {

HistoryModel::HistoryModel(std::shared_ptr<HistoryStoreOpener> opener, std::shared_ptr<Clock> clock,
                           QObject* parent)
    : QObject(parent)
    , opener_(std::move(opener))
    , clock_(std::move(clock)) {}

void HistoryModel::setProblem(std::optional<QString> problem) {
    assignObserved(this, problem_, std::move(problem), &HistoryModel::problemChanged);
}

// The load started here is not awaited. A caller that needs the finished comparison has to await
// loadComparison itself, as reloadLists does.
void HistoryModel::setCompareOlder(std::optional<int64_t> id) {
    assignObserved(this, compareOlder_, id, &HistoryModel::compareOlderChanged);
    loadComparison();
}

void HistoryModel::setCompareNewer(std::optional<int64_t> id) {
    assignObserved(this, compareNewer_, id, &HistoryModel::compareNewerChanged);
    loadComparison();
}

QFuture<void> HistoryModel::open(std::optional<RawPath> indexURL) {
    return openStore(std::move(indexURL));
}

QFuture<void> HistoryModel::reload() {
    return reloadLists();
}

QFuture<void> HistoryModel::recordSample(Volume volume) {
    return recordSampleOf(std::move(volume));
}

QFuture<void> HistoryModel::record(RecoveryMeasurement measurement) {
    return storeMeasurement(std::move(measurement));
}

QFuture<void> HistoryModel::update(RecoveryMeasurement measurement) {
    // The store keys measurements by their id: storing it again replaces the payload.
    return storeMeasurement(std::move(measurement));
}

QFuture<void> HistoryModel::clear() {
    return clearStore();
}

Task<void> HistoryModel::openStore(std::optional<RawPath> indexURL) {
    // The store is opened once for the whole run.
    if (store_ || !opener_)
        co_return;
    static const QString prefix = QStringLiteral("History could not be opened: ");
    RawPath url;
    // The default place is asked for only without an index path, so a failure to find it cannot
    // stop a run that named its own index.
    if (indexURL) {
        url = HistoryStore::urlBeside(*indexURL);
    } else {
        auto standard = opener_->defaultURL();
        if (!standard) {
            setProblem(prefix + qtText(standard.error().text()));
            co_return;
        }
        url = std::move(*standard);
    }
    QFuture<HistoryStoreOpener::Opened> opening = opener_->open(url, retention_);
    auto opened = co_await opening;
    if (!opened) {
        setProblem(prefix + qtText(historyFailureText(opened.error())));
        co_return;
    }
    // The store stays in this local until pruning has succeeded. An early return therefore
    // releases it and leaves store_ empty, and the other tasks go on doing nothing.
    std::shared_ptr<HistoryStoreInterface> store = std::move(*opened);
    auto pruning = store->prune(clock_->now());
    auto pruned = co_await pruning;
    if (!pruned) {
        // A store that cannot apply its retention is not used at all.
        setProblem(prefix + qtText(pruned.error().text()));
        co_return;
    }
    store_ = std::move(store);
    // The signal goes out before the lists are read, so a slot that runs at once finds the store
    // present and the snapshots still empty.
    emit storeChanged();
    Task<void> reloading = reloadLists();
    co_await reloading;
}

Task<void> HistoryModel::reloadLists() {
    if (!store_)
        co_return;
    // Each reload takes a number and compares it after every wait. If reload 1 is still waiting
    // when reload 2 starts, the counter is 2, so reload 1 stops without publishing or touching the
    // choices.
    uint64_t generation = ++reloadGeneration_;
    std::shared_ptr<HistoryStoreInterface> store = store_;

    auto listing = store->snapshots(std::nullopt, snapshotLimit);
    auto listed = co_await listing;
    if (generation != reloadGeneration_)
        co_return;
    assignObserved(this, snapshots_, listed ? std::move(*listed) : std::vector<StorageSnapshot>(),
                   &HistoryModel::snapshotsChanged);

    // Only recordSampleOf sets this volume, so a reload before the first recorded sample reads no
    // samples.
    if (sampleVolumeID_) {
        // The window reaches back exactly as far as the retention keeps data, counted from the
        // time of this reload.
        Date since = Date::fromSecondsSince1970(clock_->now().secondsSince1970 - retention_.maxAge);
        auto reading = store->samples(*sampleVolumeID_, since);
        auto read = co_await reading;
        if (generation != reloadGeneration_)
            co_return;
        assignObserved(this, samples_, read ? std::move(*read) : std::vector<SpaceSample>(),
                       &HistoryModel::samplesChanged);
    }

    // The choice is looked at after the waits, so one made while the lists were being read is
    // respected. While it is listed, the older choice is left alone too.
    bool newerListed = compareNewer_ && std::any_of(snapshots_.begin(), snapshots_.end(),
                                                    [&](const auto& s) { return s.id == *compareNewer_; });
    if (!newerListed) {
        std::optional<int64_t> newer;
        std::optional<int64_t> older;
        if (!snapshots_.empty()) {
            const StorageSnapshot& newest = snapshots_.front();
            newer = newest.id;
            // Relies on the newest-first order. With ids 9, 8, 7 and scopes A, B, A, the newer
            // choice is 9 and the older is 7, since 8 covers another scope. Without a second
            // snapshot of that scope the older choice becomes empty. Starting at begin() + 1 is
            // valid because the list is not empty here.
            auto previous = std::find_if(snapshots_.begin() + 1, snapshots_.end(),
                                         [&](const auto& s) { return s.scopeKey == newest.scopeKey; });
            if (previous != snapshots_.end())
                older = previous->id;
        }
        setCompareNewer(newer);
        setCompareOlder(older);
    }
    // The setters above may already have started loads of their own. This one is the newest, so it
    // outdates them, and awaiting it keeps the reload unfinished until its comparison load has
    // ended.
    Task<void> loading = loadComparison();
    co_await loading;
}

Task<void> HistoryModel::loadComparison() {
    // Counted up before the check below, so that clearing a choice also outdates a load still
    // under way, which could otherwise bring the old comparison back.
    uint64_t generation = ++comparisonGeneration_;
    if (!store_ || !compareOlder_ || !compareNewer_ || *compareOlder_ == *compareNewer_) {
        assignObserved(this, comparison_, std::optional<SnapshotComparison>(),
                       &HistoryModel::comparisonChanged);
        co_return;
    }
    std::shared_ptr<HistoryStoreInterface> store = store_;
    // Both ids are copied before the first wait, because a setter may change the members while the
    // snapshots are being read.
    int64_t olderID = *compareOlder_;
    int64_t newerID = *compareNewer_;
    auto readingOlder = store->snapshot(olderID);
    auto older = co_await readingOlder;
    auto readingNewer = store->snapshot(newerID);
    auto newer = co_await readingNewer;
    if (generation != comparisonGeneration_)
        co_return;
    std::optional<SnapshotComparison> comparison;
    // The first test on each is for a failed read, the second for an id the store does not hold.
    // Either one leaves the comparison empty.
    if (older && *older && newer && *newer)
        comparison = SnapshotComparison::make(**older, **newer, comparisonMinimumChange, comparisonRowLimit);
    assignObserved(this, comparison_, std::move(comparison), &HistoryModel::comparisonChanged);
}

Task<void> HistoryModel::recordSampleOf(Volume volume) {
    // Figures that could not be read are no sample: 0 free is not what the disk had.
    if (!store_ || !volume.capacity.isKnown)
        co_return;
    assignObserved(this, sampleVolumeID_, std::optional<std::string>(volume.id),
                   &HistoryModel::sampleVolumeIDChanged);
    SpaceSample sample;
    sample.volumeID = volume.id;
    sample.takenAt = clock_->now();
    sample.totalBytes = volume.capacity.totalBytes;
    sample.availableBytes = volume.capacity.freeBytes;
    sample.importantAvailableBytes = volume.capacity.availableForImportantUsage;
    auto storing = store_->recordSample(std::move(sample));
    auto stored = co_await storing;
    // A failed write counts as a refused sample.
    if ((stored && *stored) || samples_.empty()) {
        Task<void> reloading = reloadLists();
        co_await reloading;
    }
}

Task<void> HistoryModel::storeMeasurement(RecoveryMeasurement measurement) {
    if (!store_)
        co_return;
    auto storing = store_->recordRecoveryMeasurement(std::move(measurement), clock_->now());
    co_await storing;
}

Task<void> HistoryModel::clearStore() {
    if (!store_)
        co_return;
    auto clearing = store_->clear();
    auto cleared = co_await clearing;
    if (!cleared) {
        setProblem(QStringLiteral("History could not be cleared: ") + qtText(cleared.error().text()));
        co_return;
    }
    // Reached only after a successful clear, so a failure leaves lists and choices as they were.
    // With the newer choice empty, reloadLists picks the pair afresh from what it then finds.
    setCompareNewer(std::nullopt);
    setCompareOlder(std::nullopt);
    Task<void> reloading = reloadLists();
    co_await reloading;
}

// Looks only at the loaded headers and keeps their order. An absent id, or one that is not listed,
// gives an empty result.
std::vector<StorageSnapshot> HistoryModel::comparable(std::optional<int64_t> id) const {
    if (!id)
        return {};
    auto chosen =
        std::find_if(snapshots_.begin(), snapshots_.end(), [&](const auto& s) { return s.id == *id; });
    if (chosen == snapshots_.end())
        return {};
    std::vector<StorageSnapshot> result;
    for (const StorageSnapshot& snapshot : snapshots_)
        if (snapshot.scopeKey == chosen->scopeKey)
            result.push_back(snapshot);
    return result;
}

} // namespace brevanto
