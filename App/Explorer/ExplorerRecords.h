#pragma once
// The records the explorer keeps besides its nodes: the table's sort descriptors and
// their mapping onto the index's child order, one column of the column browser, the
// tree the visual panes draw, and the texts of the view modes.

#include "Model/ExplorerModelInterface.h"
#include "StorageDomain/FileNode.h"
#include "StorageIndex/ChildOrder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// The value a table column sorts nodes by.
enum class SortKeyPath {
    sortName,      // the display name
    sortAllocated, // allocated bytes
    sortLogical,   // logical bytes
    sortItems,     // descendant count
    sortModified,  // modification time, -infinity without one
    indexedKind,   // the kind label the index sorts by
    other,         // a column without an index order of its own (sorted by allocated size)
};

/// One sort descriptor of the node table: a key and a direction.
struct SortComparator {
    SortKeyPath keyPath = SortKeyPath::sortAllocated;
    bool forward = false; // forward is ascending, reverse descending

    bool operator==(const SortComparator&) const = default;
};

/// The index order a table sort stands for; any key without an order of its own
/// sorts by allocated size.
ChildOrder childOrder(const SortComparator& comparator);
/// The comparator on the key path of an index order's key.
SortComparator comparator(const ChildOrder& order);
/// The direction a key sorts in when none is chosen: ascending for name and kind.
bool defaultAscending(const ChildOrder::Key& key);

/// The sort values of a node, as the table's columns compare them.
std::string sortName(const FileNode& node);
int64_t sortAllocated(const FileNode& node);
int64_t sortLogical(const FileNode& node);
int64_t sortItems(const FileNode& node);
/// Seconds since 1970; negative infinity without a modification time.
double sortModified(const FileNode& node);

/// One column of the column browser: a folder of the trail and its children loaded so
/// far, in the explorer's child order.
struct BrowserColumn {
    FileNode parent;
    std::vector<FileNode> rows;
    int64_t total = 0; // children in all; hidden ones only while they are shown

    int64_t id() const { return parent.id; }
};

/// The tree the visual panes draw, loaded below the current folder.
struct VisualTree {
    FileNode root;
    /// For each expanded folder, its largest children by `metric`, largest first; a
    /// folder without an entry is a leaf.
    std::unordered_map<int64_t, std::vector<FileNode>> childrenByParent;
    SizeMetric metric = SizeMetric::allocated;
    bool includeHidden = true;
};

/// The symbol image of a view mode and the line the mode switch shows for it.
std::string_view symbol(ExplorerModelInterface::Mode mode);
std::string_view caption(ExplorerModelInterface::Mode mode);
/// The mode whose title is exactly `text`, case included.
std::optional<ExplorerModelInterface::Mode> modeFromTitle(std::string_view text);

} // namespace brevanto
