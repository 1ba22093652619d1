#include "StorageDomain/WeekCalendar.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace brevanto {

namespace {

constexpr std::int64_t secondsPerDay = 86'400;
// Far beyond any calendar the C library can break down.
constexpr std::int64_t placeableSeconds = 1'000'000'000'000'000;
constexpr std::int64_t placeableDays = placeableSeconds / secondsPerDay;
// A zone's offset from UTC stays below 25 hours (the most a TZ rule can give), so the
// instants whose local date is a given day lie within this far of its midnight read as
// UTC.
constexpr std::int64_t offsetReach = 26 * 3'600;
// Offsets are sampled this far apart while looking for a change. Zones change their
// offset a few times a year at most, never twice within an hour.
constexpr std::int64_t offsetProbe = 3'600;

std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

// Day of the week of a day since 1970-01-01 (a Thursday), 0 = Sunday.
int weekday(std::int64_t day) {
    return static_cast<int>(floorMod(day + 4, 7));
}

std::optional<std::tm> brokenDown(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    return tm;
}

std::optional<long> offsetAt(std::int64_t seconds) {
    auto tm = brokenDown(seconds);
    if (!tm)
        return std::nullopt;
    return tm->tm_gmtoff;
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
        calendar.firstWeekday = (weekday(daysFromCivil(year, month, day)) + first[0] - 1) % 7 + 1;
    freelocale(locale);
    return calendar;
}

std::optional<std::int64_t> WeekCalendar::localDay(Date date) {
    double seconds = std::floor(date.secondsSince1970);
    if (!std::isfinite(seconds) || std::fabs(seconds) > static_cast<double>(placeableSeconds))
        return std::nullopt;
    auto tm = brokenDown(static_cast<std::int64_t>(seconds));
    if (!tm)
        return std::nullopt;
    return daysFromCivil(tm->tm_year + std::int64_t{1900}, tm->tm_mon + 1, tm->tm_mday);
}

std::optional<Date> WeekCalendar::startOfLocalDay(std::int64_t day) {
    if (day > placeableDays || day < -placeableDays)
        return std::nullopt;
    // Local time is UTC plus an offset that is constant between the zone's changes.
    // Walk the pieces of constant offset around the day, oldest first: in each, the
    // first instant whose local time has reached the day's midnight is the later of
    // the piece's start and that midnight less the piece's offset. The first piece
    // where this instant lies inside the piece holds the answer. Asking mktime
    // instead lets it guess which of two repeated midnights is meant.
    const std::int64_t midnight = day * secondsPerDay; // the local midnight read as UTC
    const std::int64_t last = midnight + offsetReach;
    std::int64_t pieceStart = midnight - offsetReach;
    auto offset = offsetAt(pieceStart);
    if (!offset)
        return std::nullopt;
    for (;;) {
        std::int64_t pieceEnd = last;
        bool changes = false;
        for (std::int64_t probe = pieceStart; probe < last;) {
            std::int64_t next = std::min(probe + offsetProbe, last);
            auto seen = offsetAt(next);
            if (!seen)
                return std::nullopt;
            if (*seen != *offset) {
                // The change lies in (probe, next]: find its first second.
                std::int64_t before = probe, after = next;
                while (after - before > 1) {
                    std::int64_t middle = before + (after - before) / 2;
                    auto atMiddle = offsetAt(middle);
                    if (!atMiddle)
                        return std::nullopt;
                    (*atMiddle != *offset ? after : before) = middle;
                }
                pieceEnd = after;
                changes = true;
                break;
            }
            probe = next;
        }
        std::int64_t first = std::max(pieceStart, midnight - *offset);
        if (first < pieceEnd)
            return Date::fromSecondsSince1970(static_cast<double>(first));
        if (!changes)
            return std::nullopt;
        pieceStart = pieceEnd;
        offset = offsetAt(pieceStart);
        if (!offset)
            return std::nullopt;
    }
}

std::optional<std::int64_t> WeekCalendar::firstDayOfWeek(std::int64_t day) const {
    if (firstWeekday < 1 || firstWeekday > 7)
        return std::nullopt;
    return day - floorMod(weekday(day) - (firstWeekday - 1), 7);
}

std::optional<Date> WeekCalendar::startOfWeek(Date date) const {
    auto day = localDay(date);
    if (!day)
        return std::nullopt;
    auto first = firstDayOfWeek(*day);
    if (!first)
        return std::nullopt;
    return startOfLocalDay(*first);
}

std::optional<Date> WeekCalendar::weekStart(Date weekStart, std::int64_t movedBy) const {
    // A start's own local date is the week's first day, or a later day of the same week
    // where the first day was skipped, so its week is found again by date.
    auto day = localDay(weekStart);
    if (!day || movedBy > placeableDays / 7 || movedBy < -placeableDays / 7)
        return std::nullopt;
    auto first = firstDayOfWeek(*day);
    if (!first)
        return std::nullopt;
    return startOfLocalDay(*first + 7 * movedBy);
}

} // namespace brevanto
