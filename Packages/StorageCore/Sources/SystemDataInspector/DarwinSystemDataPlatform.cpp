/*
 * Answers the macOS side of the system data inspection, handing nearly each question to the reader
 * or probe that knows it and keeping no results between calls. Control runs from the general to
 * the particular: a storage layout and the mount list are the input of the protected volume step,
 * and the usages that step returns are what the content step takes.
 */
#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "SystemDataInspector/SystemDataPlatform.h"

namespace brevanto {

FullDiskAccessStatus DarwinSystemDataPlatform::fullDiskAccess(const RawPath& home) const {
    return FullDiskAccessProbe::standard(home, FullDiskAccessProbe::darwinCandidates).check();
}

std::vector<MountEntry> DarwinSystemDataPlatform::mounts() const {
    // A list held by this object wins over the live mount table; it is returned as a copy, so
    // callers may change theirs freely.
    if (mounts_)
        return *mounts_;
    return MountTable::current(FirmlinkMap::startupDisk("/usr/share/firmlinks")).entries();
}

RawPath DarwinSystemDataPlatform::dataMountPath() const {
    return RawPath("/System/Volumes/Data");
}

// The mount list is ignored here: the layout comes from the reader alone.
SystemDataPlatform::Layout DarwinSystemDataPlatform::layout(const std::vector<MountEntry>&) const {
    return {reader_.read(StorageLayoutReader::defaultSnapshotVolumes), {}};
}

std::optional<SnapshotListing> DarwinSystemDataPlatform::rootSnapshots(const MountEntry&,
                                                                       std::string_view device) const {
    return reader_.snapshotListing(device);
}

bool DarwinSystemDataPlatform::hasVolumeFigures(const MountEntry& entry) const {
    return entry.filesystemType == "apfs";
}

std::vector<ProtectedVolumeUsage>
DarwinSystemDataPlatform::protectedVolumes(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
                                           const std::optional<std::set<std::string>>& containers) const {
    return ProtectedVolumeReader::read(layout, mounts, containers, volumes_);
}

std::map<std::string, ProtectedVolumeContent>
DarwinSystemDataPlatform::protectedContents(const std::vector<ProtectedVolumeUsage>& volumes,
                                            const ScanCancellation* cancellation) const {
    return ProtectedVolumeContentProvider::read(volumes, cancellation);
}

} // namespace brevanto
