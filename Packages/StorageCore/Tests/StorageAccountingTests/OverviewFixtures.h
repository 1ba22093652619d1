/*
 * Turns the few figures a test cares about into filled-in domain records, so an example reads as
 * sizes and device names. Callers nest the results: roots and usages go into a session, APFS
 * volumes into a container. Fields that no argument covers get a fixed value or keep their type's
 * default. Some identifiers are derived from the arguments and tests match on them, so changing a
 * prefix here can break expectations elsewhere.
 */
#pragma once
// Small builders of the records the overview bar and the space breakdown take.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/Volume.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

// Decimal gigabyte, 10^9 bytes and not 2^30. It is a signed 64-bit value, so products such as 1000
// * GB stay well within range.
inline constexpr std::int64_t GB = 1'000'000'000;

// The id also makes the name, so id 7 gives "item7". One size fills the first two measurement
// fields alike.
inline FileNode item(std::int64_t id, std::int64_t allocated, NodeFlags flags = {}) {
    return FileNode(1, id, 0, "item" + std::to_string(id), NodeKind::directory, flags,
                    StorageMeasurement{allocated, allocated, 0, 0}, FileIdentity{}, 1, std::nullopt,
                    std::nullopt, 1);
}

inline ScanRoot root(const char* path, ScanRoot::Purpose purpose = ScanRoot::Purpose::selected) {
    return ScanRoot{RawPath(path), purpose, {}};
}

// With nullopt for usage the session carries no per-volume figures, and allocated is then the one
// measured size it holds.
inline ScanSession session(std::vector<ScanRoot> roots, std::int64_t allocated,
                           std::optional<std::vector<VolumeUsage>> usage,
                           ScanState state = ScanState::completed, std::int64_t gapCount = 0) {
    ScanSession s;
    s.id = 1;
    s.roots = std::move(roots);
    s.state = state;
    s.totals.allocatedBytes = allocated;
    s.gapCount = gapCount;
    s.volumeUsage = std::move(usage);
    return s;
}

inline VolumeUsage usage(const char* deviceNode, std::int64_t allocated, std::uint64_t device = 1) {
    VolumeUsage u(device);
    u.deviceNode = deviceNode;
    u.allocatedBytes = allocated;
    return u;
}

inline Volume volume(const char* name, const char* mountPath, const char* deviceNode, const char* fileSystem,
                     VolumeRole role, VolumeCapacity capacity) {
    Volume v;
    // Mount point "/" gives the id "mount:/". A test that needs a UUID id overwrites it
    // afterwards.
    v.id = std::string("mount:") + mountPath;
    v.name = name;
    v.mountPath = RawPath(mountPath);
    v.deviceNode = deviceNode;
    v.filesystemType = fileSystem;
    v.roles = {role};
    v.capacity = capacity;
    return v;
}

inline APFSVolume apfsVolume(const char* identifier, const char* name, std::vector<std::string> roles,
                             std::int64_t inUse) {
    APFSVolume v;
    v.deviceIdentifier = identifier;
    // "disk3s5" becomes "uuid-disk3s5", which lets a test look a volume up by UUID without listing
    // one.
    v.uuid = std::string("uuid-") + identifier;
    v.name = name;
    v.roles = std::move(roles);
    v.capacityInUse = inUse;
    return v;
}

inline APFSContainer apfsContainer(const char* reference, std::int64_t ceiling, std::int64_t free,
                                   std::vector<APFSVolume> volumes, std::vector<PhysicalStore> stores = {}) {
    APFSContainer c;
    c.reference = reference;
    c.uuid = std::string("uuid-") + reference;
    c.capacityCeiling = ceiling;
    c.capacityFree = free;
    c.volumes = std::move(volumes);
    c.physicalStores = std::move(stores);
    return c;
}

/// A file system as Linux mounts it: made on `device` (number `number`), lying on
/// `stores`, with its size, what it uses and what ordinary programs may still write.
inline MountedFileSystem fileSystem(const char* device, std::uint64_t number, std::vector<std::string> stores,
                                    const char* mountPath, std::int64_t size, std::int64_t inUse,
                                    std::int64_t free, const char* type = "ext4") {
    MountedFileSystem f;
    f.deviceIdentifier = device;
    f.devices = {number};
    f.stores = std::move(stores);
    f.mountPath = RawPath(mountPath);
    f.filesystemType = type;
    f.sizeBytes = size;
    f.inUseBytes = inUse;
    f.freeBytes = free;
    return f;
}

} // namespace brevanto::test
