#pragma once
// How far a volume's own attributes and the disk layout disagree on its consumption.

#include "StorageDomain/SaturatingArithmetic.h"

#include <cstdint>
#include <utility>

namespace brevanto::VolumeUsageAgreement {

/// The attributes' figure minus the layout's, and that difference as a fraction of the
/// layout's figure (0 when the layout's figure is 0).
inline std::pair<std::int64_t, double> compare(std::int64_t attributesBytes, std::int64_t layoutBytes) {
    std::int64_t difference = saturatingSubtract(attributesBytes, layoutBytes);
    double relative =
        layoutBytes == 0 ? 0.0 : static_cast<double>(difference) / static_cast<double>(layoutBytes);
    return {difference, relative};
}

} // namespace brevanto::VolumeUsageAgreement
