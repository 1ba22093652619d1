#pragma once
// Large folders and files that no catalogued System Data location covers, as one
// discovery pass over the scan index found them.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageAttribution.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// One large folder found by the discovery; its identity is its node in the scan index.
struct DiscoveredDirectory {
    std::int64_t nodeID = 0;
    RawPath path{};
    std::string title{};
    SystemDataCategory category = SystemDataCategory::discovered;
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t fileCount = 0;
    std::optional<std::int64_t> parentNodeID{};
    bool isPartial = false;
    std::optional<Date> modifiedAt{};
    StorageAttribution attribution{};

    std::int64_t id() const { return nodeID; }

    bool operator==(const DiscoveredDirectory&) const = default;
};

void to_json(Json& j, const DiscoveredDirectory& directory);
void from_json(const Json& j, DiscoveredDirectory& directory);

/// One of the largest files found by the discovery.
struct DiscoveredFile {
    std::int64_t nodeID = 0;
    RawPath path{};
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    SystemDataCategory category = SystemDataCategory::discovered;
    /// The file lies inside a location the System Data catalogue covers.
    bool isInCatalog = false;

    std::int64_t id() const { return nodeID; }

    bool operator==(const DiscoveredFile&) const = default;
};

void to_json(Json& j, const DiscoveredFile& file);
void from_json(const Json& j, DiscoveredFile& file);

/// The result of one discovery pass.
struct DynamicDiscoveryReport {
    std::vector<DiscoveredDirectory> directories{};
    std::vector<DiscoveredFile> largestFiles{};
    /// Candidate folders left out because a catalogued location already covers them.
    std::int64_t catalogCoveredCount = 0;
    Date observedAt{};

    /// The folders no other folder of the report contains, in report order. Entries with
    /// the very same path never drop each other.
    std::vector<DiscoveredDirectory> topLevelDirectories() const;

    bool operator==(const DynamicDiscoveryReport&) const = default;
};

void to_json(Json& j, const DynamicDiscoveryReport& report);
void from_json(const Json& j, DynamicDiscoveryReport& report);

} // namespace brevanto

template <>
struct std::hash<brevanto::DiscoveredDirectory> {
    size_t operator()(const brevanto::DiscoveredDirectory& d) const noexcept {
        return brevanto::hashValues(d.nodeID, d.path, d.title, d.category, d.allocatedBytes, d.logicalBytes,
                                    d.fileCount, d.parentNodeID, d.isPartial, d.modifiedAt, d.attribution);
    }
};
template <>
struct std::hash<brevanto::DiscoveredFile> {
    size_t operator()(const brevanto::DiscoveredFile& f) const noexcept {
        return brevanto::hashValues(f.nodeID, f.path, f.allocatedBytes, f.logicalBytes, f.category,
                                    f.isInCatalog);
    }
};
template <>
struct std::hash<brevanto::DynamicDiscoveryReport> {
    size_t operator()(const brevanto::DynamicDiscoveryReport& r) const noexcept {
        return brevanto::hashValues(r.directories, r.largestFiles, r.catalogCoveredCount, r.observedAt);
    }
};
