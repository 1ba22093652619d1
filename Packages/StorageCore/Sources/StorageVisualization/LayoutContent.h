#pragma once
// What one tile, arc, circle or radial node stands for: one input item, the root of the
// tree, or the children of one parent that were too many or too small to show apart.

#include "StorageDomain/ValueHash.h"
#include "StorageVisualization/LayoutIdentifier.h"

#include <cstdint>
#include <functional>

namespace brevanto {

template <LayoutIdentifier Id>
struct LayoutItem {
    Id id{};

    bool operator==(const LayoutItem&) const = default;
};

template <LayoutIdentifier Id>
struct LayoutRoot {
    Id id{};

    bool operator==(const LayoutRoot&) const = default;
};

/// `count` children of `parent` folded into one entry.
template <LayoutIdentifier Id>
struct LayoutAggregate {
    Id parent{};
    std::int64_t count = 0;

    bool operator==(const LayoutAggregate&) const = default;
};

} // namespace brevanto

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::LayoutItem<Id>> {
    size_t operator()(const brevanto::LayoutItem<Id>& c) const noexcept { return brevanto::hashValues(c.id); }
};

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::LayoutRoot<Id>> {
    size_t operator()(const brevanto::LayoutRoot<Id>& c) const noexcept { return brevanto::hashValues(c.id); }
};

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::LayoutAggregate<Id>> {
    size_t operator()(const brevanto::LayoutAggregate<Id>& c) const noexcept {
        return brevanto::hashValues(c.parent, c.count);
    }
};
