#pragma once
// How long ago an application was last used, as its row and its header word it:
// "Used just now" under a minute (a date in the future included), else "Used " and the
// largest whole unit that has passed, in English ("Used 1 minute ago", "Used 3 days ago").
// Linux keeps no record of when an application was used: what is known is when a running
// one started, which is worded as how long it has been running.

#include "StorageDomain/Date.h"

#include <QString>

namespace brevanto::AppUsageText {

QString used(Date date, Date now);
/// "Running for under a minute", else "Running for " and the largest whole unit that has
/// passed since `start` ("Running for 3 minutes").
QString running(Date start, Date now);
/// What the application's row and header show of its last use: `used` where the platform
/// records uses, `running` on Linux, where the date is the start of a running process.
QString lastUse(Date date, Date now);

} // namespace brevanto::AppUsageText
