/*
 * Stores the history of disk use in one SQLite file: snapshots with their entries, free-space
 * samples, change-tracking checkpoints and recovery measurements. open prepares the file and
 * brings its schema up to date before a store exists. The public methods that touch the connection
 * or the retention take mutex_ first, while pruneLocked, transaction, execute and measurements
 * rely on the caller holding it. Recording a snapshot, a sample or a measurement ends with a prune
 * by the current retention. Failures come back as values, not exceptions.
 */
#include "StorageIndex/HistoryStore.h"

#include "StorageIndex/HistorySchema.h"
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/Schema.h"

#include <cmath>

namespace brevanto {

namespace {

// Built once, on first use. The text ends without a space or a WHERE clause, so what a caller
// appends has to begin with a space.
const std::string& selectSnapshots() {
    static const std::string text =
        "SELECT " + std::string(HistorySchema::snapshotColumns) + "\nFROM snapshots";
    return text;
}

/// A row of the snapshot columns as a snapshot without entries.
StorageSnapshot snapshotFromRow(const SQLiteStatement& row) {
    // The indexes follow the order of HistorySchema::snapshotColumns, from id at 0 to source at
    // 12. A column put in the middle of that list shifts the numbers after it.
    StorageSnapshot snapshot;
    snapshot.id = row.columnInt64(0);
    snapshot.scopeKey = row.columnText(1);
    snapshot.title = row.columnText(2);
    snapshot.volumeID = row.columnOptionalText(3);
    snapshot.takenAt = Date::fromSecondsSince1970(row.columnDouble(4));
    snapshot.scanID = row.columnOptionalInt64(5);
    snapshot.isComplete = row.columnInt64(6) != 0;
    snapshot.coverageGaps = row.columnInt64(7);
    snapshot.allocatedBytes = row.columnInt64(8);
    snapshot.logicalBytes = row.columnInt64(9);
    snapshot.files = row.columnInt64(10);
    snapshot.threshold = row.columnInt64(11);
    // Only the exact text "tracking" gives that source; a NULL or an unknown word reads as a scan.
    snapshot.source = row.columnOptionalText(12) == "tracking" ? StorageSnapshot::Source::tracking
                                                               : StorageSnapshot::Source::scan;
    return snapshot;
}

// Steps the statement to its end and maps each row on the way. A failing step drops the rows
// gathered so far and returns the error alone.
template <class T>
std::expected<std::vector<T>, SQLiteError> collectRows(SQLiteStatement& statement,
                                                       T (*map)(const SQLiteStatement&)) {
    std::vector<T> rows;
    while (true) {
        auto row = statement.step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return rows;
        rows.push_back(map(statement));
    }
}

// These raw values are part of the stored format, because snapshotFromRow compares them with
// "tracking". Renaming one would change how existing rows are read.
std::string_view sourceText(StorageSnapshot::Source source) {
    return rawValue(source);
}

} // namespace

// Only works out the path; the History folder is made later, by open.
std::expected<RawPath, IndexError> HistoryStore::defaultURL() {
    auto folder = IndexFiles::applicationDataFolder();
    if (!folder)
        return std::unexpected(folder.error());
    return folder->appending("History").appending("history.sqlite");
}

// The history takes a fixed name in the index's folder: "/a/b/index.sqlite" gives
// "/a/b/history.sqlite". Two indexes in one folder therefore get the same history path.
RawPath HistoryStore::urlBeside(const RawPath& indexURL) {
    // A bare file name lies in the working folder; an empty parent would read as the
    // root folder.
    if (auto folder = indexURL.parent())
        return folder->appending("history.sqlite");
    return RawPath("history.sqlite");
}

// Each step relies on the one before it: folder, file, connection, version check, settings,
// migrations. The first failure ends the opening and is returned, and no store is made.
std::expected<std::unique_ptr<HistoryStore>, IndexFailure>
HistoryStore::open(const RawPath& url, Retention retention, Clock clock) {
    if (auto folder = url.parent())
        if (auto made = IndexFiles::createFolders(*folder); !made)
            return std::unexpected(made.error());
    // Done ahead of the connection, so that SQLite finds the file in place and does not create it
    // with its own default permissions.
    if (auto created = IndexFiles::createPrivateFile(url); !created)
        return std::unexpected(created.error());
    auto connection = SQLiteConnection::open(url, false);
    if (!connection)
        return std::unexpected(connection.error());
    // A file of a newer build is refused before anything is written to it: switching
    // the journal mode would already rewrite its header, and tables this build does
    // not know could be left inconsistent by its pruning.
    if (auto fits = Schema::checkNotTooNew(*connection, HistorySchema::currentVersion); !fits)
        return std::unexpected(fits.error());
    // SQLite cannot switch to the write-ahead journal inside a transaction, so this comes before
    // the migrations, which run in transactions.
    if (auto configured = connection->execute(HistorySchema::pragmas); !configured)
        return std::unexpected(configured.error());
    if (auto migrated =
            Schema::migrate(*connection, HistorySchema::migrations, HistorySchema::currentVersion);
        !migrated)
        return std::unexpected(migrated.error());
    // An empty clock is replaced by the system's time, so clock_ can be called without a check.
    return std::unique_ptr<HistoryStore>(new HistoryStore(
        url, retention, clock ? std::move(clock) : Clock(&Date::now), std::move(*connection)));
}

HistoryStore::HistoryStore(RawPath url, Retention retention, Clock clock, SQLiteConnection connection)
    : url_(std::move(url))
    , clock_(std::move(clock))
    , retention_(retention)
    , connection_(std::move(connection)) {}

Retention HistoryStore::retention() const {
    std::lock_guard guard(mutex_);
    return retention_;
}

// Only stores the new limits; rows beyond them stay until the next prune. setRetention prunes at
// once.
void HistoryStore::assignRetention(const Retention& retention) {
    std::lock_guard guard(mutex_);
    retention_ = retention;
}

// The new limits stay in force even when the pruning fails and its error is returned.
auto HistoryStore::setRetention(const Retention& retention) -> Result<void> {
    std::lock_guard guard(mutex_);
    retention_ = retention;
    return pruneLocked(clock_());
}

// Writes the snapshot's header and entries in one transaction, so a failure part way leaves
// neither. The id in the given snapshot is not used; the database assigns one, which is returned.
auto HistoryStore::record(const StorageSnapshot& snapshot) -> Result<int64_t> {
    std::lock_guard guard(mutex_);
    int64_t id = 0;
    auto stored = transaction([&]() -> Result<void> {
        auto header = connection_.prepare(
            "INSERT INTO snapshots(scope_key, title, volume_id, taken_at, scan_id, complete, coverage_gaps,\n"
            "    allocated, logical, files, threshold, source)\n"
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!header)
            return std::unexpected(header.error());
        header->bindText(1, std::string_view(snapshot.scopeKey));
        header->bindText(2, std::string_view(snapshot.title));
        header->bindText(3, snapshot.volumeID);
        header->bindDouble(4, snapshot.takenAt.secondsSince1970);
        header->bindInt64(5, snapshot.scanID);
        header->bindBool(6, snapshot.isComplete);
        header->bindInt64(7, snapshot.coverageGaps);
        header->bindInt64(8, snapshot.allocatedBytes);
        header->bindInt64(9, snapshot.logicalBytes);
        header->bindInt64(10, snapshot.files);
        header->bindInt64(11, snapshot.threshold);
        header->bindText(12, sourceText(snapshot.source));
        if (auto done = header->step(); !done)
            return std::unexpected(done.error());
        // Read straight after the header's insert, since the entries below need it as their
        // snapshot_id.
        id = connection_.lastInsertRowID();

        // When the same path comes twice in a snapshot, the first entry is kept and the later one
        // is skipped without an error.
        auto entry = connection_.prepare(
            "INSERT OR IGNORE INTO snapshot_entries(snapshot_id, path, depth, allocated) VALUES(?, ?, ?, ?)");
        if (!entry)
            return std::unexpected(entry.error());
        for (const auto& e : snapshot.entries) {
            // One prepared statement serves all entries. SQLite refuses to bind to a statement
            // that has been stepped and not reset, so each turn has to end with this reset.
            auto reset = entry->resetOnExit();
            entry->bindInt64(1, id);
            entry->bindPath(2, e.path);
            entry->bindInt64(3, e.depth);
            entry->bindInt64(4, e.allocatedBytes);
            if (auto done = entry->step(); !done)
                return std::unexpected(done.error());
        }
        return {};
    });
    if (!stored)
        return std::unexpected(stored.error());
    // Runs after the commit because pruning opens its own transaction, and SQLite does not nest
    // them. An error here does not undo the stored snapshot. A snapshot already older than maxAge
    // is removed right here, so the returned id may no longer have a row.
    if (auto pruned = pruneLocked(clock_()); !pruned)
        return std::unexpected(pruned.error());
    return id;
}

// Returns headers only, newest first; snapshot(id) also reads the entries. Of two taken at the
// same time, the higher id comes first, the same ranking pruneLocked uses to choose what to keep.
auto HistoryStore::snapshots(const std::optional<std::string>& scopeKey, int64_t limit)
    -> Result<std::vector<StorageSnapshot>> {
    std::lock_guard guard(mutex_);
    // With ?1 NULL the first test holds for every row, so one statement serves both a single scope
    // and all of them. SQLite takes a negative limit as no limit.
    auto statement = connection_.prepare(
        selectSnapshots() + " WHERE (?1 IS NULL OR scope_key = ?1) ORDER BY taken_at DESC, id DESC "
                            "LIMIT ?2");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindText(1, scopeKey);
    statement->bindInt64(2, limit);
    return collectRows(*statement, &snapshotFromRow);
}

// An unknown id is not an error: the result is then an empty optional.
auto HistoryStore::snapshot(int64_t id) -> Result<std::optional<StorageSnapshot>> {
    std::lock_guard guard(mutex_);
    auto header = connection_.prepare(selectSnapshots() + " WHERE id = ?");
    if (!header)
        return std::unexpected(header.error());
    header->bindInt64(1, id);
    auto row = header->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::nullopt;
    StorageSnapshot snapshot = snapshotFromRow(*header);

    // The header statement still stands on its row, which keeps its read view open, so the entries
    // come from the same state of the file.
    auto entries = connection_.prepare(
        "SELECT path, depth, allocated FROM snapshot_entries WHERE snapshot_id = ? ORDER BY allocated DESC");
    if (!entries)
        return std::unexpected(entries.error());
    entries->bindInt64(1, id);
    // The type is spelled out because a lambda does not let the compiler deduce T from a function
    // pointer parameter. It must stay without captures to convert to one.
    auto rows = collectRows<StorageSnapshot::Entry>(*entries, [](const SQLiteStatement& r) {
        return StorageSnapshot::Entry{r.columnPath(0), r.columnInt64(1), r.columnInt64(2)};
    });
    if (!rows)
        return std::unexpected(rows.error());
    snapshot.entries = std::move(*rows);
    return snapshot;
}

// Both deletes share a transaction so that no entries are left without their snapshot. An id that
// is not there deletes nothing and still succeeds.
auto HistoryStore::deleteSnapshot(int64_t id) -> Result<void> {
    std::lock_guard guard(mutex_);
    return transaction([&]() -> Result<void> {
        if (auto done = execute("DELETE FROM snapshot_entries WHERE snapshot_id = ?", {id}); !done)
            return done;
        return execute("DELETE FROM snapshots WHERE id = ?", {id});
    });
}

// Returns false, with nothing written or pruned, when the sample lies too close in time to the
// volume's latest one. With a sampleInterval of 3600 and the latest at 10000, samples at 12000 and
// at 7000 are refused, while 13600 is stored, as its distance is not below the interval.
auto HistoryStore::recordSample(const SpaceSample& sample) -> Result<bool> {
    std::lock_guard guard(mutex_);
    std::optional<double> last;
    {
        // Finished before the write: a read left open would pin an older view of the
        // file, and a write from that view fails once another connection has written.
        auto latest = connection_.prepare("SELECT MAX(taken_at) FROM space_samples WHERE volume_id = ?");
        if (!latest)
            return std::unexpected(latest.error());
        latest->bindText(1, std::string_view(sample.volumeID));
        auto row = latest->step();
        if (!row)
            return std::unexpected(row.error());
        // MAX without GROUP BY gives a row even for a volume with no samples, holding NULL. last
        // then stays empty and the first sample is accepted.
        if (*row)
            last = latest->columnOptionalDouble(0);
    }
    // Refused on either side: a clock set back must not crowd the series either.
    if (last && std::abs(sample.takenAt.secondsSince1970 - *last) < retention_.sampleInterval)
        return false;

    // Only the latest sample was compared, so an older one may hold exactly this time. It is
    // replaced instead of failing on the primary key.
    auto insert = connection_.prepare("INSERT OR REPLACE INTO space_samples(volume_id, taken_at, total, "
                                      "available, important) VALUES(?, ?, ?, ?, ?)");
    if (!insert)
        return std::unexpected(insert.error());
    insert->bindText(1, std::string_view(sample.volumeID));
    insert->bindDouble(2, sample.takenAt.secondsSince1970);
    insert->bindInt64(3, sample.totalBytes);
    insert->bindInt64(4, sample.availableBytes);
    insert->bindInt64(5, sample.importantAvailableBytes);
    if (auto done = insert->step(); !done)
        return std::unexpected(done.error());
    if (auto pruned = pruneLocked(clock_()); !pruned)
        return std::unexpected(pruned.error());
    return true;
}

// The bound is inclusive, and the samples come oldest first.
auto HistoryStore::samples(const std::string& volumeID, Date since) -> Result<std::vector<SpaceSample>> {
    std::lock_guard guard(mutex_);
    auto statement = connection_.prepare("SELECT taken_at, total, available, important FROM space_samples\n"
                                         "WHERE volume_id = ? AND taken_at >= ? ORDER BY taken_at");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindText(1, std::string_view(volumeID));
    statement->bindDouble(2, since.secondsSince1970);
    std::vector<SpaceSample> samples;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return samples;
        samples.push_back({volumeID, Date::fromSecondsSince1970(statement->columnDouble(0)),
                           statement->columnInt64(1), statement->columnInt64(2),
                           statement->columnOptionalInt64(3)});
    }
}

// The JSON is made before the lock is taken, so encoding does not hold up other users of the
// store.
std::expected<void, HistoryWriteFailure>
HistoryStore::recordRecoveryMeasurement(const RecoveryMeasurement& measurement, Date recordedAt) {
    std::string payload;
    {
        // The stored form is the default one whatever the calling thread has chosen.
        JsonDateStyleScope style(JsonDateStyle::secondsSinceReferenceDate);
        // The library reports encoding failures by throwing, for instance on text that is not
        // valid UTF-8; here they become an ordinary error value.
        try {
            payload = encodeJson(measurement);
        } catch (const nlohmann::json::exception& failure) {
            return std::unexpected(JsonError{failure.what()});
        }
    }
    std::lock_guard guard(mutex_);
    // Recording an id again replaces only the payload. The first recorded_at and receipt stay, so
    // a measurement's age for pruning counts from its first recording.
    auto statement = connection_.prepare(
        "INSERT INTO recovery_measurements(id, cleanup_receipt_id, recorded_at, payload) VALUES(?, ?, ?, ?)\n"
        "ON CONFLICT(id) DO UPDATE SET payload = excluded.payload");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindText(1, std::string_view(measurement.id.text()));
    statement->bindText(2, std::string_view(measurement.cleanupReceiptID.text()));
    statement->bindDouble(3, recordedAt.secondsSince1970);
    statement->bindBlob(4, payload);
    if (auto done = statement->step(); !done)
        return std::unexpected(done.error());
    if (auto pruned = pruneLocked(clock_()); !pruned)
        return std::unexpected(pruned.error());
    return {};
}

auto HistoryStore::recoveryMeasurements(const Uuid& cleanupReceiptID)
    -> Result<std::vector<RecoveryMeasurement>> {
    std::lock_guard guard(mutex_);
    // Kept in a local because the value passed on is only a view, which has to point at living
    // text until measurements returns.
    std::string id = cleanupReceiptID.text();
    return measurements(
        "SELECT payload FROM recovery_measurements WHERE cleanup_receipt_id = ? ORDER BY recorded_at",
        {std::string_view(id)});
}

// The limit counts rows, not results: measurements skips payloads it cannot decode, so fewer may
// come back even when older ones exist.
auto HistoryStore::recentRecoveryMeasurements(int64_t limit) -> Result<std::vector<RecoveryMeasurement>> {
    std::lock_guard guard(mutex_);
    return measurements("SELECT payload FROM recovery_measurements ORDER BY recorded_at DESC LIMIT ?",
                        {limit});
}

// Expects a query whose first column is the payload, and mutex_ held by the caller. The date style
// is set to the one used for writing, whatever the calling thread has chosen.
auto HistoryStore::measurements(std::string_view sql, std::initializer_list<Value> values)
    -> Result<std::vector<RecoveryMeasurement>> {
    auto statement = connection_.prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    bind(*statement, values);
    JsonDateStyleScope style(JsonDateStyle::secondsSinceReferenceDate);
    std::vector<RecoveryMeasurement> found;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return found;
        if (statement->isNull(0))
            continue;
        // A payload that does not decode is passed over, so one unreadable row does not hide the
        // others.
        if (auto decoded = decodeJson<RecoveryMeasurement>(statement->columnBlob(0)))
            found.push_back(std::move(*decoded));
    }
}

auto HistoryStore::checkpoint(const std::string& volumeUUID) -> Result<std::optional<std::uint64_t>> {
    std::lock_guard guard(mutex_);
    auto statement = connection_.prepare("SELECT event_id FROM checkpoints WHERE volume_uuid = ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindText(1, std::string_view(volumeUUID));
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    // No stored checkpoint gives an empty optional, which stays distinct from a stored event 0.
    if (!*row || statement->isNull(0))
        return std::nullopt;
    // Stored with the same 64 bits as a signed integer.
    return static_cast<std::uint64_t>(statement->columnInt64(0));
}

// Keeps one row per volume and overwrites it even with a lower event. SQLite integers are signed,
// so values from 2^63 up are stored as negative ones: 2^64-1 becomes -1 and checkpoint turns it
// back. Comparing event_id in SQL would therefore misplace such values.
auto HistoryStore::setCheckpoint(const std::string& volumeUUID, std::uint64_t eventID, Date at)
    -> Result<void> {
    std::lock_guard guard(mutex_);
    return execute("INSERT OR REPLACE INTO checkpoints(volume_uuid, event_id, updated_at) VALUES(?, ?, ?)",
                   {std::string_view(volumeUUID), static_cast<std::int64_t>(eventID), at.secondsSince1970});
}

auto HistoryStore::prune(Date now) -> Result<void> {
    std::lock_guard guard(mutex_);
    return pruneLocked(now);
}

// Applies the retention in one transaction; the caller holds mutex_ and must not have a
// transaction open. With now at 1000 and a maxAge of 300 the cut-off is 700: a row from 699 goes,
// one from exactly 700 stays.
auto HistoryStore::pruneLocked(Date now) -> Result<void> {
    const double cutOff = now.secondsSince1970 - retention_.maxAge;
    return transaction([&]() -> Result<void> {
        // A snapshot goes when any of three rules hits: too old, beyond the newest ?2 of its
        // scope, or beyond the newest ?3 of all. With ?2 at 2, a scope with snapshots from 10, 20
        // and 30 numbers them 3, 2 and 1 and loses the one from 10. LIMIT -1 means no upper bound;
        // SQLite needs a LIMIT before it accepts an OFFSET.
        auto snapshots =
            execute("DELETE FROM snapshots WHERE taken_at < ?1 OR id IN (\n"
                    "    SELECT id FROM (\n"
                    "        SELECT id, ROW_NUMBER() OVER (PARTITION BY scope_key ORDER BY taken_at DESC, id "
                    "DESC) AS n\n"
                    "        FROM snapshots) WHERE n > ?2)\n"
                    "OR id IN (SELECT id FROM snapshots ORDER BY taken_at DESC, id DESC LIMIT -1 OFFSET ?3)",
                    {cutOff, retention_.maxSnapshotsPerScope, retention_.maxSnapshots});
        if (!snapshots)
            return snapshots;
        // Has to follow the delete above, since it finds entries by their snapshot being gone.
        if (auto done = execute(
                "DELETE FROM snapshot_entries WHERE snapshot_id NOT IN (SELECT id FROM snapshots)", {});
            !done)
            return done;
        if (auto done = execute("DELETE FROM space_samples WHERE taken_at < ?", {cutOff}); !done)
            return done;
        // Checkpoints stay whatever their age: they say where change tracking resumes.
        return execute("DELETE FROM recovery_measurements WHERE recorded_at < ?", {cutOff});
    });
}

// Tables with no row count as 0. Checkpoints and recovery measurements are not counted.
auto HistoryStore::counts() -> Result<HistoryCounts> {
    std::lock_guard guard(mutex_);
    HistoryCounts counts;
    const std::pair<std::string_view, std::int64_t*> queries[] = {
        {"SELECT COUNT(*) FROM snapshots", &counts.snapshots},
        {"SELECT COUNT(*) FROM snapshot_entries", &counts.entries},
        {"SELECT COUNT(*) FROM space_samples", &counts.samples},
    };
    for (auto [sql, out] : queries) {
        auto value = connection_.scalarInt(sql);
        if (!value)
            return std::unexpected(value.error());
        *out = value->value_or(0);
    }
    return counts;
}

// Empties all five tables, checkpoints included, which pruning leaves alone.
auto HistoryStore::clear() -> Result<void> {
    std::lock_guard guard(mutex_);
    if (auto deleted = connection_.execute("DELETE FROM snapshot_entries; DELETE FROM snapshots; DELETE FROM "
                                           "space_samples; DELETE FROM checkpoints; DELETE FROM "
                                           "recovery_measurements;");
        !deleted)
        return deleted;
    // Rebuilds the file so that the space of the deleted rows is given back. SQLite refuses VACUUM
    // inside a transaction, so this cannot move into transaction().
    return connection_.execute("VACUUM");
}

// Commits when the body succeeds and rolls back when it returns an error. The body must not call
// anything that begins a transaction itself, such as pruneLocked.
auto HistoryStore::transaction(const std::function<Result<void>()>& body) -> Result<void> {
    // IMMEDIATE takes the write lock at the start, so a competing writer makes this line fail
    // before the body has done any work.
    if (auto begun = connection_.execute("BEGIN IMMEDIATE"); !begun)
        return begun;
    auto done = body();
    if (done)
        done = connection_.execute("COMMIT");
    // Also reached when COMMIT fails, which can leave the transaction open and would block the
    // next BEGIN. The rollback's own result is dropped so that the caller sees the first error.
    if (!done) {
        (void)connection_.execute("ROLLBACK");
        return done;
    }
    return {};
}

// For a single statement whose rows do not matter: it is stepped once. Scripts of several
// statements go through connection_.execute.
auto HistoryStore::execute(std::string_view sql, std::initializer_list<Value> values) -> Result<void> {
    auto statement = connection_.prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    auto reset = statement->resetOnExit();
    bind(*statement, values);
    auto done = statement->step();
    if (!done)
        return std::unexpected(done.error());
    return {};
}

// Binds the values in list order from 1, as SQLite numbers its parameters, so ?1, ?2 and ?3 in
// pruneLocked match the first, second and third value.
void HistoryStore::bind(SQLiteStatement& statement, std::initializer_list<Value> values) {
    int index = 1;
    for (const Value& value : values) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The type has to match exactly; whatever is neither a 64-bit integer nor a double
                // goes to bindText.
                if constexpr (std::is_same_v<V, std::int64_t>)
                    statement.bindInt64(index, v);
                else if constexpr (std::is_same_v<V, double>)
                    statement.bindDouble(index, v);
                else
                    statement.bindText(index, v);
            },
            value);
        ++index;
    }
}

// Gives its own wording only for a schema that is too new, as with found 3 and supported 2; other
// failures get the general text.
std::string historyFailureText(const IndexFailure& failure) {
    if (const auto* error = std::get_if<IndexError>(&failure))
        if (const auto* tooNew = std::get_if<IndexError::SchemaTooNew>(&error->value))
            return "The history was created by a newer version (schema " + std::to_string(tooNew->found) +
                   ", this build supports " + std::to_string(tooNew->supported) + ").";
    return failureText(failure);
}

} // namespace brevanto
