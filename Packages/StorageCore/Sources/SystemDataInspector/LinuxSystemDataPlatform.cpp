/*
 * Answers the System Data questions on Linux from the mount table, the block devices' facts and
 * the kernel's sysfs and proc trees. mounts() yields the visible mounts, and layout() takes such a
 * list and gives the shape of an APFS container with a single volume to each device that
 * hasVolumeFigures() lets through. Snapshots are not listed: for Btrfs and LVM the answer says so,
 * and otherwise it is absent. Full disk access is reported as unknown and protected volumes as
 * none, whatever the input.
 */
#include "CleanupEngine/RunningApplications.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/LinuxStorageLayoutReader.h"
#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/MountTable.h"
#include "Scanner/VolumeInventory.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/SystemDataOwnershipProvider.h"
#include "SystemDataInspector/SystemDataPlatform.h"

#include <fstream>
#include <unistd.h>

namespace brevanto {

namespace {

const RawPath& rootPath() {
    static const RawPath root("/");
    return root;
}

// The device-mapper UUID of a block device ("LVM-…" for a logical volume); empty when
// it is none or cannot be read.
std::string mapperUUID(const RawPath& sysRoot, const std::string& kernelName) {
    // For "dm-0" this reads class/block/dm-0/dm/uuid below the given root. If the file cannot be
    // opened, getline fails and the line stays empty, so no separate check is needed.
    std::ifstream in(sysRoot.appending("class")
                         .appending("block")
                         .appending(kernelName)
                         .appending("dm")
                         .appending("uuid")
                         .bytes());
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

FullDiskAccessStatus LinuxSystemDataPlatform::fullDiskAccess(const RawPath&) const {
    return FullDiskAccessStatus::unknown;
}

std::vector<MountEntry> LinuxSystemDataPlatform::mounts() const {
    std::vector<MountEntry> entries = volumes_->mountEntries();
    // The flags match the entries by index, so they are worked out for the whole table before the
    // loop moves entries out of it. The order of the mounts is kept.
    const std::vector<bool> visible = MountTable::visibility(entries);
    std::vector<MountEntry> shown;
    shown.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (visible[i])
            shown.push_back(std::move(entries[i]));
    return shown;
}

RawPath LinuxSystemDataPlatform::dataMountPath() const {
    return rootPath();
}

SystemDataPlatform::Layout LinuxSystemDataPlatform::layout(const std::vector<MountEntry>& mounts) const {
    Layout result;
    // The reader's result comes first and the loop below adds to it. The firmlink map is empty
    // because firmlinks belong to macOS.
    result.layout = LinuxStorageLayoutReader(sysRoot_, devRoot_, udevDataRoot_)
                        .read(MountTable(mounts, FirmlinkMap::empty()));
    const LinuxVolumeFacts devices = volumes_->blockDevices();
    const Date now = Date::now();
    std::set<std::string> seen;
    for (const MountEntry& entry : mounts) {
        if (!hasVolumeFigures(entry))
            continue;
        // Keyed by device, not by mount path: a device mounted at both "/" and "/home" would
        // otherwise have its capacity counted twice. The first mount in the list stands for it.
        const std::string key = APFSVolume::volumeIdentifier(entry.deviceNode);
        if (!seen.insert(key).second)
            continue;
        auto reading = VolumeUsageProbe::read(entry.mountPath, now, volumes_);
        if (!reading) {
            // A failed reading is noted with its mount path and costs only this volume; the
            // remaining mounts are still read.
            result.layout.problems.push_back(Sentence::value(entry.mountPath) + ": " +
                                             reading.error().description());
            continue;
        }
        const BlockDeviceFacts facts = devices.facts(entry.deviceID, entry.deviceNode);
        // One volume in a container of its own, sized as df sizes it: in use is the size
        // less the free blocks, the administrator's reserve included.
        APFSVolume volume;
        volume.deviceIdentifier = key;
        volume.uuid = facts.uuid.value_or("");
        volume.name = facts.label ? *facts.label : entry.mountPath.displayString();
        volume.roles = {"Data"};
        // With a size of 100 GB and 30 GB free, 70 GB are in use, so this figure and the
        // container's free space add up to its ceiling.
        volume.capacityInUse = reading->sizeBytes - reading->freeBytes;
        volume.isEncrypted = facts.isEncrypted;
        APFSContainer container;
        container.reference = key;
        // Copied from the volume, so it has to happen before the volume is moved into the
        // container below.
        container.uuid = volume.uuid;
        container.capacityCeiling = reading->sizeBytes;
        container.capacityFree = reading->freeBytes;
        container.volumes.push_back(std::move(volume));
        result.layout.containers.push_back(std::move(container));
        // Records which volumes were built here from a mount, as opposed to those the reader
        // returned.
        result.madeVolumes.push_back(key);
    }
    return result;
}

std::optional<SnapshotListing> LinuxSystemDataPlatform::rootSnapshots(const MountEntry& root,
                                                                      std::string_view) const {
    // Decided by the filesystem type alone, before any block device is looked up.
    if (root.filesystemType == "btrfs")
        return SnapshotListing::unavailable(std::string(btrfsSnapshotsUnlisted));
    const std::optional<std::string> name =
        volumes_->blockDevices().kernelName(root.deviceID, root.deviceNode);
    // A device without a kernel name, or whose UUID is empty or has another prefix, falls through
    // to the absent answer.
    if (name && mapperUUID(sysRoot_, *name).starts_with("LVM-"))
        return SnapshotListing::unavailable(std::string(lvmSnapshotsUnlisted));
    return std::nullopt;
}

bool LinuxSystemDataPlatform::hasVolumeFigures(const MountEntry& entry) const {
    // The root counts without further tests, even if no block device is known for it. Any other
    // mount must have the startup data role, be local and resolve to a block device; that lookup
    // comes last, so it runs only when the first two hold.
    if (entry.mountPath == rootPath())
        return true;
    return VolumeInventory::role(entry) == VolumeRole::startupData && entry.isLocal() &&
           volumes_->blockDevices().kernelName(entry.deviceID, entry.deviceNode).has_value();
}

std::vector<ProtectedVolumeUsage>
LinuxSystemDataPlatform::protectedVolumes(const StorageLayout&, const std::vector<MountEntry>&,
                                          const std::optional<std::set<std::string>>&) const {
    return {};
}

std::map<std::string, ProtectedVolumeContent>
LinuxSystemDataPlatform::protectedContents(const std::vector<ProtectedVolumeUsage>&,
                                           const ScanCancellation*) const {
    return {};
}

AppOwnershipSnapshot
LinuxSystemDataPlatform::ownership(const RawPath& home,
                                   const std::optional<std::set<std::string>>& running) const {
    // A set handed in is used as it stands, even an empty one; only an absent set makes this look
    // up the running programs, for the current user's id.
    return SystemDataOwnershipProvider::read(home, running ? running
                                                           : runningExecutableNames(procRoot_, ::getuid()));
}

} // namespace brevanto
