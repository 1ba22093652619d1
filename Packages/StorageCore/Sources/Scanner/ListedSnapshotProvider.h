#pragma once
// What can be said of a volume's APFS snapshots from the disk tool's list alone: their
// names, identifiers and kinds, and plainly that their sizes are not known. Linux
// layouts list no snapshots, so here every volume gets none.

#include "StorageDomain/Date.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

/// A source of the snapshot measurements of one volume.
class SnapshotMeasurementProviding {
public:
    virtual ~SnapshotMeasurementProviding() = default;
    virtual std::vector<SnapshotMeasurement> inspect(const APFSVolume& volume,
                                                     const std::optional<SnapshotListing>& listing,
                                                     Date observedAt) const = 0;
};

struct ListedSnapshotProvider final : SnapshotMeasurementProviding {
    static constexpr std::string_view sizeNote =
        "macOS does not expose this snapshot's size to apps. Disk Utility shows Private Size and Cumulative "
        "Size (View > Show APFS Snapshots); they overlap and are never added together.";

    /// One measurement per listed snapshot, in list order, with both sizes absent and
    /// confidence `unknown`; none when the listing is absent or unavailable.
    std::vector<SnapshotMeasurement> inspect(const APFSVolume& volume,
                                             const std::optional<SnapshotListing>& listing,
                                             Date observedAt) const override;

    bool operator==(const ListedSnapshotProvider&) const { return true; }
};

} // namespace brevanto
