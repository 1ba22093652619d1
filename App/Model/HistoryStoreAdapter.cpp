/*
 * Turns each blocking store call into a job for the pool and returns its future. Every job
 * captures its own shared pointer to the store and its arguments by value, so it depends neither
 * on the adapter nor on the caller's variables while it runs. Results and errors of the store pass
 * through unchanged. Opener produces the adapter itself, once the store has been opened in such a
 * job.
 */
#include "Model/HistoryStoreAdapter.h"

namespace brevanto {

HistoryStoreAdapter::HistoryStoreAdapter(std::shared_ptr<HistoryStore> store, AsyncWork& work)
    : store_(std::move(store))
    , work_(work) {}

// Answers directly on the calling thread, unlike open.
std::expected<RawPath, IndexError> HistoryStoreAdapter::Opener::defaultURL() const {
    return HistoryStore::defaultURL();
}

QFuture<HistoryStoreOpener::Opened> HistoryStoreAdapter::Opener::open(RawPath url, Retention retention) {
    // The pool is captured by its own reference instead of through this, so the job does not need
    // the opener to live on. It does need the pool, which the new adapter goes on using.
    return work_.run([url = std::move(url), retention, &work = work_]() -> Opened {
        auto opened = HistoryStore::open(url, retention);
        if (!opened)
            return std::unexpected(opened.error());
        // The opened store is moved into shared ownership, which the adapter's later jobs rely on.
        return std::make_shared<HistoryStoreAdapter>(std::shared_ptr<HistoryStore>(std::move(*opened)), work);
    });
}

// Read directly, without a job, so the caller has the path at once.
RawPath HistoryStoreAdapter::url() const {
    return store_->url();
}

QFuture<HistoryStoreInterface::Result<void>> HistoryStoreAdapter::clear() {
    return work_.run([store = store_] { return store->clear(); });
}

QFuture<HistoryStoreInterface::Result<void>> HistoryStoreAdapter::prune(Date now) {
    return work_.run([store = store_, now] { return store->prune(now); });
}

QFuture<HistoryStoreInterface::Result<int64_t>> HistoryStoreAdapter::record(StorageSnapshot snapshot) {
    // The snapshot is moved into the job, which spares a second copy of its entries.
    return work_.run([store = store_, snapshot = std::move(snapshot)] { return store->record(snapshot); });
}

QFuture<std::expected<void, HistoryWriteFailure>>
HistoryStoreAdapter::recordRecoveryMeasurement(RecoveryMeasurement measurement, Date recordedAt) {
    return work_.run([store = store_, measurement = std::move(measurement), recordedAt] {
        return store->recordRecoveryMeasurement(measurement, recordedAt);
    });
}

QFuture<HistoryStoreInterface::Result<bool>> HistoryStoreAdapter::recordSample(SpaceSample sample) {
    return work_.run([store = store_, sample = std::move(sample)] { return store->recordSample(sample); });
}

QFuture<HistoryStoreInterface::Result<std::vector<SpaceSample>>>
HistoryStoreAdapter::samples(std::string volumeID, Date since) {
    return work_.run(
        [store = store_, volumeID = std::move(volumeID), since] { return store->samples(volumeID, since); });
}

QFuture<HistoryStoreInterface::Result<std::optional<StorageSnapshot>>>
HistoryStoreAdapter::snapshot(int64_t id) {
    return work_.run([store = store_, id] { return store->snapshot(id); });
}

QFuture<HistoryStoreInterface::Result<std::vector<StorageSnapshot>>>
HistoryStoreAdapter::snapshots(std::optional<std::string> scopeKey, int64_t limit) {
    // An absent scope key is handed on as absent, not replaced by an empty text.
    return work_.run([store = store_, scopeKey = std::move(scopeKey), limit] {
        return store->snapshots(scopeKey, limit);
    });
}

QFuture<HistoryStoreInterface::Result<std::optional<std::uint64_t>>>
HistoryStoreAdapter::checkpoint(std::string volumeUUID) {
    return work_.run(
        [store = store_, volumeUUID = std::move(volumeUUID)] { return store->checkpoint(volumeUUID); });
}

QFuture<HistoryStoreInterface::Result<void>>
HistoryStoreAdapter::setCheckpoint(std::string volumeUUID, std::uint64_t eventID, Date at) {
    return work_.run([store = store_, volumeUUID = std::move(volumeUUID), eventID, at] {
        return store->setCheckpoint(volumeUUID, eventID, at);
    });
}

} // namespace brevanto
