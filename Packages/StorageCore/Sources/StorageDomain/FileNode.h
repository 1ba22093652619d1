#pragma once
// One file-system object as the scanner measures it and the index gives it back: its
// kind, identity, measurement flags and size counters.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace brevanto {

/// The kind of a file-system object; the raw value is what the index stores.
enum class NodeKind : std::uint8_t {
    file = 1,
    directory = 2,
    symlink = 3, // never followed
    other = 4,   // devices, pipes, sockets
};

/// The kind for 1 to 4, absent for any other raw value.
std::optional<NodeKind> nodeKindFromRaw(std::uint8_t raw);
constexpr std::uint8_t rawValue(NodeKind kind) {
    return static_cast<std::uint8_t>(kind);
}
inline constexpr std::array<NodeKind, 4> allNodeKinds{NodeKind::file, NodeKind::directory, NodeKind::symlink,
                                                      NodeKind::other};

/// JSON form: the raw value as a number.
void to_json(Json& j, const NodeKind& kind);
void from_json(const Json& j, NodeKind& kind);

/// How a node was measured: a set of bit flags over 32 bits. Bits without a named
/// flag are kept as they are given.
struct NodeFlags {
    std::uint32_t rawValue = 0;

    constexpr NodeFlags() = default;
    constexpr explicit NodeFlags(std::uint32_t raw)
        : rawValue(raw) {}
    constexpr NodeFlags(std::initializer_list<NodeFlags> flags) {
        for (auto f : flags)
            rawValue |= f.rawValue;
    }

    static const NodeFlags package;
    static const NodeFlags hardLinkSecondary;
    static const NodeFlags hardLinked;
    static const NodeFlags dataless;
    static const NodeFlags compressed;
    static const NodeFlags allocatedBelowLogical;
    static const NodeFlags unreadable;
    static const NodeFlags mountPointSkipped;
    static const NodeFlags coveredElsewhere;
    static const NodeFlags incomplete;
    static const NodeFlags hidden;
    static const NodeFlags changedDuringScan;
    static const NodeFlags excluded;
    static const NodeFlags systemRestricted;
    static const NodeFlags mayShareBlocks;
    static const NodeFlags purgeable;
    static const NodeFlags cloneDuplicate;

    constexpr bool isEmpty() const { return rawValue == 0; }
    /// True when every bit of `other` is set here (the empty set is always contained).
    constexpr bool contains(NodeFlags other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isSubset(NodeFlags of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isDisjoint(NodeFlags with) const { return (rawValue & with.rawValue) == 0; }

    constexpr NodeFlags unionWith(NodeFlags other) const { return NodeFlags(rawValue | other.rawValue); }
    constexpr NodeFlags intersection(NodeFlags other) const { return NodeFlags(rawValue & other.rawValue); }
    constexpr NodeFlags symmetricDifference(NodeFlags other) const {
        return NodeFlags(rawValue ^ other.rawValue);
    }
    constexpr NodeFlags subtracting(NodeFlags other) const { return NodeFlags(rawValue & ~other.rawValue); }

    constexpr void insert(NodeFlags other) { rawValue |= other.rawValue; }
    constexpr void remove(NodeFlags other) { rawValue &= ~other.rawValue; }

    friend constexpr NodeFlags operator|(NodeFlags a, NodeFlags b) { return a.unionWith(b); }
    friend constexpr NodeFlags operator&(NodeFlags a, NodeFlags b) { return a.intersection(b); }
    friend constexpr NodeFlags operator^(NodeFlags a, NodeFlags b) { return a.symmetricDifference(b); }
    friend constexpr NodeFlags operator-(NodeFlags a, NodeFlags b) { return a.subtracting(b); }
    constexpr NodeFlags& operator|=(NodeFlags other) { return insert(other), *this; }
    constexpr NodeFlags& operator&=(NodeFlags other) { return rawValue &= other.rawValue, *this; }
    constexpr NodeFlags& operator^=(NodeFlags other) { return rawValue ^= other.rawValue, *this; }
    constexpr NodeFlags& operator-=(NodeFlags other) { return remove(other), *this; }

    constexpr bool operator==(const NodeFlags&) const = default;
};

inline constexpr NodeFlags NodeFlags::package{0x1};
inline constexpr NodeFlags NodeFlags::hardLinkSecondary{0x2};
inline constexpr NodeFlags NodeFlags::hardLinked{0x4};
inline constexpr NodeFlags NodeFlags::dataless{0x8};
inline constexpr NodeFlags NodeFlags::compressed{0x10};
inline constexpr NodeFlags NodeFlags::allocatedBelowLogical{0x20};
inline constexpr NodeFlags NodeFlags::unreadable{0x40};
inline constexpr NodeFlags NodeFlags::mountPointSkipped{0x80};
inline constexpr NodeFlags NodeFlags::coveredElsewhere{0x100};
inline constexpr NodeFlags NodeFlags::incomplete{0x200};
inline constexpr NodeFlags NodeFlags::hidden{0x400};
inline constexpr NodeFlags NodeFlags::changedDuringScan{0x800};
inline constexpr NodeFlags NodeFlags::excluded{0x1000};
inline constexpr NodeFlags NodeFlags::systemRestricted{0x2000};
inline constexpr NodeFlags NodeFlags::mayShareBlocks{0x4000};
inline constexpr NodeFlags NodeFlags::purgeable{0x8000};
inline constexpr NodeFlags NodeFlags::cloneDuplicate{0x10000};

/// JSON form: the raw value as one number.
void to_json(Json& j, const NodeFlags& flags);
void from_json(const Json& j, NodeFlags& flags);

/// Bits of the extended-flags attribute a file system reports per file.
namespace ExtendedFileFlags {
inline constexpr std::uint64_t mayShareBlocks = 0x1;
inline constexpr std::uint64_t isPurgeable = 0x8;
inline constexpr std::uint64_t sharesAllBlocks = 0x40;
} // namespace ExtendedFileFlags

/// Device and inode of one file-system object: two paths with the same identity are
/// the same object (hard links).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

void to_json(Json& j, const FileIdentity& identity);
void from_json(const Json& j, FileIdentity& identity);

/// The size counters of a node and of the subtree below it.
struct StorageMeasurement {
    std::int64_t logicalBytes = 0;
    std::int64_t allocatedBytes = 0;
    std::int64_t descendantCount = 0;
    std::int64_t fileCount = 0;

    static const StorageMeasurement zero;

    /// Adds the other's counters field by field; a sum past the Int64 range wraps
    /// around (two's complement) rather than being undefined.
    void add(const StorageMeasurement& other);

    bool operator==(const StorageMeasurement&) const = default;
};

inline constexpr StorageMeasurement StorageMeasurement::zero{};

void to_json(Json& j, const StorageMeasurement& measurement);
void from_json(const Json& j, StorageMeasurement& measurement);

/// Which of the two byte counts a view shows and sorts by.
enum class SizeMetric {
    allocated,
    logical,
};

template <>
struct EnumNames<SizeMetric> {
    static constexpr std::array<std::pair<SizeMetric, std::string_view>, 2> values{{
        {SizeMetric::allocated, "allocated"},
        {SizeMetric::logical, "logical"},
    }};
};

/// One node as the scanner produces it and hands it to the scan's sink.
struct NodeRecord {
    std::int64_t id = 0;
    std::optional<std::int64_t> parentID{}; // absent for a scan root
    std::string name{};                     // raw bytes; a root's whole path
    NodeKind kind = NodeKind::file;
    NodeFlags flags{};
    StorageMeasurement measurement{};
    FileIdentity identity{};
    std::uint32_t linkCount = 0;
    std::optional<double> modificationTime{}; // seconds since 1970
    std::optional<std::int32_t> errorCode{};
    std::int32_t depth = 0; // levels below the scan root

    std::string displayName() const { return DisplayName::render(name); }

    bool operator==(const NodeRecord&) const = default;
};

/// One stored node as the index returns it: a node record plus its scan and its
/// display name. `scanID` and `id` together name a node.
struct FileNode {
    std::int64_t scanID = 0;
    std::int64_t id = 0;
    std::optional<std::int64_t> parentID{};
    std::string name{};
    std::string displayName{};
    NodeKind kind = NodeKind::file;
    NodeFlags flags{};
    StorageMeasurement measurement{};
    FileIdentity identity{};
    std::uint32_t linkCount = 0;
    std::optional<Date> modificationTime{};
    std::optional<std::int32_t> errorCode{};
    std::int32_t depth = 0;

    FileNode() = default;
    /// Every field but `displayName`, which is rendered from `name`.
    FileNode(std::int64_t scanID, std::int64_t id, std::optional<std::int64_t> parentID, std::string name,
             NodeKind kind, NodeFlags flags, StorageMeasurement measurement, FileIdentity identity,
             std::uint32_t linkCount, std::optional<Date> modificationTime,
             std::optional<std::int32_t> errorCode, std::int32_t depth);

    std::int64_t size(SizeMetric metric) const {
        return metric == SizeMetric::allocated ? measurement.allocatedBytes : measurement.logicalBytes;
    }

    bool operator==(const FileNode&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::NodeFlags> {
    size_t operator()(const brevanto::NodeFlags& f) const noexcept {
        return std::hash<std::uint32_t>{}(f.rawValue);
    }
};
template <>
struct std::hash<brevanto::FileIdentity> {
    size_t operator()(const brevanto::FileIdentity& i) const noexcept {
        return brevanto::hashValues(i.device, i.inode);
    }
};
template <>
struct std::hash<brevanto::StorageMeasurement> {
    size_t operator()(const brevanto::StorageMeasurement& m) const noexcept {
        return brevanto::hashValues(m.logicalBytes, m.allocatedBytes, m.descendantCount, m.fileCount);
    }
};
template <>
struct std::hash<brevanto::NodeRecord> {
    size_t operator()(const brevanto::NodeRecord& n) const noexcept {
        return brevanto::hashValues(n.id, n.parentID, n.name, n.kind, n.flags, n.measurement, n.identity,
                                    n.linkCount, n.modificationTime, n.errorCode, n.depth);
    }
};
template <>
struct std::hash<brevanto::FileNode> {
    size_t operator()(const brevanto::FileNode& n) const noexcept {
        return brevanto::hashValues(n.scanID, n.id, n.parentID, n.name, n.displayName, n.kind, n.flags,
                                    n.measurement, n.identity, n.linkCount, n.modificationTime, n.errorCode,
                                    n.depth);
    }
};
