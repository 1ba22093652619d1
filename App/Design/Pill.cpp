/*
 * Measures and paints a fixed-size capsule with one tone colour for symbol, text and wash. The
 * size hint and the painting add up the same font, symbol edge and paddings separately, so a
 * change to one must be made in the other or the content no longer fits its box.
 */
#include "Design/Pill.h"

#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

namespace {
constexpr double horizontalPadding = 8;
constexpr double verticalPadding = 3;
constexpr double spacing = 4;
constexpr double washOpacity = 0.12;
/// The small image scale of a symbol beside text.
constexpr double smallSymbolScale = 0.8;
} // namespace

DynamicColor Pill::color(Tone tone) {
    switch (tone) {
    case Tone::safe:
        return Theme::safe;
    case Tone::caution:
        return Theme::caution;
    case Tone::danger:
        return Theme::danger;
    case Tone::neutral:
        return Theme::neutral;
    case Tone::accent:
        break;
    }
    // Reached by accent, and by a value outside the enumerators, so the function returns a colour
    // for every input.
    return Theme::accent;
}

Pill::Pill(QString text, std::optional<std::string> systemImage, Tone tone, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , systemImage_(std::move(systemImage))
    , tone_(tone) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QFont Pill::font() const {
    return Typography::font(TextStyle::caption, QFont::Medium);
}

double Pill::symbolEdge() const {
    return Icons::edge(font(), smallSymbolScale);
}

QSize Pill::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text_) + 2 * horizontalPadding;
    double content = metrics.height();
    if (systemImage_) {
        width += symbolEdge() + spacing;
        // The taller of text and symbol sets the height: a 14 px line beside a 10 px symbol gives
        // 14 + 2 * 3 = 20.
        content = std::max(content, symbolEdge());
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(content + 2 * verticalPadding))};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    QColor tone = color(tone_).color();
    // A radius of half the height turns both ends into semicircles.
    Shapes::fill(painter, box, box.height() / 2, color(tone_).color(washOpacity));

    QFontMetricsF metrics(font());
    double x = horizontalPadding;
    double middle = box.height() / 2;
    if (systemImage_) {
        double edge = symbolEdge();
        Icons::paint(painter, QRectF(x, middle - edge / 2, edge, edge), *systemImage_, tone);
        x += edge + spacing;
    }
    painter.setFont(font());
    painter.setPen(tone);
    // drawText takes the baseline, not the top. With height 20, ascent 11 and descent 3 the
    // baseline is 10 + 4 = 14, so the text spans 3 to 17 and is centred.
    painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), text_);
}

} // namespace brevanto
