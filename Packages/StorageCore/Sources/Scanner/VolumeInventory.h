#pragma once
// The mounted volumes as `Volume` records, each with its one role, and the ones worth
// offering for a scan. Per-mount figures of network and FUSE mounts are asked with a
// short time-out, so a dead server never holds up the listing; a mount whose figures
// were not read has them marked unknown.

#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountEntry.h"
#include "Scanner/VolumePlatform.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/Volume.h"

#include <chrono>
#include <expected>
#include <memory>
#include <vector>

namespace brevanto {

class VolumeInventory : public VolumeInventoryProviding {
public:
    /// How long one listing waits, in all, for the mounts that may hang.
    static constexpr std::chrono::milliseconds defaultLiveQueryTimeout{1000};

    explicit VolumeInventory(FirmlinkMap firmlinks = FirmlinkMap::empty(),
                             bool includeCapacityEstimates = false,
                             std::shared_ptr<const VolumePlatform> platform = VolumePlatform::system(),
                             std::chrono::milliseconds liveQueryTimeout = defaultLiveQueryTimeout);

    /// The startup disk's firmlinks; kept with the inventory, not consulted by the listing.
    FirmlinkMap firmlinks;
    /// Linux has no estimate of space available for important or opportunistic use:
    /// asking for them leaves both figures absent.
    bool includeCapacityEstimates = false;

    /// One volume per mount, in mount-list order. Never fails.
    std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() override;
    /// `mountedVolumes` filtered and ordered for offering.
    std::vector<Volume> scannableVolumes();

    /// A tmpfs smaller than this is not offered for a scan.
    static constexpr int64_t tinyMemoryFileSystemBytes = 1024 * 1024;

    /// The volumes worth offering for a scan: the startup volume ("/") first, then the
    /// user's volumes in natural name order (case-insensitive, digits as numbers). A
    /// separately mounted /home is covered by a scan of the startup volume and is not
    /// offered on its own; system, pseudo and OS-managed mounts never are, nor a tmpfs
    /// below `tinyMemoryFileSystemBytes`.
    static std::vector<Volume> scannableVolumes(std::vector<Volume> volumes);
    /// The role of a mount, from its path and file-system type.
    static VolumeRole role(const MountEntry& entry);

private:
    std::shared_ptr<const VolumePlatform> platform_;
    std::chrono::milliseconds liveQueryTimeout_;
};

} // namespace brevanto
