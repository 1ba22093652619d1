#pragma once
// The treemap picture's geometry that needs no drawing library: the drawing area, the fold
// limits of each level, where a folder tile's nested tiles go, and the part of a folder's
// size that its listed children leave unaccounted for.

#include "StorageVisualization/LayoutGeometry.h"
#include "StorageVisualization/TreemapLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

/// The tile limits of one level: tiles below `minimumTileArea` square points, and those past
/// the first `maximumTiles`, share one folded tile.
struct TreemapLevelLimits {
    double minimumTileArea = 0;
    std::int64_t maximumTiles = 0;

    /// 80 square points and 300 tiles for the current folder's children, 40 and 60 below.
    static TreemapLevelLimits forDepth(int depth);

    bool operator==(const TreemapLevelLimits&) const = default;
};

/// The drawing area of `width` × `height` points less a one-point margin on every side.
LayoutRect treemapDrawingArea(double width, double height);

/// Where a folder tile shows its own children.
struct TreemapFolderInterior {
    /// The tile's header as drawn: 16 points on a tile at least 56 high, else none (0).
    double headerHeight = 0;
    /// The nested tiles' rectangle: 2 points in from the sides and the bottom, and below a
    /// 16-point header, or 2 points below the top when there is no header.
    LayoutRect inner;

    /// The interior of a folder tile at `tile`, or none when the tile is too small to show
    /// anything inside (narrower than 48 or lower than 40 points, or no more than 4 points
    /// of room left inside).
    static std::optional<TreemapFolderInterior> of(const LayoutRect& tile);

    bool operator==(const TreemapFolderInterior&) const = default;
};

/// The parent's size less the summed weights of its listed children, both at the limits of
/// Int64 rather than past them; a result below 1 means the children account for all of it.
std::int64_t treemapUnlistedWeight(std::int64_t parentSize,
                                   const std::vector<WeightedItem<std::int64_t>>& children);

} // namespace brevanto
