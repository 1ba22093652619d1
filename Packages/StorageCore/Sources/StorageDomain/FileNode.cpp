/*
 * Converts node kinds, flags, identities and size counters to and from JSON, adds up counters and
 * builds stored nodes. Kinds and flags travel as bare numbers, the others as objects with named
 * fields. A kind is checked against the known values on reading, while flag bits are taken without
 * such a check.
 */
#include "StorageDomain/FileNode.h"

namespace brevanto {

std::optional<NodeKind> nodeKindFromRaw(std::uint8_t raw) {
    // The bounds mirror the enum's first and last values, so 0 and 5 are both refused; a kind
    // added beyond 4 needs the upper bound raised too.
    if (raw < 1 || raw > 4)
        return std::nullopt;
    return static_cast<NodeKind>(raw);
}

void to_json(Json& j, const NodeKind& kind) {
    j = rawValue(kind);
}

void from_json(const Json& j, NodeKind& kind) {
    std::uint8_t raw = 0;
    json::read(j, raw);
    auto found = nodeKindFromRaw(raw);
    // The check comes before the assignment, so an unknown number throws and leaves the caller's
    // kind as it was.
    if (!found)
        throw JsonReadFailure("unknown node kind " + std::to_string(raw));
    kind = *found;
}

void to_json(Json& j, const NodeFlags& flags) {
    j = flags.rawValue;
}

void from_json(const Json& j, NodeFlags& flags) {
    json::read(j, flags.rawValue);
}

void to_json(Json& j, const FileIdentity& identity) {
    j = Json::object();
    json::put(j, "device", identity.device);
    json::put(j, "inode", identity.inode);
}

void from_json(const Json& j, FileIdentity& identity) {
    json::require(j, "device", identity.device);
    json::require(j, "inode", identity.inode);
}

namespace {
// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic and converted
// back. The largest value plus 1 becomes the smallest, and negative operands still add correctly:
// -1 and 3 give 2.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
} // namespace

void StorageMeasurement::add(const StorageMeasurement& other) {
    logicalBytes = wrappingAdd(logicalBytes, other.logicalBytes);
    allocatedBytes = wrappingAdd(allocatedBytes, other.allocatedBytes);
    descendantCount = wrappingAdd(descendantCount, other.descendantCount);
    fileCount = wrappingAdd(fileCount, other.fileCount);
}

void to_json(Json& j, const StorageMeasurement& m) {
    j = Json::object();
    json::put(j, "logicalBytes", m.logicalBytes);
    json::put(j, "allocatedBytes", m.allocatedBytes);
    json::put(j, "descendantCount", m.descendantCount);
    json::put(j, "fileCount", m.fileCount);
}

void from_json(const Json& j, StorageMeasurement& m) {
    json::require(j, "logicalBytes", m.logicalBytes);
    json::require(j, "allocatedBytes", m.allocatedBytes);
    json::require(j, "descendantCount", m.descendantCount);
    json::require(j, "fileCount", m.fileCount);
}

// The display name is rendered from the member because the parameter has already been moved from.
// This relies on the header declaring name before displayName, as members are initialized in
// declaration order. Changing name later does not render it again.
FileNode::FileNode(std::int64_t scanID, std::int64_t id, std::optional<std::int64_t> parentID,
                   std::string name, NodeKind kind, NodeFlags flags, StorageMeasurement measurement,
                   FileIdentity identity, std::uint32_t linkCount, std::optional<Date> modificationTime,
                   std::optional<std::int32_t> errorCode, std::int32_t depth)
    : scanID(scanID)
    , id(id)
    , parentID(parentID)
    , name(std::move(name))
    , displayName(DisplayName::render(this->name))
    , kind(kind)
    , flags(flags)
    , measurement(measurement)
    , identity(identity)
    , linkCount(linkCount)
    , modificationTime(modificationTime)
    , errorCode(errorCode)
    , depth(depth) {}

} // namespace brevanto
