/*
 * Reads one directory's own figures with a single statx that neither follows a final link nor adds
 * up the contents. A failure leaves both figures unset and puts the positive error number in the
 * result.
 */
#include "Scanner/DirectoryStatistics.h"
#include "Scanner/StatConversions.h"
#include "StorageDomain/ValueHash.h"

#include <fcntl.h>

namespace brevanto {

DirectoryStatistics DirectoryStatisticsProbe::inspect(const RawPath& path, SystemCalls& calls) {
    DirectoryStatistics result{path,        std::nullopt, std::nullopt, std::nullopt, std::string(limitation),
                               std::nullopt};
    std::expected<const char*, std::errc> name = path.cString();
    if (!name) {
        result.errorCode = static_cast<int32_t>(name.error());
        return result;
    }
    struct statx stx {};
    int rc = calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                         STATX_SIZE | STATX_BLOCKS, stx);
    if (rc < 0) {
        result.errorCode = -rc;
        return result;
    }
    // A file system may answer successfully yet leave a figure out, so each one is copied only if
    // its mask bit came back. Otherwise it stays unset, which a reader can tell from a real 0.
    if (stx.stx_mask & STATX_BLOCKS)
        result.directoryAllocatedBytes = statconv::bytesFromBlocks(stx.stx_blocks);
    if (stx.stx_mask & STATX_SIZE)
        result.directoryLength = statconv::clampedSize(stx.stx_size);
    return result;
}

} // namespace brevanto

size_t
std::hash<brevanto::DirectoryStatistics>::operator()(const brevanto::DirectoryStatistics& s) const noexcept {
    return brevanto::hashValues(s.path, s.directoryAllocatedBytes, s.directoryLength,
                                s.recursiveGenerationCount, s.limitation, s.errorCode);
}
