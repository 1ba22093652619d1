#include "Design/FocusRing.h"

#include "Design/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace brevanto::FocusRing {

bool shown(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& rect, double radius) {
    QPainterPath ring;
    ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    painter.save();
    painter.setOpacity(1.0);
    painter.setPen(QPen(Theme::accent.color(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
    painter.restore();
}

} // namespace brevanto::FocusRing
