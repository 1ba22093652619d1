#pragma once
// How the painted components present themselves to assistive technologies. A widget
// that draws its texts itself is one element; it derives from AccessibleElement to give
// its role (a heading, a group), extra states (selected, updating often), a value, or
// to be hidden (a decorative bar). Its accessible name is the widget's own.

#include <QAccessible>
#include <QString>

namespace brevanto {

class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    virtual QAccessible::Role accessibleRole() const { return QAccessible::StaticText; }
    /// Adds the element's own states to those of the widget.
    virtual void addAccessibleState(QAccessible::State&) const {}
    /// The element's value text; empty when it has none.
    virtual QString accessibleValueText() const { return {}; }
    /// Decorative: assistive technologies skip it.
    virtual bool accessibleHidden() const { return false; }
};

namespace Accessibility {
/// Makes Qt ask AccessibleElement widgets for their presentation. Called by every such
/// widget's constructor; installs once.
void install();
} // namespace Accessibility

} // namespace brevanto
