#pragma once
// Builds the space breakdown from the disk layout and a scan's measurements: disks,
// their partition map and partitions, the containers they hold, and below each
// container its free space, its volumes and its own metadata; below each volume what
// the scan found there by category and what it did not find. Every figure is reported,
// measured or derived by subtraction, so that children add up to their line; figures
// that disagree stand side by side and are explained, never adjusted. Pure functions.

#include "StorageAccounting/MeasuredScan.h"
#include "StorageAccounting/SpaceBreakdown.h"
#include "StorageAccounting/SpaceLine.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

namespace SpaceReconciliation {

/// The title and the note of the blocks a file system reserves for the system, as every
/// page that shows used and free space names them.
inline constexpr std::string_view reservedTitle = "Reserved for the system";
inline constexpr std::string_view reservedNote =
    "Free blocks the file system keeps back from ordinary programs, so that the administrator and the system "
    "can still work when the disk is full: its free blocks less those you can use.";

/// The scan's measurements by volume identifier (or, for a file system of Linux, by its
/// block device's name), several usages of one volume merged.
using VolumeMeasurements = std::map<std::string, VolumeUsage>;

/// What a scan found on a volume and the rest of the volume's in-use figure.
struct MeasuredLines {
    /// "Found by the scan" (or in the scanned folders), divided by category.
    SpaceLine found;
    /// What it did not find, or what it measured above the in-use figure.
    SpaceLine rest;
};

/// The whole breakdown. Never fails: inconsistent figures show in `sumViolations`.
SpaceBreakdown breakdown(const StorageLayout& layout, const std::optional<MeasuredScan>& scan);

/// The title of a partition by its content type.
std::string partitionTitle(const std::optional<std::string>& content);
/// The title of a container, by its volumes' roles and the partition that holds it.
std::string containerTitle(const APFSContainer& container, const Partition* partition = nullptr);

/// The line of one container: its free space, its volumes by size, and the space the
/// container uses that no volume reports.
SpaceLine containerLine(const APFSContainer& container, const StorageLayout& layout,
                        const VolumeMeasurements& measurements, const std::optional<MeasuredScan>& scan);
/// The line of one volume, divided into what the scan found and what it did not when
/// both a measurement and a scan are given.
SpaceLine volumeLine(const APFSVolume& volume, const std::optional<VolumeUsage>& measurement,
                     const std::optional<SnapshotListing>& snapshots,
                     const std::optional<MeasuredScan>& scan);
/// The found and the rest lines of a volume in use `inUse` that the scan measured as
/// `usage`; their ids start with `id`. `whole`: the scan started at the volume's root.
MeasuredLines measuredLines(const std::string& id, std::int64_t inUse, const VolumeUsage& usage,
                            const std::optional<SnapshotListing>& snapshots, const MeasuredScan& scan,
                            bool whole, bool isProtected);

/// The line of one mounted file system where the system lists no containers (Linux):
/// its size divided into what it uses (found and not found when the scan measured it),
/// the blocks reserved for the system and what is free.
SpaceLine fileSystemLine(const MountedFileSystem& fileSystem, const std::optional<VolumeUsage>& measurement,
                         const std::optional<MeasuredScan>& scan);
/// The mount path and the file-system type: "/ · ext4".
std::string fileSystemTitle(const MountedFileSystem& fileSystem);
/// The lines of the file systems made on a partition or disk `holder` of `holderBytes`,
/// followed by the part of it that none of them counts; empty when none lies there
/// alone. The identifiers of the file systems placed are added to `placed`.
std::vector<SpaceLine> fileSystemLinesOn(const std::string& holder, std::int64_t holderBytes, bool isDisk,
                                         const StorageLayout& layout, const VolumeMeasurements& measurements,
                                         const std::optional<MeasuredScan>& scan,
                                         std::set<std::string>& placed);

/// The name, or the device identifier when the name is empty, with " · " and the first
/// role when that differs from the name.
std::string volumeTitle(const APFSVolume& volume);
/// How many snapshots a volume has, how many of them Time Machine's, and why no size is
/// shown for them.
std::string snapshotSummary(const std::vector<APFSSnapshot>& snapshots);
/// The note of a category line some of whose items could not be read.
std::string unreadableNote(std::int64_t count);
/// One paragraph for each volume role that has one. Built once, read-only.
const std::map<std::string, std::string, std::less<>>& roleExplanations();
/// Whether one of the roles is one of `protectedVolumeRoles`.
bool hasProtectedRole(const APFSVolume& volume);

} // namespace SpaceReconciliation

} // namespace brevanto
