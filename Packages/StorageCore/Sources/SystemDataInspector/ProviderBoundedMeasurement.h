#pragma once
// The size of a provider's path that the scan index does not know, from a fresh walk of
// it, and the map of known sizes a provider pass is given: from the index where it knows
// a path, else from such a walk.

#include "CleanupEngine/ItemMeasurer.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brevanto {

class ProviderBoundedMeasurement {
public:
    /// Scans of one measurement at once.
    static constexpr int maxConcurrentScans = 3;

    /// Measures with the inventory's footprint measurer; a test passes its own.
    explicit ProviderBoundedMeasurement(ItemMeasure measurer = scannerMeasure());

    /// The allocated bytes of the path; absent when it could not be measured, and when
    /// the walk did not read all of it: a lower bound would pass for the size.
    std::optional<std::int64_t> measure(const RawPath& path) const;

    static ItemMeasure scannerMeasure();

private:
    ItemMeasure measurer_;
};

/// Allocated bytes the index holds for a path; absent when it holds none.
using IndexedSize = std::function<std::optional<std::int64_t>(const RawPath&)>;

/// The known sizes of `candidates`: each one `indexed` knows (when a scan index is open),
/// then each still missing from one walk after another, in list order. Paths neither
/// knows are left out.
std::map<RawPath, std::int64_t> providerSizes(const std::vector<RawPath>& candidates,
                                              const IndexedSize& indexed,
                                              const ProviderBoundedMeasurement& walk);

} // namespace brevanto
