#include "CleanupEngine/ScheduledCleanup.h"

#include "CleanupEngine/CleanupRuleSet.h"

namespace brevanto {

bool ScheduledCleanup::isDue(std::optional<Date> lastRun, Interval interval, Date now) {
    if (!lastRun)
        return true;
    if (now.secondsSince(*lastRun) >= seconds(interval))
        return true;
    return *lastRun > now;
}

std::vector<CleanupRule> ScheduledCleanup::eligibleRules(const std::vector<CleanupRule>& rules,
                                                         const std::set<std::string>& disabled) {
    std::vector<CleanupRule> out;
    for (const auto& rule : rules) {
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

} // namespace brevanto
