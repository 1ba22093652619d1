#pragma once
// The history database beside the scan index: what must outlive the index's pruning of
// old scans. Size snapshots of scanned scopes, free-space samples of volumes, the
// file-event checkpoint of each watched volume, and the free space measured around
// each cleanup, bounded by a retention rule that every write applies at once. One
// object serialises all its calls and owns one read-write connection.

#include "StorageDomain/Date.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/ValueHash.h"
#include "StorageIndex/IndexError.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brevanto {

/// How much history is kept.
struct Retention {
    double maxAge = 0;                     // seconds; older snapshots, samples and measurements go
    std::int64_t maxSnapshotsPerScope = 0; // the newest this many remain per scope key
    std::int64_t maxSnapshots = 0;         // the newest this many remain in all
    double sampleInterval = 0;             // seconds a volume's samples lie apart at least

    /// 366 days, 120 snapshots a scope, 1000 in all, one sample an hour.
    static const Retention extended;

    bool operator==(const Retention&) const = default;
};

inline constexpr Retention Retention::extended{31'622'400, 120, 1000, 3600};

/// How many rows the store holds.
struct HistoryCounts {
    std::int64_t snapshots = 0;
    std::int64_t entries = 0;
    std::int64_t samples = 0;

    bool operator==(const HistoryCounts&) const = default;
};

/// A write that encodes a record first: the encoding's failure, or the database's.
using HistoryWriteFailure = std::variant<SQLiteError, JsonError>;

class HistoryStore {
public:
    using Clock = std::function<Date()>;
    template <class T>
    using Result = std::expected<T, SQLiteError>;

    /// "History/history.sqlite" in the application data folder
    /// ("$XDG_DATA_HOME/Brevanto").
    static std::expected<RawPath, IndexError> defaultURL();
    /// "history.sqlite" in the folder of the index file at `indexURL`, for an index
    /// given at launch.
    static RawPath urlBeside(const RawPath& indexURL);

    /// Opens (creating when missing, folders 0700 and files 0600) and migrates the
    /// database at `url`. A database made by a newer build is refused with
    /// `schemaTooNew`, the file untouched. `clock` gives the "now" of pruning.
    static std::expected<std::unique_ptr<HistoryStore>, IndexFailure>
    open(const RawPath& url, Retention retention = Retention::extended, Clock clock = &Date::now);

    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const RawPath& url() const { return url_; }

    Retention retention() const;
    /// Takes the rule for the next writes without pruning now.
    void assignRetention(const Retention& retention);
    /// Takes the rule and prunes by it at once.
    Result<void> setRetention(const Retention& retention);

    /// Stores the snapshot and its entries (a repeated path keeps its first entry) and
    /// prunes; the new snapshot's id. The snapshot stays stored when the pruning fails.
    Result<int64_t> record(const StorageSnapshot& snapshot);
    /// Snapshot headers without entries, of one scope or of all, newest first.
    Result<std::vector<StorageSnapshot>> snapshots(const std::optional<std::string>& scopeKey, int64_t limit);
    /// One snapshot with its entries, largest first.
    Result<std::optional<StorageSnapshot>> snapshot(int64_t id);
    Result<void> deleteSnapshot(int64_t id);

    /// Stores the sample and prunes, or refuses it (false, nothing written) while the
    /// volume's latest sample lies closer than the sample interval, before or after it.
    Result<bool> recordSample(const SpaceSample& sample);
    /// The volume's samples from `since` on, oldest first.
    Result<std::vector<SpaceSample>> samples(const std::string& volumeID, Date since);

    /// Stores the measurement under its id with `recordedAt`, and prunes. Recording it
    /// again replaces only its payload: the first time and receipt stay. A measurement
    /// that cannot be encoded fails before the database is touched.
    std::expected<void, HistoryWriteFailure> recordRecoveryMeasurement(const RecoveryMeasurement& measurement,
                                                                       Date recordedAt);
    /// The measurements of one cleanup, oldest first. Stored forms that no longer
    /// decode are left out.
    Result<std::vector<RecoveryMeasurement>> recoveryMeasurements(const Uuid& cleanupReceiptID);
    /// The latest measurements, newest first.
    Result<std::vector<RecoveryMeasurement>> recentRecoveryMeasurements(int64_t limit);

    /// The last file-event identifier handled on the volume; absent when none is kept.
    Result<std::optional<std::uint64_t>> checkpoint(const std::string& volumeUUID);
    /// Checkpoints are never pruned.
    Result<void> setCheckpoint(const std::string& volumeUUID, std::uint64_t eventID, Date at);

    /// Applies the retention rule with `now` as the time, in one transaction.
    Result<void> prune(Date now);
    Result<HistoryCounts> counts();
    /// Empties every table, checkpoints included, and shrinks the file.
    Result<void> clear();

private:
    using Value = std::variant<std::int64_t, double, std::string_view>;

    HistoryStore(RawPath url, Retention retention, Clock clock, SQLiteConnection connection);

    Result<void> pruneLocked(Date now);
    /// Runs `body` between "BEGIN IMMEDIATE" and "COMMIT", rolling back when it fails.
    Result<void> transaction(const std::function<Result<void>()>& body);
    /// Every row's payload that decodes, in row order.
    Result<std::vector<RecoveryMeasurement>> measurements(std::string_view sql,
                                                          std::initializer_list<Value> values);
    /// Prepares, binds `values` to ?1, ?2, ... by their types and steps once.
    Result<void> execute(std::string_view sql, std::initializer_list<Value> values);
    static void bind(SQLiteStatement& statement, std::initializer_list<Value> values);

    const RawPath url_;
    const Clock clock_;
    // Serialises every operation: guards `retention_` and the connection's use.
    mutable std::mutex mutex_;
    Retention retention_;
    SQLiteConnection connection_;
};

/// The text of a failure to open the history, in the application's own words.
std::string historyFailureText(const IndexFailure& failure);

} // namespace brevanto

template <>
struct std::hash<brevanto::Retention> {
    size_t operator()(const brevanto::Retention& r) const noexcept {
        return brevanto::hashValues(r.maxAge, r.maxSnapshotsPerScope, r.maxSnapshots, r.sampleInterval);
    }
};
