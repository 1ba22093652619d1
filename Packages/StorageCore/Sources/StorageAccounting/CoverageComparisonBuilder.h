#pragma once
// Which folders the older of two scans of one scope could not read that the newer one
// could, which are new, and which persist.

#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageCoverageGap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto::CoverageComparisonBuilder {

/// Resolved and new paths listed, smallest in byte order first.
inline constexpr std::size_t sampleCount = 200;

/// The scans' gap counts are taken as given; their retained paths are compared as sets.
/// The dropped counts are the gaps each scan counted beyond the ones it retained.
CoverageComparison compare(std::int64_t olderScanID, std::optional<Date> olderFinishedAt,
                           std::int64_t olderGapCount, const std::vector<RawPath>& olderPaths,
                           std::int64_t newerScanID, std::optional<Date> newerFinishedAt,
                           std::int64_t newerGapCount, const std::vector<RawPath>& newerPaths,
                           std::int64_t olderDropped, std::int64_t newerDropped);

} // namespace brevanto::CoverageComparisonBuilder
