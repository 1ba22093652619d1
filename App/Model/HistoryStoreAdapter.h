/*
 * Lets callers use a HistoryStore without waiting on their own thread. Opener creates the store
 * and hands it back wrapped in the adapter, which callers then hold only as a
 * HistoryStoreInterface. Both use the same pool, which neither of them owns.
 */
#pragma once
// The history store behind HistoryStoreInterface: each call runs the store's blocking
// call on the application's pool. The store serialises its own calls.

#include "Model/AsyncWork.h"
#include "Model/HistoryStoreInterface.h"

#include <memory>

namespace brevanto {

class HistoryStoreAdapter final : public HistoryStoreInterface {
public:
    // Shares ownership of the store but keeps only a reference to the pool, so the pool must
    // outlive the adapter.
    HistoryStoreAdapter(std::shared_ptr<HistoryStore> store, AsyncWork& work);

    /// Opens real history stores on the pool.
    class Opener final : public HistoryStoreOpener {
    public:
        explicit Opener(AsyncWork& work)
            : work_(work) {}
        std::expected<RawPath, IndexError> defaultURL() const override;
        QFuture<Opened> open(RawPath url, Retention retention) override;

    private:
        // Also passed on to each adapter this opener creates, so the pool must outlive those as
        // well.
        AsyncWork& work_;
    };

    RawPath url() const override;
    QFuture<Result<void>> clear() override;
    QFuture<Result<void>> prune(Date now) override;
    QFuture<Result<int64_t>> record(StorageSnapshot snapshot) override;
    QFuture<std::expected<void, HistoryWriteFailure>>
    recordRecoveryMeasurement(RecoveryMeasurement measurement, Date recordedAt) override;
    QFuture<Result<bool>> recordSample(SpaceSample sample) override;
    QFuture<Result<std::vector<SpaceSample>>> samples(std::string volumeID, Date since) override;
    QFuture<Result<std::optional<StorageSnapshot>>> snapshot(int64_t id) override;
    QFuture<Result<std::vector<StorageSnapshot>>> snapshots(std::optional<std::string> scopeKey,
                                                            int64_t limit) override;
    QFuture<Result<std::optional<std::uint64_t>>> checkpoint(std::string volumeUUID) override;
    QFuture<Result<void>> setCheckpoint(std::string volumeUUID, std::uint64_t eventID, Date at) override;

private:
    // Shared because every queued job holds a copy: the store is released only after the last job
    // and the adapter have let go of it.
    std::shared_ptr<HistoryStore> store_;
    AsyncWork& work_;
};

} // namespace brevanto
