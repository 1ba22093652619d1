/*
 * Strokes the focus ring at full strength whatever opacity the caller has set, then restores the
 * painter; the overload without a colour only adds the accent and hands on.
 */
#include "Design/FocusRing.h"

#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QPainter>
#include <QWidget>

namespace brevanto::FocusRing {

bool shown(const QWidget& widget) {
    // Qt keeps this attribute on the top-level window, not on the focused widget.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& rect, double radius) {
    paint(painter, rect, radius, Theme::accent.color());
}

void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.save();
    painter.setOpacity(1.0);
    Shapes::strokeInside(painter, rect, radius, color, 2);
    painter.restore();
}

} // namespace brevanto::FocusRing
