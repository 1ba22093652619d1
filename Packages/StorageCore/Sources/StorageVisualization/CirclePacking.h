#pragma once
// Draws a weighted tree as nested circles: a node's children are packed side by side inside
// its circle, each child's area in proportion to its weight, and their own children inside
// them again, down to a maximum depth. Children past a count limit, or too small to see,
// fold into one circle per parent.

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/ValueHash.h"
#include "StorageVisualization/LayoutContent.h"
#include "StorageVisualization/LayoutGeometry.h"
#include "StorageVisualization/LayoutIdentifier.h"
#include "StorageVisualization/LayoutSupport.h"
#include "StorageVisualization/WeightedTreeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace brevanto {

template <LayoutIdentifier Id>
struct PackedCircle {
    using Content = std::variant<LayoutItem<Id>, LayoutAggregate<Id>>;

    Content content;
    /// 1 for the root's children, 2 for theirs, and so on.
    int depth = 0;
    LayoutPoint center;
    double radius = 0;
    /// The node's weight, or the summed weight of the folded children.
    std::int64_t weight = 0;

    /// The rim counts as inside.
    bool contains(LayoutPoint p) const {
        const double dx = p.x - center.x;
        const double dy = p.y - center.y;
        return std::sqrt(dx * dx + dy * dy) <= radius;
    }

    bool operator==(const PackedCircle&) const = default;
};

struct CirclePacking {
    CirclePacking() = delete;

    /// The circles depth first: each circle directly followed by the circles inside it; a
    /// parent's folded circle after all its other children and their descendants. The root
    /// itself gets no circle.
    template <LayoutIdentifier Id>
    static std::vector<PackedCircle<Id>> circles(const PackNode<Id>& root, const LayoutRect& rect,
                                                 int maxDepth, std::int64_t maxChildren, double minimumRadius,
                                                 double padding);

private:
    /// A circle being packed, centred on the origin of its sibling group.
    struct Circle {
        double x = 0;
        double y = 0;
        double r = 0;
    };

    struct Limits {
        int maxDepth = 0;
        std::int64_t maxChildren = 0;
        double minimumRadius = 0;
        double padding = 0;
    };

    template <LayoutIdentifier Id>
    static void place(const std::vector<PackNode<Id>>& children, const Id& parentID, LayoutPoint center,
                      double radius, int depth, const Limits& limits, std::vector<PackedCircle<Id>>& into);

    /// Gives the circles centres side by side about the origin (the front-chain method of
    /// Wang, Wang, Dai and Wang, in list order, the group centred on its bounding box) and
    /// returns the radius of a circle about the origin that holds them all.
    static double packSiblings(std::vector<Circle>& circles);
    static void placed(Circle& circle, const Circle& tangentTo, const Circle& other);
    static double recenter(std::vector<Circle>& circles, const std::vector<std::size_t>& chain);
};

template <LayoutIdentifier Id>
std::vector<PackedCircle<Id>> CirclePacking::circles(const PackNode<Id>& root, const LayoutRect& rect,
                                                     int maxDepth, std::int64_t maxChildren,
                                                     double minimumRadius, double padding) {
    std::vector<PackedCircle<Id>> result;
    if (root.weight <= 0 || maxDepth <= 0 || !(rect.width > 0) || !(rect.height > 0))
        return result;
    const Limits limits{maxDepth, maxChildren, minimumRadius, padding};
    place(root.children, root.id, rect.center(), std::min(rect.width, rect.height) * 0.5 - padding, 1, limits,
          result);
    return result;
}

template <LayoutIdentifier Id>
void CirclePacking::place(const std::vector<PackNode<Id>>& children, const Id& parentID, LayoutPoint center,
                          double radius, int depth, const Limits& limits,
                          std::vector<PackedCircle<Id>>& into) {
    if (depth > limits.maxDepth || !(radius > limits.minimumRadius))
        return;
    const auto kept = layout::heaviestFirst(children);
    if (kept.empty())
        return;

    const auto limit = static_cast<std::size_t>(
        std::clamp<std::int64_t>(limits.maxChildren, 1, static_cast<std::int64_t>(kept.size())));
    // The children shown apart. Not named `slots`: Qt makes that word a macro in every file
    // that includes its object headers, and the application's scenes include this one.
    std::vector<const PackNode<Id>*> ownSlots(kept.begin(),
                                              kept.begin() + static_cast<std::ptrdiff_t>(limit));
    auto restCount = static_cast<std::int64_t>(kept.size() - limit);
    std::int64_t restWeight =
        layout::weightSum(kept.begin() + static_cast<std::ptrdiff_t>(limit), kept.end());

    // Pack, and while the smallest circle would be too small to see, move the smallest kept
    // child into the folded circle and pack again; one kept child always stays.
    std::vector<Circle> packed;
    double scale = 0;
    for (;;) {
        packed.clear();
        for (const PackNode<Id>* slot : ownSlots)
            packed.push_back({0, 0, std::sqrt(static_cast<double>(slot->weight))});
        if (restCount >= 1)
            packed.push_back({0, 0, std::sqrt(static_cast<double>(restWeight))});
        const double enclosing = packSiblings(packed);
        scale = enclosing > 0 ? radius / enclosing : 0;
        const double smallest =
            std::min_element(packed.begin(), packed.end(), [](const Circle& a, const Circle& b) {
                return a.r < b.r;
            })->r;
        if (smallest * scale >= limits.minimumRadius || ownSlots.size() < 2)
            break;
        ++restCount;
        restWeight = saturatingAdd(restWeight, ownSlots.back()->weight);
        ownSlots.pop_back();
    }

    for (std::size_t i = 0; i < packed.size(); ++i) {
        const LayoutPoint at{packed[i].x * scale + center.x, packed[i].y * scale + center.y};
        const double r = packed[i].r * scale;
        if (i < ownSlots.size()) {
            const PackNode<Id>& node = *ownSlots[i];
            into.push_back({LayoutItem<Id>{node.id}, depth, at, r, node.weight});
            place(node.children, node.id, at, r - limits.padding, depth + 1, limits, into);
        } else {
            into.push_back({LayoutAggregate<Id>{parentID, restCount}, depth, at, r, restWeight});
        }
    }
}

extern template std::vector<PackedCircle<std::int64_t>>
CirclePacking::circles<std::int64_t>(const PackNode<std::int64_t>&, const LayoutRect&, int, std::int64_t,
                                     double, double);

} // namespace brevanto

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::PackedCircle<Id>> {
    size_t operator()(const brevanto::PackedCircle<Id>& circle) const noexcept {
        return brevanto::hashValues(circle.content, circle.depth, circle.center, circle.radius,
                                    circle.weight);
    }
};
