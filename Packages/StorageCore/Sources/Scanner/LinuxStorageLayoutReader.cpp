#include "Scanner/LinuxStorageLayoutReader.h"

#include "Scanner/BlockArithmetic.h"
#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/StatConversions.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/sysmacros.h>
#include <system_error>

namespace brevanto {

namespace {

namespace fs = std::filesystem;

// Device stacks (LVM on dm-crypt on a partition) are a few levels deep; the limit only
// guards against a cycle in a damaged tree.
constexpr int maximumStackDepth = 8;

// The GPT partition type of an EFI system partition, as udev spells it.
constexpr std::string_view efiSystemType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

std::optional<std::string> readAttribute(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::optional<std::uint64_t> readNumber(const fs::path& path) {
    std::optional<std::string> text = readAttribute(path);
    std::uint64_t value = 0;
    if (!text || text->empty() ||
        std::from_chars(text->data(), text->data() + text->size(), value).ptr != text->data() + text->size())
        return std::nullopt;
    return value;
}

std::optional<bool> readFlag(const fs::path& path) {
    std::optional<std::string> text = readAttribute(path);
    if (text == "0")
        return false;
    if (text == "1")
        return true;
    return std::nullopt;
}

// "8:1" in a device's "dev" attribute.
std::optional<std::uint64_t> deviceNumber(const fs::path& device) {
    std::optional<std::string> text = readAttribute(device / "dev");
    if (!text)
        return std::nullopt;
    unsigned major = 0, minor = 0;
    size_t colon = text->find(':');
    if (colon == std::string::npos ||
        std::from_chars(text->data(), text->data() + colon, major).ptr != text->data() + colon ||
        std::from_chars(text->data() + colon + 1, text->data() + text->size(), minor).ptr !=
            text->data() + text->size())
        return std::nullopt;
    return makedev(major, minor);
}

// The sector count of sysfs's "size" in bytes.
std::optional<std::int64_t> sizeBytes(const fs::path& device) {
    std::optional<std::uint64_t> sectors = readNumber(device / "size");
    if (!sectors)
        return std::nullopt;
    return statconv::bytesFromBlocks(*sectors);
}

struct BlockPartition {
    std::string name;
    std::uint64_t number = 0;
    std::int64_t sizeBytes = 0;
    std::optional<std::uint64_t> device;
};

// The partitions of a block device: its subfolders that have a "partition" attribute,
// in partition-number order. Absent when one of them has no readable size.
std::optional<std::vector<BlockPartition>> partitionsOf(const fs::path& device) {
    std::vector<BlockPartition> partitions;
    std::error_code error;
    for (const fs::directory_entry& child : fs::directory_iterator(device, error)) {
        std::optional<std::uint64_t> number = readNumber(child.path() / "partition");
        if (!number)
            continue;
        std::optional<std::int64_t> size = sizeBytes(child.path());
        if (!size)
            return std::nullopt;
        partitions.push_back(
            BlockPartition{child.path().filename().string(), *number, *size, deviceNumber(child.path())});
    }
    std::ranges::sort(partitions, [](const BlockPartition& a, const BlockPartition& b) {
        return std::tie(a.number, a.name) < std::tie(b.number, b.name);
    });
    return partitions;
}

// The mounts of a block device, found by its node or its number.
std::vector<const MountEntry*> mountsOf(const MountTable& mounts, const std::string& name,
                                        std::optional<std::uint64_t> device) {
    std::vector<const MountEntry*> found;
    for (const MountEntry& entry : mounts.entries())
        if (entry.deviceNode == "/dev/" + name || (device && entry.deviceID == *device))
            found.push_back(&entry);
    return found;
}

bool isEfiSystemPartition(const RawPath& udevDataRoot, std::optional<std::uint64_t> device) {
    if (!device)
        return false;
    std::ifstream in(fs::path(udevDataRoot.bytes()) /
                     ("b" + std::to_string(major(*device)) + ":" + std::to_string(minor(*device))));
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("E:ID_PART_ENTRY_TYPE=")) {
            std::string type = line.substr(21);
            std::ranges::transform(type, type.begin(), [](unsigned char c) { return std::tolower(c); });
            return type == efiSystemType;
        }
    return false;
}

// The partitions or disks a block device lies on: the device itself when nothing lies
// beneath it, else whatever lies beneath each of its slaves (the dm-crypt device under
// an LVM volume, the partition under that, the members of a software RAID).
void collectStores(const fs::path& classBlock, const std::string& name, int depth,
                   std::set<std::string>& stores) {
    std::vector<std::string> slaves;
    std::error_code error;
    for (fs::directory_iterator it(classBlock / name / "slaves", error), end; !error && it != end;
         it.increment(error))
        slaves.push_back(it->path().filename().string());
    if (slaves.empty() || depth >= maximumStackDepth) {
        stores.insert(name);
        return;
    }
    for (const std::string& slave : slaves)
        collectStores(classBlock, slave, depth + 1, stores);
}

// Each file system mounted from a block device, once, with the figures of its mount.
// Bind mounts and btrfs subvolumes show one file system at several places: its files
// carry each mount's device number, and the mount of its root names it. Mounts without
// figures (network and FUSE file systems, mounts hidden under another) and those with
// no block device beneath (tmpfs, proc) are not file systems of a disk.
std::vector<MountedFileSystem> fileSystemsOf(const MountTable& mounts, const LinuxVolumeFacts& facts,
                                             const fs::path& classBlock) {
    std::vector<MountedFileSystem> fileSystems;
    std::vector<bool> namedByRoot;
    const std::vector<MountEntry>& entries = mounts.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        if (!mounts.isVisible(i) || !entry.blockSize || !entry.totalBlocks || !entry.freeBlocks ||
            !entry.availableBlocks)
            continue;
        std::optional<std::string> name = facts.kernelName(entry.deviceID, entry.deviceNode);
        if (!name)
            continue;
        auto blockSize = static_cast<std::uint64_t>(std::max<std::int64_t>(*entry.blockSize, 0));
        MountedFileSystem seen;
        seen.deviceIdentifier = *name;
        seen.mountPath = entry.mountPath;
        seen.filesystemType = entry.filesystemType;
        seen.sizeBytes = BlockArithmetic::bytes(blockSize, *entry.totalBlocks);
        seen.inUseBytes =
            BlockArithmetic::bytes(blockSize, BlockArithmetic::used(*entry.totalBlocks, *entry.freeBlocks));
        seen.freeBytes = BlockArithmetic::bytes(blockSize, *entry.availableBlocks);
        bool ofRoot = entry.mountRoot == RawPath("/");

        auto same = std::ranges::find(fileSystems, *name, &MountedFileSystem::deviceIdentifier);
        if (same != fileSystems.end()) {
            if (!same->holds(entry.deviceID))
                same->devices.push_back(entry.deviceID);
            size_t at = static_cast<size_t>(same - fileSystems.begin());
            if (ofRoot && !namedByRoot[at]) {
                std::vector<std::uint64_t> devices = std::move(same->devices);
                std::vector<std::string> stores = std::move(same->stores);
                *same = std::move(seen);
                same->devices = std::move(devices);
                same->stores = std::move(stores);
                namedByRoot[at] = true;
            }
            continue;
        }
        seen.devices.push_back(entry.deviceID);
        std::set<std::string> stores;
        collectStores(classBlock, *name, 0, stores);
        seen.stores.assign(stores.begin(), stores.end());
        fileSystems.push_back(std::move(seen));
        namedByRoot.push_back(ofRoot);
    }
    return fileSystems;
}

} // namespace

StorageLayout LinuxStorageLayoutReader::read() const {
    return read(MountTable::current(FirmlinkMap::empty()));
}

StorageLayout LinuxStorageLayoutReader::read(const MountTable& mounts) const {
    StorageLayout layout;
    const fs::path blockFolder = fs::path(sysRoot_.bytes()) / "block";
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(blockFolder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) {
        layout.problems.push_back("The block devices could not be read from " +
                                  Sentence::value(blockFolder.string()) + ": " + error.message());
        layout.observedAt = Date::now();
        return layout;
    }
    std::ranges::sort(names);

    LinuxVolumeFacts facts(sysRoot_, devRoot_);
    bool disksBroken = false;
    for (const std::string& name : names) {
        fs::path device = blockFolder / name;
        std::error_code linkError;
        fs::path target = fs::read_symlink(device, linkError);
        // Loop, zram, device-mapper and md devices are made by the kernel, not hardware.
        bool isVirtual = !linkError && target.string().find("devices/virtual/") != std::string::npos;
        std::optional<std::uint64_t> number = deviceNumber(device);
        std::optional<std::vector<BlockPartition>> partitions = partitionsOf(device);
        std::optional<std::int64_t> size = sizeBytes(device);

        if (isVirtual) {
            std::optional<std::string> backing = readAttribute(device / "loop" / "backing_file");
            if (!backing || backing->empty())
                continue;
            AttachedDiskImage image;
            image.imagePath = *backing;
            std::vector<std::pair<std::string, std::optional<std::uint64_t>>> devices{{name, number}};
            for (const BlockPartition& p : partitions.value_or(std::vector<BlockPartition>{}))
                devices.emplace_back(p.name, p.device);
            for (const auto& [identifier, deviceID] : devices) {
                image.deviceIdentifiers.push_back(identifier);
                for (const MountEntry* mount : mountsOf(mounts, identifier, deviceID))
                    image.mountPoints.push_back(mount->mountPath.displayString());
            }
            if (std::optional<bool> readOnly = readFlag(device / "ro"))
                image.isWritable = !*readOnly;
            layout.diskImages.push_back(std::move(image));
            continue;
        }

        if (disksBroken)
            continue;
        if (!size || !partitions) {
            // As strict as the disk tools' listing: a disk that cannot be read fully
            // leaves no half-true list of disks.
            layout.problems.push_back("The size of " + Sentence::value(name) +
                                      " or of one of its partitions could not be read.");
            disksBroken = true;
            continue;
        }
        PhysicalDisk disk;
        disk.deviceIdentifier = name;
        disk.sizeBytes = *size;
        if (std::optional<std::string> model = readAttribute(device / "device" / "model");
            model && !model->empty())
            disk.mediaName = model;
        if (std::optional<bool> rotational = readFlag(device / "queue" / "rotational"))
            disk.isSolidState = !*rotational;
        disk.isInternal = facts.facts(number.value_or(0), "/dev/" + name).isInternal;
        for (const BlockPartition& p : *partitions) {
            Partition partition{p.name, p.sizeBytes, std::nullopt};
            if (isEfiSystemPartition(udevDataRoot_, p.device))
                partition.content = "EFI";
            else if (std::vector<const MountEntry*> used = mountsOf(mounts, p.name, p.device); !used.empty())
                partition.content = used.front()->filesystemType;
            disk.partitions.push_back(std::move(partition));
        }
        layout.disks.push_back(std::move(disk));
    }
    if (disksBroken)
        layout.disks.clear();
    layout.fileSystems = fileSystemsOf(mounts, facts, fs::path(sysRoot_.bytes()) / "class" / "block");
    layout.observedAt = Date::now();
    return layout;
}

} // namespace brevanto
