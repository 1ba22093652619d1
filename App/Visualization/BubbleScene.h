#pragma once
// The bubbles of the current folder: its children packed as circles, theirs inside
// them, three levels deep, each with its node, title and the index of the first-level
// child it lies in; and the bubble under a point.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/FileNode.h"
#include "StorageVisualization/CirclePacking.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace brevanto {

class BubbleScene {
public:
    struct Bubble {
        /// Where the bubble is and what it stands for, by node identifiers.
        PackedCircle<std::int64_t> circle;
        /// Absent for a folded circle.
        std::optional<FileNode> node;
        QString title;
        /// The index, in the current folder's listed children, of the child the bubble
        /// lies in.
        int topIndex = 0;
        /// The node has listed children that a level below could show.
        bool hasChildren = false;

        bool operator==(const Bubble&) const = default;
    };

    BubbleScene(const VisualTree& tree, QSizeF size);

    /// In packing order: each bubble directly followed by the bubbles inside it.
    const std::vector<Bubble>& bubbles() const { return bubbles_; }

    /// The innermost bubble under `point`, or none.
    const Bubble* hit(QPointF point) const;

private:
    std::vector<Bubble> bubbles_;
    /// The packing's circles, one per bubble, for the hit test.
    std::vector<PackedCircle<std::int64_t>> circles_;
};

} // namespace brevanto
