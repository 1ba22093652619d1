#pragma once
// The box of a check box, as every list and form of the application draws it: a rounded
// square whose edge reads against the surface in both appearances (the style's own box is
// a faint outline on a dark card), filled with the accent and its mark when ticked, or
// with a bar when partly. Lists draw it from their delegates; a QCheckBox takes `style()`.

#include <QRectF>
#include <Qt>

class QPainter;
class QStyle;
class QWidget;

namespace brevanto::CheckIndicator {

/// Draws the box in `rect` (a square is taken from its middle).
void paint(QPainter& painter, const QRectF& rect, Qt::CheckState state, bool enabled = true,
           bool pressed = false);

/// The style of the application with this box for its check boxes; `widget` keeps it.
void apply(QWidget& widget);

} // namespace brevanto::CheckIndicator
