#pragma once
// The format of the history database: the settings applied on every open and the two
// versions of its schema (snapshots, their entries, free-space samples and checkpoints;
// then recovery measurements).

#include "StorageIndex/Schema.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace brevanto::HistorySchema {

inline constexpr int32_t currentVersion = 2;

/// Write-ahead journal with NORMAL sync.
inline constexpr std::string_view pragmas = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";

/// In order; each runs as one transaction together with its version bump.
extern const std::span<const Schema::Migration> migrations;

/// The snapshot columns every snapshot query selects, in this order.
inline constexpr std::string_view snapshotColumns =
    "id, scope_key, title, volume_id, taken_at, scan_id, complete, coverage_gaps, allocated, logical,\n"
    "    files, threshold, source";

} // namespace brevanto::HistorySchema
