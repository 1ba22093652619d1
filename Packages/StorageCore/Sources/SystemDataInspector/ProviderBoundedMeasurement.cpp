/*
 * Finds sizes for a provider's paths from two sources: answers from the index are collected first,
 * and a candidate still without one is measured by a walk of its own. Both feed one map, from
 * which paths of unknown size are missing, so absence means unknown rather than zero.
 */
#include "SystemDataInspector/ProviderBoundedMeasurement.h"

#include "AppInventory/FootprintMeasurer.h"

namespace brevanto {

ProviderBoundedMeasurement::ProviderBoundedMeasurement(ItemMeasure measurer)
    : measurer_(std::move(measurer)) {}

ItemMeasure ProviderBoundedMeasurement::scannerMeasure() {
    return [](const std::vector<RawPath>& paths) {
        return FootprintMeasurer(maxConcurrentScans).measure(paths, std::make_shared<ScanCancellation>());
    };
}

std::optional<std::int64_t> ProviderBoundedMeasurement::measure(const RawPath& path) const {
    std::map<RawPath, ItemMeasurement> measured = measurer_({path});
    auto found = measured.find(path);
    if (found == measured.end() || !found->second.isComplete)
        return std::nullopt;
    return found->second.allocatedBytes;
}

std::map<RawPath, std::int64_t> providerSizes(const std::vector<RawPath>& candidates,
                                              const IndexedSize& indexed,
                                              const ProviderBoundedMeasurement& walk) {
    std::map<RawPath, std::int64_t> sizes;
    // An empty function stands for no open index; calling it would throw, so every candidate goes
    // to the walk instead.
    if (indexed)
        for (const RawPath& path : candidates)
            if (std::optional<std::int64_t> bytes = indexed(path))
                sizes.emplace(path, *bytes);
    for (const RawPath& path : candidates)
        if (!sizes.contains(path))
            if (std::optional<std::int64_t> bytes = walk.measure(path))
                sizes.emplace(path, *bytes);
    return sizes;
}

} // namespace brevanto
