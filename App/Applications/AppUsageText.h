#pragma once
// How long ago an application was last used, as its row and its header word it:
// "Used just now" under a minute (a date in the future included), else "Used " and the
// largest whole unit that has passed, in English ("Used 1 minute ago", "Used 3 days ago").

#include "StorageDomain/Date.h"

#include <QString>

namespace brevanto::AppUsageText {

QString used(Date date, Date now);

} // namespace brevanto::AppUsageText
