// What statx tells of a path for the coverage gap inspector, without following a final
// link or syncing. Linux keeps no BSD-style file flags, so the flag word stays 0.

#include "Scanner/CoverageGapInspector.h"
#include "Scanner/StatConversions.h"
#include "Scanner/SystemCalls.h"

#include <fcntl.h>

namespace brevanto {

std::optional<CoverageGapInspector::Metadata> CoverageGapInspector::liveMetadata(const RawPath& path) {
    return readMetadata(path, SystemCalls::real());
}

std::optional<CoverageGapInspector::Metadata> CoverageGapInspector::readMetadata(const RawPath& path,
                                                                                 SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    struct statx status {};
    constexpr int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
    if (!name ||
        calls.statx(AT_FDCWD, *name, flags, STATX_UID | STATX_TYPE | STATX_MODE | STATX_BLOCKS, status) != 0)
        return std::nullopt;
    return Metadata{
        .ownerUID = status.stx_uid,
        .mode = status.stx_mode,
        .flags = 0,
        .allocatedBytes = statconv::bytesFromBlocks(status.stx_blocks),
    };
}

} // namespace brevanto
