/*
 * Reads nodes out of statement rows by position, counted from a first column that the caller may
 * shift. The offsets 0 to 15 must follow the order of Schema::nodeColumns; a column moved there
 * without a change here lands in the wrong field. collect repeats this for each row until the
 * statement ends.
 */
#include "StorageIndex/NodeRows.h"

#include <algorithm>
#include <limits>

namespace brevanto {

namespace {

// Keeps the low 32 bits instead of clamping: 4294967295 reads as -1.
int32_t low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

FileNode nodeFromRow(const SQLiteStatement& s, int first) {
    // Clamped before the narrowing cast: 257 becomes 255, where a bare cast would give 1, the kind
    // of a file.
    auto kindRaw = std::clamp<int64_t>(s.columnInt64(first + 4), 0, 255);
    NodeKind kind = nodeKindFromRaw(static_cast<uint8_t>(kindRaw)).value_or(NodeKind::other);
    StorageMeasurement measurement{s.columnInt64(first + 6), s.columnInt64(first + 7),
                                   s.columnInt64(first + 8), s.columnInt64(first + 9)};
    // SQLite integers are signed, so the cast gives large identifiers back: a stored -1 is the
    // highest 64-bit value.
    FileIdentity identity{static_cast<uint64_t>(s.columnInt64(first + 10)),
                          static_cast<uint64_t>(s.columnInt64(first + 11))};
    auto linkCount = std::clamp<int64_t>(s.columnInt64(first + 12), 0, std::numeric_limits<uint32_t>::max());
    std::optional<Date> modified;
    // NULL stays absent, distinct from 0, which is the start of 1970.
    if (auto seconds = s.columnOptionalDouble(first + 13))
        modified = Date::fromSecondsSince1970(*seconds);
    std::optional<int32_t> errorCode;
    if (auto code = s.columnOptionalInt64(first + 14))
        errorCode = low32(*code);
    return FileNode(s.columnInt64(first), s.columnInt64(first + 1), s.columnOptionalInt64(first + 2),
                    s.columnBlob(first + 3), kind, NodeFlags(static_cast<uint32_t>(s.columnInt64(first + 5))),
                    measurement, identity, static_cast<uint32_t>(linkCount), modified, errorCode,
                    low32(s.columnInt64(first + 15)));
}

std::expected<std::vector<FileNode>, SQLiteError> collect(SQLiteStatement& statement) {
    std::vector<FileNode> nodes;
    while (true) {
        auto row = statement.step();
        // A failure part way drops the rows already read.
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return nodes;
        nodes.push_back(nodeFromRow(statement));
    }
}

} // namespace brevanto
