#include "StorageDomain/RawPath.h"

#include <memory>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace brevanto::DisplayName {

namespace {

/// Length of the well-formed UTF-8 sequence starting at `i`, or 0 when the bytes
/// there do not form one (overlong forms, surrogates and values above U+10FFFF
/// are rejected, as a strict decoder does). `scalar` receives the decoded value.
size_t wellFormedSequence(std::string_view s, size_t i, char32_t& scalar) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        scalar = b;
        return 1;
    }
    size_t length;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        scalar = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        scalar = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        scalar = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (c < min || c > max)
            return 0;
        scalar = (scalar << 6) | (c & 0x3F);
    }
    return length;
}

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// The embedding, override and isolate controls reorder the text around them: a name
// holding U+202E shows the rest of itself reversed, so "a\u202Etxt.exe" reads as
// "aexe.txt".
bool isBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendEscape(std::string& out, unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
}

// The display text; with `escapeBidi` the bidirectional controls are shown as the
// escapes of their bytes, as other controls are.
std::string renderText(std::string_view bytes, bool escapeBidi) {
    // Most names are plain printable ASCII or clean UTF-8: one pass, one copy.
    bool clean = true;
    char32_t scalar;
    for (size_t i = 0; i < bytes.size() && clean;) {
        size_t n = wellFormedSequence(bytes, i, scalar);
        if (n == 0 || isControl(scalar) || (escapeBidi && isBidiControl(scalar)))
            clean = false;
        i += n == 0 ? 1 : n;
    }
    if (clean)
        return std::string(bytes);

    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        size_t n = wellFormedSequence(bytes, i, scalar);
        auto b = static_cast<unsigned char>(bytes[i]);
        if (n == 0) {
            appendEscape(out, b);
            i += 1;
        } else {
            if (isControl(scalar)) {
                appendEscape(out, b);
            } else if (escapeBidi && isBidiControl(scalar)) {
                for (size_t k = 0; k < n; ++k)
                    appendEscape(out, static_cast<unsigned char>(bytes[i + k]));
            } else {
                out.append(bytes.substr(i, n));
            }
            i += n;
        }
    }
    return out;
}

} // namespace

bool isValidUTF8(std::string_view bytes) {
    char32_t scalar;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = wellFormedSequence(bytes, i, scalar);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string render(std::string_view bytes) {
    return renderText(bytes, true);
}

std::string searchKey(std::string_view bytes) {
    // Keys are stored beside every name in the index, so they keep the bidirectional
    // controls as they always have; only the display escapes them.
    std::string text = renderText(bytes, false);
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    // Compatibility decomposition folds width variants to their ordinary forms and
    // separates diacritics, which are then dropped; case folding is locale-free.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString decomposed = nfkd->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
        i += U16_LENGTH(c);
    }
    stripped.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    if (U_FAILURE(status))
        composed = stripped;
    std::string out;
    composed.toUTF8String(out);
    return out;
}

} // namespace brevanto::DisplayName
