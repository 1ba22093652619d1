/*
 * Makes, reads and writes 128-bit identifiers held as sixteen bytes. The JSON functions go through
 * parse and text, so both forms follow the same rules. Reading takes either letter case and
 * writing gives upper case, so a parsed text written out again can differ from its input in case
 * alone.
 */
#include "StorageDomain/Uuid.h"

#include <random>

namespace brevanto {

Uuid Uuid::random() {
    // random_device reads the kernel's generator on Linux.
    static thread_local std::random_device device;
    Uuid id;
    for (int i = 0; i < 16; i += 4) {
        std::uint32_t r = device();
        for (int k = 0; k < 4; ++k)
            id.bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // Byte 6 carries the version in its high half and byte 8 the variant in its top two bits: 0xFF
    // becomes 0x4F and 0xBF.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    Uuid id;
    int nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        // Dashes do not advance `nibble`, so digits pair up across groups. The first of a pair
        // replaces the byte, the second fills its low half: "7F" gives 0x70, then 0x7F.
        auto& byte = id.bytes[nibble / 2];
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? v << 4 : byte | v);
        ++nibble;
    }
    return id;
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

void to_json(Json& j, const Uuid& id) { j = id.text(); }

void from_json(const Json& j, Uuid& id) {
    if (!j.is_string())
        throw JsonReadFailure("expected a UUID text");
    auto parsed = Uuid::parse(j.get_ref<const std::string&>());
    if (!parsed)
        throw JsonReadFailure("expected a UUID text");
    // Assigned last, so a throw leaves `id` as it was.
    id = *parsed;
}

} // namespace brevanto
