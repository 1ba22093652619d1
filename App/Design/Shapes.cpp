/*
 * Draws the rounded shapes that the components share: a fill, an outline kept within its
 * rectangle, and a card made of both.
 */
#include "Design/Shapes.h"

#include "Design/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace brevanto::Shapes {

void fill(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width) {
    // A pen is centred on its path, so the path moves in by half the width: a 1 px line runs at
    // 0.5 and covers 0 to 1.
    double inset = width / 2;
    QPainterPath line;
    line.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset),
                        std::max(0.0, radius - inset));
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}

void cardSurface(QPainter& painter, const QRectF& rect, double radius) {
    // Filled first, so the hairline stays visible on top.
    fill(painter, rect, radius, Theme::card.color());
    strokeInside(painter, rect, radius, Theme::hairline.color());
}

} // namespace brevanto::Shapes
