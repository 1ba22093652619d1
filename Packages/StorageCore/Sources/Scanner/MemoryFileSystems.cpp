#include "Scanner/MemoryFileSystems.h"

#include <array>

namespace brevanto {

bool isMemoryOnlyFileSystem(std::string_view type) {
    constexpr std::array<std::string_view, 4> types{"tmpfs", "ramfs", "hugetlbfs", "devtmpfs"};
    for (std::string_view t : types)
        if (type == t)
            return true;
    return false;
}

} // namespace brevanto
