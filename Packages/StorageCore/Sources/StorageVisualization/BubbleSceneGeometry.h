#pragma once
// The bubble picture's geometry that needs no drawing library: the packing of the current
// folder into a drawing area, and which bubble lies under a point.

#include "StorageVisualization/CirclePacking.h"
#include "StorageVisualization/LayoutGeometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

struct BubbleSceneGeometry {
    BubbleSceneGeometry() = delete;

    static constexpr double areaInset = 4;
    static constexpr int maxDepth = 3;
    static constexpr std::int64_t maxChildren = 80;
    static constexpr double minimumRadius = 2.5;
    static constexpr double padding = 3;

    /// The circles of the current folder's tree in a `width` × `height` drawing area.
    static std::vector<PackedCircle<std::int64_t>> circles(const PackNode<std::int64_t>& root, double width,
                                                           double height);

    /// The index of the innermost circle under `point`: circles inside a circle come after
    /// it, so the last one that holds the point wins.
    static std::optional<std::size_t> hit(const std::vector<PackedCircle<std::int64_t>>& circles,
                                          LayoutPoint point);
};

} // namespace brevanto
