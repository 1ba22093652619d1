#pragma once
// The format of the index file: the settings every read-write connection applies, the
// versioned schema and how a file is brought up to the current version, and the column
// lists the queries select.

#include "StorageIndex/IndexError.h"
#include "StorageIndex/SQLiteConnection.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace brevanto::Schema {

inline constexpr int32_t currentVersion = 3;

struct Migration {
    int32_t version;
    std::string_view script;
};

/// In order; each script runs as one transaction together with its version bump.
extern const std::span<const Migration> migrations;

/// The node columns every node query selects, in this order.
inline constexpr std::string_view nodeColumns =
    "scan_id, id, parent_id, name, kind, flags, logical_bytes, allocated_bytes, descendant_count, "
    "file_count, device, inode, link_count, mtime, error_code, depth";

/// The scan columns every scan query selects, in this order.
inline constexpr std::string_view scanColumns =
    "id, volume_id, roots_json, state, reader, started_at, finished_at, files, directories, symlinks, "
    "other_objects, logical_bytes, logical_bytes_all_paths, allocated_bytes, hard_link_secondary_paths, "
    "dataless_files, unreadable_directories, issue_count, gap_count, volume_usage_json";

/// Write-ahead journal, NORMAL sync, no foreign keys, memory temp store, a 16 MB cache.
std::expected<void, SQLiteError> configure(const SQLiteConnection& connection);

/// The file's `user_version`; 0 when it has none.
std::expected<int32_t, SQLiteError> version(const SQLiteConnection& connection);

/// Fails with `schemaTooNew` when the file is newer than this build; changes nothing.
std::expected<void, IndexFailure> checkNotTooNew(const SQLiteConnection& connection,
                                                 int32_t supported = currentVersion);

/// Brings the file to the current version, one committed migration at a time.
std::expected<void, IndexFailure> migrate(const SQLiteConnection& connection);
/// The same with another migration list (tests use it to make a migration fail).
std::expected<void, IndexFailure> migrate(const SQLiteConnection& connection,
                                          std::span<const Migration> steps, int32_t supported);

} // namespace brevanto::Schema
