#pragma once
// Large folders and files of the user's tool and data folders that the System Data
// catalogue does not name, which would otherwise vanish into the unexplained rest: the
// candidates the scan index gives, the folders they are looked for in, and the report
// made of them, with owner, group and title. Building the report is a pure computation
// over values; it reads no file and no database.

#include "StorageDomain/DiscoveryModels.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageAttribution.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brevanto::DynamicStorageDiscovery {

/// One large folder or file of a stored scan: the node as the index returns it and its
/// full path rebuilt from the index.
struct Candidate {
    FileNode node{};
    RawPath path{};

    bool operator==(const Candidate&) const = default;
};

/// The folders below the home folder where large folders are looked for, as macOS lays
/// them out: the Library folders first, then the tool folders.
std::span<const std::string_view> darwinRootFolders();
/// The same on Linux: the tool folders, then Flatpak's and Snap's per-app data, Firefox's
/// profiles, Go's module cache and the Android SDK.
std::span<const std::string_view> linuxRootFolders();
/// The folders of the running platform.
std::span<const std::string_view> rootFolders();

/// The home folder with each of `folders` appended, in order.
std::vector<RawPath> discoveryRoots(const RawPath& home,
                                    std::span<const std::string_view> folders = rootFolders());

/// The one form in which discovery compares and stores a path: as seen from "/" (without
/// a leading data volume root), with a path below the home folder's twin (the folder a
/// linked home resolves to) moved below the home folder as given, and without empty
/// components.
RawPath homeForm(const RawPath& path, const RawPath& home,
                 const std::optional<RawPath>& homeTwin = std::nullopt);

/// The report of the candidates (largest first) that lie below a discovery root, are not
/// a catalogued location or inside one (`catalogRoots`, resolved for `home`; a location
/// that holds the home itself covers nothing below it), and hold something: at most `limit` folders (at least
/// 1) with their nearest listed ancestor, and the first `limit` files wherever they are. Never fails.
DynamicDiscoveryReport build(const std::vector<Candidate>& directories, const std::vector<Candidate>& files,
                             const std::vector<RawPath>& catalogRoots, const RawPath& home,
                             const std::vector<OwnedStorageClaim>& ownedPaths,
                             const std::vector<CleanupRule>& rules, std::int64_t limit,
                             const std::optional<RawPath>& homeTwin = std::nullopt,
                             std::span<const std::string_view> folders = rootFolders());

} // namespace brevanto::DynamicStorageDiscovery

template <>
struct std::hash<brevanto::DynamicStorageDiscovery::Candidate> {
    size_t operator()(const brevanto::DynamicStorageDiscovery::Candidate& c) const noexcept {
        return brevanto::hashValues(c.node, c.path);
    }
};
