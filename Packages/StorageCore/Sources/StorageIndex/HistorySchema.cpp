/*
 * Keeps the SQL scripts that build the history database, one per schema version, and exposes them
 * in order as the span that HistoryStore::open passes to Schema::migrate.
 */
#include "StorageIndex/HistorySchema.h"

#include <array>

namespace brevanto::HistorySchema {

namespace {

// The key of snapshot_entries starts with snapshot_id, so a snapshot's entries lie together and a
// path occurs once in each. No foreign key ties them to snapshots, so whoever deletes a snapshot
// has to delete its entries too.
constexpr std::string_view version1 = R"(CREATE TABLE snapshots(
    id INTEGER PRIMARY KEY,
    scope_key TEXT NOT NULL,
    title TEXT NOT NULL,
    volume_id TEXT,
    taken_at REAL NOT NULL,
    scan_id INTEGER,
    complete INTEGER NOT NULL,
    coverage_gaps INTEGER NOT NULL,
    allocated INTEGER NOT NULL,
    logical INTEGER NOT NULL,
    files INTEGER NOT NULL,
    threshold INTEGER NOT NULL,
    source TEXT NOT NULL
);
CREATE INDEX snapshots_scope ON snapshots(scope_key, taken_at DESC);
CREATE TABLE snapshot_entries(
    snapshot_id INTEGER NOT NULL,
    path BLOB NOT NULL,
    depth INTEGER NOT NULL,
    allocated INTEGER NOT NULL,
    PRIMARY KEY(snapshot_id, path)
) WITHOUT ROWID;
CREATE TABLE space_samples(
    volume_id TEXT NOT NULL,
    taken_at REAL NOT NULL,
    total INTEGER NOT NULL,
    available INTEGER NOT NULL,
    important INTEGER,
    PRIMARY KEY(volume_id, taken_at)
) WITHOUT ROWID;
CREATE TABLE checkpoints(
    volume_uuid TEXT PRIMARY KEY,
    event_id INTEGER NOT NULL,
    updated_at REAL NOT NULL
);
)";

constexpr std::string_view version2 = R"(CREATE TABLE recovery_measurements(
    id TEXT PRIMARY KEY,
    cleanup_receipt_id TEXT NOT NULL,
    recorded_at REAL NOT NULL,
    payload BLOB NOT NULL
);
CREATE INDEX recovery_measurements_receipt ON recovery_measurements(cleanup_receipt_id);
)";

// The last number here has to match currentVersion in the header, so a new script needs both
// changed.
constexpr std::array<Schema::Migration, 2> list{{{1, version1}, {2, version2}}};

} // namespace

const std::span<const Schema::Migration> migrations{list};

} // namespace brevanto::HistorySchema
