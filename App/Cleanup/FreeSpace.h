#pragma once
// The free space of the volume that holds a path, as the file system reports it now.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>

namespace brevanto {

struct FreeSpace {
    std::int64_t available = 0; // what an ordinary user may still write
    std::int64_t free = 0;      // every free block, the reserved ones included

    /// Blocking; absent when the path cannot be looked at.
    static std::optional<FreeSpace> read(const RawPath& path);

    bool operator==(const FreeSpace&) const = default;
};

} // namespace brevanto
