// What lstat tells of a path for the coverage gap inspector. Linux keeps no BSD-style
// file flags, so the flag word stays 0.

#include "Scanner/CoverageGapInspector.h"
#include "Scanner/StatConversions.h"
#include "Scanner/SystemCalls.h"

#include <fcntl.h>

namespace brevanto {

std::optional<CoverageGapInspector::Metadata> CoverageGapInspector::liveMetadata(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    struct stat status {};
    if (!name || SystemCalls::real().fstatat(AT_FDCWD, *name, status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Metadata{
        .ownerUID = static_cast<std::uint32_t>(status.st_uid),
        .mode = static_cast<std::uint16_t>(status.st_mode),
        .flags = 0,
        .allocatedBytes = statconv::bytesFromBlocks(static_cast<std::uint64_t>(status.st_blocks)),
    };
}

} // namespace brevanto
