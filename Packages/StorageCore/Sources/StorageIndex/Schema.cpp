/*
 * Holds the SQL that builds the index file and brings an older file up to date. The file's
 * user_version tells which scripts it already has; migrate runs the later ones, each in a
 * transaction that also raises the number, so an upgrade cut short resumes at the first script not
 * committed. The connection settings in configure stand apart from this, and StorageIndex::open
 * applies them before it migrates.
 */
#include "StorageIndex/Schema.h"

#include <array>
#include <string>

namespace brevanto::Schema {

namespace {

// Nodes are stored in the order of (scan_id, id), so one scan's rows lie together. No table
// declares a foreign key: whoever deletes a scan must delete its nodes and coverage issues too. A
// query can use a partial index only when its own condition implies the index's, here kind = 1.
constexpr std::string_view migration1 = R"sql(
CREATE TABLE settings(
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE volumes(
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    mount_path BLOB NOT NULL,
    device_node TEXT,
    fs_type TEXT,
    total_bytes INTEGER,
    free_bytes INTEGER,
    available_important INTEGER,
    available_opportunistic INTEGER,
    is_internal INTEGER,
    is_readonly INTEGER NOT NULL,
    observed_at REAL NOT NULL
);
CREATE TABLE scans(
    id INTEGER PRIMARY KEY,
    volume_id TEXT,
    roots_json TEXT NOT NULL,
    scope_key TEXT NOT NULL,
    state TEXT NOT NULL,
    reader TEXT NOT NULL,
    started_at REAL NOT NULL,
    finished_at REAL,
    files INTEGER NOT NULL DEFAULT 0,
    directories INTEGER NOT NULL DEFAULT 0,
    symlinks INTEGER NOT NULL DEFAULT 0,
    other_objects INTEGER NOT NULL DEFAULT 0,
    logical_bytes INTEGER NOT NULL DEFAULT 0,
    logical_bytes_all_paths INTEGER NOT NULL DEFAULT 0,
    allocated_bytes INTEGER NOT NULL DEFAULT 0,
    hard_link_secondary_paths INTEGER NOT NULL DEFAULT 0,
    dataless_files INTEGER NOT NULL DEFAULT 0,
    unreadable_directories INTEGER NOT NULL DEFAULT 0,
    issue_count INTEGER NOT NULL DEFAULT 0,
    gap_count INTEGER NOT NULL DEFAULT 0,
    reader_fallbacks INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX scans_scope ON scans(scope_key, started_at DESC);
CREATE TABLE nodes(
    scan_id INTEGER NOT NULL,
    id INTEGER NOT NULL,
    parent_id INTEGER,
    name BLOB NOT NULL,
    search_key TEXT NOT NULL,
    kind INTEGER NOT NULL,
    flags INTEGER NOT NULL,
    logical_bytes INTEGER NOT NULL,
    allocated_bytes INTEGER NOT NULL,
    descendant_count INTEGER NOT NULL,
    file_count INTEGER NOT NULL,
    device INTEGER NOT NULL,
    inode INTEGER NOT NULL,
    link_count INTEGER NOT NULL,
    mtime REAL,
    error_code INTEGER,
    depth INTEGER NOT NULL,
    PRIMARY KEY(scan_id, id)
) WITHOUT ROWID;
CREATE INDEX nodes_parent ON nodes(scan_id, parent_id);
CREATE INDEX nodes_files_allocated ON nodes(scan_id, allocated_bytes DESC) WHERE kind = 1;
CREATE TABLE coverage_issues(
    scan_id INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    kind TEXT NOT NULL,
    path BLOB NOT NULL,
    error_code INTEGER,
    node_id INTEGER,
    PRIMARY KEY(scan_id, seq)
) WITHOUT ROWID;
CREATE INDEX coverage_kind ON coverage_issues(scan_id, kind);
)sql";

// Rows that exist already get NULL here, so readers must accept a scan without this value.
constexpr std::string_view migration2 = "ALTER TABLE scans ADD COLUMN volume_usage_json TEXT;";

// totalUnfinishedFolders names this index with INDEXED BY and fails to prepare without it.
constexpr std::string_view migration3 =
    "CREATE INDEX nodes_dirs_allocated ON nodes(scan_id, allocated_bytes DESC) WHERE kind = 2;";

// Versions must ascend and end at currentVersion, since migrate runs the scripts in list order and
// leaves the file at the last number it wrote.
constexpr std::array<Migration, 3> allMigrations{{
    {1, migration1},
    {2, migration2},
    {3, migration3},
}};

} // namespace

const std::span<const Migration> migrations{allMigrations};

std::expected<void, SQLiteError> configure(const SQLiteConnection& connection) {
    // The journal mode is stored in the file, while the other four last only as long as the
    // connection. A negative cache size counts KiB, so -16000 is about 16 MB.
    static constexpr std::array<std::string_view, 5> pragmas{
        "PRAGMA journal_mode = WAL",  "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF",
        "PRAGMA temp_store = MEMORY", "PRAGMA cache_size = -16000",
    };
    for (std::string_view pragma : pragmas)
        if (auto done = connection.execute(pragma); !done)
            return done;
    return {};
}

std::expected<int32_t, SQLiteError> version(const SQLiteConnection& connection) {
    auto value = connection.scalarInt("PRAGMA user_version");
    if (!value)
        return std::unexpected(value.error());
    return static_cast<int32_t>(value->value_or(0));
}

std::expected<void, IndexFailure> checkNotTooNew(const SQLiteConnection& connection, int32_t supported) {
    auto found = version(connection);
    if (!found)
        return std::unexpected(found.error());
    // An equal version passes; only a higher one is refused.
    if (*found > supported)
        return std::unexpected(IndexError::schemaTooNew(*found, supported));
    return {};
}

std::expected<void, IndexFailure> migrate(const SQLiteConnection& connection) {
    return migrate(connection, migrations, currentVersion);
}

std::expected<void, IndexFailure> migrate(const SQLiteConnection& connection,
                                          std::span<const Migration> steps, int32_t supported) {
    auto found = version(connection);
    if (!found)
        return std::unexpected(found.error());
    if (*found > supported)
        return std::unexpected(IndexError::schemaTooNew(*found, supported));
    for (const Migration& migration : steps) {
        // A file at version 1 skips the first script and runs 2 and 3; a new file, at 0, runs them
        // all.
        if (migration.version <= *found)
            continue;
        // IMMEDIATE takes the write lock now, so a busy file fails here and not halfway through a
        // script.
        if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun)
            return std::unexpected(begun.error());
        auto applied = connection.execute(migration.script);
        if (applied)
            applied = connection.execute("PRAGMA user_version = " + std::to_string(migration.version));
        if (applied)
            applied = connection.execute("COMMIT");
        if (!applied) {
            (void)connection.execute("ROLLBACK");
            // Migrations committed in earlier rounds stay; only the failed one is undone.
            return std::unexpected(applied.error());
        }
    }
    return {};
}

} // namespace brevanto::Schema
