/*
 * Measures and paints the tag for a cleanup disposition, as a capsule with text or as a bare dot.
 * Both painters take their colour from color(), which falls back to the secondary text colour
 * where tint() has none. Measuring and painting share one font and one text, so a rectangle of the
 * measured size fits its label.
 */
#include "SystemData/DispositionTag.h"

#include "Design/Typography.h"
#include "SystemData/LocationsTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace brevanto::DispositionTag {

QString text(CleanupDisposition disposition) {
    return LocationsTexts::text(title(disposition));
}

std::optional<DynamicColor> tint(CleanupDisposition disposition) {
    switch (disposition) {
    case CleanupDisposition::rebuildable:
        return PlatformColor::green;
    case CleanupDisposition::reviewRequired:
        return PlatformColor::orange;
    case CleanupDisposition::appManaged:
    case CleanupDisposition::systemManaged:
        return PlatformColor::blue;
    case CleanupDisposition::blockedByPermissions:
        return Theme::dynamic(0xAF52DE, 0xBF5AF2);
    case CleanupDisposition::protected_:
        return PlatformColor::red;
    case CleanupDisposition::unknown:
        return std::nullopt;
    }
    // Reached only by a value outside the listed enumerators, which is then coloured like unknown.
    return std::nullopt;
}

QColor color(CleanupDisposition disposition) {
    const std::optional<DynamicColor> role = tint(disposition);
    return role ? role->color() : Foreground::secondary();
}

QFont font() {
    return Typography::font(TextStyle::caption2, QFont::Medium);
}

QSizeF size(CleanupDisposition disposition) {
    const QFontMetricsF metrics(font());
    // Padding counts on both sides: a text 40 wide gives a capsule 50 wide.
    return {metrics.horizontalAdvance(text(disposition)) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void paint(QPainter& painter, const QRectF& rect, CleanupDisposition disposition) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color(disposition);
    // Scales the colour's own alpha instead of replacing it, so a colour at 0.5 fills at 0.075.
    fill.setAlphaF(static_cast<float>(fillOpacity * fill.alphaF()));
    QPainterPath capsule;
    // A radius of half the height rounds the ends into semicircles.
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setFont(font());
    painter.setPen(color(disposition));
    painter.drawText(rect, Qt::AlignCenter, text(disposition));
    painter.restore();
}

void paintDot(QPainter& painter, const QRectF& rect, CleanupDisposition disposition) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the diameter, so the dot stays round: a 20 by 10 rectangle gets a dot
    // 6 across, with 2 left above and below.
    const double edge = std::min(rect.width(), rect.height()) * 0.6;
    const QRectF dot(rect.center().x() - edge / 2, rect.center().y() - edge / 2, edge, edge);
    // An outline would add its width to the dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(disposition));
    painter.drawEllipse(dot);
    painter.restore();
}

} // namespace brevanto::DispositionTag
