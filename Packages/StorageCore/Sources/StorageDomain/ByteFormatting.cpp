/*
 * Turns a signed 64-bit byte count into short text by splitting off the sign, dividing the
 * magnitude down to the largest fitting unit and rounding what is left. string does the scaling
 * and picks the number of fraction digits from the size of the scaled value, and formatFixed does
 * the rounding. optionalString adds the answer for a missing count.
 */
#include "StorageDomain/ByteFormatting.h"

#include <cmath>

namespace brevanto::ByteFormatting {

namespace {

constexpr std::array<std::string_view, 7> decimalUnits{"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
constexpr std::array<std::string_view, 7> binaryUnits{"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};

std::string digits(std::uint64_t value) {
    return std::to_string(value);
}

/// Rounds a non-negative value to 0, 1 or 2 fraction digits, halves away from zero,
/// on the double itself (so 9.995, held just below, rounds down).
std::string formatFixed(double value, int fractionDigits) {
    if (fractionDigits == 0)
        return digits(static_cast<std::uint64_t>(std::round(value)));
    const double scale = fractionDigits == 1 ? 10.0 : 100.0;
    const double x = std::round(value * scale) / scale;
    const double whole = std::trunc(x);
    const double fraction = std::round((x - whole) * scale);
    auto integer = static_cast<std::uint64_t>(whole);
    std::uint64_t fractionValue = 0;
    // Rounding can bring the fraction up to the full scale, and then it carries into the integer.
    // Left alone, 100 would print as three digits and the unsigned padding count below would wrap
    // around.
    if (fraction >= scale)
        ++integer;
    else
        fractionValue = static_cast<std::uint64_t>(fraction);
    std::string fractionText = digits(fractionValue);
    fractionText.insert(0, static_cast<std::size_t>(fractionDigits) - fractionText.size(), '0');
    return digits(integer) + "." + fractionText;
}

} // namespace

std::string string(std::int64_t byteCount, ByteUnitStyle style) {
    const bool decimal = style == ByteUnitStyle::decimal;
    const std::uint64_t base = decimal ? 1000 : 1024;
    const auto& units = decimal ? decimalUnits : binaryUnits;
    const std::string sign = byteCount < 0 ? "-" : "";
    // Unsigned negation, so the smallest Int64 has its magnitude 2^63 without overflow.
    const std::uint64_t magnitude =
        byteCount < 0 ? 0 - static_cast<std::uint64_t>(byteCount) : static_cast<std::uint64_t>(byteCount);

    if (magnitude < base)
        return sign + digits(magnitude) + (magnitude == 1 ? " byte" : " bytes");

    double v = static_cast<double>(magnitude);
    std::size_t unit = 0;
    while (v >= static_cast<double>(base) && unit < 6) {
        v /= static_cast<double>(base);
        ++unit;
    }
    const int fractionDigits = v >= 100 ? 0 : v >= 10 ? 1 : 2;
    std::string number = formatFixed(v, fractionDigits);
    // Rounding may reach the next unit after the loop has stopped: 999,999 bytes scales to 999.999
    // KB, prints as 1000 and becomes "1.00 MB". Binary skips this, as 1000 KiB is an ordinary
    // value there.
    if (decimal && number == "1000" && unit < 6) {
        number = "1.00";
        ++unit;
    }
    return sign + number + " " + std::string(units[unit]);
}

std::string optionalString(std::optional<std::int64_t> byteCount, ByteUnitStyle style) {
    return byteCount ? string(*byteCount, style) : "Unknown";
}

} // namespace brevanto::ByteFormatting
