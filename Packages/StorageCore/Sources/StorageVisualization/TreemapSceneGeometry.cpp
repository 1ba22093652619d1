/*
 * Works out the figures a treemap scene needs around its layout: the drawing rectangle, each
 * depth's fold limits, the room inside a folder tile and the weight no child explains. The
 * functions share the constants below and keep no state, so they can be called in any order.
 */
#include "StorageVisualization/TreemapSceneGeometry.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageVisualization/LayoutSupport.h"

namespace brevanto {

namespace {

constexpr double drawingMargin = 1;
constexpr double folderHeaderHeight = 16;
constexpr double headerMinimumTileHeight = 56;
constexpr double interiorInset = 2;
constexpr double nestingMinimumWidth = 48;
constexpr double nestingMinimumHeight = 40;
constexpr double interiorMinimumSide = 4;

} // namespace

TreemapLevelLimits TreemapLevelLimits::forDepth(int depth) {
    return depth == 1 ? TreemapLevelLimits{80, 300} : TreemapLevelLimits{40, 60};
}

LayoutRect treemapDrawingArea(double width, double height) {
    return LayoutRect{0, 0, width, height}.insetBy(drawingMargin, drawingMargin);
}

std::optional<TreemapFolderInterior> TreemapFolderInterior::of(const LayoutRect& tile) {
    const bool headed = tile.height >= headerMinimumTileHeight;
    const double top = headed ? folderHeaderHeight : interiorInset;
    // A 100 by 56 tile gets a header, leaving 96 by 38 at (x + 2, y + 16).
    const LayoutRect inner{tile.x + interiorInset, tile.y + top, tile.width - 2 * interiorInset,
                           tile.height - top - interiorInset};
    // Written as a negated conjunction so that a NaN side is rejected too.
    if (!(tile.width >= nestingMinimumWidth && tile.height >= nestingMinimumHeight &&
          inner.width > interiorMinimumSide && inner.height > interiorMinimumSide))
        return std::nullopt;
    return TreemapFolderInterior{headed ? folderHeaderHeight : 0, inner};
}

std::int64_t treemapUnlistedWeight(std::int64_t parentSize,
                                   const std::vector<WeightedItem<std::int64_t>>& children) {
    // Not clamped at zero: a parent of 100 whose children sum to 120 gives -20.
    return saturatingSubtract(parentSize, layout::weightSum(children.begin(), children.end()));
}

} // namespace brevanto
