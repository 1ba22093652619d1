/*
 * Formats counts through ICU and fixed-point values through std::to_chars, which ignores every
 * locale.
 */
#include "StorageAccounting/NumberText.h"

#include <array>
#include <charconv>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace brevanto::NumberText {

namespace {

std::string grouped(std::int64_t count, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(locale).formatInt(count, status).toString(status);
    // If ICU fails, the count is still shown, as plain digits without grouping.
    if (U_FAILURE(status))
        return std::to_string(count);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string grouped(std::int64_t count) {
    // ICU reads the C locale as "en_US_POSIX", whose numbers carry no grouping at all.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    return grouped(count, locale);
}

std::string grouped(std::int64_t count, std::string_view localeID) {
    if (localeID.empty())
        return grouped(count, icu::Locale::getRoot());
    // ICU takes a null-terminated name, which a string_view does not guarantee, hence the
    // temporary string.
    return grouped(count, icu::Locale(std::string(localeID).c_str()));
}

std::string fixed(double value, int fractionDigits) {
    // The largest double written in full takes 309 digits before the point.
    std::array<char, 400> buffer{};
    // With the digits held to 0 through 17, the longest result is a sign, 309 digits, the point
    // and 17 more: 328 characters, which fit the buffer. A request for 20 digits therefore yields
    // 17.
    auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                      fractionDigits < 0    ? 0
                      : fractionDigits > 17 ? 17
                                            : fractionDigits);
    // A failed conversion gives an empty string, not a partial number.
    if (error != std::errc{})
        return {};
    return std::string(buffer.data(), end);
}

} // namespace brevanto::NumberText
