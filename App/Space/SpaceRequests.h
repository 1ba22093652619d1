#pragma once
// What the Space page asks of the application besides the fields it reads: a fresh
// reading of the space figures, the locations of a category with their nodes in the
// page's scan, the places of a category that scan could not read, showing a node in the
// Explorer, and opening the investigation on the Overview. A seam, so that view tests
// answer and hold these calls themselves.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SpaceCategory.h"

#include <QFuture>
#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

/// One on-disk location of a space category. Identified by its path.
struct CategoryLocation {
    RawPath path;
    /// The location's node in the Space page's scan; absent when that scan holds none at
    /// this path, or there is no scan.
    std::optional<FileNode> node;

    bool operator==(const CategoryLocation&) const = default;
};

/// The first unreadable places of a category, and whether there were more.
struct UnreadableLocations {
    std::vector<RawPath> paths;
    bool more = false;

    bool operator==(const UnreadableLocations&) const = default;
};

class SpaceRequests {
public:
    virtual ~SpaceRequests() = default;

    /// The layout again, reconciled with the newest scan of the startup disk.
    virtual QFuture<void> refreshSpace() = 0;
    /// Never fails: without an index or a scan the locations have no nodes.
    virtual QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory category) = 0;
    /// Never fails: (empty, false) without an index or a scan.
    virtual QFuture<UnreadableLocations> unreadableLocations(SpaceCategory category, std::int64_t limit) = 0;
    /// Shows a node of the page's scan on the Explorer page.
    virtual QFuture<void> showInExplorer(std::int64_t nodeID) = 0;
    /// Opens the investigation of the unexplained space and shows the Overview page.
    virtual void investigateOnOverview() = 0;
};

} // namespace brevanto
