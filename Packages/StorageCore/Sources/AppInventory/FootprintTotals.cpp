// An application's footprint summed by share, each byte charged once: a folder that
// holds other items of the footprint is charged only for what lies outside them.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

namespace {

// A path by its components, so that "/a//b" and "/a/b" are one place, as the
// component-wise prefix test sees them.
std::string placeOf(bool absolute, const std::vector<std::string_view>& components, size_t count) {
    std::string place = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            place.push_back('/');
        place.append(components[i]);
    }
    return place;
}

} // namespace

ApplicationFootprint::Totals
ApplicationFootprint::totals(const std::map<RawPath, ItemMeasurement>& measurements) const {
    // Each measured item's bytes are subtracted from its nearest container among the items
    // (the deepest of its folders that is one), so each byte is charged once; unmeasured
    // items still stand between as containers. Found by the folders above each item, not
    // by comparing every pair: a package's footprint has hundreds of items.
    std::unordered_map<std::string, size_t> byPlace;
    std::vector<std::vector<std::string_view>> components(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        components[i] = items[i].path.components();
        byPlace.try_emplace(placeOf(items[i].path.isAbsolute(), components[i], components[i].size()), i);
    }
    std::vector<std::int64_t> nested(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        auto measured = measurements.find(items[i].path);
        if (measured == measurements.end())
            continue;
        const bool absolute = items[i].path.isAbsolute();
        for (size_t count = components[i].size(); count-- > 0;) {
            if (count == 0 && !absolute)
                break; // a relative path lies in no folder of the items
            auto container = byPlace.find(placeOf(absolute, components[i], count));
            if (container == byPlace.end() || container->second == i)
                continue;
            nested[container->second] =
                saturatingAdd(nested[container->second], measured->second.allocatedBytes);
            break;
        }
    }

    Totals totals;
    for (size_t i = 0; i < items.size(); ++i) {
        auto measured = measurements.find(items[i].path);
        if (measured == measurements.end()) {
            ++totals.unmeasuredItems;
            continue;
        }
        if (!measured->second.isComplete)
            totals.isLowerBound = true;
        const std::int64_t charged =
            std::max<std::int64_t>(0, saturatingSubtract(measured->second.allocatedBytes, nested[i]));
        std::int64_t& share = totals.bytes[items[i].share()];
        share = saturatingAdd(share, charged);
    }
    return totals;
}

} // namespace brevanto
