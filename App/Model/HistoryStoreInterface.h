#pragma once
// The history database as the application reaches it: every call the models make of
// it, each answered by a future finished on the GUI thread (HistoryStoreAdapter runs
// the store's blocking calls on the application's pool).

#include "StorageDomain/Date.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageIndex/HistoryStore.h"
#include "StorageIndex/IndexError.h"
#include "StorageIndex/SQLiteError.h"

#include <QFuture>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

class HistoryStoreInterface {
public:
    template <class T>
    using Result = std::expected<T, SQLiteError>;

    virtual ~HistoryStoreInterface() = default;

    virtual RawPath url() const = 0;

    /// Empties every table and shrinks the file.
    virtual QFuture<Result<void>> clear() = 0;
    /// Applies the retention rule with `now` as the time.
    virtual QFuture<Result<void>> prune(Date now) = 0;
    /// Stores the snapshot with its entries; its new identifier.
    virtual QFuture<Result<int64_t>> record(StorageSnapshot snapshot) = 0;
    virtual QFuture<std::expected<void, HistoryWriteFailure>>
    recordRecoveryMeasurement(RecoveryMeasurement measurement, Date recordedAt) = 0;
    /// False, with nothing stored, while the volume's latest sample is too close.
    virtual QFuture<Result<bool>> recordSample(SpaceSample sample) = 0;
    virtual QFuture<Result<std::vector<SpaceSample>>> samples(std::string volumeID, Date since) = 0;
    virtual QFuture<Result<std::optional<StorageSnapshot>>> snapshot(int64_t id) = 0;
    virtual QFuture<Result<std::vector<StorageSnapshot>>> snapshots(std::optional<std::string> scopeKey,
                                                                    int64_t limit) = 0;
    /// The last file-event identifier handled on the volume; absent when none is kept.
    virtual QFuture<Result<std::optional<std::uint64_t>>> checkpoint(std::string volumeUUID) = 0;
    /// Keeps `eventID` as the volume's checkpoint, in place of an earlier one.
    virtual QFuture<Result<void>> setCheckpoint(std::string volumeUUID, std::uint64_t eventID, Date at) = 0;
};

/// Opens the history store: the seam of start-up.
class HistoryStoreOpener {
public:
    using Opened = std::expected<std::shared_ptr<HistoryStoreInterface>, IndexFailure>;

    virtual ~HistoryStoreOpener() = default;

    /// "$XDG_DATA_HOME/Brevanto/History/history.sqlite".
    virtual std::expected<RawPath, IndexError> defaultURL() const = 0;
    /// Creates the folder, opens and migrates the store at `url` with `retention`.
    virtual QFuture<Opened> open(RawPath url, Retention retention) = 0;
};

} // namespace brevanto
