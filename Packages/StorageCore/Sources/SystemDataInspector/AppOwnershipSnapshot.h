#pragma once
// Which installed application owns which of the folders that make up System Data: one
// owned path with its owner, whether it is shared, whether its owner runs and belongs to
// the operating system, and why; and the snapshot of all of them with every
// application's caches, the leftovers of removed applications and the inventory's
// problems.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct AppOwnedPath {
    RawPath path{}; // as the owner's footprint gives it
    std::optional<std::string> ownerBundleIdentifier{};
    std::string ownerDisplayName{};
    RawPath ownerApplicationPath{};
    AssociatedItemKind kind = AssociatedItemKind::applicationSupport;
    bool isShared = false;         // another application claims it too, or it is marked shared
    bool isRunning = false;        // the owner ran when the inventory was read
    bool isProtectedOwner = false; // the owner is part of the operating system
    std::string evidence{};        // one line: why the path is the owner's

    bool operator==(const AppOwnedPath&) const = default;
};

struct AppOwnershipSnapshot {
    std::vector<AppOwnedPath> ownedPaths{}; // unprotected owners first, then shallow before deep
    std::vector<RawPath> cachePaths{};      // every application's caches; a path two claim is listed twice
    std::vector<OrphanCandidate> leftovers{};
    std::vector<InstalledApplication> installedApplications{};
    std::set<std::string> runningBundleIdentifiers{};
    std::vector<std::string> problems{};
    Date observedAt{};

    bool operator==(const AppOwnershipSnapshot&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::AppOwnedPath> {
    size_t operator()(const brevanto::AppOwnedPath& p) const noexcept {
        return brevanto::hashValues(p.path, p.ownerBundleIdentifier, p.ownerDisplayName,
                                    p.ownerApplicationPath, std::string(brevanto::rawValue(p.kind)),
                                    p.isShared, p.isRunning, p.isProtectedOwner, p.evidence);
    }
};
