/*
 * Keeps measuring and drawing in static functions that need no widget, so a tag painted into a row
 * and the widget look alike. The widget adds only its size hint, tooltip and accessible name, and
 * hands its whole rectangle to the shared drawing.
 */
#include "Space/SourceTag.h"

#include "Design/Shapes.h"
#include "Design/Typography.h"
#include "Space/SpaceLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

DynamicColor SourceTag::tint(SpaceLine::Source source) {
    switch (source) {
    case SpaceLine::Source::diskutil:
        return PlatformColor::blue;
    case SpaceLine::Source::scan:
        return PlatformColor::green;
    case SpaceLine::Source::derived:
        return PlatformColor::orange;
    }
    // Reached only by a value outside the three cases; it gets the same blue as the first.
    return PlatformColor::blue;
}

QFont SourceTag::font() {
    return Typography::font(TextStyle::caption2, QFont::Medium);
}

// Text of 30 by 12 gives a capsule of 40 by 14: 5 on either side, 1 above and below.
QSizeF SourceTag::size(SpaceLine::Source source) {
    QFontMetricsF metrics(font());
    return {metrics.horizontalAdvance(SpaceLines::sourceLabel(source)) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void SourceTag::paint(QPainter& painter, const QRectF& rect, SpaceLine::Source source) {
    // Font, pen and render hints are restored at the end, so they don't carry over into what the
    // caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DynamicColor color = tint(source);
    // A radius of half the height makes the ends round.
    Shapes::fill(painter, rect, rect.height() / 2, color.color(washOpacity));
    painter.setFont(font());
    painter.setPen(color.color());
    painter.drawText(rect, Qt::AlignCenter, SpaceLines::sourceLabel(source));
    painter.restore();
}

SourceTag::SourceTag(SpaceLine::Source source, QWidget* parent)
    : QWidget(parent)
    , source_(source) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(SpaceLines::sourceExplanation(source));
    setAccessibleName(SpaceLines::sourceLabel(source));
}

QSize SourceTag::sizeHint() const {
    QSizeF natural = size(source_);
    // Rounded up so the text is not cut: 40.2 becomes 41.
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

void SourceTag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), source_);
}

} // namespace brevanto
