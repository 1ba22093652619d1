#pragma once
// The weighted tree that the ring, circle and radial layouts read: a node, its size and
// its children in any order. The sunburst and the radial tree call it `SunburstNode`, the
// circle packing `PackNode`; it is one type so that a scene builds one tree for any of them.

#include "StorageVisualization/LayoutIdentifier.h"

#include <cstdint>
#include <vector>

namespace brevanto {

template <LayoutIdentifier Id>
struct WeightedTreeNode {
    Id id{};
    std::int64_t weight = 0;
    std::vector<WeightedTreeNode> children;

    bool operator==(const WeightedTreeNode&) const = default;
};

template <LayoutIdentifier Id>
using SunburstNode = WeightedTreeNode<Id>;

template <LayoutIdentifier Id>
using PackNode = WeightedTreeNode<Id>;

} // namespace brevanto
