#pragma once
// Scheduled cleanup: moves, without anybody reviewing them, the findings of the few rules
// that are safe to clear unattended, once the items have not changed for a day. Its
// fixed parts say how often a run is due, how long items must have rested and which
// rules may ever run so; one run detects with those rules, plans what is old enough
// under the protected-path policy and carries the plan out through the same journal as
// a reviewed cleanup, its confirmation marked scheduled so that every item is checked
// again for scheduled cleanup before it is planned and before it is moved.

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupError.h"
#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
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

    /// The installed application with a bundle identifier, absent when there is none.
    using ApplicationPath = std::function<std::optional<RawPath>(std::string_view bundleIdentifier)>;
    /// What a run ends with: its receipt, nothing when nothing was old enough to move, or
    /// the failure that stopped it.
    using Outcome = std::expected<std::optional<CleanupReceipt>, CleanupError>;

    /// Finds the candidates, as for the Cleanup page.
    CleanupDetector detector;
    /// Makes the plan under the cleanup scope and policy.
    CleanupPlanner planner;
    /// Carries the plan out.
    CleanupExecutor executor;

    ScheduledCleanup(CleanupDetector detector, CleanupPlanner planner, CleanupExecutor executor);

    /// One unattended run over the whole catalogue `rules` less the `disabled` ones, at
    /// `now`, with the applications running as it starts. Blocking. Fails with `safeMode`
    /// before anything is read; absent when no rule is eligible, nothing is old enough or
    /// the planner blocked everything; else the executor's receipt or its error, passed on
    /// unchanged. A cancelled token ends the run before it plans or moves anything, and
    /// the executor after the item it is moving.
    Outcome run(const std::vector<CleanupRule>& rules, const std::set<std::string>& disabled, Date now,
                const std::set<std::string>& runningBundleIDs, const ApplicationPath& applicationPath,
                const ScanCancellation& cancellation);

    /// The step of `run` that turns the detector's results into requests: only results of
    /// an eligible rule at its current version, none of whose required-inactive
    /// applications runs, and of those only findings unchanged for the quiet period and
    /// not named after a running application.
    static std::vector<CleanupRequest> requests(const std::vector<CleanupRuleResult>& results,
                                                const std::vector<CleanupRule>& eligible, Date now,
                                                const std::set<std::string>& runningBundleIDs,
                                                const ApplicationPath& applicationPath);

    /// The plan's title and every request's note.
    static constexpr std::string_view title = "Scheduled cleanup";
};

template <>
struct EnumNames<ScheduledCleanup::Interval> {
    static constexpr std::array<std::pair<ScheduledCleanup::Interval, std::string_view>, 2> values{{
        {ScheduledCleanup::Interval::daily, "daily"},
        {ScheduledCleanup::Interval::weekly, "weekly"},
    }};
};

} // namespace brevanto
