#pragma once
// The size snapshot of a stored scan that the history keeps: the scan's totals and its
// largest folders and files, level by level down to a small depth, each folder's
// children only down to the snapshot's size threshold, and no more than a fixed number
// of entries in all.

#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace brevanto {

class StorageIndex;

class ScanSnapshotBuilder {
public:
    /// What the application asks for after every scan and background rescan.
    static constexpr int defaultMaxDepth = 2;
    static constexpr int64_t defaultMaxEntries = 3000;
    /// No folder gives more children than this.
    static constexpr int64_t childrenPerFolder = 500;

    explicit ScanSnapshotBuilder(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// The snapshot of `scan`, whose nodes are read on the connection; absent for a scan
    /// that is still running. Entries come breadth first: by depth, then in the order
    /// of their parents, then largest first.
    std::expected<std::optional<StorageSnapshot>, SQLiteError> make(const ScanSession& scan,
                                                                    std::string title,
                                                                    StorageSnapshot::Source source,
                                                                    int maxDepth, int64_t maxEntries) const;

private:
    const SQLiteConnection& connection_;
};

/// The snapshot of the stored scan `scanID`, read through the index one call at a time;
/// absent when the index holds no such scan or it is still running.
std::expected<std::optional<StorageSnapshot>, SQLiteError>
makeSnapshot(StorageIndex& index, int64_t scanID, std::string title, StorageSnapshot::Source source,
             int maxDepth = ScanSnapshotBuilder::defaultMaxDepth,
             int64_t maxEntries = ScanSnapshotBuilder::defaultMaxEntries);

} // namespace brevanto
