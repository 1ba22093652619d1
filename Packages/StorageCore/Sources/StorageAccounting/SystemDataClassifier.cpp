/*
 * Finds the catalogue row that holds a path and turns it into a cleanup verdict. `location` picks
 * the row, `facts` translates its basis into flags, and `disposition` tests those flags in a fixed
 * order where the first match decides. `group` and `appleCategory` work from the space category
 * instead and do not consult the catalogue.
 */
#include "StorageAccounting/SystemDataClassifier.h"

#include "StorageAccounting/CategoryMatcher.h"

namespace brevanto::SystemDataClassifier {

const SystemDataLocation* location(const RawPath& path, const RawPath& homeFolder,
                                   std::span<const SystemDataLocation> rows) {
    // Both the path and each row go through `firmlinked`, so a row placed under the data volume
    // root also matches a path written from "/", and the reverse.
    RawPath target = firmlinked(path);
    const SystemDataLocation* chosen = nullptr;
    std::size_t chosenDepth = 0;
    for (const SystemDataLocation& row : rows) {
        RawPath candidate = firmlinked(row.resolved(homeFolder));
        if (!candidate.isPrefix(target))
            continue;
        // The deepest location that holds the path; the earlier row on a tie.
        std::size_t depth = candidate.components().size();
        // Strict `>` is what keeps the earlier row on a tie. If rows of depth 2 and 4 both hold
        // the path, the one of depth 4 is returned wherever it stands in the list.
        if (!chosen || depth > chosenDepth) {
            chosen = &row;
            chosenDepth = depth;
        }
    }
    return chosen;
}

DispositionFacts facts(const SystemDataLocation& location, bool isInaccessible, std::optional<bool> isInUse) {
    DispositionFacts f;
    f.hasPath = true;
    // Set for each row, even one without an owner name, so the owner test in `disposition` does
    // not stop a catalogue location.
    f.hasResolvedOwner = true;
    f.isInaccessible = isInaccessible;
    f.isInUse = isInUse;
    f.isSharedByApps = location.isShared;
    using Kind = SystemDataLocation::Basis::Kind;
    switch (location.basis.kind) {
    case Kind::personal:
        f.containsPersonalData = true;
        break;
    case Kind::appManaged:
        f.isAppManaged = true;
        break;
    case Kind::systemManaged:
        f.isSystemManaged = true;
        break;
    case Kind::protected_:
        f.isProtected = true;
        break;
    case Kind::review:
        break;
    case Kind::cleanupRule:
        f.cleanupRuleID = std::string(location.basis.ruleID);
        f.cleanupRuleRisk = location.basis.risk;
        // A rule that itself asks for review may select the user's own data.
        f.containsPersonalData =
            location.basis.risk == RiskLevel::reviewRequired || location.basis.risk == RiskLevel::protected_;
        break;
    }
    return f;
}

// The order of the tests is the policy: a location that is both protected and inaccessible is
// reported as protected, and only what passes every test reaches the rule's risk.
CleanupDisposition disposition(const DispositionFacts& f) {
    if (!f.hasPath || f.isResidual)
        return CleanupDisposition::unknown;
    if (f.isProtected)
        return CleanupDisposition::protected_;
    if (f.isSystemManaged)
        return CleanupDisposition::systemManaged;
    if (!f.hasResolvedOwner)
        return CleanupDisposition::reviewRequired;
    if (f.isInaccessible)
        return CleanupDisposition::blockedByPermissions;
    if (f.isAppManaged)
        return CleanupDisposition::appManaged;
    // An empty `isInUse` does not equal true, so unknown use does not hold the verdict back. Facts
    // built from a rule of risk `reviewRequired` or `protected_` already end here through
    // `containsPersonalData`, before the switch below.
    if (f.isInUse == true || f.containsPersonalData || f.isSharedByApps || !f.cleanupRuleID)
        return CleanupDisposition::reviewRequired;
    if (!f.cleanupRuleRisk)
        return CleanupDisposition::reviewRequired;
    if (f.policyDenies)
        return CleanupDisposition::protected_;
    switch (*f.cleanupRuleRisk) {
    case RiskLevel::lowRiskTransient:
    case RiskLevel::rebuildable:
        return CleanupDisposition::rebuildable;
    case RiskLevel::reviewRequired:
    case RiskLevel::protected_:
        return CleanupDisposition::reviewRequired;
    }
    return CleanupDisposition::reviewRequired;
}

SystemDataCategory group(const RawPath& path) {
    return systemDataCategory(CategoryMatcher::standard().position(path).category);
}

SystemDataCategory group(const RawPath& path, const RawPath& home) {
    return systemDataCategory(CategoryMatcher::forHome(home).position(path).category);
}

AppleCategoryHint appleCategory(SpaceCategory category) {
    switch (category) {
    case SpaceCategory::macOS:
        return AppleCategoryHint::macOS;
    case SpaceCategory::applications:
        return AppleCategoryHint::applications;
    case SpaceCategory::developer:
        return AppleCategoryHint::developer;
    case SpaceCategory::deviceBackups:
        return AppleCategoryHint::iOSFiles;
    case SpaceCategory::mailMessages:
        return AppleCategoryHint::mailAndMessages;
    case SpaceCategory::documents:
    case SpaceCategory::homeOther:
        return AppleCategoryHint::documents;
    case SpaceCategory::media:
        return AppleCategoryHint::photosAndMedia;
    case SpaceCategory::cloudStorage:
        return AppleCategoryHint::iCloudDrive;
    case SpaceCategory::trash:
        return AppleCategoryHint::trash;
    default:
        // Categories not listed above, including ones added to the enum later, are counted as
        // System Data.
        return AppleCategoryHint::systemData;
    }
}

RawPath firmlinked(const RawPath& path) {
    std::optional<std::vector<std::string_view>> below =
        RawPath(SystemDataLocation::dataVolumeRoot).relativeComponents(path);
    // The data volume root itself is returned unchanged rather than as "/", while
    // "/System/Volumes/Data/Users/a" becomes "/Users/a".
    if (!below || below->empty())
        return path;
    RawPath out("/");
    for (std::string_view component : *below)
        out = out.appending(component);
    return out;
}

} // namespace brevanto::SystemDataClassifier
