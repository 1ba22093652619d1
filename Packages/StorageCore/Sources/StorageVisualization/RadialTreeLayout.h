#pragma once
// Draws a weighted tree as a node-link diagram about a centre: the root in the middle, each
// level on a circle further out, every node at the middle of the angular slice its weight
// earns within its parent's slice, with a marker whose area grows with its share of the
// root. Children past a count limit or below a minimum angle fold into one node per parent.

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
#include <numbers>
#include <optional>
#include <variant>
#include <vector>

namespace brevanto {

template <LayoutIdentifier Id>
struct RadialTreeNode {
    using Content = std::variant<LayoutRoot<Id>, LayoutItem<Id>, LayoutAggregate<Id>>;

    Content content;
    /// 0 for the root, 1 for its children, and so on.
    int depth = 0;
    LayoutPoint position;
    /// The radius of the node's marker.
    double radius = 0;
    /// The direction from the centre: 0 up, growing clockwise on screen; 0 for the root.
    double angle = 0;
    /// The node's weight, or the summed weight of the folded children.
    std::int64_t weight = 0;
    /// The parent's index in the result, always an earlier entry; absent only for the root.
    std::optional<std::int64_t> parentIndex;

    bool operator==(const RadialTreeNode&) const = default;
};

struct RadialTreeLayout {
    RadialTreeLayout() = delete;

    /// The root first, then the others depth first: each kept child directly followed by its
    /// descendants, a parent's folded node after all its kept children and their descendants.
    template <LayoutIdentifier Id>
    static std::vector<RadialTreeNode<Id>> nodes(const SunburstNode<Id>& root, const LayoutRect& rect,
                                                 int maxDepth, std::int64_t maxChildren, double minimumAngle,
                                                 double maximumMarker, double minimumMarker);

    /// The distance between two levels: the rectangle's inner half-size less the root's
    /// marker, shared among the levels, at least one point.
    static double ringStep(const LayoutRect& rect, int maxDepth, double maximumMarker) {
        return std::max((std::min(rect.width, rect.height) * 0.5 - maximumMarker) / std::max(maxDepth, 1),
                        1.0);
    }

private:
    /// One call's geometry and limits, read by every level it places.
    template <LayoutIdentifier Id>
    struct Placement {
        LayoutPoint center;
        double ringStep = 0;
        int maxDepth = 0;
        std::int64_t maxChildren = 0;
        double minimumAngle = 0;
        double maximumMarker = 0;
        double minimumMarker = 0;
        std::int64_t rootWeight = 0;
        std::vector<RadialTreeNode<Id>>& result;

        void place(const std::vector<SunburstNode<Id>>& children, const Id& parentID,
                   std::int64_t parentIndex, std::int64_t parentWeight, double start, double span, int depth);
        LayoutPoint at(double distance, double angle) const {
            return {center.x + distance * std::sin(angle), center.y - distance * std::cos(angle)};
        }
        /// Markers compare with the root, so they shrink level by level as shares of the whole.
        double marker(std::int64_t weight) const {
            return std::max(minimumMarker, maximumMarker * std::sqrt(static_cast<double>(weight) /
                                                                     static_cast<double>(rootWeight)));
        }
    };
};

template <LayoutIdentifier Id>
std::vector<RadialTreeNode<Id>> RadialTreeLayout::nodes(const SunburstNode<Id>& root, const LayoutRect& rect,
                                                        int maxDepth, std::int64_t maxChildren,
                                                        double minimumAngle, double maximumMarker,
                                                        double minimumMarker) {
    std::vector<RadialTreeNode<Id>> result;
    if (root.weight <= 0 || !(rect.width > 0) || !(rect.height > 0))
        return result;
    Placement<Id> placement{rect.center(), ringStep(rect, maxDepth, maximumMarker),
                            maxDepth,      maxChildren,
                            minimumAngle,  maximumMarker,
                            minimumMarker, root.weight,
                            result};
    result.push_back(
        {LayoutRoot<Id>{root.id}, 0, placement.center, maximumMarker, 0.0, root.weight, std::nullopt});
    placement.place(root.children, root.id, 0, root.weight, 0.0, 2 * std::numbers::pi, 1);
    return result;
}

template <LayoutIdentifier Id>
void RadialTreeLayout::Placement<Id>::place(const std::vector<SunburstNode<Id>>& children, const Id& parentID,
                                            std::int64_t parentIndex, std::int64_t parentWeight, double start,
                                            double span, int depth) {
    if (depth > maxDepth || parentWeight <= 0)
        return;
    const auto kept = layout::heaviestFirst(children);
    const auto denominator =
        static_cast<double>(std::max(layout::weightSum(kept.begin(), kept.end()), parentWeight));
    const double distance = depth * ringStep;

    layout::SliceCursor cursor(start, span);
    std::int64_t foldedCount = 0;
    std::int64_t foldedWeight = 0;
    std::int64_t k = 0;
    for (const SunburstNode<Id>* child : kept) {
        const double angle = span * static_cast<double>(child->weight) / denominator;
        if (k++ < maxChildren && angle >= minimumAngle) {
            const auto [begin, end] = cursor.take(angle);
            const double mid = begin + (end - begin) / 2;
            const auto index = static_cast<std::int64_t>(result.size());
            result.push_back({LayoutItem<Id>{child->id}, depth, at(distance, mid), marker(child->weight), mid,
                              child->weight, parentIndex});
            place(child->children, child->id, index, child->weight, begin, end - begin, depth + 1);
        } else {
            ++foldedCount;
            foldedWeight = saturatingAdd(foldedWeight, child->weight);
        }
    }
    if (foldedCount > 0) {
        const auto [begin, end] = cursor.take(span * static_cast<double>(foldedWeight) / denominator);
        const double mid = begin + (end - begin) / 2;
        result.push_back({LayoutAggregate<Id>{parentID, foldedCount}, depth, at(distance, mid),
                          marker(foldedWeight), mid, foldedWeight, parentIndex});
    }
}

extern template std::vector<RadialTreeNode<std::int64_t>>
RadialTreeLayout::nodes<std::int64_t>(const SunburstNode<std::int64_t>&, const LayoutRect&, int, std::int64_t,
                                      double, double, double);

} // namespace brevanto

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::RadialTreeNode<Id>> {
    size_t operator()(const brevanto::RadialTreeNode<Id>& node) const noexcept {
        return brevanto::hashValues(node.content, node.depth, node.position, node.radius, node.angle,
                                    node.weight, node.parentIndex);
    }
};
