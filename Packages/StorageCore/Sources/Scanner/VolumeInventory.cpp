#include "Scanner/VolumeInventory.h"

#include "Scanner/BlockArithmetic.h"
#include "Scanner/BoundedStatistics.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/MountTable.h"
#include "StorageDomain/DisplayText.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

namespace brevanto {

namespace {

bool isUnder(std::string_view path, std::string_view top) {
    return path == top || (path.starts_with(top) && path.size() > top.size() && path[top.size()] == '/');
}

bool startsWith(std::string_view path, std::string_view prefix) {
    return path.starts_with(prefix);
}

// Image and layer mounts that container engines and snapd make for themselves.
bool isEngineImage(std::string_view path, std::string_view type) {
    if (startsWith(path, "/snap/") && (type == "squashfs" || type == "fuse.squashfuse"))
        return true;
    if (startsWith(path, "/var/lib/docker/") || startsWith(path, "/var/lib/containers/") ||
        startsWith(path, "/var/lib/containerd/"))
        return true;
    // Rootless engines keep their layers under the user's home.
    return type == "overlay" && path.find("/containers/storage/overlay/") != std::string_view::npos;
}

struct Capacity {
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
    std::optional<int64_t> inUseBytes;
    // Left false for a mount whose figures were not read: it did not answer in time,
    // refused, or is never asked.
    bool isKnown = false;
};

Capacity capacityOf(uint64_t blockSize, uint64_t totalBlocks, uint64_t availableBlocks,
                    std::optional<uint64_t> freeBlocks) {
    // Free space as a volume offers it is what ordinary processes can use: the blocks
    // available to them, not the free blocks that include the root reserve. In use is
    // counted from the free blocks, so that the reserve is not taken for used space.
    Capacity capacity{BlockArithmetic::bytes(blockSize, totalBlocks),
                      BlockArithmetic::bytes(blockSize, availableBlocks), std::nullopt, true};
    if (freeBlocks)
        capacity.inUseBytes =
            BlockArithmetic::bytes(blockSize, BlockArithmetic::used(totalBlocks, *freeBlocks));
    return capacity;
}

std::string nameOf(const MountEntry& entry, const BlockDeviceFacts& facts) {
    if (facts.label && !facts.label->empty())
        return DisplayName::render(*facts.label);
    std::string name = DisplayName::render(entry.mountPath.lastComponent());
    return name.empty() ? std::string("/") : name;
}

} // namespace

VolumeInventory::VolumeInventory(FirmlinkMap firmlinks, bool includeCapacityEstimates,
                                 std::shared_ptr<const VolumePlatform> platform,
                                 std::chrono::milliseconds liveQueryTimeout)
    : firmlinks(std::move(firmlinks))
    , includeCapacityEstimates(includeCapacityEstimates)
    , platform_(std::move(platform))
    , liveQueryTimeout_(liveQueryTimeout) {}

VolumeRole VolumeInventory::role(const MountEntry& entry) {
    std::string path = entry.mountPath.displayString();
    const std::string& type = entry.filesystemType;
    if (path == "/" || path == "/home")
        return VolumeRole::startupData;
    FileSystemTypeFacts facts = fileSystemTypeFacts(type);
    if (facts.kind == FileSystemTypeFacts::Kind::pseudo ||
        ((type == "tmpfs" || type == "ramfs") &&
         (isUnder(path, "/run") || isUnder(path, "/dev") || isUnder(path, "/sys"))) ||
        isUnder(path, "/proc") || isUnder(path, "/sys"))
        return VolumeRole::pseudo;
    if (isUnder(path, "/boot") || path == "/efi")
        return VolumeRole::systemSupport;
    if (isEngineImage(path, type))
        return VolumeRole::osManagedImage;
    // Runtime state of the system and its services; removable media appear under
    // /run/media and are the user's.
    if (startsWith(path, "/run/") && !startsWith(path, "/run/media/"))
        return VolumeRole::osManagedImage;
    // Mounted so that browsers leave it out: the system keeps it for itself.
    if (!entry.isBrowsable())
        return VolumeRole::osManagedImage;
    return VolumeRole::userVolume;
}

std::expected<std::vector<Volume>, InterfaceError> VolumeInventory::mountedVolumes() {
    std::vector<MountEntry> entries = platform_->mountEntries();
    MountTable table(entries, FirmlinkMap::empty());
    LinuxVolumeFacts devices = platform_->blockDevices();
    Date now = Date::now();

    // Mounts whose figures the mount list left out, asked all at once off this thread.
    // A mount hidden under another cannot be asked: its path leads to the one on top.
    // An automount point is never asked: that would mount it.
    std::vector<size_t> asked;
    std::vector<RawPath> askedPaths;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        bool hasFigures = entry.blockSize && entry.totalBlocks && entry.availableBlocks;
        if (!hasFigures && table.isVisible(i) && !isAutomountType(entry.filesystemType)) {
            asked.push_back(i);
            askedPaths.push_back(entry.mountPath);
        }
    }
    std::vector<BoundedFigures> answers = boundedStatistics(platform_, askedPaths, liveQueryTimeout_);

    std::vector<Capacity> capacities(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        if (entry.blockSize && entry.totalBlocks && entry.availableBlocks)
            capacities[i] = capacityOf(static_cast<uint64_t>(std::max<int64_t>(*entry.blockSize, 0)),
                                       *entry.totalBlocks, *entry.availableBlocks, entry.freeBlocks);
    }
    for (size_t k = 0; k < asked.size(); ++k)
        if (answers[k] && answers[k]->has_value()) {
            const FileSystemFigures& figures = answers[k]->value();
            capacities[asked[k]] = capacityOf(figures.fragmentSize, figures.totalBlocks,
                                              figures.availableBlocks, figures.freeBlocks);
        }

    std::vector<Volume> volumes;
    volumes.reserve(entries.size());
    // Bind mounts and btrfs subvolumes show one file system, one UUID, at several
    // places; only the first keeps the UUID identifier so that identifiers stay unique.
    std::unordered_set<std::string> uuidsTaken;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        Volume volume;
        VolumeRole volumeRole = role(entry);
        FileSystemTypeFacts typeFacts = fileSystemTypeFacts(entry.filesystemType);
        BlockDeviceFacts facts;
        if (volumeRole != VolumeRole::pseudo) {
            facts = devices.facts(entry.deviceID, entry.deviceNode);
            volume.supportsHardLinks = typeFacts.supportsHardLinks;
            volume.isCaseSensitive = typeFacts.isCaseSensitive;
        }
        volume.capacity.totalBytes = capacities[i].totalBytes;
        volume.capacity.freeBytes = capacities[i].freeBytes;
        volume.capacity.inUseBytes = capacities[i].inUseBytes;
        volume.capacity.isKnown = capacities[i].isKnown;
        volume.name = nameOf(entry, facts);
        if (facts.uuid && uuidsTaken.insert(*facts.uuid).second)
            volume.id = "uuid:" + *facts.uuid;
        else
            volume.id = "mount:" + entry.mountPath.displayString();
        volume.roles = {volumeRole};
        volume.mountPath = entry.mountPath;
        volume.deviceNode = entry.deviceNode;
        volume.filesystemType = entry.filesystemType;
        volume.deviceID = entry.deviceID;
        volume.isInternal = facts.isInternal;
        volume.isRemovable = facts.isRemovable;
        volume.isEjectable = facts.isEjectable;
        volume.isEncrypted = facts.isEncrypted;
        volume.isReadOnly = entry.isReadOnly();
        volume.isLocal = entry.isLocal();
        volume.isBrowsable = entry.isBrowsable();
        volume.observedAt = now;
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<Volume> VolumeInventory::scannableVolumes() {
    std::expected<std::vector<Volume>, InterfaceError> volumes = mountedVolumes();
    return volumes ? scannableVolumes(std::move(*volumes)) : std::vector<Volume>{};
}

std::vector<Volume> VolumeInventory::scannableVolumes(std::vector<Volume> volumes) {
    auto isStartupVolume = [](const Volume& v) {
        return v.roles.contains(VolumeRole::systemSealed) ||
               (v.roles.contains(VolumeRole::startupData) && v.mountPath.bytes() == "/");
    };
    // A tmpfs too small to hold a file worth measuring is a placeholder some tool put
    // there (a sandbox's empty mount point), never the user's storage.
    auto isTinyMemoryFileSystem = [](const Volume& v) {
        return v.filesystemType == "tmpfs" && v.capacity.totalBytes < tinyMemoryFileSystemBytes;
    };
    std::vector<Volume> offered;
    for (Volume& volume : volumes)
        if (isStartupVolume(volume) ||
            (volume.roles.contains(VolumeRole::userVolume) && !isTinyMemoryFileSystem(volume)))
            offered.push_back(std::move(volume));

    const NameCollator collator;
    std::stable_sort(offered.begin(), offered.end(), [&](const Volume& a, const Volume& b) {
        bool aFirst = isStartupVolume(a), bFirst = isStartupVolume(b);
        if (aFirst != bFirst)
            return aFirst;
        return collator.less(a.name, b.name);
    });
    return offered;
}

} // namespace brevanto
