#pragma once
// What assistive technologies see of a painted pane: one container named by the pane
// ("Treemap of /data") whose children are the first-level items, each a button over the
// item's rectangle, named by its spoken description, whose press activates it.

class QAccessibleInterface;
class QObject;
class QString;

namespace brevanto::PaneAccessibility {

/// The accessibility factory of the painted panes; installed by the first pane made.
QAccessibleInterface* factory(const QString& className, QObject* object);
void install();

} // namespace brevanto::PaneAccessibility
