// statvfs counts blocks in fragments of f_frsize bytes.

#include "Cleanup/FreeSpace.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <sys/statvfs.h>

namespace brevanto {

std::optional<FreeSpace> FreeSpace::read(const RawPath& path) {
    auto name = path.cString();
    if (!name)
        return std::nullopt;
    struct statvfs st {};
    if (::statvfs(*name, &st) != 0)
        return std::nullopt;
    // f_bsize stands in when f_frsize is zero, which would turn both counts into 0 bytes. With
    // 4096-byte fragments, 1000 free ones come to 4,096,000 bytes.
    const auto unit = static_cast<std::int64_t>(st.f_frsize ? st.f_frsize : st.f_bsize);
    return FreeSpace{saturatingMultiply(static_cast<std::int64_t>(st.f_bavail), unit),
                     saturatingMultiply(static_cast<std::int64_t>(st.f_bfree), unit)};
}

} // namespace brevanto
