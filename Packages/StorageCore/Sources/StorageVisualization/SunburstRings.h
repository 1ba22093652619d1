#pragma once
// The sunburst picture's geometry that needs no drawing library: the rings of a drawing
// area, the layout of the current folder in them, which ring and angle a point falls on,
// and the outline of one ring segment as radii, angles and bounding boxes, from which a
// pane makes its path.

#include "StorageVisualization/LayoutGeometry.h"
#include "StorageVisualization/SunburstLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

struct SunburstRings {
    /// The rings the picture shows, and the narrowest slice it draws on its own (about
    /// 0.19 % of a full turn).
    static constexpr int ringCount = 3;
    static constexpr double minimumAngle = 0.012;

    LayoutPoint center;
    /// The outer edge of the last ring.
    double radius = 0;
    /// The centre disc's radius; ring 1 starts here.
    double innerRadius = 0;
    double ringWidth = 0;

    /// The rings of a `width` × `height` drawing area: 4 points in from the shorter side,
    /// never smaller than 10 points, the centre disc 0.24 of the radius.
    static SunburstRings forArea(double width, double height);

    /// The current folder's arcs, its children on ring 1.
    static std::vector<SunburstArc<std::int64_t>> arcs(const SunburstNode<std::int64_t>& root);

    /// Where a point lies in layout terms.
    struct Position {
        /// The ring, from 1; beyond the last ring it keeps counting and matches no arc.
        int depth = 0;
        /// 0 straight up, growing clockwise, in [0, 2π).
        double angle = 0;

        bool operator==(const Position&) const = default;
    };

    /// The ring and angle of `point`; none inside the centre disc, which is not an arc.
    std::optional<Position> locate(LayoutPoint point) const;

    /// The index of the first arc in `arcs` under `point`, or none.
    std::optional<std::size_t> hit(const std::vector<SunburstArc<std::int64_t>>& arcs,
                                   LayoutPoint point) const;

    /// One ring segment's outline: an arc of `outerRadius` from `startAngle` to `endAngle`
    /// in the direction of growing angle, an arc of `innerRadius` back, then closed. Its
    /// angles count from three o'clock towards positive y, as drawing calls do; the bounds
    /// are the squares around the two circles.
    struct Segment {
        double innerRadius = 0;
        double outerRadius = 0;
        double startAngle = 0;
        double endAngle = 0;
        LayoutRect innerBounds;
        LayoutRect outerBounds;

        bool operator==(const Segment&) const = default;
    };

    /// The outline of ring `depth` between the layout angles `start` and `end`, one point in
    /// from either side of the ring, so that neighbouring rings show a two-point gap.
    Segment segment(int depth, double start, double end) const;

    bool operator==(const SunburstRings&) const = default;
};

} // namespace brevanto
