#include "Design/ByteRange.h"

namespace brevanto::ByteFormatting {

std::string range(std::optional<std::int64_t> lower, std::optional<std::int64_t> upper, ByteUnitStyle style) {
    if (!lower && !upper)
        return "Unknown";
    if (!lower)
        return "up to " + string(*upper, style);
    if (!upper)
        return "at least " + string(*lower, style);
    std::string low = string(*lower, style);
    std::string high = string(*upper, style);
    // Two counts that print alike are one figure to the reader.
    if (low == high)
        return low;
    return low + "\u2013" + high;
}

} // namespace brevanto::ByteFormatting
