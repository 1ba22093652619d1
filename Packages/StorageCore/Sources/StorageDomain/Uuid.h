#pragma once
// A 128-bit identifier; its text and JSON form is the canonical upper-case 8-4-4-4-12 form.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "StorageDomain/Json.h"

namespace brevanto {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// A random (version 4) identifier.
    static Uuid random();
    /// Parses the 8-4-4-4-12 hexadecimal form, either letter case.
    static std::optional<Uuid> parse(std::string_view text);
    /// The canonical text: upper-case hexadecimal digits in groups of 8-4-4-4-12.
    std::string text() const;

    auto operator<=>(const Uuid&) const = default;
    bool operator==(const Uuid&) const = default;
};

void to_json(Json& j, const Uuid& id);
void from_json(const Json& j, Uuid& id);

} // namespace brevanto

template <>
struct std::hash<brevanto::Uuid> {
    size_t operator()(const brevanto::Uuid& id) const noexcept {
        std::uint64_t a = 0, b = 0;
        for (int i = 0; i < 8; ++i) {
            a = (a << 8) | id.bytes[i];
            b = (b << 8) | id.bytes[8 + i];
        }
        return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
