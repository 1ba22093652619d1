#pragma once
// The items a scan could not read on one device, over all categories.

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/ScanModels.h"

#include <cstdint>

namespace brevanto {

inline std::int64_t unreadableTotal(const VolumeUsage& usage) {
    std::int64_t total = 0;
    for (const auto& [category, count] : usage.unreadableItems)
        total = saturatingAdd(total, count);
    return total;
}

} // namespace brevanto
