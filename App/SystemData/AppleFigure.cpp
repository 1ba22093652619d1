/*
 * Converts a figure in gigabytes between locale text, a double and a whole byte count. Typed text
 * goes through read and then bytes, which works on the decimal digits instead of multiplying the
 * double; a recorded count comes back through gigabytes and then text. The functions share no
 * state, and read and bytes report failure as an empty optional.
 */
#include "SystemData/AppleFigure.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace brevanto::AppleFigure {

namespace {

constexpr int gigabyteExponent = 9;

} // namespace

std::optional<double> read(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString text(double gigabytes, const QLocale& locale) {
    QString shown = locale.toString(gigabytes, 'f', 2);
    const QString point = locale.decimalPoint();
    if (qsizetype at = shown.lastIndexOf(point); at >= 0) {
        // The loop stops at the decimal point, so 100.00 becomes "100." and then "100", keeping
        // the zeros of the whole part.
        while (shown.endsWith(locale.zeroDigit()))
            shown.chop(locale.zeroDigit().size());
        if (shown.endsWith(point))
            shown.chop(point.size());
    }
    return shown;
}

std::optional<std::int64_t> bytes(double gigabytes) {
    if (!std::isfinite(gigabytes) || gigabytes < 0)
        return std::nullopt;
    // The shortest decimal that reads back as this double: the figure as the user typed
    // it, so that 12.3456789015 GB is 12,345,678,901.5 bytes, not a binary neighbour.
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, gigabytes, std::chars_format::scientific);
    if (error != std::errc())
        return std::nullopt;
    const std::string written(buffer, end);
    const size_t e = written.find('e');
    std::string digits;
    for (char c : written.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    // value = 0.d1d2d3… × 10^(exponent + 1) = d1d2d3… × 10^(exponent + 1 − digits)
    int exponent = std::stoi(written.substr(e + 1));
    // The power of ten left once the digits are read as a whole number. 12.3456789015 has 12
    // digits and exponent 1, so 1 + 1 - 12 + 9 = -1 and one digit lies beyond the byte; 25 gives 1
    // + 1 - 2 + 9 = 9, so nine zeros follow.
    int scale = exponent + 1 - static_cast<int>(digits.size()) + gigabyteExponent;
    if (scale > 0)
        digits.append(static_cast<size_t>(scale), '0');
    size_t whole =
        scale >= 0 ? digits.size() : digits.size() - std::min(digits.size(), static_cast<size_t>(-scale));
    const std::string wholeDigits = digits.substr(0, whole);
    const bool roundUp = whole < digits.size() && digits[whole] >= '5';
    // The largest signed 64-bit count has 19 digits; stopping here also keeps the 128-bit sum
    // below from overflowing.
    if (wholeDigits.size() > 19)
        return std::nullopt;
    unsigned __int128 count = 0;
    for (char c : wholeDigits)
        count = count * 10 + static_cast<unsigned>(c - '0');
    const auto limit = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    // From the largest count up there is none: the exact value must lie below it.
    if (count >= limit)
        return std::nullopt;
    if (roundUp)
        ++count;
    return static_cast<std::int64_t>(count);
}

double gigabytes(std::int64_t bytes) {
    return static_cast<double>(bytes) / 1e9;
}

} // namespace brevanto::AppleFigure
