#pragma once
// How long ago an application was last used, as its row and its header word it:
// "Used just now" under a minute (a date in the future included), else "Used " and the
// locale's relative time ("Used 3 days ago").

#include "StorageDomain/Date.h"

#include <QString>
#include <string_view>

namespace brevanto::AppUsageText {

QString used(Date date, Date now);
/// In the ICU locale `localeID` ("en_US").
QString used(Date date, Date now, std::string_view localeID);

} // namespace brevanto::AppUsageText
