/*
 * Stacks two or three lines of text, measured in sizeHint() and drawn in paintEvent() with the
 * same fonts and gap. The two must change together, or the text no longer fits the height the
 * layout gives. New values also rebuild the accessible name, which joins the same texts.
 */
#include "Design/Metric.h"

#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

namespace {
constexpr double lineGap = 1;

QFont labelFont() {
    return Typography::font(TextStyle::caption);
}
QFont valueFont() {
    return Typography::font(TextStyle::title3, QFont::DemiBold, true);
}
QFont detailFont() {
    return Typography::font(TextStyle::caption2);
}
} // namespace

Metric::Metric(QString label, QString value, std::optional<QString> detail, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , value_(std::move(value))
    , detail_(std::move(detail)) {
    Accessibility::install();
    // The height is fixed at the hint, but the width may shrink below it; the lines are then
    // elided.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshAccessibleName();
}

void Metric::setValue(QString value, std::optional<QString> detail) {
    value_ = std::move(value);
    // A call without a detail removes the earlier one and its line.
    detail_ = std::move(detail);
    refreshAccessibleName();
    // A longer value or a detail coming or going changes the hint, so the layout must ask again;
    // update() repaints even when the size stays.
    updateGeometry();
    update();
}

void Metric::refreshAccessibleName() {
    QString name = label_ + QStringLiteral(", ") + value_;
    if (detail_)
        name += QStringLiteral(", ") + *detail_;
    setAccessibleName(name);
}

QSize Metric::sizeHint() const {
    QFontMetricsF label(labelFont()), value(valueFont()), detail(detailFont());
    double width = std::max(label.horizontalAdvance(label_), value.horizontalAdvance(value_));
    double height = label.height() + lineGap + value.height();
    if (detail_) {
        width = std::max(width, detail.horizontalAdvance(*detail_));
        height += lineGap + detail.height();
    }
    // Rounded up, since a width of 80.2 cut to 80 would elide the widest line.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void Metric::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFontMetricsF label(labelFont()), value(valueFont()), detail(detailFont());
    double y = 0;
    painter.setFont(labelFont());
    painter.setPen(Foreground::secondary());
    // drawText() takes the baseline at a point, so the ascent is added to the line's top.
    painter.drawText(QPointF(0, y + label.ascent()), label.elidedText(label_, Qt::ElideRight, width()));
    y += label.height() + lineGap;
    painter.setFont(valueFont());
    painter.setPen(Foreground::primary());
    painter.drawText(QPointF(0, y + value.ascent()), value.elidedText(value_, Qt::ElideRight, width()));
    y += value.height() + lineGap;
    if (detail_) {
        painter.setFont(detailFont());
        painter.setPen(Foreground::secondary());
        painter.drawText(QPointF(0, y + detail.ascent()),
                         detail.elidedText(*detail_, Qt::ElideRight, width()));
    }
}

} // namespace brevanto
