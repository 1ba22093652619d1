#pragma once
// The mind map of the current folder: the folder in the middle, three levels of its
// tree on rings around it, each node with its file, title and the number of the
// first-level node it descends from; and the marker under a point.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/FileNode.h"
#include "StorageVisualization/RadialTreeLayout.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace brevanto {

class MindMapScene {
public:
    struct Item {
        /// Where the item is and what it stands for, by node identifiers; links go to
        /// the item at its `parentIndex`.
        RadialTreeNode<std::int64_t> node;
        /// Absent for a folded node.
        std::optional<FileNode> file;
        QString title;
        /// The colour index: the number of the first-level node the item descends from.
        int topIndex = 0;

        bool operator==(const Item&) const = default;
    };

    MindMapScene(const VisualTree& tree, QSizeF size);

    /// The root first, then depth first.
    const std::vector<Item>& items() const { return items_; }

    /// The index of the item whose marker holds `point` (small markers within 8 points),
    /// the later one where markers overlap; none elsewhere.
    std::optional<std::size_t> hit(QPointF point) const;

private:
    std::vector<Item> items_;
    /// The layout's nodes, one per item, for the hit test.
    std::vector<RadialTreeNode<std::int64_t>> nodes_;
};

} // namespace brevanto
