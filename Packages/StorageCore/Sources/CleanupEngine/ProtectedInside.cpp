#include "CleanupEngine/ProtectedInside.h"

#include "CleanupEngine/DirectoryListing.h"

namespace brevanto {

namespace {

/// The most entries one folder on the way may hold before the look gives up.
constexpr std::int64_t entryLimit = 100'000;

PolicyVerdict lookInside(const ProtectedPathPolicy& policy, const ScopedLocation& location,
                         AuthorizedRoot::Kind rootKind, FileOperations& operations) {
    auto entries = listEntries(location.path(), entryLimit, operations);
    if (!entries)
        return PolicyVerdict::holding(unverifiedContents);
    for (const ListedEntry& entry : *entries) {
        ScopedLocation below = location;
        below.components.push_back(entry.name);
        const PolicyVerdict verdict = policy.evaluate(below, rootKind, entry.state.kind);
        if (!verdict.isAllowed() && !verdict.holdsProtected)
            return policy.holderOf(verdict);
        if (entry.state.kind != NodeKind::directory)
            continue;
        // A folder refused for what it holds by name may hold nothing on disk; it holds
        // something when anything in it is refused, which the look below finds.
        if (verdict.holdsProtected || policy.mayHold(below, rootKind)) {
            PolicyVerdict inside = lookInside(policy, below, rootKind, operations);
            if (!inside.isAllowed())
                return inside;
        }
    }
    return PolicyVerdict::allowed();
}

} // namespace

PolicyVerdict protectedInside(const ProtectedPathPolicy& policy, const ScopedLocation& location,
                              AuthorizedRoot::Kind rootKind, FileOperations& operations) {
    if (!policy.mayHold(location, rootKind))
        return PolicyVerdict::allowed();
    return lookInside(policy, location, rootKind, operations);
}

} // namespace brevanto
