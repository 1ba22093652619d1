#pragma once
// One mounted volume as the volume inventory read it at one moment: where it is
// mounted, what it is, how large and how full, and what part it plays in the system.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace brevanto {

/// The capacity figures of a volume, in bytes.
struct VolumeCapacity {
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0; // available to ordinary processes
    std::optional<std::int64_t> availableForImportantUsage{};
    std::optional<std::int64_t> availableForOpportunisticUsage{};
    /// The bytes the file system counts as in use (what `df` calls Used): total minus
    /// the free blocks, the administrator's reserve left out. Absent where it was not
    /// read, as in values stored before it was.
    std::optional<std::int64_t> inUseBytes{};
    /// False when the file system's figures could not be read (it did not answer in
    /// time, or refused): the byte counts are then 0 and stand for nothing, and are
    /// shown as unknown.
    bool isKnown = true;

    /// Total minus free, never below 0: everything ordinary processes cannot write,
    /// the administrator's reserve included.
    std::int64_t containerUsedBytes() const;
    /// What the file system counts as in use: `inUseBytes` where it was read, else
    /// total minus free; never below 0. With `reservedBytes` and `freeBytes` it makes up
    /// the total.
    std::int64_t usedBytes() const;
    /// The free blocks kept back from ordinary processes (the administrator's reserve):
    /// total less used less free, never below 0; 0 where `inUseBytes` was not read.
    std::int64_t reservedBytes() const;

    bool operator==(const VolumeCapacity&) const = default;
};

void to_json(Json& j, const VolumeCapacity& capacity);
void from_json(const Json& j, VolumeCapacity& capacity);

/// What part a volume plays in the system, so that system volumes are told apart from
/// the user's own.
enum class VolumeRole {
    systemSealed,   // mounted at the root
    startupData,    // the startup disk's data volume, holding the user's files
    systemSupport,  // another volume the system mounts for its own support
    userVolume,     // external disks, opened images, further internal volumes
    osManagedImage, // an image the system mounts for itself, or a volume mounted hidden
    pseudo,         // a pseudo file system with no storage of its own
};

template <>
struct EnumNames<VolumeRole> {
    static constexpr std::array<std::pair<VolumeRole, std::string_view>, 6> values{{
        {VolumeRole::systemSealed, "systemSealed"},
        {VolumeRole::startupData, "startupData"},
        {VolumeRole::systemSupport, "systemSupport"},
        {VolumeRole::userVolume, "userVolume"},
        {VolumeRole::osManagedImage, "osManagedImage"},
        {VolumeRole::pseudo, "pseudo"},
    }};
};

/// One mounted volume. Two readings of one volume at different times are different
/// values; compare `id` to recognise a volume.
struct Volume {
    std::string id{}; // "uuid:<UUID>" or "mount:<mount path as display text>"
    std::string name{};
    RawPath mountPath{};
    std::string deviceNode{};
    std::string filesystemType{};
    std::uint64_t deviceID = 0;
    VolumeCapacity capacity{};
    std::set<VolumeRole> roles{};
    std::optional<bool> isInternal{};
    std::optional<bool> isRemovable{};
    std::optional<bool> isEjectable{};
    bool isReadOnly = false;
    bool isLocal = false;
    bool isBrowsable = false;
    std::optional<bool> isEncrypted{};
    std::optional<bool> supportsHardLinks{};
    std::optional<bool> isCaseSensitive{};
    Date observedAt{};

    bool operator==(const Volume&) const = default;
};

void to_json(Json& j, const Volume& volume);
void from_json(const Json& j, Volume& volume);

} // namespace brevanto

template <>
struct std::hash<brevanto::VolumeCapacity> {
    size_t operator()(const brevanto::VolumeCapacity& c) const noexcept {
        return brevanto::hashValues(c.totalBytes, c.freeBytes, c.availableForImportantUsage,
                                    c.availableForOpportunisticUsage, c.inUseBytes, c.isKnown);
    }
};
template <>
struct std::hash<brevanto::Volume> {
    size_t operator()(const brevanto::Volume& v) const noexcept {
        return brevanto::hashValues(v.id, v.name, v.mountPath, v.deviceNode, v.filesystemType, v.deviceID,
                                    v.capacity, v.roles, v.isInternal, v.isRemovable, v.isEjectable,
                                    v.isReadOnly, v.isLocal, v.isBrowsable, v.isEncrypted,
                                    v.supportsHardLinks, v.isCaseSensitive, v.observedAt);
    }
};
