/*
 * Stands in for the history database and its opener in tests. The asynchronous methods return
 * whatever their own `FakeCall` gives, and those that log an argument do so first, so the logs
 * show what was asked for even when the call fails or is held. Nothing written is read back: logs
 * and answers are independent. The opener shares one store with the test. No member is guarded by
 * a lock, so calls and checks must not overlap across threads.
 */
#pragma once
// A history store whose every call answers what the test set, fails when told to, or
// holds its caller until released.

#include "Model/HistoryStoreInterface.h"
#include "TestSupport/FakeCall.h"

namespace brevanto::test {

class FakeHistoryStore final : public HistoryStoreInterface {
public:
    explicit FakeHistoryStore(RawPath url = RawPath("/fake/History/history.sqlite"))
        : url_(std::move(url)) {}

    FakeCall<Result<void>> clearCall;
    FakeCall<Result<void>> pruneCall;
    FakeCall<Result<int64_t>> recordCall;
    FakeCall<std::expected<void, HistoryWriteFailure>> recordRecoveryMeasurementCall;
    FakeCall<Result<bool>> recordSampleCall;
    FakeCall<Result<std::vector<SpaceSample>>> samplesCall;
    FakeCall<Result<std::optional<StorageSnapshot>>> snapshotCall;
    FakeCall<Result<std::vector<StorageSnapshot>>> snapshotsCall;
    FakeCall<Result<std::optional<std::uint64_t>>> checkpointCall;
    FakeCall<Result<void>> setCheckpointCall;

    // Its members follow the argument order of `setCheckpoint`, which fills it from a braced list;
    // the defaulted equality lets a test compare whole entries.
    struct Checkpoint {
        std::string volumeUUID;
        std::uint64_t eventID = 0;
        Date at;

        bool operator==(const Checkpoint&) const = default;
    };

    std::vector<StorageSnapshot> recorded;
    std::vector<SpaceSample> samplesGiven;
    std::vector<std::string> checkpointsAsked;
    std::vector<Checkpoint> checkpointsSet;

    /// Cancels every held call.
    void dropHeld() {
        // The calls are listed by hand, so a new `FakeCall` member needs a line here or its held
        // callers are not cancelled.
        clearCall.drop();
        pruneCall.drop();
        recordCall.drop();
        recordRecoveryMeasurementCall.drop();
        recordSampleCall.drop();
        samplesCall.drop();
        snapshotCall.drop();
        snapshotsCall.drop();
        checkpointCall.drop();
        setCheckpointCall.drop();
    }

    RawPath url() const override { return url_; }
    QFuture<Result<void>> clear() override { return clearCall(); }
    QFuture<Result<void>> prune(Date) override { return pruneCall(); }
    QFuture<Result<int64_t>> record(StorageSnapshot snapshot) override {
        // An entry means the write was asked for, not that it succeeded, and neither `clear` nor
        // `prune` removes it.
        recorded.push_back(std::move(snapshot));
        return recordCall();
    }
    QFuture<std::expected<void, HistoryWriteFailure>> recordRecoveryMeasurement(RecoveryMeasurement,
                                                                                Date) override {
        return recordRecoveryMeasurementCall();
    }
    QFuture<Result<bool>> recordSample(SpaceSample sample) override {
        samplesGiven.push_back(std::move(sample));
        return recordSampleCall();
    }
    QFuture<Result<std::vector<SpaceSample>>> samples(std::string, Date) override { return samplesCall(); }
    QFuture<Result<std::optional<StorageSnapshot>>> snapshot(int64_t) override { return snapshotCall(); }
    QFuture<Result<std::vector<StorageSnapshot>>> snapshots(std::optional<std::string>, int64_t) override {
        return snapshotsCall();
    }
    QFuture<Result<std::optional<std::uint64_t>>> checkpoint(std::string volumeUUID) override {
        // After `setCheckpoint("A", 12, at)` this still answers what `checkpointCall` was given,
        // not 12.
        checkpointsAsked.push_back(std::move(volumeUUID));
        return checkpointCall();
    }
    QFuture<Result<void>> setCheckpoint(std::string volumeUUID, std::uint64_t eventID, Date at) override {
        checkpointsSet.push_back({std::move(volumeUUID), eventID, at});
        return setCheckpointCall();
    }

private:
    RawPath url_;
};

class FakeHistoryStoreOpener final : public HistoryStoreOpener {
public:
    std::shared_ptr<FakeHistoryStore> store = std::make_shared<FakeHistoryStore>();
    // Set an error here to make `defaultURL` fail. Another path does not change what `store`
    // reports as its own `url()`.
    std::expected<RawPath, IndexError> defaultPath = RawPath("/fake/History/history.sqlite");
    FakeCall<Opened> openCall;
    std::vector<RawPath> opened;

    std::expected<RawPath, IndexError> defaultURL() const override { return defaultPath; }
    QFuture<Opened> open(RawPath url, Retention) override {
        opened.push_back(std::move(url));
        // An answer that is present but tests false is replaced by `store` as it stands now, so a
        // test may swap `store` before the first open; an absent answer is left alone.
        if (openCall.answer.has_value() && !*openCall.answer)
            openCall.answer = store;
        return openCall();
    }
};

} // namespace brevanto::test
