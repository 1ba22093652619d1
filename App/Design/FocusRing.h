#pragma once
// The keyboard focus of the components that paint themselves: a 2-pixel accent ring
// inside their shape, shown only while the focus came from the keyboard (as Qt's own
// controls do), so that a person moving with Tab sees where they are.

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace brevanto::FocusRing {

/// `widget` has the focus and the user moves it with the keyboard.
bool shown(const QWidget& widget);
/// Draws the ring inside `rect` with corners of `radius`.
void paint(QPainter& painter, const QRectF& rect, double radius);
/// The same in `color`, for a shape filled with the accent, on which the accent ring
/// would not show.
void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

} // namespace brevanto::FocusRing
