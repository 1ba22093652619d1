#pragma once
// The mind map's geometry that needs no drawing library: the radial layout of the current
// folder in a drawing area, which marker lies under a point, and the colour index of every
// node (the first-level node it descends from).

#include "StorageVisualization/LayoutGeometry.h"
#include "StorageVisualization/RadialTreeLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

struct MindMapSceneGeometry {
    MindMapSceneGeometry() = delete;

    /// Room for titles beside the outermost markers, and above and below them.
    static constexpr double horizontalInset = 60;
    static constexpr double verticalInset = 20;
    static constexpr int maxDepth = 3;
    static constexpr std::int64_t maxChildren = 12;
    static constexpr double minimumAngle = 0.05;
    static constexpr double maximumMarker = 26;
    static constexpr double minimumMarker = 3;
    /// Markers smaller than this are still hit this far from their centre.
    static constexpr double minimumHitRadius = 8;

    /// The drawing area less its insets, where the layout places the nodes.
    static LayoutRect layoutArea(double width, double height);

    /// The nodes of the current folder's tree in a `width` × `height` drawing area.
    static std::vector<RadialTreeNode<std::int64_t>> nodes(const SunburstNode<std::int64_t>& root,
                                                           double width, double height);

    /// The index of the node whose marker holds `point`; where markers overlap, the later
    /// one wins.
    static std::optional<std::size_t> hit(const std::vector<RadialTreeNode<std::int64_t>>& nodes,
                                          LayoutPoint point);

    /// Per node, in order: first-level nodes (kept or folded) are numbered 0, 1, 2, … as
    /// they come; any deeper node takes its parent's number; the root takes 0.
    static std::vector<std::int64_t> topIndices(const std::vector<RadialTreeNode<std::int64_t>>& nodes);
};

} // namespace brevanto
