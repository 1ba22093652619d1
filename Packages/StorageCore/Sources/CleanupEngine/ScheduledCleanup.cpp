/*
 * Turns cleanup rules into one unattended move of rested items. A run filters the rules, detects
 * with those left, turns the findings into requests, plans them and hands the plan to the executor
 * with a confirmation it makes itself. Each step can only narrow what the one before it yielded,
 * and when nothing is left the run ends with an absent receipt, not an error. The last run time is
 * passed in by the caller, so the question whether a run is due is separate from the run itself.
 */
#include "CleanupEngine/ScheduledCleanup.h"

#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngine/PlanDigest.h"
#include "Scanner/TextRepair.h"

#include <algorithm>
#include <map>

namespace brevanto {

bool ScheduledCleanup::isDue(std::optional<Date> lastRun, Interval interval, Date now) {
    if (!lastRun)
        return true;
    // Reaching the interval exactly counts: after a daily run at second 0 the next is due at
    // 86400, not yet at 86399.
    if (now.secondsSince(*lastRun) >= seconds(interval))
        return true;
    // A last run ahead of `now` gives a negative difference, which the test above takes for "too
    // early". Without this line a clock set back by a month would hold up the runs for that month.
    return *lastRun > now;
}

std::vector<CleanupRule> ScheduledCleanup::eligibleRules(const std::vector<CleanupRule>& rules,
                                                         const std::set<std::string>& disabled) {
    std::vector<CleanupRule> out;
    for (const auto& rule : rules) {
        // Every condition must hold on its own, so a rule marked schedule eligible is still left
        // out when its risk or group does not fit.
        bool eligible = rule.preselected && rule.scheduleEligible &&
                        rule.group == CleanupRule::Group::safeToClear &&
                        (rule.risk == RiskLevel::lowRiskTransient || rule.risk == RiskLevel::rebuildable) &&
                        rule.selection != CleanupRule::Selection::projectArtifact &&
                        !CleanupRuleSet::problem(rule) && !disabled.contains(rule.id);
        if (eligible)
            out.push_back(rule);
    }
    return out;
}

ScheduledCleanup::ScheduledCleanup(CleanupDetector detector, CleanupPlanner planner, CleanupExecutor executor)
    : detector(std::move(detector))
    , planner(std::move(planner))
    , executor(std::move(executor)) {}

ScheduledCleanup::Outcome ScheduledCleanup::run(const std::vector<CleanupRule>& rules,
                                                const std::set<std::string>& disabled, Date now,
                                                const std::set<std::string>& runningBundleIDs,
                                                const ApplicationPath& applicationPath,
                                                const ScanCancellation& cancellation) {
    if (executor.scope.isSafeMode)
        return std::unexpected(CleanupError::safeMode());
    const std::vector<CleanupRule> eligible = eligibleRules(rules, disabled);
    if (eligible.empty())
        return std::nullopt;
    // Notes and partial marks stay behind: an item the detector could not see is simply
    // not moved.
    const std::vector<CleanupRuleResult> results = detector.detect(eligible);
    std::vector<CleanupRequest> asked = requests(results, eligible, now, runningBundleIDs, applicationPath);
    // The detector is not given the token, so a cancellation during detection takes effect here,
    // once it has returned.
    if (asked.empty() || cancellation.isCancelled())
        return std::nullopt;
    // The same `now` serves the age test, the plan and the confirmation, so all three agree on the
    // moment of the run.
    const CleanupPlan plan = planner.makePlan(std::string(title), std::move(asked), now);
    if (plan.items.empty() || cancellation.isCancelled())
        return std::nullopt;
    // Nobody reviews it: the confirmation is the plan's own, every item in, marked
    // scheduled.
    const CleanupConfirmation confirmation = confirmationOf(plan, now, {}, true);
    std::expected<CleanupReceipt, CleanupError> receipt = executor.run(plan, confirmation, cancellation);
    if (!receipt)
        return std::unexpected(std::move(receipt.error()));
    return std::optional<CleanupReceipt>(std::move(*receipt));
}

std::vector<CleanupRequest> ScheduledCleanup::requests(const std::vector<CleanupRuleResult>& results,
                                                       const std::vector<CleanupRule>& eligible, Date now,
                                                       const std::set<std::string>& runningBundleIDs,
                                                       const ApplicationPath& applicationPath) {
    std::map<std::string, std::int64_t> versions;
    // When two rules share an identifier, `emplace` keeps the first version, and results of the
    // other version are dropped below.
    for (const CleanupRule& rule : eligible)
        versions.emplace(rule.id, rule.version);
    // Folded rather than only lower-cased: what the item refusal compares, and it can
    // only find more of them running.
    std::set<std::string> running;
    for (const std::string& id : runningBundleIDs)
        running.insert(ProtectedPathPolicy::fold(id));

    std::vector<CleanupRequest> out;
    for (const CleanupRuleResult& result : results) {
        const CleanupRule& rule = result.rule;
        auto version = versions.find(rule.id);
        // With version 3 eligible, a result detected under version 2 is skipped with all its
        // findings.
        if (version == versions.end() || version->second != rule.version)
            continue;
        if (std::any_of(rule.requiresInactiveApps.begin(), rule.requiresInactiveApps.end(),
                        [&](const std::string& app) {
                            return runningBundleIDs.contains(app) ||
                                   running.contains(ProtectedPathPolicy::fold(app));
                        }))
            continue;
        for (const CleanupFinding& finding : result.findings) {
            // An unknown time counts as too fresh. With `now` at 200000, an item modified at
            // 113600 is exactly 86400 seconds old and passes, while one modified at 113601 waits.
            // A time in the future gives a negative age and waits too.
            if (!finding.modificationTime || now.secondsSince(*finding.modificationTime) < quietPeriod)
                continue;
            // A path without components has no name to compare with the running applications, so
            // it is never requested.
            if (finding.path.components().empty())
                continue;
            const std::string_view last = finding.path.lastComponent();
            const std::string name = ProtectedPathPolicy::fold(last);
            // The data of a running application named after it.
            if (std::any_of(running.begin(), running.end(), [&name](const std::string& app) {
                    // With "com.example.editor" running, that name and "com.example.editor.helper"
                    // match, but "com.example.editor2" does not, as the next character must be a
                    // dot. An empty identifier is a prefix of every name and would match each one
                    // that begins with a dot.
                    return !app.empty() &&
                           (name == app ||
                            (name.starts_with(app) && name.size() > app.size() && name[app.size()] == '.'));
                }))
                continue;
            CleanupRequest request;
            request.path = finding.path;
            request.origin = CleanupOrigin{CleanupOrigin::Rule{rule.id, rule.version}};
            request.risk = rule.risk;
            // Calling an empty `std::function` throws, hence the test. The lookup gets the item's
            // own name, unfolded, and not the applications the rule lists.
            if (applicationPath)
                request.mustNotBeRunning = applicationPath(repairedUTF8(last));
            request.notes = {std::string(title)};
            out.push_back(std::move(request));
        }
    }
    return out;
}

} // namespace brevanto
