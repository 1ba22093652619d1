/*
 * Paints one row with a label at the left edge and a wrapping value at the right. layoutAt splits
 * a width between the two texts, and both heightForWidth and paintEvent take their widths from it
 * and wrap the value in the same font, so the height the row asks for matches the lines it draws.
 * Fonts and widths are worked out again on each call, so setValue has no cached layout to refresh.
 */
#include "Design/StatRow.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

StatRow::StatRow(QString label, QString value, std::optional<DynamicColor> valueColor, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , value_(std::move(value))
    , valueColor_(valueColor) {
    Accessibility::install();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(label_ + QStringLiteral(", ") + value_);
}

void StatRow::setValue(QString value, std::optional<DynamicColor> valueColor) {
    value_ = std::move(value);
    valueColor_ = valueColor;
    setAccessibleName(label_ + QStringLiteral(", ") + value_);
    // The new value may wrap to another number of lines, so the parent layout has to ask for the
    // height again.
    updateGeometry();
    update();
}

QFont StatRow::labelFont() const {
    return Typography::font(TextStyle::callout);
}

QFont StatRow::valueFont() const {
    return Typography::font(TextStyle::callout, QFont::Medium, true);
}

// When both texts fit, each gets its natural width. Otherwise, at width 208 the room is 200: a
// label of 150 and a value of 120 get 100 each, while the same label with a value of 60 gets 140,
// because the value takes no more than it needs.
StatRow::Layout StatRow::layoutAt(double width) const {
    double label = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    double value = QFontMetricsF(valueFont()).horizontalAdvance(value_);
    double room = std::max(0.0, width - minimumGap);
    if (label + value <= room)
        return {label, value};
    // Too long for one line: the value wraps in what the label leaves, but keeps at
    // least half the row; a label longer than its half is elided.
    double valueRoom = std::max(room - label, room / 2);
    return {std::max(0.0, room - std::min(value, valueRoom)), std::min(value, valueRoom)};
}

QSize StatRow::sizeHint() const {
    double label = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    double value = QFontMetricsF(valueFont()).horizontalAdvance(value_);
    // Rounding up keeps both texts within the room layoutAt computes, so the hint's height is that
    // of the unwrapped row.
    int width = static_cast<int>(std::ceil(label + minimumGap + value));
    return {width, heightForWidth(width)};
}

QSize StatRow::minimumSizeHint() const {
    // One line: the height at a narrower width comes from heightForWidth, not from here,
    // or a long value would make its whole window tall.
    return {static_cast<int>(minimumGap) * 4, heightForWidth(sizeHint().width())};
}

int StatRow::heightForWidth(int width) const {
    Layout layout = layoutAt(width);
    QFontMetricsF metrics(valueFont());
    // Counts at least one line, so the subtraction below cannot wrap around in the unsigned type.
    size_t lines = std::max<size_t>(1, WrappedText::wrap(value_, valueFont(), layout.valueWidth, 0).size());
    double height =
        std::max(QFontMetricsF(labelFont()).height(), metrics.height() + (lines - 1) * metrics.lineSpacing());
    return static_cast<int>(std::ceil(height));
}

void StatRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Layout layout = layoutAt(width());
    QFontMetricsF labelMetrics(labelFont());
    QFontMetricsF valueMetrics(valueFont());
    // Both texts share the larger ascent as baseline, which lines them up and keeps the taller
    // font from being cut off at the top.
    double baseline = std::max(labelMetrics.ascent(), valueMetrics.ascent());

    painter.setFont(labelFont());
    painter.setPen(Foreground::secondary());
    painter.drawText(QPointF(0, baseline),
                     labelMetrics.elidedText(label_, Qt::ElideRight, layout.labelWidth));

    painter.setFont(valueFont());
    painter.setPen(valueColor_ ? valueColor_->color() : Foreground::primary());
    double y = baseline;
    for (const WrappedText::Line& line : WrappedText::wrap(value_, valueFont(), layout.valueWidth, 0)) {
        painter.drawText(QPointF(width() - line.width, y), line.text);
        y += valueMetrics.lineSpacing();
    }
}

} // namespace brevanto
