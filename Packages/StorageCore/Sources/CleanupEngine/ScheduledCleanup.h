#pragma once
// The fixed parts of scheduled cleanup: how often a run is due, how long items must
// have rested, and which rules may ever run without anybody reviewing their findings.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/PolicyModels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

struct ScheduledCleanup {
    enum class Interval {
        daily,
        weekly,
    };

    /// An item modified less than this long before the run is left alone.
    static constexpr double quietPeriod = 86'400;

    static constexpr double seconds(Interval interval) {
        return interval == Interval::daily ? 86'400 : 604'800;
    }

    /// Due with no earlier run, once the interval has passed since the last one, and
    /// whenever the last run lies in the future (the clock was set back).
    static bool isDue(std::optional<Date> lastRun, Interval interval, Date now);

    /// The rules that may run unattended, in the given order: pre-ticked, schedule
    /// eligible, safe to clear, of low or rebuildable risk, no project artifacts, valid,
    /// and not turned off by the user.
    static std::vector<CleanupRule> eligibleRules(const std::vector<CleanupRule>& rules,
                                                  const std::set<std::string>& disabled);
};

template <>
struct EnumNames<ScheduledCleanup::Interval> {
    static constexpr std::array<std::pair<ScheduledCleanup::Interval, std::string_view>, 2> values{{
        {ScheduledCleanup::Interval::daily, "daily"},
        {ScheduledCleanup::Interval::weekly, "weekly"},
    }};
};

} // namespace brevanto
