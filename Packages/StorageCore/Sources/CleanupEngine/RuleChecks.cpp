// The checks that decide whether a candidate can be trusted: a verified owner of the
// rule's data, nothing protected below a folder, and the applications running now.

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryListing.h"
#include "CleanupEngine/NamePatterns.h"
#include "CleanupEngine/RunningApplications.h"

#include <algorithm>
#include <unistd.h>

namespace brevanto {

std::optional<std::vector<std::string>> CleanupDetector::verifiedOwners(const CleanupRule& rule,
                                                                        const RawPath& path,
                                                                        const ObjectState& state) const {
    std::vector<std::string> candidates;
    if (rule.id == "user-app-caches") {
        // Each folder of that rule is named after the application that owns it.
        std::string name(path.lastComponent());
        if (state.kind != NodeKind::directory || !isBundleIdentifierLike(name))
            return std::nullopt;
        candidates.push_back(std::move(name));
    } else {
        if (!rule.requiresOwnerVerification)
            return std::vector<std::string>{};
        if (rule.ownerBundleIdentifiers.empty())
            return std::nullopt;
        candidates = rule.ownerBundleIdentifiers;
    }
    if (rootKind == AuthorizedRoot::Kind::fixture)
        return candidates;
    if (!applications)
        return std::nullopt;

    for (const auto& candidate : candidates) {
        std::optional<RawPath> bundle = applications->applicationPath(candidate);
        if (!bundle || !DirectoryHandle::open(*bundle, *operations))
            continue;
        CodeSigningInfo info = applications->signingInfo(*bundle);
        if (info.signingIdentifier != candidate)
            continue;
        // The platform's own code needs no team; anyone else's needs one a certificate vouches for.
        if (info.signer == CodeSigner::applePlatform || info.verifiedTeamIdentifier())
            return std::vector<std::string>{candidate};
    }
    return std::nullopt;
}

bool CleanupDetector::visitTree(const RawPath& path,
                                const std::function<bool(const ListedEntry& entry)>& visit) const {
    std::vector<RawPath> stack{path};
    std::int64_t budget = treeEntryBudget;
    while (!stack.empty()) {
        RawPath folder = std::move(stack.back());
        stack.pop_back();
        auto entries = listEntries(folder, budget, *operations);
        if (!entries)
            return false;
        budget -= static_cast<std::int64_t>(entries->size());
        for (const auto& entry : *entries) {
            if (!visit(entry))
                return false;
            if (entry.state.kind != NodeKind::directory)
                continue;
            RawPath below = folder.appending(entry.name);
            // A mount that does not answer is never entered: the tree is not known then.
            if (silent_.contains(below))
                return false;
            stack.push_back(std::move(below));
        }
    }
    return true;
}

bool CleanupDetector::safeTree(const RawPath& path, const ObjectState& state, const CleanupRule* rule) const {
    if (state.kind != NodeKind::directory)
        return true;
    // The folder's own mount: whatever lies on another one below it (a bind mount keeps
    // the device number) would leave with the folder.
    auto top = DirectoryHandle::open(path, *operations);
    if (!top)
        return false;
    // The folder the path leads to now must be the one whose state the caller holds:
    // a folder on the way swapped since would have the tree of another checked, while
    // the caller's descriptors still reach this one.
    auto identity = top->identity();
    if (!identity || *identity != state.identity)
        return false;
    std::optional<MountFacts> topMount = top->mount();
    if (!topMount || topMount->isMountRoot.value_or(false))
        return false;

    const PolicyTable& table = policy.table();
    std::vector<std::string> patterns;
    if (rule)
        for (const auto& pattern : rule->protectedDescendantPatterns)
            patterns.push_back(ProtectedPathPolicy::fold(pattern));

    return visitTree(path, [&](const ListedEntry& entry) {
        if (entry.state.identity.device != state.identity.device || !entry.mount.staysOn(*topMount))
            return false;
        if (entry.state.bsdFlags & FileFlags::protective)
            return false;
        const std::string name = ProtectedPathPolicy::fold(entry.name);
        auto among = [&](const std::vector<std::string>& list, auto test) {
            return std::any_of(list.begin(), list.end(), test);
        };
        if (table.protectedNames.contains(name) ||
            among(table.protectedNamePrefixes, [&](const std::string& p) { return name.starts_with(p); }) ||
            among(table.protectedSuffixes, [&](const std::string& s) { return name.ends_with(s); }))
            return false;
        return !among(patterns, [&](const std::string& p) { return matchesPattern(name, p); });
    });
}

std::optional<double> CleanupDetector::newestChange(const RawPath& path, const ObjectState& state) const {
    if (state.kind != NodeKind::directory)
        return state.modificationTime;
    auto top = DirectoryHandle::open(path, *operations);
    if (!top)
        return std::nullopt;
    auto own = top->ownStatus();
    if (!own || !own->changeTime || own->state.identity != state.identity)
        return std::nullopt;
    double newest = std::max(state.modificationTime, *own->changeTime);
    bool complete = visitTree(path, [&](const ListedEntry& entry) {
        if (!entry.changeTime)
            return false;
        newest = std::max({newest, entry.state.modificationTime, *entry.changeTime});
        return true;
    });
    return complete ? std::optional(newest) : std::nullopt;
}

std::optional<std::set<std::string>> CleanupDetector::liveApps() {
    return runningExecutableNames(RawPath("/proc"), ::getuid());
}

} // namespace brevanto
