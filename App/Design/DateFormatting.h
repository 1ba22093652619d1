#pragma once
// The one writer of dates on screen, in the user's locale and time zone (from the
// environment, as ICU reads them): the date with its month abbreviated ("Dec 29, 2026"),
// and that date with the time in hours and minutes ("Dec 29, 2026, 6:22 AM"); and the
// same date form for a date field to show and read; a moment as it stands to the present
// ("5 minutes ago", "yesterday"), and when that next reads otherwise; and a date in the fields of an ICU
// skeleton, as chart axes label their marks ("Mar 3", "2 PM"). Each also takes an ICU locale name
// ("en_US") and a time zone ("UTC") for tests.

#include "StorageDomain/Date.h"

#include <QString>
#include <string_view>

namespace brevanto::DateFormatting {

/// The date without the time, its month abbreviated.
QString date(Date date);
QString date(Date date, std::string_view localeID, std::string_view timeZoneID = {});
/// The date as `date` writes it and the time in hours and minutes.
QString dateTime(Date date);
QString dateTime(Date date, std::string_view localeID, std::string_view timeZoneID = {});
/// As `dateTime`, the time to the second ("Dec 29, 2026, 6:22:05 AM"): for moments that
/// share a minute.
QString dateTimeWithSeconds(Date date);
QString dateTimeWithSeconds(Date date, std::string_view localeID, std::string_view timeZoneID = {});
/// `date`'s form as a display format of a Qt date field ("MMM d, yyyy").
QString dateFieldFormat();
QString dateFieldFormat(std::string_view localeID);

/// `date` as seen from `now`, in the largest whole unit that has passed (seconds,
/// minutes, hours, days, weeks, months, years), in words where the locale has them
/// ("now", "yesterday", "last week") and with the units written out ("3 hours ago",
/// "in 2 minutes").
QString relative(Date date, Date now);
QString relative(Date date, Date now, std::string_view localeID);
/// How many seconds after `now` `relative(date, now)` first reads otherwise: when its
/// count of whole units, or its unit, next changes (a moment after, never at once).
double secondsUntilRelativeChanges(Date date, Date now);
/// The date in the locale's best pattern for the fields of `skeleton` ("MMMd", "j").
QString withFields(Date date, std::string_view skeleton);
QString withFields(Date date, std::string_view skeleton, std::string_view localeID,
                   std::string_view timeZoneID = {});

} // namespace brevanto::DateFormatting
