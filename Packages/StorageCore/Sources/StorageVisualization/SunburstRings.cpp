/*
 * Sizes the sunburst's rings for a drawing area and converts between screen points, layout angles
 * and segment outlines. The sizes set by forArea are what locate and segment calculate with. A hit
 * goes through locate first, then searches the arcs by ring and angle.
 */
#include "StorageVisualization/SunburstRings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brevanto {

namespace {

constexpr double areaMargin = 4;
constexpr double minimumRadius = 10;
constexpr double centreShare = 0.24;
constexpr double ringGap = 1;

LayoutRect boundsOf(LayoutPoint center, double radius) {
    return {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
}

} // namespace

SunburstRings SunburstRings::forArea(double width, double height) {
    SunburstRings rings;
    rings.radius = std::max(std::min(width, height) * 0.5 - areaMargin, minimumRadius);
    rings.innerRadius = rings.radius * centreShare;
    // An area of 208 × 300 gives radius 100, centre disc 24 and rings 76 / 3 ≈ 25.33 wide.
    rings.ringWidth = (rings.radius - rings.innerRadius) / ringCount;
    rings.center = {width * 0.5, height * 0.5};
    return rings;
}

std::vector<SunburstArc<std::int64_t>> SunburstRings::arcs(const SunburstNode<std::int64_t>& root) {
    return SunburstLayout::arcs(root, ringCount, minimumAngle);
}

std::optional<SunburstRings::Position> SunburstRings::locate(LayoutPoint point) const {
    const double dx = point.x - center.x;
    const double dy = point.y - center.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance < innerRadius)
        return std::nullopt;
    // With those sizes a distance of 60 gives 36 / 25.33 ≈ 1.42, cut to 1, hence ring 2.
    const auto ring = static_cast<int>(std::trunc((distance - innerRadius) / ringWidth));
    // atan2 counts from three o'clock; the layout counts from twelve, clockwise on screen.
    double angle = std::atan2(dy, dx) + std::numbers::pi / 2;
    // Only the upper left quarter comes out negative; arcs start at 0, so without the added turn
    // nothing there would match.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    return Position{ring + 1, angle};
}

std::optional<std::size_t> SunburstRings::hit(const std::vector<SunburstArc<std::int64_t>>& arcs,
                                              LayoutPoint point) const {
    const auto position = locate(point);
    if (!position)
        return std::nullopt;
    // The drawn gap is not taken out here: a point inside it still hits the ring it falls in.
    const auto found = std::find_if(arcs.begin(), arcs.end(), [&](const SunburstArc<std::int64_t>& arc) {
        return arc.contains(position->angle, position->depth);
    });
    if (found == arcs.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - arcs.begin());
}

SunburstRings::Segment SunburstRings::segment(int depth, double start, double end) const {
    Segment segment;
    // At radius 100, ring 1 runs from 25 to 48.33 and ring 2 starts at 50.33.
    segment.innerRadius = (depth - 1) * ringWidth + innerRadius + ringGap;
    segment.outerRadius = segment.innerRadius + ringWidth - 2 * ringGap;
    segment.startAngle = start - std::numbers::pi / 2;
    segment.endAngle = end - std::numbers::pi / 2;
    segment.innerBounds = boundsOf(center, segment.innerRadius);
    segment.outerBounds = boundsOf(center, segment.outerRadius);
    return segment;
}

} // namespace brevanto
