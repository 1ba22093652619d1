/*
 * Judges an item by elimination: the tests run from outright refusals to mere warnings, and the
 * first one that fits decides, so their order is part of the result. An item that names a cleanup
 * rule takes a branch of its own and leaves it refused, manual or backed by that rule. Other items
 * must pass the path policy and then the tests for doubtful content. Whether a rule reaches a path
 * is settled on folded path components alone.
 */
#include "CleanupEngine/SystemDataCleanupEligibility.h"

#include "CleanupEngine/NamePatterns.h"
#include "CleanupEngine/PlainPath.h"
#include "StorageDomain/StorageAttribution.h"

#include <algorithm>

namespace brevanto::SystemDataCleanupEligibility {

namespace {

Verdict refused(std::string reason) {
    return Verdict{Verdict::Refused{std::move(reason)}};
}

Verdict manual(std::string reason) {
    return Verdict{Verdict::ManualReview{std::move(reason)}};
}

// The content type is raw text. When it is absent or not a known value the answer is no, and the
// caller's other tests decide alone.
bool isPersonal(const SystemDataItem& item) {
    if (!item.contentType)
        return false;
    auto type = enumFromRaw<StorageContentType>(*item.contentType);
    if (!type)
        return false;
    switch (*type) {
    case StorageContentType::applicationDatabase:
    case StorageContentType::applicationPreferences:
    case StorageContentType::personalDocument:
    case StorageContentType::offlineMedia:
    case StorageContentType::backup:
    case StorageContentType::credential:
        return true;
    default:
        return false;
    }
}

// An item of these categories is refused even when it has a path, because the category is tested
// apart from the path.
bool isEvidenceOnly(SystemDataCategory category) {
    switch (category) {
    case SystemDataCategory::snapshots:
    case SystemDataCategory::virtualMemory:
    case SystemDataCategory::protectedVolumes:
    case SystemDataCategory::unlinkedOpenFiles:
    case SystemDataCategory::restricted:
    case SystemDataCategory::unidentified:
        return true;
    default:
        return false;
    }
}

/// Only the direct children: a protected grandchild is its parent's business.
bool hasProtectedDescendant(const SystemDataItem& item) {
    // The flag and the disposition are tested separately, since either alone is enough to mark a
    // child as protected.
    return std::any_of(item.children.begin(), item.children.end(), [](const SystemDataItem& child) {
        return child.isProtected || child.disposition == CleanupDisposition::systemManaged ||
               child.disposition == CleanupDisposition::protected_;
    });
}

// Something rebuildable must lie beside something that is not plainly so. A rebuildable child and
// an unknown one are mixed; two rebuildable ones without protection or personal content are not,
// nor are two unknown ones. One child can meet both tests, being rebuildable yet of a personal
// type, but an item with a single child is never mixed.
bool hasMixedContent(const SystemDataItem& item) {
    const auto& children = item.children;
    if (children.size() < 2)
        return false;
    bool rebuildable = std::any_of(children.begin(), children.end(), [](const SystemDataItem& child) {
        return child.disposition == CleanupDisposition::rebuildable;
    });
    bool other = std::any_of(children.begin(), children.end(), [](const SystemDataItem& child) {
        return child.disposition == CleanupDisposition::reviewRequired ||
               child.disposition == CleanupDisposition::appManaged ||
               child.disposition == CleanupDisposition::unknown || child.isProtected || isPersonal(child);
    });
    return rebuildable && other;
}

std::vector<std::string> foldedComponents(const RawPath& path) {
    std::vector<std::string> out;
    for (std::string_view component : path.components())
        out.push_back(ProtectedPathPolicy::fold(component));
    return out;
}

} // namespace

bool applies(const CleanupRule& rule, const RawPath& path, const RawPath& home) {
    using Selection = CleanupRule::Selection;
    // Without components the rule's location would be the home folder itself, and a `children`
    // rule would then cover every folder directly in it.
    if (rule.selection == Selection::projectArtifact || rule.relativeComponents.empty())
        return false;
    if (!path.isAbsolute() || !home.isAbsolute())
        return false;
    const std::vector<std::string> names = foldedComponents(path);
    const std::vector<std::string> homeNames = foldedComponents(home);
    std::vector<std::string> location = homeNames;
    for (const auto& component : rule.relativeComponents)
        location.push_back(ProtectedPathPolicy::fold(component));
    // Whole components are compared, so a rule for ".cache" does not reach ".cache2". The size
    // test comes first because `std::equal` reads as many names as the location has.
    if (names.size() < location.size() || !std::equal(location.begin(), location.end(), names.begin()))
        return false;
    // What the path adds below the rule's location: for the location "/home/user/.cache" and the
    // path "/home/user/.cache/thumbs" it is the single name "thumbs".
    const std::vector<std::string> remainder(names.begin() + static_cast<std::ptrdiff_t>(location.size()),
                                             names.end());

    switch (rule.selection) {
    case Selection::location:
        return remainder.empty();
    case Selection::children:
    case Selection::files:
        // The location itself is covered as well as an entry directly in it; anything two levels
        // down is not.
        return remainder.size() <= 1;
    case Selection::profiles: {
        if (remainder.empty())
            return true;
        // The first name is a profile folder and the second an entry in it; deeper paths and
        // hidden names are not covered. If the rule names the child "cache", then "work" and
        // "work/cache" are covered, but "work/notes" and "work/cache/a" are not.
        if (remainder.size() > 2 || remainder[0].starts_with("."))
            return false;
        if (remainder.size() == 1)
            return true;
        const std::string& child = remainder[1];
        if (child.starts_with("."))
            return false;
        bool named = std::any_of(rule.profileChildNames.begin(), rule.profileChildNames.end(),
                                 [&](const std::string& n) { return ProtectedPathPolicy::fold(n) == child; });
        if (!named)
            return false;
        // A protected pattern wins over the list of names: a child that is on the list and also
        // matches a pattern is not covered. The patterns are folded because the child already is.
        return std::none_of(
            rule.protectedDescendantPatterns.begin(), rule.protectedDescendantPatterns.end(),
            [&](const std::string& p) { return matchesPattern(child, ProtectedPathPolicy::fold(p)); });
    }
    case Selection::projectArtifact:
        // Not reached, as the first test has already turned project artifacts away.
        break;
    }
    return false;
}

Verdict evaluate(const SystemDataItem& item, const RawPath& home, const std::vector<CleanupRule>& rules,
                 const ProtectedPathPolicy& policy, const Context& context) {
    if (!mayOfferCleanup(item.disposition))
        return refused(std::string(title(item.disposition)) + ": Brevanto does not remove it.");
    if (item.isProtected)
        return refused("Protected: Brevanto never removes it.");
    if (!item.path)
        return refused("It is not a file or folder.");
    if (isEvidenceOnly(item.category))
        return refused("It is allocation evidence, not a removable item.");
    const RawPath& path = *item.path;
    auto below = home.relativeComponents(path);
    // An empty remainder means that the item is the home folder itself, which must never be
    // offered.
    if (!isPlainAbsolutePath(home) || !isPlainAbsolutePath(path) || !below || below->empty())
        return refused("Only items inside your home folder can be reviewed for cleanup.");
    // Compared only when both identities are known. A difference means that another object now
    // stands at the path, so what the scan recorded no longer describes it.
    if (context.scanIdentity && context.currentIdentity && *context.scanIdentity != *context.currentIdentity)
        return refused(
            "It changed since the scan (different filesystem identity); scan again before cleaning.");
    // Stands before the branch for rules, so that no rule can carry off a folder with a protected
    // child.
    if (hasProtectedDescendant(item))
        return refused(
            "It contains a protected item; a folder holding protected data is never removed as a whole.");

    const bool mixed = hasMixedContent(item);
    const bool personal = isPersonal(item);
    // The policy is asked about the item as a directory, whatever its kind. The branch for rules
    // heeds the answer only for a `location` rule; the other branch always does.
    const PolicyVerdict answer =
        policy.evaluate(ScopedLocation{home, std::vector<std::string>(below->begin(), below->end())},
                        AuthorizedRoot::Kind::home, NodeKind::directory);

    if (item.cleanupRuleID) {
        const std::string& id = *item.cleanupRuleID;
        auto rule =
            std::find_if(rules.begin(), rules.end(), [&](const CleanupRule& r) { return r.id == id; });
        if (rule == rules.end())
            return refused("Its cleanup rule " + id + " is not available.");
        // The identifier on the item is only a claim; the rule must also reach the path.
        if (!applies(*rule, path, home))
            return refused(
                "The rule \u201c" + rule->title +
                "\u201d does not cover this exact path; rule-backed cleanup is refused and the item "
                "stays report-only.");
        for (const auto& app : rule->requiresInactiveApps) {
            // `isInUse` may be unknown, and only a known yes counts, and only for the application
            // that owns the item.
            bool running = context.runningBundleIdentifiers.contains(app) ||
                           (item.ownerBundleIdentifier == app && item.isInUse == true);
            if (running)
                return refused("Quit " + app +
                               " first: the rule never touches data of a running application.");
        }
        // A `location` rule takes the item itself, so the policy's answer for this path decides.
        // With the other selections the item may be just the folder that holds the rule's
        // candidates.
        if (rule->selection == CleanupRule::Selection::location && !answer.isAllowed())
            return refused(*answer.deniedReason);
        // A fitting rule does not lift the warnings: mixed or personal content still ends in
        // manual review.
        if (mixed)
            return manual(
                "It mixes generated data with other content; review the rule's individual candidates in "
                "Cleanup.");
        if (personal)
            return manual(
                "It may contain personal data; only individual items you pick are reviewed manually.");
        return Verdict{Verdict::Rule{rule->id}};
    }

    // `deniedReason` is dereferenced unchecked here, which relies on every verdict that is not
    // allowed carrying a reason.
    if (!answer.isAllowed())
        return refused(*answer.deniedReason);
    // Selecting the item changes only the wording; the verdict is manual review either way.
    if (personal || mixed)
        return manual(
            context.isExplicitlySelected
                ? "Personal or mixed data you selected: it is moved to the Trash only after you confirm the "
                  "individual item."
                : "It may hold personal data; only individual items you explicitly select can be reviewed "
                  "manually.");
    // From here the first fitting warning is the one shown: an item that is both a leftover and
    // shared gets the text for leftovers.
    if (item.category == SystemDataCategory::appLeftovers)
        return manual(
            "Left by an application that is not installed; it may hold documents, databases or licenses. "
            "Select individual items if you are sure.");
    if (item.isShared)
        return manual(
            "Shared with another application or account; review individual items before moving anything.");
    if (item.isPartial)
        return manual("Part of it could not be read; its size is a lower bound. Review individual items.");
    return Verdict{Verdict::Reviewable{}};
}

} // namespace brevanto::SystemDataCleanupEligibility
