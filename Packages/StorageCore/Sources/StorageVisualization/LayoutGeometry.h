#pragma once
// Points and rectangles of the picture layouts, in points, origin at the top left and
// y growing downward. Coordinates are never rounded: neighbouring tiles share exact edges.

#include "StorageDomain/ValueHash.h"

#include <functional>

namespace brevanto {

struct LayoutPoint {
    double x = 0;
    double y = 0;

    bool operator==(const LayoutPoint&) const = default;
};

/// A rectangle by its minimum corner (the top left on screen) and its size.
struct LayoutRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double area() const { return width * height; }
    LayoutPoint center() const { return {x + width * 0.5, y + height * 0.5}; }
    /// Smaller by `dx` at the left and the right and by `dy` at the top and the bottom.
    LayoutRect insetBy(double dx, double dy) const {
        return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
    }

    bool operator==(const LayoutRect&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::LayoutPoint> {
    size_t operator()(const brevanto::LayoutPoint& p) const noexcept {
        return brevanto::hashValues(p.x, p.y);
    }
};

template <>
struct std::hash<brevanto::LayoutRect> {
    size_t operator()(const brevanto::LayoutRect& r) const noexcept {
        return brevanto::hashValues(r.x, r.y, r.width, r.height);
    }
};
