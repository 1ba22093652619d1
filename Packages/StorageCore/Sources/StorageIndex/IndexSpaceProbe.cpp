// The free-space figure of the index volume, from the file system itself.

#include "StorageIndex/IndexSpacePolicy.h"

#include <limits>
#include <sys/statvfs.h>

namespace brevanto {

std::optional<int64_t> IndexSpacePolicy::statfsAvailableBytes(const RawPath& location) {
    static constexpr int maximumTries = 64;
    RawPath current = location;
    for (int attempt = 0; attempt < maximumTries; ++attempt) {
        auto cPath = current.cString();
        if (!cPath)
            return std::nullopt;
        struct statvfs figures {};
        if (::statvfs(*cPath, &figures) == 0) {
            // Blocks available to unprivileged users, in fragment-size units.
            int64_t bytes;
            if (__builtin_mul_overflow(figures.f_bavail, figures.f_frsize, &bytes))
                return std::numeric_limits<int64_t>::max();
            return bytes;
        }
        // A file not made yet is measured on its nearest existing folder.
        auto parent = current.parent();
        if (!parent || *parent == current)
            return std::nullopt;
        current = std::move(*parent);
    }
    return std::nullopt;
}

} // namespace brevanto
