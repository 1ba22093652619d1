// An application's footprint summed by share, each byte charged once: a folder that
// holds other items of the footprint is charged only for what lies outside them.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto {

namespace {

// Whether `outer` strictly contains `inner`, component by component.
bool strictlyContains(const RawPath& outer, const RawPath& inner) {
    return outer != inner && outer.isPrefix(inner);
}

} // namespace

ApplicationFootprint::Totals
ApplicationFootprint::totals(const std::map<RawPath, ItemMeasurement>& measurements) const {
    Totals totals;
    for (const FootprintItem& item : items) {
        auto measured = measurements.find(item.path);
        if (measured == measurements.end()) {
            ++totals.unmeasuredItems;
            continue;
        }
        if (!measured->second.isComplete)
            totals.isLowerBound = true;

        // Subtract the items nested directly inside, each deeper one being inside its own
        // nearest container; unmeasured items still stand between as containers.
        std::int64_t nested = 0;
        for (const FootprintItem& inner : items) {
            if (!strictlyContains(item.path, inner.path))
                continue;
            const bool direct = std::none_of(items.begin(), items.end(), [&](const FootprintItem& between) {
                return strictlyContains(item.path, between.path) &&
                       strictlyContains(between.path, inner.path);
            });
            if (!direct)
                continue;
            if (auto innerMeasured = measurements.find(inner.path); innerMeasured != measurements.end())
                nested = saturatingAdd(nested, innerMeasured->second.allocatedBytes);
        }
        const std::int64_t charged =
            std::max<std::int64_t>(0, saturatingSubtract(measured->second.allocatedBytes, nested));
        std::int64_t& share = totals.bytes[item.share()];
        share = saturatingAdd(share, charged);
    }
    return totals;
}

} // namespace brevanto
