#include "Scanner/TextRepair.h"

#include "StorageDomain/RawPath.h"

#include <unicode/unistr.h>

namespace brevanto {

std::string repairedUTF8(std::string_view bytes) {
    if (DisplayName::isValidUTF8(bytes))
        return std::string(bytes);
    // ICU replaces each maximal ill-formed subpart with one U+FFFD, as Unicode advises.
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
        .toUTF8String(out);
    return out;
}

} // namespace brevanto
