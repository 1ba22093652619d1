#pragma once
// The box of a check box, as every list and form of the application draws it: a rounded
// square whose edge reads against the surface in both appearances (the style's own box is
// a faint outline on a dark card), filled with the accent and its mark when ticked, or
// with a bar when partly; and the circle of a radio button, drawn the same way with a dot
// when chosen. The application's style draws them for every check box, radio button and
// checkable row of a list; a delegate that paints its own takes `paint`.

#include <QRectF>
#include <Qt>

class QPainter;
class QStyle;
class QWidget;

namespace brevanto::CheckIndicator {

/// Draws the box in `rect` (a square is taken from its middle).
void paint(QPainter& painter, const QRectF& rect, Qt::CheckState state, bool enabled = true,
           bool pressed = false);

/// Draws the circle of a radio button in `rect` (a square is taken from its middle).
void paintRadio(QPainter& painter, const QRectF& rect, bool checked, bool enabled = true,
                bool pressed = false);

/// The style of the application with these indicators for its check boxes and radio
/// buttons; `widget` keeps it.
void apply(QWidget& widget);

/// Makes these indicators the whole application's: its style draws them wherever a
/// check box, a radio button or a list's check mark is drawn. Does nothing without a
/// QApplication, or when they are its already.
void applyToApplication();

} // namespace brevanto::CheckIndicator
