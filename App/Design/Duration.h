#pragma once
// A compact elapsed time, as the scan cards and the explorer's status bar show a scan's
// duration: "1 hr, 2 min, 3.5 sec". The seconds are rounded to tenths (ties to even) and
// split into hours, minutes and seconds; units of zero are left out, and the last unit
// shown carries one fraction digit (59.96 seconds read "1.0 min"). A time that rounds to
// nothing reads "0.0 sec". Unit names and separators are the user's locale's, from
// ICU's short measure format.
//
// A run's length in whole minutes and seconds ("61 min, 5 sec"), as the Activity page
// writes how long a background rescan took, comes from the same format: hours are
// counted as minutes, and units of zero are left out.

#include <QString>
#include <string_view>

namespace brevanto::Duration {

/// In the user's locale.
QString shortDescription(double seconds);
/// In the ICU locale `localeID` ("en_US").
QString shortDescription(double seconds, std::string_view localeID);

/// The seconds rounded to whole seconds, in minutes and seconds only; "0 sec" for a
/// time that rounds to nothing. In the user's locale.
QString minutesAndSeconds(double seconds);
QString minutesAndSeconds(double seconds, std::string_view localeID);

} // namespace brevanto::Duration
