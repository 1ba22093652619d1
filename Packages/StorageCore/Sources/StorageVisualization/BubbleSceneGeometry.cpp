/*
 * Applies the bubble picture's fixed limits to the circle packing and looks up the bubble under a
 * point in the resulting list, whose order the lookup depends on.
 */
#include "StorageVisualization/BubbleSceneGeometry.h"

namespace brevanto {

std::vector<PackedCircle<std::int64_t>> BubbleSceneGeometry::circles(const PackNode<std::int64_t>& root,
                                                                     double width, double height) {
    return CirclePacking::circles(root, LayoutRect{0, 0, width, height}.insetBy(areaInset, areaInset),
                                  maxDepth, maxChildren, minimumRadius, padding);
}

std::optional<std::size_t> BubbleSceneGeometry::hit(const std::vector<PackedCircle<std::int64_t>>& circles,
                                                    LayoutPoint point) {
    // The test comes before the decrement, so the unsigned index runs from the last circle to 0
    // without wrapping.
    for (std::size_t i = circles.size(); i-- > 0;)
        if (circles[i].contains(point))
            return i;
    return std::nullopt;
}

} // namespace brevanto
