/*
 * Paints a checkable button entirely by itself, from its checked, pressed, hovered and framed
 * state. The background comes first, then the focus ring, then the title, so the text stays on
 * top.
 */
#include "Design/SegmentButton.h"

#include "Design/FocusRing.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QPainter>
#include <cmath>

namespace brevanto {

SegmentButton::SegmentButton(const QString& title, QWidget* parent, bool framed)
    : QToolButton(parent)
    , framed_(framed) {
    setText(title);
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(Typography::font(TextStyle::callout, QFont::Medium));
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QSize SegmentButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Leaves 12 px on either side and 5 px above and below: a title 40 px wide gives a width of
    // 64.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)),
            static_cast<int>(std::ceil(metrics.height() + 10))};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Framed segments keep a pixel between them so that two edges never merge into one.
    const QRectF area =
        framed_ ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect()).adjusted(2, 2, -2, -2);
    // The first match wins, so a chosen segment keeps its accent under the pointer. An unframed
    // segment at rest gets no background.
    if (isChecked())
        Shapes::fill(painter, area, radius, Theme::accent.color());
    else if (isDown() || underMouse())
        Shapes::fill(painter, area, radius, Theme::wash.color());
    else if (framed_)
        Shapes::cardSurface(painter, area, radius);
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, area, radius);
    QColor ink = isChecked() ? Theme::onInk.color() : Foreground::primary();
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.35);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace brevanto
