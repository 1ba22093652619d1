#pragma once
// Where a file's data lies on its device, extent by extent, and how many physical bytes
// a set of files covers together, each block once. Files that share blocks (reflinks on
// btrfs, XFS and bcachefs) then count their shared space once. A walk gives up cleanly at
// a limit of extents, a time limit or a cancellation, and notices when the file changes
// while it is being mapped. Only local ext4, XFS, btrfs and bcachefs volumes are mapped.

#include "Scanner/ScanCancellation.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace brevanto {

struct PhysicalExtent {
    /// What the physical offset counts in: the file's device number, or on btrfs, whose
    /// subvolumes and snapshots each have a device number of their own while their
    /// extents lie in one space of addresses, the file system's UUID folded to 64 bits.
    std::uint64_t addressSpace = 0;
    std::int64_t logicalOffset = 0;
    std::int64_t physicalOffset = 0;
    std::int64_t length = 0;

    bool operator==(const PhysicalExtent&) const = default;
};

void to_json(Json& j, const PhysicalExtent& extent);
void from_json(const Json& j, PhysicalExtent& extent);

struct ExtentMeasurement {
    struct Complete {
        bool operator==(const Complete&) const = default;
    };
    /// Some extents were mapped before the walk stopped, or the file changed meanwhile.
    struct Partial {
        std::string reason;
        bool operator==(const Partial&) const = default;
    };
    /// Nothing could be mapped.
    struct Unavailable {
        std::string reason;
        bool operator==(const Unavailable&) const = default;
    };
    using State = std::variant<Complete, Partial, Unavailable>;

    RawPath path{};
    /// From the path's own attributes; absent when they could not be read.
    std::optional<FileIdentity> identity{};
    std::int64_t logicalBytes = 0;
    std::int64_t allocatedBytes = 0;
    /// The volume's block size, at least 512; 4096 until the volume has been read.
    std::int64_t blockSize = 4096;
    /// In file order, runs that continue each other merged.
    std::vector<PhysicalExtent> extents{};
    State state = Unavailable{"not inspected"};

    std::int64_t mappedBytes() const;
    bool operator==(const ExtentMeasurement&) const = default;
};

struct ExtentMapError {
    std::int32_t errorCode = 0;
    bool operator==(const ExtentMapError&) const = default;
};

/// Where the bytes at one file offset lie: a negative physical offset is a hole.
struct ExtentRun {
    enum class Place : std::uint8_t {
        /// At `physicalOffset` on the device, or a hole.
        device,
        /// Kept with the file's metadata (inline data, a packed tail): no block of its own
        /// on the device, so it shares none with another file.
        withMetadata,
        /// Not placed yet (delayed allocation): where it will lie is not known yet.
        notYetPlaced,
        /// Stored compressed: the run's address is that of its compressed bytes, which
        /// take less than its length, so what it shares cannot be told in bytes.
        compressed,
    };
    std::int64_t physicalOffset = 0;
    std::int64_t length = 0;
    Place place = Place::device;
    bool operator==(const ExtentRun&) const = default;
};

/// Maps the bytes of an open file from an offset (at most `length` of them) to the
/// run of the device that holds the first of them.
using ExtentMapper =
    std::function<std::expected<ExtentRun, ExtentMapError>(int fd, std::int64_t offset, std::int64_t length)>;

namespace PhysicalExtentProbe {

struct Limits {
    std::int64_t maxExtents = 0;
    std::chrono::nanoseconds timeLimit{};
    bool operator==(const Limits&) const = default;
};

/// Never fails: every problem is the measurement's state. Blocks for about the time
/// limit plus one mapping call at most.
ExtentMeasurement measure(const RawPath& path, const Limits& limits, const ScanCancellation* cancellation,
                          const ExtentMapper& mapper, SystemCalls& calls = SystemCalls::real());

/// The mapper on FS_IOC_FIEMAP: fetches up to 512 extents a call and answers from them
/// until the walk leaves them. Inline, tail-packed or unaligned data is kept with the
/// metadata, and a run not placed yet (delayed allocation) is said to be so: neither
/// has an address of its own on the device. A run whose data is encoded (compressed) is
/// said to be so too, never given a made-up address. Each mapper belongs to one walk at
/// a time; a walk starts at offset 0.
ExtentMapper fiemapMapper(SystemCalls& calls = SystemCalls::real());

} // namespace PhysicalExtentProbe

namespace PhysicalExtentUnion {

/// The bytes the extents cover together, in whole blocks, each block counted once.
std::int64_t uniqueBytes(std::span<const PhysicalExtent> extents, std::int64_t blockSize);
/// The bytes that more than one of the lists covers: the lists' own unique bytes added
/// up, less the unique bytes of all of them together.
std::int64_t sharedBytes(std::span<const std::vector<PhysicalExtent>> lists, std::int64_t blockSize);

} // namespace PhysicalExtentUnion

} // namespace brevanto

template <>
struct std::hash<brevanto::PhysicalExtent> {
    size_t operator()(const brevanto::PhysicalExtent& e) const noexcept {
        return brevanto::hashValues(e.addressSpace, e.logicalOffset, e.physicalOffset, e.length);
    }
};
template <>
struct std::hash<brevanto::ExtentMeasurement> {
    size_t operator()(const brevanto::ExtentMeasurement& m) const noexcept {
        const std::string* reason = nullptr;
        if (const auto* partial = std::get_if<brevanto::ExtentMeasurement::Partial>(&m.state))
            reason = &partial->reason;
        else if (const auto* unavailable = std::get_if<brevanto::ExtentMeasurement::Unavailable>(&m.state))
            reason = &unavailable->reason;
        return brevanto::hashValues(m.path, m.identity, m.logicalBytes, m.allocatedBytes, m.blockSize,
                                    m.extents, m.state.index(), reason ? *reason : std::string());
    }
};
template <>
struct std::hash<brevanto::PhysicalExtentProbe::Limits> {
    size_t operator()(const brevanto::PhysicalExtentProbe::Limits& l) const noexcept {
        return brevanto::hashValues(l.maxExtents, static_cast<std::int64_t>(l.timeLimit.count()));
    }
};
