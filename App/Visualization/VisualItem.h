#pragma once
// One tile or arc as the picture panes and the visual status line show it: the node it
// stands for (none for the unlisted rest of a folder and for folded entries), its title,
// size, level and colour index.

#include "StorageDomain/FileNode.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace brevanto {

struct VisualItem {
    /// The node's identifier; negative (−1, −2, … in the order one build hands them out)
    /// for an item without a node.
    std::int64_t id = 0;
    std::optional<FileNode> node;
    QString title;
    /// The item's size under the tree's metric.
    std::int64_t bytes = 0;
    /// 1 for the current folder's children, 2 for what lies inside them, and so on.
    int depth = 0;
    /// The index of the first-level item this one belongs to (its own at the first level).
    int colorIndex = 0;
    /// How many items a folded entry stands for; absent on every other item.
    std::optional<std::int64_t> groupCount;

    bool operator==(const VisualItem&) const = default;
};

} // namespace brevanto
