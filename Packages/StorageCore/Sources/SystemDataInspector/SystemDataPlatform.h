#pragma once
// What one System Data pass asks of the operating system, behind one small interface:
// the permission state, the mounts, the disk layout with the snapshot listing of the
// root volume, the volumes' own figures, the protected volumes, application ownership,
// coverage gaps, deleted files held open, swap, capacity and physical extents. macOS
// reads its layout with the disk tools and keeps a data volume apart from the root;
// Linux reads sysfs and statvfs and keys its startup data volume on "/". Tests put a
// fake in its place.

#include "Scanner/BoundedStatistics.h"
#include "Scanner/FullDiskAccessProbe.h"
#include "Scanner/MountEntry.h"
#include "Scanner/PhysicalExtentProbe.h"
#include "Scanner/ProtectedVolumeContentReader.h"
#include "Scanner/ProtectedVolumeReader.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/StorageLayoutReader.h"
#include "Scanner/SystemCommandRunner.h"
#include "Scanner/UnlinkedFileInspector.h"
#include "Scanner/VolumePlatform.h"
#include "Scanner/VolumeUsageProbe.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageCoverageGap.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/UnlinkedOpenFile.h"
#include "SystemDataInspector/AppOwnershipSnapshot.h"

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class SystemDataPlatform {
public:
    /// The disk layout as the pass uses it.
    struct Layout {
        StorageLayout layout{};
        /// Volumes whose one-volume records the pass made itself from the file system's
        /// own figures (Linux's "/" and a separate /home), in mount order: the startup
        /// group. No container overhead is reported for them.
        std::vector<std::string> madeVolumes{};
    };

    virtual ~SystemDataPlatform() = default;

    virtual FullDiskAccessStatus fullDiskAccess(const RawPath& home) const = 0;
    /// The mounted file systems in mount-table order.
    virtual std::vector<MountEntry> mounts() const = 0;
    /// Of `paths`, those on mounts whose file system may never answer (network, FUSE,
    /// automount), asked of it with a short time limit: the mounts that did not answer
    /// (nothing on them is looked at during the pass) and what the others told of each
    /// path. Nothing by default.
    virtual BoundedLook look(const std::vector<MountEntry>& mounts, const std::vector<RawPath>& paths) const;
    /// Where the startup data volume is mounted.
    virtual RawPath dataMountPath() const = 0;
    virtual Layout layout(const std::vector<MountEntry>& mounts) const = 0;
    /// The snapshot listing of the root volume; absent when there is no answer to give.
    virtual std::optional<SnapshotListing> rootSnapshots(const MountEntry& root,
                                                         std::string_view device) const = 0;
    /// Whether the mount is a volume whose own figures the pass reads.
    virtual bool hasVolumeFigures(const MountEntry& entry) const = 0;
    virtual std::expected<VolumeUsageMeasurement, VolumeUsageProbe::Failure>
    volumeUsage(const RawPath& mountPath, Date now) const = 0;
    virtual std::vector<ProtectedVolumeUsage>
    protectedVolumes(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
                     const std::optional<std::set<std::string>>& containers) const = 0;
    virtual std::map<std::string, ProtectedVolumeContent>
    protectedContents(const std::vector<ProtectedVolumeUsage>& volumes,
                      const ScanCancellation* cancellation) const = 0;
    virtual AppOwnershipSnapshot ownership(const RawPath& home,
                                           const std::optional<std::set<std::string>>& running) const = 0;
    virtual std::vector<StorageCoverageGap> coverageGaps(const RawPath& home,
                                                         FullDiskAccessStatus fullDiskAccess,
                                                         const std::vector<CoverageIssue>& issues) const = 0;
    virtual UnlinkedOpenFileReport openDeletedFiles(Date now) const = 0;
    /// The lsof listing of deleted files still open.
    virtual UnlinkedFileReport listedDeletedFiles() const = 0;
    virtual std::optional<SwapUsage> swap(Date now) const = 0;
    virtual CapacityEstimate capacity(const RawPath& path, Date now) const = 0;
    virtual ExtentMeasurement extents(const RawPath& path, const PhysicalExtentProbe::Limits& limits,
                                      const ScanCancellation* cancellation) const = 0;

    /// The running system's.
    static std::shared_ptr<const SystemDataPlatform> current();
};

/// What both platforms read the same way: ownership, coverage gaps, deleted files held
/// open, swap, capacity and extents, through the given volume queries.
class StandardSystemDataPlatform : public SystemDataPlatform {
public:
    explicit StandardSystemDataPlatform(
        std::shared_ptr<const VolumePlatform> volumes = VolumePlatform::system())
        : volumes_(std::move(volumes)) {}

    std::expected<VolumeUsageMeasurement, VolumeUsageProbe::Failure> volumeUsage(const RawPath& mountPath,
                                                                                 Date now) const override;
    BoundedLook look(const std::vector<MountEntry>& mounts, const std::vector<RawPath>& paths) const override;
    AppOwnershipSnapshot ownership(const RawPath& home,
                                   const std::optional<std::set<std::string>>& running) const override;
    /// The gaps, with nothing read below the root of a mount that does not answer.
    std::vector<StorageCoverageGap> coverageGaps(const RawPath& home, FullDiskAccessStatus fullDiskAccess,
                                                 const std::vector<CoverageIssue>& issues) const override;
    UnlinkedOpenFileReport openDeletedFiles(Date now) const override;
    UnlinkedFileReport listedDeletedFiles() const override;
    std::optional<SwapUsage> swap(Date now) const override;
    CapacityEstimate capacity(const RawPath& path, Date now) const override;
    ExtentMeasurement extents(const RawPath& path, const PhysicalExtentProbe::Limits& limits,
                              const ScanCancellation* cancellation) const override;

protected:
    std::shared_ptr<const VolumePlatform> volumes_;
};

/// macOS: Full Disk Access tried on its folders, firmlinks, the data volume at
/// "/System/Volumes/Data", the layout from the disk tools, APFS volumes' own figures and
/// the protected volumes walked.
class DarwinSystemDataPlatform : public StandardSystemDataPlatform {
public:
    /// `mounts` absent: the kernel's table with the startup disk's firmlinks.
    explicit DarwinSystemDataPlatform(
        StorageLayoutReader reader = StorageLayoutReader(),
        std::optional<std::vector<MountEntry>> mounts = std::nullopt,
        std::shared_ptr<const VolumePlatform> volumes = VolumePlatform::system())
        : StandardSystemDataPlatform(std::move(volumes))
        , reader_(std::move(reader))
        , mounts_(std::move(mounts)) {}

    FullDiskAccessStatus fullDiskAccess(const RawPath& home) const override;
    std::vector<MountEntry> mounts() const override;
    RawPath dataMountPath() const override;
    Layout layout(const std::vector<MountEntry>& mounts) const override;
    std::optional<SnapshotListing> rootSnapshots(const MountEntry& root,
                                                 std::string_view device) const override;
    bool hasVolumeFigures(const MountEntry& entry) const override;
    std::vector<ProtectedVolumeUsage>
    protectedVolumes(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
                     const std::optional<std::set<std::string>>& containers) const override;
    std::map<std::string, ProtectedVolumeContent>
    protectedContents(const std::vector<ProtectedVolumeUsage>& volumes,
                      const ScanCancellation* cancellation) const override;

private:
    StorageLayoutReader reader_;
    std::optional<std::vector<MountEntry>> mounts_;
};

/// Linux: no Full Disk Access and no protected volumes; the layout from sysfs with a
/// one-volume record from statvfs for "/" and each other local disk-backed startup data
/// mount (a separate /home); a btrfs or LVM root says its snapshots are not listed.
class LinuxSystemDataPlatform : public StandardSystemDataPlatform {
public:
    static constexpr std::string_view btrfsSnapshotsUnlisted =
        "btrfs snapshots are not listed: that needs administrator rights.";
    static constexpr std::string_view lvmSnapshotsUnlisted =
        "LVM snapshots are not listed: that needs administrator rights.";

    /// The sysfs, /dev and udev roots are those the volume queries read too.
    explicit LinuxSystemDataPlatform(std::shared_ptr<const VolumePlatform> volumes = VolumePlatform::system(),
                                     RawPath sysRoot = RawPath("/sys"), RawPath devRoot = RawPath("/dev"),
                                     RawPath udevDataRoot = RawPath("/run/udev/data"),
                                     RawPath procRoot = RawPath("/proc"))
        : StandardSystemDataPlatform(std::move(volumes))
        , sysRoot_(std::move(sysRoot))
        , devRoot_(std::move(devRoot))
        , udevDataRoot_(std::move(udevDataRoot))
        , procRoot_(std::move(procRoot)) {}

    FullDiskAccessStatus fullDiskAccess(const RawPath& home) const override;
    /// The visible mounts only: one hidden under another is not where its path leads.
    std::vector<MountEntry> mounts() const override;
    RawPath dataMountPath() const override;
    Layout layout(const std::vector<MountEntry>& mounts) const override;
    std::optional<SnapshotListing> rootSnapshots(const MountEntry& root,
                                                 std::string_view device) const override;
    /// "/" always; another startup data mount (a separate /home) when a block device holds it.
    bool hasVolumeFigures(const MountEntry& entry) const override;
    std::vector<ProtectedVolumeUsage>
    protectedVolumes(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
                     const std::optional<std::set<std::string>>& containers) const override;
    std::map<std::string, ProtectedVolumeContent>
    protectedContents(const std::vector<ProtectedVolumeUsage>& volumes,
                      const ScanCancellation* cancellation) const override;
    /// Without running applications given, the lower-case names of the user's programs.
    AppOwnershipSnapshot ownership(const RawPath& home,
                                   const std::optional<std::set<std::string>>& running) const override;

private:
    RawPath sysRoot_;
    RawPath devRoot_;
    RawPath udevDataRoot_;
    RawPath procRoot_;
};

} // namespace brevanto
