#include "StorageDomain/WeekCalendar.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace brevanto {

namespace {

std::optional<std::tm> localTime(Date date) {
    double seconds = std::floor(date.secondsSince1970);
    // Far beyond any calendar the C library can break down.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return std::nullopt;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    return tm;
}

// Local midnight of the day `days` after the local day of `tm`. Both week operations
// end here, so they give the same instant for the same calendar day, whatever the
// day's length.
std::optional<Date> midnight(const std::tm& day, std::int64_t days) {
    if (days > INT_MAX / 2 || days < INT_MIN / 2)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = day.tm_year;
    tm.tm_mon = day.tm_mon;
    std::int64_t mday = static_cast<std::int64_t>(day.tm_mday) + days;
    if (mday > INT_MAX || mday < INT_MIN)
        return std::nullopt;
    tm.tm_mday = static_cast<int>(mday);
    tm.tm_isdst = -1; // let the zone's rules decide
    tm.tm_wday = -1;  // stays -1 only when mktime fails
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1)
        return std::nullopt;
    return Date::fromSecondsSince1970(static_cast<double>(t));
}

// Day of the week (0 = Sunday) of a proleptic Gregorian date.
int weekday(int year, int month, int day) {
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

} // namespace

WeekCalendar WeekCalendar::current() {
    WeekCalendar calendar;
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        return calendar;
    // The locale names a reference day (week-1stday, a date such as 19971130) and the
    // first weekday counted from it (1 = that day).
    const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale);
    union {
        const char* text;
        unsigned int date;
    } reference{};
    reference.text = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale);
    unsigned int date = reference.date;
    int year = static_cast<int>(date / 10000), month = static_cast<int>(date / 100 % 100),
        day = static_cast<int>(date % 100);
    if (first && first[0] >= 1 && first[0] <= 7 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
        calendar.firstWeekday = (weekday(year, month, day) + first[0] - 1) % 7 + 1;
    freelocale(locale);
    return calendar;
}

std::optional<Date> WeekCalendar::startOfWeek(Date date) const {
    auto tm = localTime(date);
    if (!tm || firstWeekday < 1 || firstWeekday > 7)
        return std::nullopt;
    int back = (tm->tm_wday - (firstWeekday - 1) + 7) % 7;
    return midnight(*tm, -back);
}

std::optional<Date> WeekCalendar::weekStart(Date weekStart, std::int64_t movedBy) const {
    // Where local midnight does not exist, a week start lies an hour or two beside it;
    // half a day later is safely inside the week's first day.
    auto tm = localTime(weekStart.adding(12 * 3600));
    if (!tm || movedBy > INT_MAX / 14 || movedBy < INT_MIN / 14)
        return std::nullopt;
    return midnight(*tm, movedBy * 7);
}

} // namespace brevanto
