#include "Applications/AppUsageText.h"

#include <QLocale>
#include <cmath>
#include <memory>
#include <string>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace brevanto::AppUsageText {

QString used(Date date, Date now) {
    return used(date, now, QLocale().name().toStdString());
}

QString used(Date date, Date now, std::string_view localeID) {
    const double elapsed = now.secondsSince1970 - date.secondsSince1970;
    if (elapsed < 60.0)
        return QStringLiteral("Used just now");
    // The largest unit that has passed at least once, counted in whole units.
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit units[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    const Unit* chosen = &units[std::size(units) - 1];
    for (const Unit& unit : units)
        if (elapsed >= unit.seconds) {
            chosen = &unit;
            break;
        }
    const double count = std::floor(elapsed / chosen->seconds);
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(std::string(localeID).c_str()), nullptr,
                                             UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.formatNumeric(-count, chosen->unit, text, status);
    if (U_FAILURE(status))
        return QStringLiteral("Used %1 ago").arg(static_cast<long long>(count));
    std::string utf8;
    text.toUTF8String(utf8);
    return QStringLiteral("Used ") + QString::fromStdString(utf8);
}

} // namespace brevanto::AppUsageText
