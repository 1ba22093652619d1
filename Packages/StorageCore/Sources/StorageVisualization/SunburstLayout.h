#pragma once
// Divides a full turn among the levels of a weighted tree: each child gets a slice of its
// parent's angle in proportion to its weight, one ring further out. Slices narrower than a
// minimum angle fold into one slice per parent. Angles run from 0 to 2π; the sunburst reads
// 0 as straight up and lets them grow clockwise.

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/ValueHash.h"
#include "StorageVisualization/LayoutContent.h"
#include "StorageVisualization/LayoutIdentifier.h"
#include "StorageVisualization/LayoutSupport.h"
#include "StorageVisualization/WeightedTreeNode.h"

#include <cstdint>
#include <functional>
#include <numbers>
#include <variant>
#include <vector>

namespace brevanto {

template <LayoutIdentifier Id>
struct SunburstArc {
    using Content = std::variant<LayoutItem<Id>, LayoutAggregate<Id>>;

    Content content;
    /// The ring: 1 for the root's children, 2 for theirs, and so on.
    int depth = 0;
    double startAngle = 0;
    /// Never below `startAngle`.
    double endAngle = 0;
    /// The node's weight, or the summed weight of the folded children.
    std::int64_t weight = 0;

    double span() const { return endAngle - startAngle; }
    /// Half-open, so a point on the boundary of two arcs belongs to the one starting there.
    bool contains(double angle, int ring) const {
        return ring == depth && startAngle <= angle && angle < endAngle;
    }

    bool operator==(const SunburstArc&) const = default;
};

struct SunburstLayout {
    SunburstLayout() = delete;

    /// The arcs depth first: each kept child, then its descendants, then the next child; a
    /// parent's folded slice after all its kept children and their descendants. The root
    /// itself gets no arc.
    template <LayoutIdentifier Id>
    static std::vector<SunburstArc<Id>> arcs(const SunburstNode<Id>& root, int maxDepth, double minimumAngle);

private:
    template <LayoutIdentifier Id>
    static void place(const std::vector<SunburstNode<Id>>& children, const Id& parentID,
                      std::int64_t parentWeight, double start, double span, int depth, int maxDepth,
                      double minimumAngle, std::vector<SunburstArc<Id>>& into);
};

template <LayoutIdentifier Id>
std::vector<SunburstArc<Id>> SunburstLayout::arcs(const SunburstNode<Id>& root, int maxDepth,
                                                  double minimumAngle) {
    std::vector<SunburstArc<Id>> result;
    if (root.weight < 1 || maxDepth < 1)
        return result;
    place(root.children, root.id, root.weight, 0.0, 2 * std::numbers::pi, 1, maxDepth, minimumAngle, result);
    return result;
}

template <LayoutIdentifier Id>
void SunburstLayout::place(const std::vector<SunburstNode<Id>>& children, const Id& parentID,
                           std::int64_t parentWeight, double start, double span, int depth, int maxDepth,
                           double minimumAngle, std::vector<SunburstArc<Id>>& into) {
    if (depth > maxDepth || parentWeight <= 0)
        return;
    const auto kept = layout::heaviestFirst(children);
    // Children that weigh less than their parent leave the end of its slice empty.
    const auto denominator =
        static_cast<double>(std::max(parentWeight, layout::weightSum(kept.begin(), kept.end())));

    layout::SliceCursor cursor(start, span);
    std::int64_t foldedCount = 0;
    std::int64_t foldedWeight = 0;
    for (const SunburstNode<Id>* child : kept) {
        const double angle = static_cast<double>(child->weight) * span / denominator;
        if (angle < minimumAngle) {
            ++foldedCount;
            foldedWeight = saturatingAdd(foldedWeight, child->weight);
            continue;
        }
        const auto [begin, end] = cursor.take(angle);
        into.push_back({LayoutItem<Id>{child->id}, depth, begin, end, child->weight});
        place(child->children, child->id, child->weight, begin, end - begin, depth + 1, maxDepth,
              minimumAngle, into);
    }
    if (foldedCount > 0) {
        const auto [begin, end] = cursor.take(span * static_cast<double>(foldedWeight) / denominator);
        into.push_back({LayoutAggregate<Id>{parentID, foldedCount}, depth, begin, end, foldedWeight});
    }
}

extern template std::vector<SunburstArc<std::int64_t>>
SunburstLayout::arcs<std::int64_t>(const SunburstNode<std::int64_t>&, int, double);

} // namespace brevanto

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::SunburstArc<Id>> {
    size_t operator()(const brevanto::SunburstArc<Id>& arc) const noexcept {
        return brevanto::hashValues(arc.content, arc.depth, arc.startAngle, arc.endAngle, arc.weight);
    }
};
