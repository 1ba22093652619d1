/*
 * Builds the breakdown in three passes that share the set `placed`. The scan's usages are first
 * merged by volume or file system identifier, and those the layout does not know are set aside.
 * Then each disk is built downwards through its partitions to the container or file systems they
 * hold, and whatever finds its place there is recorded in the set. Last, the containers and file
 * systems missing from the set become top-level lines of their own, sorted by whether a disk image
 * stores them. The disks must therefore be finished before the leftovers are gathered.
 */
#include "StorageAccounting/SpaceReconciliation.h"

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <set>

namespace brevanto::SpaceReconciliation {

namespace {

constexpr PlatformText unpartitionedNote{
    "Disk size minus the sizes of its partitions, both reported by diskutil.",
    "Disk size minus the sizes of its partitions, both reported by the kernel."};

// Only volumes inside containers are listed; mounted file systems are matched separately, by
// device number.
std::set<std::string> layoutVolumeIdentifiers(const StorageLayout& layout) {
    std::set<std::string> identifiers;
    for (const APFSContainer& container : layout.containers)
        for (const APFSVolume& volume : container.volumes)
            identifiers.insert(volume.deviceIdentifier);
    return identifiers;
}

/// The note of a line whose storage is a disk image, which the volume holding the image
/// already counts.
std::string imageNote(const AttachedDiskImage& image, std::string_view what) {
    return "Stored in the disk image " + image.imagePath +
           ". That file's space is counted on the volume that holds it, so this " + std::string(what) +
           " is not added again.";
}

/// The first image one of the stores belongs to, in store order.
std::optional<AttachedDiskImage> imageOf(const StorageLayout& layout,
                                         const std::vector<std::string>& stores) {
    for (const std::string& store : stores)
        if (std::optional<AttachedDiskImage> image = layout.diskImage(store))
            return image;
    return std::nullopt;
}

/// The first container stored on exactly this one partition; only it may be placed there.
const APFSContainer* containerOn(const StorageLayout& layout, const Partition& partition) {
    // A container spread over two partitions matches neither of them, so it is left for
    // `breakdown` to list once at the top level instead of appearing under both.
    for (const APFSContainer& container : layout.containers)
        if (container.physicalStores.size() == 1 &&
            container.physicalStores.front().deviceIdentifier == partition.deviceIdentifier)
            return &container;
    return nullptr;
}

// Adds a usage to the entry of its volume, creating the entry from the usage's device number when
// it is the first. The node and mount path are set after the addition, so with several usages of
// one volume the last in scan order supplies them.
void merge(VolumeMeasurements& measurements, const std::string& identifier, const VolumeUsage& usage) {
    auto [entry, inserted] = measurements.try_emplace(identifier, VolumeUsage(usage.device));
    entry->second.add(usage);
    entry->second.deviceNode = usage.deviceNode;
    entry->second.mountPath = usage.mountPath;
}

// Ends in one of three shapes: file system lines below the partition, a container line beside an
// unused remainder, or a single line that stands for partition and container together. The
// partition's own size stays the line's figure in all three.
SpaceLine partitionLine(const Partition& partition, const StorageLayout& layout,
                        const VolumeMeasurements& measurements, const std::optional<MeasuredScan>& scan,
                        std::set<std::string>& placed) {
    // Protection needs a known type other than the ordinary container type: "EFI" is protected,
    // while "Apple_APFS" and an absent type are not.
    bool isProtected = partition.content && *partition.content != "Apple_APFS";
    SpaceLine line(partition.deviceIdentifier, SpaceLine::Kind::partition, partitionTitle(partition.content),
                   partition.sizeBytes, std::nullopt, SpaceLine::Source::diskutil, std::nullopt, isProtected,
                   partition.deviceIdentifier, {}, {});
    const APFSContainer* container = containerOn(layout, partition);
    // A container larger than its partition cannot be drawn inside it, as the remainder would be
    // negative: 500 less 600 is -100. It is not added to `placed` here, so `breakdown` lists it
    // among the containers no partition holds, and the partition is divided by file systems
    // instead.
    if (!container || partition.sizeBytes < container->capacityCeiling) {
        line.children = fileSystemLinesOn(partition.deviceIdentifier, partition.sizeBytes, false, layout,
                                          measurements, scan, placed);
        return line;
    }
    // Without this entry `breakdown` would list the container a second time at the top level.
    placed.insert(container->reference);
    SpaceLine held = containerLine(*container, layout, measurements, scan);
    // With a partition of 1000 and a ceiling of 900, the unused line gets 100. The comparison is
    // strict, so that line never has a figure of 0.
    if (container->capacityCeiling < partition.sizeBytes) {
        line.children.push_back(std::move(held));
        line.children.emplace_back(partition.deviceIdentifier + ":unused", SpaceLine::Kind::unusedByContainer,
                                   "Not used by the container",
                                   saturatingSubtract(partition.sizeBytes, container->capacityCeiling),
                                   std::nullopt, SpaceLine::Source::derived, std::nullopt, false,
                                   std::nullopt, std::vector<std::string>{}, std::vector<SpaceLine>{});
        return line;
    }
    // The container fills the partition: one line stands for both.
    line.title = containerTitle(*container, &partition);
    // The line keeps the partition's identifier, kind and size and takes over the notes and
    // children of the container's line, which is then dropped. Nesting the two would show the same
    // space on two levels.
    line.notes = {"Partition " + partition.deviceIdentifier + " holds APFS container " +
                  container->reference + "."};
    line.notes.insert(line.notes.end(), held.notes.begin(), held.notes.end());
    line.children = std::move(held.children);
    return line;
}

// Puts the partition map's share first and the partitions after it in layout order; a disk without
// partitions is divided by the file systems written on it directly.
SpaceLine diskLine(const PhysicalDisk& disk, const StorageLayout& layout,
                   const VolumeMeasurements& measurements, const std::optional<MeasuredScan>& scan,
                   std::set<std::string>& placed) {
    std::vector<SpaceLine> children;
    // A file system written on the whole device has no partition map at all: the disk's
    // size is then not a remainder of one.
    std::int64_t unpartitioned = disk.unpartitionedBytes();
    // A remainder of 0 needs no line, and a negative one gets none either: partitions that exceed
    // their disk are left to show up in `sumViolations`.
    if (!disk.partitions.empty() && unpartitioned > 0)
        children.emplace_back(disk.deviceIdentifier + ":unpartitioned", SpaceLine::Kind::unpartitioned,
                              "Partition map and alignment", unpartitioned, std::nullopt,
                              SpaceLine::Source::derived, std::nullopt, true, std::nullopt,
                              std::vector<std::string>{std::string(unpartitionedNote.shown())},
                              std::vector<SpaceLine>{});
    for (const Partition& partition : disk.partitions)
        children.push_back(partitionLine(partition, layout, measurements, scan, placed));
    // Nothing was added to `children` above when there are no partitions, so the assignment
    // discards no line.
    if (disk.partitions.empty())
        children = fileSystemLinesOn(disk.deviceIdentifier, disk.sizeBytes, true, layout, measurements, scan,
                                     placed);
    // The device identifier stands in for a missing media name, and a disk not known to be
    // internal gets no prefix.
    std::string title = disk.mediaName.value_or(disk.deviceIdentifier);
    if (disk.isInternal.value_or(false))
        title = "Internal disk · " + title;
    return SpaceLine(disk.deviceIdentifier, SpaceLine::Kind::disk, std::move(title), disk.sizeBytes,
                     std::nullopt, SpaceLine::Source::diskutil, std::nullopt, false, disk.deviceIdentifier,
                     {}, std::move(children));
}

} // namespace

// Works without a scan too: `measurements` and `unmatchedVolumes` then stay empty and the lines
// rest on the layout alone.
SpaceBreakdown breakdown(const StorageLayout& layout, const std::optional<MeasuredScan>& scan) {
    SpaceBreakdown result;
    std::set<std::string> known = layoutVolumeIdentifiers(layout);

    // Usages that lead to one volume (a volume and a mounted snapshot of it) become one.
    VolumeMeasurements measurements;
    if (scan)
        for (const VolumeUsage& usage : scan->volumes) {
            std::optional<std::string> identifier;
            if (usage.deviceNode)
                identifier = APFSVolume::volumeIdentifier(*usage.deviceNode);
            // An identifier the layout does not list is treated like a missing one. Using it as a
            // key would store a measurement that no volume line looks up, and the usage would
            // vanish from the result instead of being reported as unmatched.
            if (!identifier || !known.contains(*identifier)) {
                // Where the system lists no volumes of containers, a file system of the
                // layout is known by the device number its files carry.
                if (const MountedFileSystem* fileSystem = layout.fileSystem(usage.device))
                    merge(measurements, fileSystem->deviceIdentifier, usage);
                else
                    result.unmatchedVolumes.push_back(usage);
                // The merge below dereferences `identifier`, which can be empty on this path.
                continue;
            }
            merge(measurements, *identifier, usage);
        }

    // Holds container references and file system identifiers together; each of the two loops after
    // the disks skips the entries of its own sort.
    std::set<std::string> placed;
    for (const PhysicalDisk& disk : layout.disks)
        result.disks.push_back(diskLine(disk, layout, measurements, scan, placed));

    for (const APFSContainer& container : layout.containers) {
        if (placed.contains(container.reference))
            continue;
        SpaceLine line = containerLine(container, layout, measurements, scan);
        std::vector<std::string> stores;
        // The stores are reduced to their identifiers because `imageOf` takes plain names, the
        // form in which file systems already carry theirs.
        for (const PhysicalStore& store : container.physicalStores)
            stores.push_back(store.deviceIdentifier);
        if (std::optional<AttachedDiskImage> image = imageOf(layout, stores)) {
            // The image note goes before the container's own notes, so that the reader first
            // learns why this space is not added to the disks.
            line.notes.insert(line.notes.begin(), imageNote(*image, "container"));
            result.diskImageContainers.push_back(std::move(line));
        } else {
            result.otherContainers.push_back(std::move(line));
        }
    }

    // File systems no single partition or disk holds: on an attached image, or spread
    // over several devices (an LVM group or a RAID array over more than one partition).
    for (const MountedFileSystem& fileSystem : layout.fileSystems) {
        if (placed.contains(fileSystem.deviceIdentifier))
            continue;
        // Stays empty when the scan did not measure this file system, which keeps "not measured"
        // apart from a measurement of 0 bytes.
        std::optional<VolumeUsage> measurement;
        if (auto found = measurements.find(fileSystem.deviceIdentifier); found != measurements.end())
            measurement = found->second;
        SpaceLine line = fileSystemLine(fileSystem, measurement, scan);
        // One store on an attached image is enough to list the file system with the images, even
        // if its other stores are not on one.
        if (std::optional<AttachedDiskImage> image = imageOf(layout, fileSystem.stores)) {
            line.notes.insert(line.notes.begin(), imageNote(*image, "file system"));
            result.diskImageContainers.push_back(std::move(line));
        } else {
            result.otherContainers.push_back(std::move(line));
        }
    }
    return result;
}

// Types are compared exactly, including case. One without a title of its own is shown as it
// stands: "Apple_HFS" becomes "Partition (Apple_HFS)".
std::string partitionTitle(const std::optional<std::string>& content) {
    if (!content)
        return "Partition of unknown type";
    if (*content == "Apple_APFS")
        return "APFS partition";
    if (*content == "Apple_APFS_Recovery")
        return "Recovery partition";
    if (*content == "Apple_APFS_ISC")
        return "Boot support partition";
    if (*content == "EFI")
        return "EFI system partition";
    return "Partition (" + *content + ")";
}

// A volume with the System role decides the title before the partition is looked at. Without a
// partition, only the startup title and the general one are possible.
std::string containerTitle(const APFSContainer& container, const Partition* partition) {
    for (const APFSVolume& volume : container.volumes)
        if (std::ranges::find(volume.roles, "System") != volume.roles.end())
            return "Startup container";
    // Comparing the optional content directly is enough: an absent type equals no string, so it
    // falls through to the general title.
    if (partition && partition->content == "Apple_APFS_Recovery")
        return "Recovery container";
    if (partition && partition->content == "Apple_APFS_ISC")
        return "Boot support container";
    return "APFS container";
}

} // namespace brevanto::SpaceReconciliation
