#pragma once
// Where the capacity of every disk goes: one tree of lines per disk, then the containers
// (or file systems) no partition holds, and the scan's measurements that belong to no
// volume of the layout.

#include "StorageAccounting/SpaceLine.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

struct SpaceBreakdown {
    /// Bytes and unreadable items of the category lines of one removal policy.
    using GuidanceTotal = std::pair<std::int64_t, std::int64_t>;

    /// One line per physical disk, in layout order.
    std::vector<SpaceLine> disks{};
    /// Containers no partition holds whose storage is an attached disk image; where the
    /// system lists no containers, the file systems made on such an image.
    std::vector<SpaceLine> diskImageContainers{};
    /// The other containers no partition holds; where the system lists no containers,
    /// the file systems that no one partition or disk holds (spread over several).
    std::vector<SpaceLine> otherContainers{};
    /// The scan's measurements of no volume of the layout, unchanged, in scan order.
    std::vector<VolumeUsage> unmatchedVolumes{};

    /// `disks`, then `diskImageContainers`, then `otherContainers`.
    std::vector<SpaceLine> allLines() const;
    /// Category lines summed per removal policy; a policy no line reaches has no entry.
    std::map<SpaceCategoryPolicy, GuidanceTotal> guidanceTotals() const;
    /// The sum violations of every line, in the order of `allLines`.
    std::vector<std::string> sumViolations() const;

    bool operator==(const SpaceBreakdown&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::SpaceBreakdown> {
    size_t operator()(const brevanto::SpaceBreakdown& b) const noexcept {
        return brevanto::hashValues(b.disks, b.diskImageContainers, b.otherContainers, b.unmatchedVolumes);
    }
};
