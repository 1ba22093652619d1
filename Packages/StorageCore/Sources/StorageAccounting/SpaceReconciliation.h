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
#include <string>
#include <vector>

namespace brevanto {

namespace SpaceReconciliation {

/// The scan's measurements by volume identifier, several usages of one volume merged.
using VolumeMeasurements = std::map<std::string, VolumeUsage>;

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
