#pragma once
// What the Space page's category detail asks of the application model: the locations of
// a space category with their nodes in the measured scan, and the places of a category
// that scan could not read.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <optional>
#include <vector>

namespace brevanto {

/// One on-disk location of a space category. Identified by its path.
struct CategoryLocation {
    RawPath path;
    /// The location's node in the Space page's measured scan; absent when that scan holds
    /// none at this path, or no scan is measured.
    std::optional<FileNode> node;

    const RawPath& id() const { return path; }
    bool operator==(const CategoryLocation&) const = default;
};

/// The first unreadable places of a category, and whether there were more.
struct UnreadableLocations {
    std::vector<RawPath> paths;
    bool more = false;

    bool operator==(const UnreadableLocations&) const = default;
};

} // namespace brevanto
