/*
 * Runs the radial layout with the mind map's fixed limits and reads its node list back for hits
 * and colours. Both readers rely on the layout's order, with parents before children.
 */
#include "StorageVisualization/MindMapSceneGeometry.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

LayoutRect MindMapSceneGeometry::layoutArea(double width, double height) {
    // A width up to 120 or a height up to 40 leaves nothing inside the insets, and the layout then
    // returns no nodes.
    return LayoutRect{0, 0, width, height}.insetBy(horizontalInset, verticalInset);
}

std::vector<RadialTreeNode<std::int64_t>> MindMapSceneGeometry::nodes(const SunburstNode<std::int64_t>& root,
                                                                      double width, double height) {
    return RadialTreeLayout::nodes(root, layoutArea(width, height), maxDepth, maxChildren, minimumAngle,
                                   maximumMarker, minimumMarker);
}

std::optional<std::size_t> MindMapSceneGeometry::hit(const std::vector<RadialTreeNode<std::int64_t>>& nodes,
                                                     LayoutPoint point) {
    // The test comes before the decrement, so an empty list never enters the body.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const double dx = point.x - nodes[i].position.x;
        const double dy = point.y - nodes[i].position.y;
        if (std::sqrt(dx * dx + dy * dy) <= std::max(nodes[i].radius, minimumHitRadius))
            return i;
    }
    return std::nullopt;
}

std::vector<std::int64_t>
MindMapSceneGeometry::topIndices(const std::vector<RadialTreeNode<std::int64_t>>& nodes) {
    std::vector<std::int64_t> indices;
    indices.reserve(nodes.size());
    std::int64_t counter = 0;
    // One pass is enough because parents come first: depths 0, 1, 2, 1 give 0, 0, 0, 1.
    for (const auto& node : nodes) {
        if (node.depth == 1)
            indices.push_back(counter++);
        else if (node.parentIndex && *node.parentIndex >= 0 &&
                 *node.parentIndex < static_cast<std::int64_t>(indices.size()))
            indices.push_back(indices[static_cast<std::size_t>(*node.parentIndex)]);
        else
            indices.push_back(0);
    }
    return indices;
}

} // namespace brevanto
