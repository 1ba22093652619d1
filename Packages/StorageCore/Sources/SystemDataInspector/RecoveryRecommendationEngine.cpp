/*
 * Turns recovery candidates into the sorted list of opportunities and picks a heading for each.
 * Candidates pass through `RecoveryEstimator` twice, first collapsed together and then estimated
 * one by one, and those with no rule, no recoverable byte or a protected path drop out. The rule
 * supplies the wording and risk, while the caller's running set, names and owners supply the state
 * of the machine. Whether an application must quit is settled once per candidate and then steers
 * the disposition, the sort order and the heading that `group` returns.
 */
#include "SystemDataInspector/RecoveryRecommendationEngine.h"

#include "StorageAccounting/StorageAttributionResolver.h"

#include <algorithm>

namespace brevanto::RecoveryRecommendationEngine {

std::vector<RecoveryOpportunity> opportunities(const std::vector<RecoveryEstimator::Candidate>& candidates,
                                               const std::set<std::string>& runningBundleIDs,
                                               const std::map<std::string, std::string>& appNames,
                                               const std::map<RawPath, std::string>& owners) {
    std::vector<RecoveryOpportunity> out;
    for (const RecoveryEstimator::Candidate& candidate : RecoveryEstimator::collapse(candidates)) {
        if (!candidate.rule)
            continue;
        const CleanupRule& rule = *candidate.rule;
        RecoveryEstimate estimate = RecoveryEstimator::estimate(candidate);
        // An absent maximum counts as nothing to offer, the same as 0 or a negative one, so every
        // opportunity built below holds a maximum of at least 1.
        if (!estimate.maximumRecoverableBytes || *estimate.maximumRecoverableBytes < 1 ||
            candidate.isProtectedDescendant)
            continue;
        // One running application out of those the rule names is enough. `RuleCandidateBuilder`
        // leaves `requiresQuit` false, so for its candidates the running set alone decides.
        const bool mustQuit =
            candidate.requiresQuit ||
            std::any_of(rule.requiresInactiveApps.begin(), rule.requiresInactiveApps.end(),
                        [&](const std::string& app) { return runningBundleIDs.contains(app); });
        std::vector<std::string> names;
        // Keeps the rule's order, so the front name belongs to the rule's first application; one
        // without a display name appears under its identifier.
        for (const std::string& app : rule.requiresInactiveApps) {
            auto name = appNames.find(app);
            names.push_back(name == appNames.end() ? app : name->second);
        }
        // Judged from the path alone: no home folder, no owners, no rules.
        const StorageContentType type =
            StorageAttributionResolver::attribute(candidate.path, RawPath("/"), {}, {}).storageType;

        RecoveryOpportunity o;
        o.id = rule.id + ":" + candidate.path.displayString();
        o.title = rule.title + ": " + DisplayName::render(candidate.path.lastComponent());
        // The lookup is for this exact path: an owner recorded for a parent folder is not found
        // here. With neither an owner nor an application named by the rule, the owner's name stays
        // unset.
        if (auto owner = owners.find(candidate.path); owner != owners.end())
            o.ownerDisplayName = owner->second;
        else if (!names.empty())
            o.ownerDisplayName = names.front();
        if (!rule.ownerBundleIdentifiers.empty())
            o.ownerBundleIdentifier = rule.ownerBundleIdentifiers.front();
        // What may hold the user's own data counts as application data, all else as caches.
        o.category =
            containsPersonalData(type) ? SystemDataCategory::applicationData : SystemDataCategory::caches;
        o.paths = {candidate.path};
        // Read before the next line moves the estimate away.
        o.confidence = estimate.confidence;
        o.estimatedRecovery = std::move(estimate);
        // A running application turns an otherwise rebuildable item into one for review: the same
        // low-risk rule gives `rebuildable` once that application is closed.
        o.disposition = rule.risk == RiskLevel::reviewRequired || rule.risk == RiskLevel::protected_ ||
                                rule.group == CleanupRule::Group::worthALook || mustQuit
                            ? CleanupDisposition::reviewRequired
                            : CleanupDisposition::rebuildable;
        o.explanation = rule.summary;
        o.removalConsequences = rule.impact;
        o.requiresApplicationQuit = mustQuit;
        o.requiresManualReview = true;
        o.cleanupRuleID = rule.id;
        o.cleanupRuleVersion = rule.version;
        o.ruleRisk = rule.risk;
        o.appleCategoryHint = AppleCategoryHint::systemData;
        o.appleCategoryConfidence = AppleCategoryConfidence::likely;
        o.contentType = type;
        o.isDefaultSelected = false;
        o.requiresInactiveApps = rule.requiresInactiveApps;
        // Set whether or not the application is running now, unlike `requiresApplicationQuit`.
        if (!rule.requiresInactiveApps.empty())
            o.mustNotBeRunning = rule.requiresInactiveApps.front();
        out.push_back(std::move(o));
    }
    std::stable_sort(out.begin(), out.end(), [](const RecoveryOpportunity& a, const RecoveryOpportunity& b) {
        if (a.requiresApplicationQuit != b.requiresApplicationQuit)
            return !a.requiresApplicationQuit;
        // Confidence outranks size: a measured 10 bytes sorts ahead of an unmeasured 1,000.
        const bool measuredA = a.confidence == EvidenceConfidence::measured;
        const bool measuredB = b.confidence == EvidenceConfidence::measured;
        if (measuredA != measuredB)
            return measuredA;
        const std::int64_t maxA = a.estimatedRecovery.maximumRecoverableBytes.value_or(0);
        const std::int64_t maxB = b.estimatedRecovery.maximumRecoverableBytes.value_or(0);
        if (maxA != maxB)
            return maxA > maxB;
        // Makes the order of equally large opportunities independent of the order of the input.
        return a.id < b.id;
    });
    return out;
}

RecoveryOpportunityGroup group(const RecoveryOpportunity& opportunity) {
    // Tested before the disposition, so an opportunity that is blocked by permissions and also
    // needs a quit is listed under the quit heading.
    if (opportunity.requiresApplicationQuit)
        return RecoveryOpportunityGroup::requiresApplicationQuit;
    switch (opportunity.disposition) {
    case CleanupDisposition::appManaged:
        return RecoveryOpportunityGroup::managedByApplication;
    case CleanupDisposition::blockedByPermissions:
        return RecoveryOpportunityGroup::requiresPermissions;
    case CleanupDisposition::protected_:
        return RecoveryOpportunityGroup::protected_;
    case CleanupDisposition::unknown:
        return RecoveryOpportunityGroup::unidentified;
    // Takes `reviewRequired` and `rebuildable`, the two dispositions `opportunities` assigns. As
    // it leaves `isDefaultSelected` false, its results land under personal review unless a quit is
    // needed.
    default:
        return opportunity.isDefaultSelected ? RecoveryOpportunityGroup::safeToReview
                                             : RecoveryOpportunityGroup::requiresPersonalReview;
    }
}

} // namespace brevanto::RecoveryRecommendationEngine
