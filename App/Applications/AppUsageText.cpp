/*
 * Turns the seconds between two dates into a phrase with a single whole unit, rounded down. Each
 * wording deals with spans under a minute itself before it asks for a duration, which is why the
 * unit table can end at the minute.
 */
#include "Applications/AppUsageText.h"

#include <cmath>
#include <iterator>

namespace brevanto::AppUsageText {

namespace {

// The largest whole unit of `elapsed` seconds (at least a minute): "3 days", "1 minute".
// Months and years are counted as 30 and 365 days: the text says roughly how long.
QString duration(double elapsed) {
    struct Unit {
        double seconds;
        const char* name;
    };
    // Must run from the largest to the smallest, as the first unit that fits wins: 29 days give "4
    // weeks", 364 days "12 months".
    static constexpr Unit units[] = {
        {365.0 * 86400, "year"}, {30.0 * 86400, "month"}, {7.0 * 86400, "week"},
        {86400, "day"},          {3600, "hour"},          {60, "minute"},
    };
    const Unit* chosen = &units[std::size(units) - 1];
    for (const Unit& unit : units)
        if (elapsed >= unit.seconds) {
            chosen = &unit;
            break;
        }
    const auto count = static_cast<long long>(std::floor(elapsed / chosen->seconds));
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(chosen->name))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString used(Date date, Date now) {
    const double elapsed = now.secondsSince1970 - date.secondsSince1970;
    // A date later than `now` gives a negative span, which ends here too.
    if (elapsed < 60.0)
        return QStringLiteral("Used just now");
    return QStringLiteral("Used ") + duration(elapsed) + QStringLiteral(" ago");
}

QString running(Date start, Date now) {
    const double elapsed = now.secondsSince1970 - start.secondsSince1970;
    if (elapsed < 60.0)
        return QStringLiteral("Running for under a minute");
    return QStringLiteral("Running for ") + duration(elapsed);
}

QString lastUse(Date date, Date now) {
#ifdef __linux__
    return running(date, now);
#else
    return used(date, now);
#endif
}

} // namespace brevanto::AppUsageText
