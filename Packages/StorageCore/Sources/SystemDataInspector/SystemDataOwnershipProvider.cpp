/*
 * Turns an application inventory snapshot into a list of existing paths with one owner each,
 * alongside the leftovers and cache paths. One `read` finds an inventory and passes it to the
 * other as a source, which takes the snapshot and calls `fromSnapshot`. That function goes over
 * the footprints twice: the first round counts the claims on each path across the whole graph, so
 * that the second, which assigns owners, already knows whether a path is shared. The result is
 * sorted at the end, so its order does not depend on the inventory's.
 */
#include "SystemDataInspector/SystemDataOwnershipProvider.h"

#include "AppInventory/FileProbe.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <map>

namespace brevanto::SystemDataOwnershipProvider {

namespace {

// Evidence that names no detail of its own.
std::string claimedText(const InstalledApplication& application) {
    return "Claimed by the installed application " + Sentence::value(application.name) + ".";
}

// The detail of the first of the strongest entries.
std::string evidenceText(const FootprintItem& item, const InstalledApplication& owner) {
    const OwnershipEvidence* chosen = nullptr;
    // The strict comparison keeps the earlier of two equals: with strengths ranked low, high,
    // high, the second entry is chosen.
    for (const OwnershipEvidence& evidence : item.evidence)
        if (!chosen || evidence.strength > chosen->strength)
            chosen = &evidence;
    // An item without any evidence still gets a text, built from the owner's name.
    return chosen ? chosen->detail : claimedText(owner);
}

// Part of the operating system: marked so by discovery, or named like one of its
// applications (an identifier no Linux application carries).
bool isProtected(const InstalledApplication& application) {
    // An application without an identifier can be protected through the mark from discovery alone.
    return application.protection.has_value() ||
           (application.bundleIdentifier && application.bundleIdentifier->starts_with("com.apple."));
}

} // namespace

// Items of other kinds do not become owned paths, though they still count as claims. The set is
// built on the first call and the reference stays valid afterwards.
const std::set<AssociatedItemKind>& listedKinds() {
    using K = AssociatedItemKind;
    static const std::set<AssociatedItemKind> kinds{
        K::applicationSupport, K::caches,      K::container,  K::groupContainer, K::applicationScripts,
        K::savedState,         K::httpStorage, K::webKitData, K::cookies,        K::logs,
        K::toolData,
    };
    return kinds;
}

AppOwnershipSnapshot fromSnapshot(const InventorySnapshot& snapshot,
                                  const std::optional<std::set<std::string>>& runningBundleIdentifiers,
                                  const Exists& exists) {
    // Who claims each path, and which paths are marked shared, over the whole graph.
    std::map<RawPath, std::size_t> claimants;
    std::set<RawPath> markedShared;
    // The running identifiers start with the caller's and grow in the loop below as processes are
    // found.
    AppOwnershipSnapshot out{.leftovers = snapshot.orphans,
                             .installedApplications = snapshot.applications,
                             .runningBundleIdentifiers =
                                 runningBundleIdentifiers.value_or(std::set<std::string>{}),
                             .problems = snapshot.problems,
                             .observedAt = snapshot.takenAt};
    // No kind or existence test applies in this round, so a claim counts towards sharing even when
    // its item is not listed later, and cachePaths takes each cache item as it comes.
    for (const auto& [application, footprint] : snapshot.graph.footprints)
        for (const FootprintItem& item : footprint.items) {
            ++claimants[item.path];
            if (item.share() == FootprintItem::Share::shared || item.declaredShared ||
                !item.otherOwners.empty())
                markedShared.insert(item.path);
            if (item.kind == AssociatedItemKind::caches)
                out.cachePaths.push_back(item.path);
        }

    // A separate copy of the caller's set. Testing against out.runningBundleIdentifiers, which
    // grows during the loop, would make one application's running state depend on those before it.
    const std::set<std::string> given = runningBundleIdentifiers.value_or(std::set<std::string>{});
    std::set<RawPath> owned;
    for (const InstalledApplication& application : snapshot.applications) {
        // A process found for the application's path is enough to count it as running, even if the
        // caller's set lacks it or it has no identifier.
        const bool hasProcess = !snapshot.processes.processes(application.path).empty();
        if (hasProcess && application.bundleIdentifier)
            out.runningBundleIdentifiers.insert(*application.bundleIdentifier);
        const bool running = given.contains(application.bundleIdentifier.value_or("")) || hasProcess;
        const bool protectedOwner = isProtected(application);
        for (const FootprintItem& item : snapshot.graph.footprint(application.path).items) {
            if (!listedKinds().contains(item.kind))
                continue;
            // An empty `exists` means the real file system is asked; a callable one replaces that
            // check entirely.
            if (exists ? !exists(item.path) : !FileProbe::exists(item.path))
                continue;
            // Comes after the kind and existence tests, so an item of an unlisted kind does not
            // use up the path and a later application can still own it.
            if (!owned.insert(item.path).second)
                continue; // the first application in inventory order owns it
            // When two applications each list the same cache folder, the first becomes the owner,
            // the count is 2 and the path is shared. A path with a single claim is still shared if
            // its item was marked so in the first round.
            const auto claimed = claimants.find(item.path);
            out.ownedPaths.push_back(AppOwnedPath{
                .path = item.path,
                .ownerBundleIdentifier = application.bundleIdentifier,
                .ownerDisplayName = application.name,
                .ownerApplicationPath = application.path,
                .kind = item.kind,
                .isShared =
                    (claimed != claimants.end() && claimed->second >= 2) || markedShared.contains(item.path),
                .isRunning = running,
                .isProtectedOwner = protectedOwner,
                .evidence = evidenceText(item, application),
            });
        }
    }

    // Unprotected owners first; then shallow before deep; then by bytes.
    std::ranges::stable_sort(out.ownedPaths, [](const AppOwnedPath& a, const AppOwnedPath& b) {
        // Depth puts a folder ahead of what lies inside it within the same protection group. Each
        // path was admitted once above, so the final comparison leaves no ties.
        if (a.isProtectedOwner != b.isProtectedOwner)
            return !a.isProtectedOwner;
        const std::size_t depthA = a.path.components().size();
        const std::size_t depthB = b.path.components().size();
        if (depthA != depthB)
            return depthA < depthB;
        return a.path < b.path;
    });
    return out;
}

AppOwnershipSnapshot read(const InventorySource& source,
                          const std::optional<std::set<std::string>>& runningBundleIdentifiers,
                          const Exists& exists) {
    return fromSnapshot(source(Date::now()), runningBundleIdentifiers, exists);
}

AppOwnershipSnapshot read(const std::optional<RawPath>& home,
                          const std::optional<std::set<std::string>>& runningBundleIdentifiers,
                          const std::optional<ApplicationInventory>& inventory) {
    // An inventory passed in is used as it is, and `home` then plays no part.
    std::optional<ApplicationInventory> chosen = inventory;
    if (!chosen) {
        // The inventory the Applications page reads, with the package database and the
        // ownership rules: without them a unit file or a folder an installed package put
        // there would be counted as a leftover the Applications page never lists.
        chosen = ApplicationInventory::live({}, home);
        // With no inventory to be had, the result holds no paths or leftovers, and the problem
        // text tells that apart from a system where nothing was found.
        if (!chosen)
            return AppOwnershipSnapshot{.runningBundleIdentifiers =
                                            runningBundleIdentifiers.value_or(std::set<std::string>{}),
                                        .problems = {std::string(noHomeProblem)},
                                        .observedAt = Date::now()};
    }
    // The lambda refers to the local `chosen`, which is sound because the source is called before
    // this function returns.
    return read([&](Date now) { return chosen->snapshot(now); }, runningBundleIdentifiers);
}

} // namespace brevanto::SystemDataOwnershipProvider
