#pragma once
// Divides a rectangle into tiles whose areas are proportional to the weights of a flat list
// of items, by the squarified method: rows are laid along the shorter side of the space
// still free, and a row takes more items only while its worst aspect ratio does not get
// worse. Items too small to see, or past the tile budget, fold into one tile placed last.

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/ValueHash.h"
#include "StorageVisualization/LayoutContent.h"
#include "StorageVisualization/LayoutGeometry.h"
#include "StorageVisualization/LayoutIdentifier.h"
#include "StorageVisualization/LayoutSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <variant>
#include <vector>

namespace brevanto {

/// One item to place; an item of weight ≤ 0 is left out.
template <LayoutIdentifier Id>
struct WeightedItem {
    Id id{};
    std::int64_t weight = 0;

    bool operator==(const WeightedItem&) const = default;
};

/// The items that did not get a tile of their own, `count` of them.
struct TreemapAggregate {
    std::int64_t count = 0;

    bool operator==(const TreemapAggregate&) const = default;
};

template <LayoutIdentifier Id>
struct TreemapTile {
    using Content = std::variant<LayoutItem<Id>, TreemapAggregate>;

    Content content;
    /// The item's weight, or the summed weight of the folded items.
    std::int64_t weight = 0;
    LayoutRect rect;

    bool operator==(const TreemapTile&) const = default;
};

struct TreemapLayout {
    TreemapLayout() = delete;

    /// The tiles in placement order: the kept items heaviest first, then the folded tile if
    /// any, so at most `maximumTiles` + 1. Degenerate input gives no tiles.
    template <LayoutIdentifier Id>
    static std::vector<TreemapTile<Id>> tiles(const std::vector<WeightedItem<Id>>& items,
                                              const LayoutRect& rect, double minimumTileArea,
                                              std::int64_t maximumTiles);

private:
    template <LayoutIdentifier Id>
    struct Entry {
        typename TreemapTile<Id>::Content content;
        std::int64_t weight = 0;
    };

    template <LayoutIdentifier Id>
    static void squarify(const std::vector<Entry<Id>>& entries, double scale, const LayoutRect& rect,
                         std::vector<TreemapTile<Id>>& into);
};

template <LayoutIdentifier Id>
std::vector<TreemapTile<Id>> TreemapLayout::tiles(const std::vector<WeightedItem<Id>>& items,
                                                  const LayoutRect& rect, double minimumTileArea,
                                                  std::int64_t maximumTiles) {
    const auto kept = layout::heaviestFirst(items);
    const std::int64_t total = layout::weightSum(kept.begin(), kept.end());
    if (total <= 0 || !(rect.width > 0) || !(rect.height > 0))
        return {};
    // Square points per unit of weight, so that the scaled weights fill the rectangle.
    const double scale = (rect.height * rect.width) / static_cast<double>(total);

    std::vector<Entry<Id>> entries;
    entries.reserve(kept.size() + 1);
    std::int64_t ownTiles = 0;
    std::int64_t foldedCount = 0;
    std::int64_t foldedWeight = 0;
    for (const WeightedItem<Id>* item : kept) {
        // Sorted heaviest first, so the kept items are always a prefix of the list.
        if (ownTiles < maximumTiles && static_cast<double>(item->weight) * scale >= minimumTileArea) {
            entries.push_back({LayoutItem<Id>{item->id}, item->weight});
            ++ownTiles;
        } else {
            ++foldedCount;
            foldedWeight = saturatingAdd(foldedWeight, item->weight);
        }
    }
    if (foldedCount > 0)
        entries.push_back({TreemapAggregate{foldedCount}, foldedWeight});

    std::vector<TreemapTile<Id>> result;
    result.reserve(entries.size());
    squarify(entries, scale, rect, result);
    return result;
}

template <LayoutIdentifier Id>
void TreemapLayout::squarify(const std::vector<Entry<Id>>& entries, double scale, const LayoutRect& rect,
                             std::vector<TreemapTile<Id>>& into) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const auto areaOf = [scale](const Entry<Id>& entry) { return static_cast<double>(entry.weight) * scale; };
    const std::size_t count = entries.size();
    LayoutRect free = rect;
    std::size_t first = 0;
    while (first < count) {
        const double side = std::min(free.width, free.height);
        if (!(side > 0))
            return; // no free area is left: the entries not yet placed get no tile
        const double side2 = side * side;

        const double firstArea = areaOf(entries[first]);
        double sum = firstArea;
        double worst =
            firstArea > 0 ? std::max(std::max(firstArea / side2, side2 / firstArea), 0.0) : infinity;
        std::size_t end = first + 1; // one past the row's last entry
        while (end < count) {
            const double extended = areaOf(entries[end]) + sum;
            double extendedWorst = infinity;
            if (extended > 0) {
                const double extended2 = extended * extended;
                extendedWorst = 0;
                for (std::size_t k = first; k <= end; ++k) {
                    const double a = areaOf(entries[k]);
                    if (a > 0)
                        extendedWorst =
                            std::max(extendedWorst, std::max(side2 * a / extended2, extended2 / (side2 * a)));
                }
            }
            if (extendedWorst > worst)
                break;
            worst = extendedWorst;
            sum = extended;
            ++end;
        }

        const bool column = free.width >= free.height;
        const double extent = column ? free.width : free.height;
        // The last row takes all that is left, so rounding never leaves a sliver. Any other
        // row is as thick as its area needs, but never thicker than the space: when the
        // total stopped at INT64_MAX the areas add up to more than the rectangle.
        const double thickness = end == count ? extent : std::min(sum / side, extent);
        double offset = 0;
        for (std::size_t k = first; k < end; ++k) {
            const double length = k + 1 == end ? std::max(side - offset, 0.0)
                                  : sum > 0    ? areaOf(entries[k]) / sum * side
                                               : 0;
            const LayoutRect tile = column ? LayoutRect{free.x, free.y + offset, thickness, length}
                                           : LayoutRect{free.x + offset, free.y, length, thickness};
            into.push_back({entries[k].content, entries[k].weight, tile});
            offset += length;
        }
        free =
            column
                ? LayoutRect{free.x + thickness, free.y, std::max(free.width - thickness, 0.0), free.height}
                : LayoutRect{free.x, free.y + thickness, free.width, std::max(free.height - thickness, 0.0)};
        first = end;
    }
}

extern template std::vector<TreemapTile<std::int64_t>>
TreemapLayout::tiles<std::int64_t>(const std::vector<WeightedItem<std::int64_t>>&, const LayoutRect&, double,
                                   std::int64_t);

} // namespace brevanto

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::WeightedItem<Id>> {
    size_t operator()(const brevanto::WeightedItem<Id>& item) const noexcept {
        return brevanto::hashValues(item.id, item.weight);
    }
};

template <>
struct std::hash<brevanto::TreemapAggregate> {
    size_t operator()(const brevanto::TreemapAggregate& a) const noexcept {
        return brevanto::hashValues(a.count);
    }
};

template <brevanto::LayoutIdentifier Id>
struct std::hash<brevanto::TreemapTile<Id>> {
    size_t operator()(const brevanto::TreemapTile<Id>& tile) const noexcept {
        return brevanto::hashValues(tile.content, tile.weight, tile.rect);
    }
};
