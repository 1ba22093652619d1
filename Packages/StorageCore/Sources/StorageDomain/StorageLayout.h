#pragma once
// The storage of the machine at one moment, as the disk tools describe it: whole disks
// with their partitions, APFS containers with their stores and volumes, attached disk
// images, the snapshots listed for chosen volumes, and the problems met on the way.
// Plain values; the only behaviour is the lookups and sums below.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brevanto {

struct Partition {
    std::string deviceIdentifier{}; // such as disk0s2
    std::int64_t sizeBytes = 0;
    std::optional<std::string> content{};

    const std::string& id() const { return deviceIdentifier; }
    bool operator==(const Partition&) const = default;
};

struct PhysicalDisk {
    std::string deviceIdentifier{}; // such as disk0, without "/dev/"
    std::int64_t sizeBytes = 0;
    std::optional<std::string> content{}; // the partition scheme
    std::optional<std::string> mediaName{};
    std::optional<bool> isInternal{};
    std::optional<bool> isSolidState{};
    std::vector<Partition> partitions{};

    const std::string& id() const { return deviceIdentifier; }
    /// The size less the partitions' sizes; negative when the partitions add up to more.
    std::int64_t unpartitionedBytes() const;
    bool operator==(const PhysicalDisk&) const = default;
};

struct PhysicalStore {
    std::string deviceIdentifier{};
    std::int64_t sizeBytes = 0;

    bool operator==(const PhysicalStore&) const = default;
};

struct APFSVolume {
    std::string deviceIdentifier{}; // such as disk3s5
    std::string uuid{};
    std::string name{};
    std::vector<std::string> roles{};
    std::int64_t capacityInUse = 0;
    std::optional<std::int64_t> capacityQuota{};
    std::optional<std::int64_t> capacityReserve{};
    std::optional<bool> isEncrypted{};
    std::optional<bool> isFileVault{};
    std::optional<bool> isLocked{};

    const std::string& id() const { return deviceIdentifier; }

    /// The identifier of the volume a device node or identifier belongs to: a mounted
    /// snapshot such as /dev/disk3s1s1 gives disk3s1; anything not of that shape is
    /// returned without its "/dev/" prefix.
    static std::string volumeIdentifier(std::string_view deviceNode);

    bool operator==(const APFSVolume&) const = default;
};

/// The APFS roles of volumes that belong to the system and that nobody may clean: a
/// volume with any of them is protected. "Data", the user's own volume, is not one.
inline constexpr std::array<std::string_view, 8> protectedVolumeRoles{
    "System", "Preboot", "Recovery", "VM", "Update", "xART", "Hardware", "Baseband"};

struct APFSContainer {
    std::string reference{}; // the container disk, such as disk3
    std::string uuid{};
    std::int64_t capacityCeiling = 0;
    std::int64_t capacityFree = 0;
    std::vector<PhysicalStore> physicalStores{};
    std::vector<APFSVolume> volumes{};

    const std::string& id() const { return reference; }
    std::int64_t usedBytes() const;
    /// The sum of the volumes' bytes in use; quotas and reserves do not count.
    std::int64_t volumesInUseBytes() const;
    /// Used bytes that no volume reports as its own; negative when the volumes report more.
    std::int64_t containerOverheadBytes() const;
    bool operator==(const APFSContainer&) const = default;
};

struct AttachedDiskImage {
    std::string imagePath{};
    std::vector<std::string> deviceIdentifiers{}; // without "/dev/"
    std::vector<std::string> mountPoints{};
    std::optional<bool> isWritable{};

    bool operator==(const AttachedDiskImage&) const = default;
};

/// A local file system on a block device, as Linux mounts it: the device it is made on,
/// the partitions or disks beneath that device, and how its blocks are used, in the file
/// system's own figures (statvfs), the ones `df` shows.
struct MountedFileSystem {
    std::string deviceIdentifier{}; // the block device's kernel name, such as sda2 or dm-0
    /// The device numbers its files carry: its block device's and, for a file system that
    /// numbers its mounts apart (btrfs subvolumes), each mount's.
    std::vector<std::uint64_t> devices{};
    /// The partitions or whole disks the device lies on, found through the mapping
    /// layers between (LVM, dm-crypt, software RAID), in name order; the device itself
    /// for a file system made directly on a partition or disk.
    std::vector<std::string> stores{};
    /// Its first visible mount of the whole file system.
    RawPath mountPath{};
    std::string filesystemType{};
    std::int64_t sizeBytes = 0;
    /// The size less the free blocks: what df calls Used.
    std::int64_t inUseBytes = 0;
    /// The blocks ordinary processes may still write: df's Avail.
    std::int64_t freeBytes = 0;

    const std::string& id() const { return deviceIdentifier; }
    /// Free blocks ordinary processes may not use (the administrator's reserve): the size
    /// less in use and free, never below 0.
    std::int64_t reservedBytes() const;
    /// Made directly on one partition or disk, with no mapping layer between.
    bool isDirect() const { return stores.size() == 1 && stores.front() == deviceIdentifier; }
    /// Whether its files carry this device number.
    bool holds(std::uint64_t device) const;

    bool operator==(const MountedFileSystem&) const = default;
};

struct APFSSnapshot {
    enum class Kind {
        timeMachine,
        osUpdate,
        other,
    };

    std::string name{};
    std::optional<std::string> uuid{};
    std::optional<std::int64_t> xid{};
    std::optional<bool> isPurgeable{};
    Kind kind = Kind::other;

    APFSSnapshot() = default;
    /// Derives `kind` from the name.
    APFSSnapshot(std::string name, std::optional<std::string> uuid, std::optional<std::int64_t> xid,
                 std::optional<bool> isPurgeable);

    /// timeMachine, osUpdate or other, by the exact, case-sensitive prefix of the name.
    static Kind kindForName(std::string_view name);

    bool operator==(const APFSSnapshot&) const = default;
};

template <>
struct EnumNames<APFSSnapshot::Kind> {
    static constexpr std::array<std::pair<APFSSnapshot::Kind, std::string_view>, 3> values{{
        {APFSSnapshot::Kind::timeMachine, "timeMachine"},
        {APFSSnapshot::Kind::osUpdate, "osUpdate"},
        {APFSSnapshot::Kind::other, "other"},
    }};
};

/// The answer to asking for one volume's snapshots: the list, or why there is none.
struct SnapshotListing {
    struct Listed {
        std::vector<APFSSnapshot> snapshots;
        bool operator==(const Listed&) const = default;
    };
    struct Unavailable {
        std::string reason; // a sentence for the user
        bool operator==(const Unavailable&) const = default;
    };

    std::variant<Listed, Unavailable> value{};

    static SnapshotListing listed(std::vector<APFSSnapshot> snapshots) {
        return {Listed{std::move(snapshots)}};
    }
    static SnapshotListing unavailable(std::string reason) { return {Unavailable{std::move(reason)}}; }

    /// The listed snapshots, or null when the listing is unavailable.
    const std::vector<APFSSnapshot>* snapshots() const;
    /// The reason, or null when the snapshots were listed.
    const std::string* unavailableReason() const;

    bool operator==(const SnapshotListing&) const = default;
};

struct StorageLayout {
    std::vector<PhysicalDisk> disks{};
    std::vector<APFSContainer> containers{};
    std::vector<AttachedDiskImage> diskImages{};
    /// The mounted local file systems, where the system lists no containers (Linux).
    std::vector<MountedFileSystem> fileSystems{};
    /// Keyed by the volume's device identifier.
    std::map<std::string, SnapshotListing> snapshots{};
    std::vector<std::string> problems{};
    Date observedAt{};

    /// The first container holding the volume; a device node path is accepted too.
    std::optional<APFSContainer> container(std::string_view ofVolume) const;
    /// The first image providing exactly this device identifier (not normalised).
    std::optional<AttachedDiskImage> diskImage(std::string_view backing) const;
    /// The file system whose files carry this device number; null when none does.
    const MountedFileSystem* fileSystem(std::uint64_t device) const;
    /// The identifier of the disk that holds a partition or disk identifier, or the
    /// disk a file system's single store lies on; absent when no listed disk does.
    std::optional<std::string> diskHolding(std::string_view store) const;

    bool operator==(const StorageLayout&) const = default;
};

void to_json(Json& j, const Partition& value);
void from_json(const Json& j, Partition& value);
void to_json(Json& j, const PhysicalDisk& value);
void from_json(const Json& j, PhysicalDisk& value);
void to_json(Json& j, const PhysicalStore& value);
void from_json(const Json& j, PhysicalStore& value);
void to_json(Json& j, const APFSVolume& value);
void from_json(const Json& j, APFSVolume& value);
void to_json(Json& j, const APFSContainer& value);
void from_json(const Json& j, APFSContainer& value);
void to_json(Json& j, const AttachedDiskImage& value);
void from_json(const Json& j, AttachedDiskImage& value);
void to_json(Json& j, const MountedFileSystem& value);
void from_json(const Json& j, MountedFileSystem& value);
void to_json(Json& j, const APFSSnapshot& value);
void from_json(const Json& j, APFSSnapshot& value);
void to_json(Json& j, const SnapshotListing& value);
void from_json(const Json& j, SnapshotListing& value);
void to_json(Json& j, const StorageLayout& value);
void from_json(const Json& j, StorageLayout& value);

} // namespace brevanto

template <>
struct std::hash<brevanto::Partition> {
    size_t operator()(const brevanto::Partition& v) const noexcept {
        return brevanto::hashValues(v.deviceIdentifier, v.sizeBytes, v.content);
    }
};
template <>
struct std::hash<brevanto::PhysicalDisk> {
    size_t operator()(const brevanto::PhysicalDisk& v) const noexcept {
        return brevanto::hashValues(v.deviceIdentifier, v.sizeBytes, v.content, v.mediaName, v.isInternal,
                                    v.isSolidState, v.partitions);
    }
};
template <>
struct std::hash<brevanto::PhysicalStore> {
    size_t operator()(const brevanto::PhysicalStore& v) const noexcept {
        return brevanto::hashValues(v.deviceIdentifier, v.sizeBytes);
    }
};
template <>
struct std::hash<brevanto::APFSVolume> {
    size_t operator()(const brevanto::APFSVolume& v) const noexcept {
        return brevanto::hashValues(v.deviceIdentifier, v.uuid, v.name, v.roles, v.capacityInUse,
                                    v.capacityQuota, v.capacityReserve, v.isEncrypted, v.isFileVault,
                                    v.isLocked);
    }
};
template <>
struct std::hash<brevanto::APFSContainer> {
    size_t operator()(const brevanto::APFSContainer& v) const noexcept {
        return brevanto::hashValues(v.reference, v.uuid, v.capacityCeiling, v.capacityFree, v.physicalStores,
                                    v.volumes);
    }
};
template <>
struct std::hash<brevanto::AttachedDiskImage> {
    size_t operator()(const brevanto::AttachedDiskImage& v) const noexcept {
        return brevanto::hashValues(v.imagePath, v.deviceIdentifiers, v.mountPoints, v.isWritable);
    }
};
template <>
struct std::hash<brevanto::MountedFileSystem> {
    size_t operator()(const brevanto::MountedFileSystem& v) const noexcept {
        return brevanto::hashValues(v.deviceIdentifier, v.devices, v.stores, v.mountPath, v.filesystemType,
                                    v.sizeBytes, v.inUseBytes, v.freeBytes);
    }
};
template <>
struct std::hash<brevanto::APFSSnapshot> {
    size_t operator()(const brevanto::APFSSnapshot& v) const noexcept {
        return brevanto::hashValues(v.name, v.uuid, v.xid, v.isPurgeable,
                                    std::string(brevanto::rawValue(v.kind)));
    }
};
template <>
struct std::hash<brevanto::SnapshotListing> {
    size_t operator()(const brevanto::SnapshotListing& v) const noexcept {
        if (const auto* list = v.snapshots())
            return brevanto::hashValues(0, *list);
        return brevanto::hashValues(1, *v.unavailableReason());
    }
};
template <>
struct std::hash<brevanto::StorageLayout> {
    size_t operator()(const brevanto::StorageLayout& v) const noexcept {
        return brevanto::hashValues(v.disks, v.containers, v.diskImages, v.fileSystems, v.snapshots,
                                    v.problems, v.observedAt);
    }
};
