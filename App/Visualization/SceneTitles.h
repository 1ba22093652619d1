#pragma once
// The titles the picture scenes give their items: a node's display name, the current
// folder's name in the sunburst's centre, and the count of a folded entry.

#include "StorageDomain/FileNode.h"

#include <QString>
#include <cstdint>

namespace brevanto {

/// The node's display name.
QString nodeTitle(const FileNode& node);

/// A scan root is named by its whole path: the display text of its last component ("/"
/// for the root of the file system); any other folder by its display name.
QString folderTitle(const FileNode& folder);

/// The number of folded items with the current locale's grouping and " smaller items"
/// ("1,234 smaller items" in English).
QString foldedTitle(std::int64_t count);

/// The same, shorter for the mind map's small markers: "1,234 smaller".
QString foldedShortTitle(std::int64_t count);

} // namespace brevanto
