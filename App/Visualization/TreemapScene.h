#pragma once
// The treemap of the current folder: its listed children as tiles and, inside every
// folder tile large enough, that folder's listed children. Space the listed children do
// not account for becomes an "Other items" tile; children too small or too many for a
// level fold into one tile that counts them.

#include "Explorer/ExplorerRecords.h"
#include "StorageVisualization/LayoutGeometry.h"
#include "Visualization/VisualItem.h"

#include <QSizeF>
#include <optional>
#include <vector>

namespace brevanto {

struct TreemapTileShape {
    VisualItem item;
    /// The tile's place in the drawing area, origin at the top left.
    LayoutRect rect;
    /// Only on a folder tile that holds nested tiles: 16 on a tile at least 56 points
    /// high, else 0.
    std::optional<double> headerHeight;

    bool operator==(const TreemapTileShape&) const = default;
};

struct TreemapScene {
    TreemapScene() = delete;

    static inline const QString otherItemsTitle = QStringLiteral("Other items");

    /// The tiles in drawing order: each first-level tile directly followed by the tiles
    /// nested in it, so that they paint over their folder.
    static std::vector<TreemapTileShape> build(const VisualTree& tree, QSizeF size);
};

} // namespace brevanto
