#pragma once
// The one formatter of byte counts the user sees, in decimal (1000) or binary (1024)
// units. Locale-independent: ASCII digits, "-" and ".", no grouping, untranslated units.

#include "StorageDomain/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

/// The style of units; stored under the preference "UnitStyle" as its raw value.
enum class ByteUnitStyle {
    decimal, // base 1000: bytes, KB, MB, GB, TB, PB, EB
    binary,  // base 1024: bytes, KiB, MiB, GiB, TiB, PiB, EiB
};

template <>
struct EnumNames<ByteUnitStyle> {
    static constexpr std::array<std::pair<ByteUnitStyle, std::string_view>, 2> values{{
        {ByteUnitStyle::decimal, "decimal"},
        {ByteUnitStyle::binary, "binary"},
    }};
};

namespace ByteFormatting {

/// The count as text, for example "1.50 KB", "1 byte", "-8.00 EiB".
std::string string(std::int64_t byteCount, ByteUnitStyle style);
/// "Unknown" for a missing figure, otherwise `string` of it.
std::string optionalString(std::optional<std::int64_t> byteCount, ByteUnitStyle style);

} // namespace ByteFormatting

} // namespace brevanto
