#pragma once
// The calls the temporary-storage inspector makes into the kernel: one link-level status
// query per folder and entry.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>

namespace brevanto::TemporaryStorageInspector {

/// What one status query says of an object, its final link not followed.
struct LinkStatus {
    enum class Type { directory, file, other }; // other: a link, FIFO, socket or device
    Type type = Type::other;
    std::uint32_t uid = 0;
    std::uint32_t mode = 0; // permission bits with set-id and sticky bits
    std::int64_t modifiedSeconds = 0;
    std::uint64_t blocks = 0; // 512-byte blocks allocated
};

/// Absent when the absolute path's status cannot be read.
std::optional<LinkStatus> linkStatus(const RawPath& path, SystemCalls& calls);

} // namespace brevanto::TemporaryStorageInspector
