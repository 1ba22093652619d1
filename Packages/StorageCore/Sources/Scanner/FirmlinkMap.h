#pragma once
// The startup disk's firmlinks: pairs of a system-side path and the data-volume folder
// it leads to, parsed from the system's firmlink list. Linux has no firmlinks, so the
// map of the running system is always empty; the parser stays for lists read elsewhere.

#include "StorageDomain/RawPath.h"

#include <string_view>
#include <vector>

namespace brevanto {

struct FirmlinkMap {
    struct Link {
        /// The system-side path, exactly as the line gives it.
        RawPath systemPath;
        /// The absolute path of the same folder under the data-volume mount.
        RawPath dataPath;
        bool operator==(const Link&) const = default;
    };

    std::vector<Link> links;

    FirmlinkMap() = default;
    explicit FirmlinkMap(std::vector<Link> links)
        : links(std::move(links)) {}
    /// Parses a firmlink list: one link a line, system path and relative data path
    /// separated by tabs; lines that break a rule are skipped without a trace.
    FirmlinkMap(std::string_view contents, const RawPath& dataVolumeMount);

    static const RawPath& dataVolumeMountPath();
    static const FirmlinkMap& empty();
    /// The firmlinks of the running system's startup disk: always `empty()` on Linux,
    /// whatever file the path names.
    static FirmlinkMap startupDisk(std::string_view listPath);

    /// Every system-side path under which `path` (a data-volume path) is also reached,
    /// in link order.
    std::vector<RawPath> aliases(const RawPath& path) const;
    /// The data path of every link, in link order, duplicates kept.
    std::vector<RawPath> dataVolumeTargets() const;

    bool operator==(const FirmlinkMap&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::FirmlinkMap::Link> {
    size_t operator()(const brevanto::FirmlinkMap::Link& link) const noexcept;
};
template <>
struct std::hash<brevanto::FirmlinkMap> {
    size_t operator()(const brevanto::FirmlinkMap& map) const noexcept;
};
