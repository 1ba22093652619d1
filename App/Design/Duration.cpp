#include "Design/Duration.h"

#include <QStringList>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <memory>
#include <string>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <vector>

namespace brevanto::Duration {

namespace {

/// The figure in whole tenths of a second, halves to the even tenth; not a number and
/// negative times count as none.
long long tenths(double seconds) {
    if (!(seconds > 0))
        return 0;
    double scaled = std::min(seconds * 10, 9.0e18);
    // The current rounding mode is to nearest, ties to even, unless someone changed it.
    int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(scaled);
    std::fesetround(mode);
    return static_cast<long long>(rounded);
}

struct Part {
    double value;
    icu::MeasureUnit* (*unit)(UErrorCode&);
    /// The English short name, for a locale ICU cannot format for.
    const char* name;
};

QString fallback(const std::vector<Part>& parts, int lastFractionDigits) {
    QStringList texts;
    for (size_t i = 0; i < parts.size(); ++i)
        texts << QString::number(parts[i].value, 'f', i + 1 == parts.size() ? lastFractionDigits : 0) +
                     QLatin1Char(' ') + QLatin1String(parts[i].name);
    return texts.join(QStringLiteral(", "));
}

/// The parts in ICU's short measure format of the locale, the last one with
/// `lastFractionDigits` fraction digits.
QString write(const std::vector<Part>& parts, int lastFractionDigits, std::string_view localeID) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(std::string(localeID).c_str());
    auto* number = dynamic_cast<icu::DecimalFormat*>(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !number) {
        delete number;
        return fallback(parts, lastFractionDigits);
    }
    // The last unit (the only one ICU formats with this format) shows its fraction digits.
    number->setMinimumFractionDigits(lastFractionDigits);
    number->setMaximumFractionDigits(lastFractionDigits);
    number->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_SHORT, number, status);
    if (U_FAILURE(status))
        return fallback(parts, lastFractionDigits);

    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const Part& part : parts) {
        icu::MeasureUnit* unit = part.unit(status);
        if (U_FAILURE(status))
            return fallback(parts, lastFractionDigits);
        measures.emplace_back(icu::Formattable(part.value), unit, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return fallback(parts, lastFractionDigits);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

/// ICU takes the user's locale from the environment, as the rest of the program's
/// formatted numbers do.
std::string userLocale() {
    return icu::Locale::getDefault().getName();
}

} // namespace

QString shortDescription(double seconds, std::string_view localeID) {
    long long total = tenths(seconds);
    long long hours = total / 36'000;
    long long minutes = total % 36'000 / 600;
    long long secondTenths = total % 600;

    std::vector<Part> parts;
    if (hours > 0)
        parts.push_back({static_cast<double>(hours), &icu::MeasureUnit::createHour, "hr"});
    if (minutes > 0)
        parts.push_back({static_cast<double>(minutes), &icu::MeasureUnit::createMinute, "min"});
    if (secondTenths > 0)
        parts.push_back({static_cast<double>(secondTenths) / 10.0, &icu::MeasureUnit::createSecond, "sec"});
    // Leaving out every zero unit of a time that rounds to nothing would leave no text.
    if (parts.empty())
        parts.push_back({0.0, &icu::MeasureUnit::createSecond, "sec"});
    return write(parts, 1, localeID);
}

QString shortDescription(double seconds) {
    return shortDescription(seconds, userLocale());
}

QString minutesAndSeconds(double seconds, std::string_view localeID) {
    // Whole seconds, halves up.
    long long whole = (tenths(seconds) + 5) / 10;
    std::vector<Part> parts;
    if (whole >= 60)
        parts.push_back({static_cast<double>(whole / 60), &icu::MeasureUnit::createMinute, "min"});
    if (whole % 60 > 0 || parts.empty())
        parts.push_back({static_cast<double>(whole % 60), &icu::MeasureUnit::createSecond, "sec"});
    return write(parts, 0, localeID);
}

QString minutesAndSeconds(double seconds) {
    return minutesAndSeconds(seconds, userLocale());
}

} // namespace brevanto::Duration
