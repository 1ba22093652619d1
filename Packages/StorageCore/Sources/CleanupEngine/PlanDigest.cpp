/*
 * Turns a plan into one fixed JSON text and hashes it, so that a confirmation holds only for the
 * plan as it stood when it was made. confirmationOf stores the digest beside the plan's ID;
 * confirms later builds the text again from the plan at hand and compares. Both sides share the
 * same writer, so changing an escape, the member order or a number form invalidates confirmations
 * already stored.
 */
#include "CleanupEngine/PlanDigest.h"

#include <charconv>
#include <cmath>
#include <openssl/evp.h>

namespace brevanto {

namespace {

// Thrown from any depth of the recursion to give up the whole text; canonicalPlanText turns it
// into an absent result.
struct Unencodable {};

void writeText(std::string& out, const std::string& text) {
    // Invalid text is refused, not repaired, since a repair could give two different plans the
    // same text.
    if (!DisplayName::isValidUTF8(text))
        throw Unencodable{};
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    // Unsigned, so that bytes from 0x80 up are not negative: they would otherwise pass the test
    // for control characters below.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        // JSON does not require this escape, but it is part of the hashed form: without it, the
        // digest of any plan with a slash in its text would change.
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

template <class T>
void writeNumber(std::string& out, T value) {
    char buffer[64];
    // to_chars ignores the locale, so the digits are the same on every desktop.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        throw Unencodable{};
    out.append(buffer, end);
}

// Members in byte order of their names: the JSON object keeps them sorted so.
void write(std::string& out, const Json& j) {
    switch (j.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first)
                out.push_back(',');
            first = false;
            writeText(out, key);
            out.push_back(':');
            write(out, value);
        }
        out.push_back('}');
        break;
    }
    case Json::value_t::array: {
        out.push_back('[');
        for (size_t i = 0; i < j.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            write(out, j[i]);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::string:
        writeText(out, j.get_ref<const std::string&>());
        break;
    case Json::value_t::boolean:
        out += j.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        writeNumber(out, j.get<std::int64_t>());
        break;
    // Kept apart from the signed case because values above 9223372036854775807 do not fit there.
    case Json::value_t::number_unsigned:
        writeNumber(out, j.get<std::uint64_t>());
        break;
    case Json::value_t::number_float: {
        // The shortest text that reads back to the same double, in plain decimals (12 for
        // 12.0, 12.25, 1700000000 for a time stamp); only magnitudes no file time reaches
        // use an exponent.
        double d = j.get<double>();
        // to_chars would write "inf" or "nan" without an error, and neither is JSON.
        if (!std::isfinite(d))
            throw Unencodable{};
        char buffer[64];
        double magnitude = std::fabs(d);
        // The limits also keep the fixed form within the buffer: 1e300 would need 301 digits. Zero
        // is named separately because it lies below the lower limit.
        bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
        auto [end, error] = plain ? std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed)
                                  : std::to_chars(buffer, buffer + sizeof buffer, d);
        if (error != std::errc())
            throw Unencodable{};
        out.append(buffer, end);
        break;
    }
    default:
        // Absent optionals are left out of the form, so nothing else may appear.
        throw Unencodable{};
    }
}

/// SHA-256 as lower-case hexadecimal; empty in the unheard-of case that the library
/// cannot compute it, which matches no confirmation.
std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so 0xAF becomes "af" and the 32 bytes of the digest give 64 characters.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

} // namespace

std::optional<std::string> canonicalPlanText(const CleanupPlan& plan) {
    try {
        std::string out;
        write(out, json::write(plan));
        return out;
    } catch (const Unencodable&) {
        return std::nullopt;
    } catch (const JsonWriteFailure&) {
        // The record writer itself refuses a number that is not finite.
        return std::nullopt;
    }
}

std::string planDigest(const CleanupPlan& plan) {
    // A plan without a canonical text still gets a digest here, that of the empty text, so a
    // digest alone does not show that the plan could be encoded.
    return sha256Hex(canonicalPlanText(plan).value_or(std::string()));
}

CleanupConfirmation confirmationOf(const CleanupPlan& plan, Date confirmedAt,
                                   std::set<std::int64_t> excludedItems, bool isScheduled) {
    // Only the plan is hashed; the time, the excluded items and the scheduled mark travel beside
    // the digest and are not compared by confirms.
    return CleanupConfirmation{plan.id, planDigest(plan), confirmedAt, std::move(excludedItems), isScheduled};
}

bool confirms(const CleanupConfirmation& confirmation, const CleanupPlan& plan) {
    if (confirmation.planID != plan.id)
        return false;
    // Builds the text itself instead of calling planDigest, whose fallback would give all plans
    // that cannot be encoded the same digest.
    std::optional<std::string> text = canonicalPlanText(plan);
    if (!text)
        return false;
    const std::string digest = sha256Hex(*text);
    // The length test matters when hashing fails: the empty result would otherwise equal an empty
    // digest in the confirmation.
    return digest.size() == 64 && confirmation.planDigest == digest;
}

} // namespace brevanto
