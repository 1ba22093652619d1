/*
 * Walks a stored scan's tree level by level and copies its largest entries into a snapshot that
 * also carries the scan's totals. The walk starts at the scan's roots and keeps two lists: the
 * folders of the current level and those found for the next one. It ends when a level yields no
 * folders or the entry limit is reached. makeSnapshot looks the scan up in a first call on the
 * index and hands the copied session to the builder in a second, which supplies the connection.
 */
#include "StorageIndex/ScanSnapshotBuilder.h"

#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/StorageIndex.h"

#include <vector>

namespace brevanto {

namespace {

/// A folder whose children the next level lists.
struct Item {
    int64_t id = 0;
    RawPath path;
    int64_t depth = 0;
};

} // namespace

auto ScanSnapshotBuilder::make(const ScanSession& scan, std::string title, StorageSnapshot::Source source,
                               int maxDepth, int64_t maxEntries) const
    -> std::expected<std::optional<StorageSnapshot>, SQLiteError> {
    // A running scan still changes, so no snapshot is made of it. Cancelled, failed and
    // interrupted scans do get one, with isComplete false.
    if (scan.state == ScanState::running)
        return std::nullopt;
    IndexTreeQueries tree(connection_);

    StorageSnapshot snapshot;
    snapshot.scopeKey = StorageIndex::scopeKey(scan.roots);
    snapshot.title = std::move(title);
    snapshot.volumeID = scan.volumeID;
    // A scan without a finish time is dated by its start.
    snapshot.takenAt = scan.finishedAt.value_or(scan.startedAt);
    snapshot.scanID = scan.id;
    snapshot.isComplete = scan.state == ScanState::completed;
    snapshot.coverageGaps = scan.gapCount;
    snapshot.allocatedBytes = scan.totals.allocatedBytes;
    snapshot.logicalBytes = scan.totals.logicalBytes;
    snapshot.files = scan.totals.files;
    snapshot.threshold = StorageSnapshot::thresholdForTotal(scan.totals.allocatedBytes);

    auto roots = tree.rootNodes(scan.id);
    if (!roots)
        return std::unexpected(roots.error());
    std::vector<Item> current;
    for (const auto& root : *roots) {
        // A root whose chain does not start at a root of the scan has no path.
        auto path = tree.path(scan.id, root.id);
        if (!path)
            return std::unexpected(path.error());
        if (*path)
            current.push_back({root.id, std::move(**path), 0});
    }

    auto& entries = snapshot.entries;
    // Asked before each level, each folder and each entry, so entries cannot outgrow maxEntries.
    // With a limit of 0 the snapshot carries the totals alone.
    auto full = [&] { return static_cast<int64_t>(entries.size()) >= maxEntries; };
    while (!full() && !current.empty()) {
        std::vector<Item> next;
        for (const Item& item : current) {
            if (full())
                break;
            // Roots have depth 0 and are not entries themselves. With maxDepth 2, folders of depth
            // 1 are still listed, giving entries of depth 2, and those are not opened.
            if (item.depth >= maxDepth)
                continue;
            auto children =
                tree.children(scan.id, item.id, ChildOrder::largestFirst(), true, childrenPerFolder, 0);
            if (!children) // never cancelled: the database's error
                return std::unexpected(children.error().sqlite);
            // Largest first, so the first child below the threshold ends the folder.
            for (const auto& child : *children) {
                if (child.measurement.allocatedBytes < snapshot.threshold || full())
                    break;
                RawPath path = item.path.appending(child.name);
                entries.push_back({path, item.depth + 1, child.measurement.allocatedBytes});
                // The entry above took a copy of the path, so it can be moved here.
                if (child.kind == NodeKind::directory)
                    next.push_back({child.id, std::move(path), item.depth + 1});
            }
        }
        // Folders were appended parent by parent and largest first, which gives the next level the
        // same order.
        current = std::move(next);
    }
    snapshot.source = source;
    return snapshot;
}

std::expected<std::optional<StorageSnapshot>, SQLiteError> makeSnapshot(StorageIndex& index, int64_t scanID,
                                                                        std::string title,
                                                                        StorageSnapshot::Source source,
                                                                        int maxDepth, int64_t maxEntries) {
    auto scan = index.scan(scanID);
    if (!scan)
        return std::unexpected(scan.error());
    if (!*scan)
        return std::nullopt;
    return index.withConnection([&](const SQLiteConnection& connection) {
        return ScanSnapshotBuilder(connection).make(**scan, std::move(title), source, maxDepth, maxEntries);
    });
}

} // namespace brevanto
