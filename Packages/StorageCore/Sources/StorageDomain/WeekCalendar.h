#pragma once
// Whole calendar weeks in the local time zone (the process's TZ), starting on a given
// weekday. Weeks are moved by calendar days, not by a fixed number of seconds, so a
// week that spans a daylight-saving change is 167 or 169 hours long and every week
// still starts at local midnight.

#include "StorageDomain/Date.h"

#include <cstdint>
#include <optional>

namespace brevanto {

struct WeekCalendar {
    /// The first day of a week: 1 is Sunday, 2 Monday, … 7 Saturday.
    int firstWeekday = 1;

    /// Weeks as the user's locale (LC_TIME) starts them; Sunday when it says nothing.
    static WeekCalendar current();

    /// The start (local midnight of the first weekday) of the week holding `date`;
    /// absent when the date cannot be placed in local time.
    std::optional<Date> startOfWeek(Date date) const;
    /// The start of the week `weeks` weeks after (or, negative, before) the week that
    /// starts at `weekStart`; agrees exactly with `startOfWeek` of any time in it.
    std::optional<Date> weekStart(Date weekStart, std::int64_t movedBy) const;

    bool operator==(const WeekCalendar&) const = default;
};

} // namespace brevanto
