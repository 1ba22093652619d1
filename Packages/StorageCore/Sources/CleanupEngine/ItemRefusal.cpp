// Whether the reason an item was offered still holds when it is planned and when it is
// about to be moved: its rule is still in the catalogue with the same version and still
// matches it, the applications that must be quit are not running, a duplicate is still
// identical to the copy that stays, and a hand-picked folder holds nothing protected.

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngine/DuplicateVerification.h"
#include "CleanupEngine/ProtectedInside.h"
#include "CleanupEngine/ScheduledCleanup.h"
#include "CleanupEngine/SystemDataCleanupEligibility.h"

#include <algorithm>

namespace brevanto {

namespace {

using Selection = CleanupRule::Selection;

constexpr std::string_view unverifiedRule = "The rule or its application owner could not be verified.";
constexpr std::string_view noLongerScheduled = "This item is no longer eligible for scheduled cleanup.";
constexpr std::string_view applicationRunning =
    "A required application is running. Quit it and review again.";
constexpr std::string_view noLongerMatches = "The item no longer matches the current cleanup rule.";
constexpr std::string_view needsEligibleRule = "Scheduled cleanup requires an eligible rule.";
constexpr std::string_view duplicateChanged =
    "The retained copy or duplicate changed or could not be verified.";

std::optional<std::string> refuse(std::string_view text) {
    return std::string(text);
}

/// Whether a project artifact still stands where the project search would find it: not
/// too deep, not in the application or library folders, packages or hidden folders, and
/// beside one of the rule's marker files.
bool isProjectArtifact(const CleanupRule& rule, const ScopedLocation& location, const ObjectState& state,
                       std::int64_t maxSearchDepth, FileOperations& operations) {
    if (state.kind != NodeKind::directory || !rule.artifactName ||
        ProtectedPathPolicy::fold(location.name()) != ProtectedPathPolicy::fold(*rule.artifactName))
        return false;
    const std::vector<std::string>& c = location.components;
    const auto above = static_cast<std::int64_t>(c.size()) - 1;
    if (above > maxSearchDepth)
        return false;
    if (above > 0) {
        const std::string top = ProtectedPathPolicy::fold(c.front());
        if (top == "applications" || top == "library")
            return false;
    }
    for (std::int64_t i = 0; i < above; ++i) {
        const std::string name = ProtectedPathPolicy::fold(c[static_cast<size_t>(i)]);
        if (name.starts_with(".") || name.ends_with(".app") || name.ends_with(".bundle") ||
            name.ends_with(".framework") || name.ends_with(".xcarchive"))
            return false;
    }
    auto parentPath = location.path().parent();
    if (!parentPath)
        return false;
    auto parent = DirectoryHandle::open(*parentPath, operations);
    if (!parent)
        return false;
    return std::any_of(rule.markerFiles.begin(), rule.markerFiles.end(), [&](const std::string& marker) {
        auto found = parent->state(marker);
        return found && found->kind == NodeKind::file;
    });
}

} // namespace

const std::vector<CleanupRule>& CleanupDetector::currentRules() {
    static const std::vector<CleanupRule> rules =
        CleanupRuleSet::bundled().value_or(std::vector<CleanupRule>{});
    return rules;
}

std::optional<std::string> CleanupDetector::refusal(const CleanupOrigin& origin,
                                                    const ScopedLocation& location, const ObjectState& state,
                                                    bool scheduled) const {
    if (const auto* rule = std::get_if<CleanupOrigin::Rule>(&origin.value))
        return ruleRefusal(*rule, location, state, scheduled);
    if (scheduled)
        return refuse(needsEligibleRule);

    if (std::holds_alternative<CleanupOrigin::ManualSelection>(origin.value)) {
        if (!safeTree(location.path(), state, nullptr))
            return refuse(unverifiedContents);
        return std::nullopt;
    }

    if (const auto* duplicate = std::get_if<CleanupOrigin::Duplicate>(&origin.value)) {
        const RawPath path = location.path();
        if (duplicate->retained == duplicate->extra || path == duplicate->keep ||
            state.identity != duplicate->extra)
            return refuse(duplicateChanged);
        // Both copies read again in full: the one that goes and the one that stays.
        const ScanCancellation never;
        auto extra = DuplicateVerification::digest(path, home, duplicate->extra, false, never, *operations);
        if (!extra || *extra != duplicate->digest)
            return refuse(duplicateChanged);
        auto kept = DuplicateVerification::digest(duplicate->keep, home, duplicate->retained, false, never,
                                                  *operations);
        if (!kept || *kept != duplicate->digest)
            return refuse(duplicateChanged);
        return std::nullopt;
    }

    // Application bundles, their data and leftovers: the policy and the executor's own
    // checks decide.
    return std::nullopt;
}

std::optional<std::string> CleanupDetector::ruleRefusal(const CleanupOrigin::Rule& origin,
                                                        const ScopedLocation& location,
                                                        const ObjectState& state, bool scheduled) const {
    const std::vector<CleanupRule>& rules = ruleCatalogue ? *ruleCatalogue : currentRules();
    auto found = std::find_if(rules.begin(), rules.end(), [&](const CleanupRule& r) {
        return r.id == origin.id && r.version == origin.version;
    });
    if (found == rules.end())
        return refuse(unverifiedRule);
    const CleanupRule& rule = *found;
    const RawPath path = location.path();

    if (rootKind == AuthorizedRoot::Kind::applications ||
        (state.kind != NodeKind::file && state.kind != NodeKind::directory))
        return refuse(unverifiedRule);
    std::optional<std::vector<std::string>> owners = verifiedOwners(rule, path, state);
    if (!owners)
        return refuse(unverifiedRule);

    if (scheduled) {
        if (ScheduledCleanup::eligibleRules({rule}, {}).empty())
            return refuse(noLongerScheduled);
        // Quiet for a day: for a folder, nothing inside it changed either.
        std::optional<double> changed = newestChange(path, state);
        if (!changed || now.secondsSince1970 - *changed < ScheduledCleanup::quietPeriod)
            return refuse(noLongerScheduled);
    }

    std::vector<std::string> mustNotRun;
    for (const auto& name : rule.requiresInactiveApps)
        mustNotRun.push_back(ProtectedPathPolicy::fold(name));
    for (const auto& name : *owners)
        mustNotRun.push_back(ProtectedPathPolicy::fold(name));
    if (!mustNotRun.empty()) {
        std::optional<std::set<std::string>> listed = runningApps ? runningApps() : liveApps();
        // Not knowing what runs is no permission: the executor asks this very question
        // just before the move, reviewed job or not.
        if (!listed)
            return refuse(applicationRunning);
        std::set<std::string> running;
        for (const auto& name : *listed)
            running.insert(ProtectedPathPolicy::fold(name));
        if (std::any_of(mustNotRun.begin(), mustNotRun.end(),
                        [&](const std::string& name) { return running.contains(name); }))
            return refuse(applicationRunning);
    }

    const std::vector<std::string>& c = location.components;
    const std::vector<std::string>& ruleLocation = rule.relativeComponents;
    if (c.size() < ruleLocation.size() || !std::equal(ruleLocation.begin(), ruleLocation.end(), c.begin()))
        return refuse(noLongerMatches);
    const size_t below = c.size() - ruleLocation.size();

    bool byName = false; // the name and kind filters too, before the safety tests
    switch (rule.selection) {
    case Selection::location:
        if (below != 0 || state.kind != NodeKind::directory)
            return refuse(noLongerMatches);
        break;
    case Selection::children:
    case Selection::files:
        if (below != 1)
            return refuse(noLongerMatches);
        byName = true;
        break;
    case Selection::profiles:
        if (below != 2 || state.kind != NodeKind::directory ||
            !SystemDataCleanupEligibility::applies(rule, path, home))
            return refuse(noLongerMatches);
        byName = true;
        break;
    case Selection::projectArtifact:
        if (!isProjectArtifact(rule, location, state, maxSearchDepth, *operations))
            return refuse(noLongerMatches);
        break;
    }
    // Every finding passes the safety tests again: what the folder holds now is what goes.
    if ((byName && !matches(rule, location.name(), state)) || !allowed(path, state, rule))
        return refuse(noLongerMatches);
    return std::nullopt;
}

} // namespace brevanto
