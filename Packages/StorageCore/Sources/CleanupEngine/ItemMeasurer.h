#pragma once
// Measuring the items cleanup finds: the bytes each occupies on disk, with the scanner,
// a few paths at a time.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace brevanto {

/// Measures a list of paths; a path that could not be measured is missing from the map.
using ItemMeasure = std::function<std::map<RawPath, ItemMeasurement>(const std::vector<RawPath>&)>;

/// Measures each distinct path once, at most `maxConcurrentScans` at a time, as the
/// application inventory's `FootprintMeasurer` does: a folder by a scan of it that stays
/// on its volume (hard links counted once, links not followed), any other object by its
/// own status. Never fails.
std::map<RawPath, ItemMeasurement> measureWithScanner(const std::vector<RawPath>& paths,
                                                      int maxConcurrentScans = 3);

} // namespace brevanto
