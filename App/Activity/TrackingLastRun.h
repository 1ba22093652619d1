#pragma once
// The record of the last background rescan: when it ended, how long it ran, the files
// its scans counted, the program's memory around it and how it ended. Kept in the
// preferences store as JSON under "TrackingLastRun".

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevanto {

struct TrackingLastRun {
    /// Every scan of the run finished completed without a coverage gap.
    static inline const std::string completed = "completed";
    /// Some scan ended otherwise, or with a gap, or the run stopped early at a cancelled
    /// scan, leaving folders unscanned.
    static inline const std::string partial = "partial";
    /// The rescan was refused for a folder after others were rescanned.
    static inline const std::string postponed = "postponed";

    Date finishedAt{};
    double seconds = 0;
    std::int64_t files = 0;
    /// The highest footprint sampled during the run, in bytes.
    std::optional<std::int64_t> peakFootprint{};
    /// The footprint just before the run, in bytes.
    std::optional<std::int64_t> footprintBefore{};
    std::string state = completed;

    bool operator==(const TrackingLastRun&) const = default;
};

/// "finishedAt" in seconds since 2001-01-01 UTC, "seconds", "files", "peakFootprint" and
/// "footprintBefore" (left out when absent), "state"; other keys are ignored.
void to_json(Json& j, const TrackingLastRun& run);
void from_json(const Json& j, TrackingLastRun& run);

} // namespace brevanto
