#pragma once
// Whole calendar weeks in the local time zone (the process's TZ), starting on a given
// weekday. A week is a run of seven local dates; it starts at the earliest instant
// whose local date is its first day, so a week that spans a daylight-saving change is
// 167 or 169 hours long, and a first day whose midnight repeats, is skipped or falls
// out of the calendar altogether still has exactly one start.

#include "StorageDomain/Date.h"

#include <cstdint>
#include <optional>

namespace brevanto {

struct WeekCalendar {
    /// The first day of a week: 1 is Sunday, 2 Monday, … 7 Saturday.
    int firstWeekday = 1;

    /// Weeks as the user's locale (LC_TIME) starts them; Sunday when it says nothing.
    static WeekCalendar current();

    /// The local date of `date`, as days since 1970-01-01; absent when the date cannot
    /// be placed in local time.
    static std::optional<std::int64_t> localDay(Date date);
    /// The earliest instant whose local date is `day` or later: the local midnight of
    /// the day where it exists once, the first of two where it repeats, the moment the
    /// clock jumps into the day where midnight is skipped, and the start of the next
    /// day where the whole day is skipped.
    static std::optional<Date> startOfLocalDay(std::int64_t day);

    /// The first local date of the week holding local date `day`; absent when
    /// `firstWeekday` names no weekday.
    std::optional<std::int64_t> firstDayOfWeek(std::int64_t day) const;
    /// The start of the week holding `date`; absent when the date cannot be placed in
    /// local time.
    std::optional<Date> startOfWeek(Date date) const;
    /// The start of the week `movedBy` weeks after (or, negative, before) the week that
    /// holds `weekStart`; agrees exactly with `startOfWeek` of any time in it.
    std::optional<Date> weekStart(Date weekStart, std::int64_t movedBy) const;

    bool operator==(const WeekCalendar&) const = default;
};

} // namespace brevanto
