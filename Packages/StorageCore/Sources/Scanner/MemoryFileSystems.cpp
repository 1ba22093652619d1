#include "Scanner/MemoryFileSystems.h"

#include <array>
#include <linux/magic.h>

namespace brevanto {

bool isMemoryOnlyFileSystem(std::string_view type) {
    constexpr std::array<std::string_view, 4> types{"tmpfs", "ramfs", "hugetlbfs", "devtmpfs"};
    for (std::string_view t : types)
        if (type == t)
            return true;
    return false;
}

bool isMemoryOnlyFileSystem(long magic) {
    // devtmpfs reports the magic of tmpfs (or of ramfs on a kernel without shmem).
    return magic == TMPFS_MAGIC || magic == RAMFS_MAGIC || magic == HUGETLBFS_MAGIC;
}

} // namespace brevanto
