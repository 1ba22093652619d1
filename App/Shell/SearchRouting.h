#pragma once
// The window's one search field edits the search of the page on screen: the System
// Data locations while that page lists them, the process filter on Monitor, the
// application filter on Apps, and the explorer's search everywhere else. Typing a name
// on a page without a search of its own takes the user to the Explorer, where the
// search runs, as long as a scan is on screen.

#include <QString>

namespace brevanto {

class AppModel;

namespace SearchRouting {

/// The field's placeholder on the page on screen.
QString prompt(const AppModel& model);
/// The text of the search the field edits now.
QString text(const AppModel& model);
/// Writes the field's text to the search it edits, and switches to the Explorer when a
/// name was typed elsewhere with a scan shown.
void setText(AppModel& model, const QString& text);
/// Nothing but space separators and horizontal tabs (line breaks count as text).
bool isBlank(const QString& text);

} // namespace SearchRouting

} // namespace brevanto
