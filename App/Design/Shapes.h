#pragma once
// The two ways the components draw their rounded shapes: filled, and outlined by a line
// that lies inside the shape's edge (so a 1-pixel border never spills out of a card or
// a button, nor gets cut in half by it).

#include <QColor>
#include <QRectF>

class QPainter;

namespace brevanto::Shapes {

/// Fills `rect` with corners of `radius` (a capsule when the radius is half the height).
void fill(QPainter& painter, const QRectF& rect, double radius, const QColor& color);
/// Strokes a `width`-pixel line inside the edge of the same shape.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                  double width = 1);
/// The surface of a card or toast: `Theme::card` with a `Theme::hairline` border.
void cardSurface(QPainter& painter, const QRectF& rect, double radius);

} // namespace brevanto::Shapes
