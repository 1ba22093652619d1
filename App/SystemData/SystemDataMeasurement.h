#pragma once
// How the rule evaluation of a System Data pass measures the items it finds: through the
// stored scan first, and from disk only for what the scan does not hold, at most
// `diskLimit` paths a call so that one evaluation cannot walk the whole disk.

#include "CleanupEngine/ItemMeasurer.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"
#include "SystemDataInspector/LocationMeasurement.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brevanto::SystemDataMeasurement {

inline constexpr std::size_t diskLimit = 120;

using IndexMeasure = std::function<std::optional<LocationMeasurement>(const RawPath&)>;

/// The stored measurement of each path the scan holds readably, then, for the first
/// `diskLimit` of the others in list order, `disk`'s; the rest stay unmeasured.
std::map<RawPath, ItemMeasurement> measureItems(const std::vector<RawPath>& paths, const IndexMeasure& index,
                                                const ItemMeasure& disk);

} // namespace brevanto::SystemDataMeasurement
