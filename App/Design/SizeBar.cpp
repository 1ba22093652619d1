/*
 * Paints a track and over it up to two capsules that both start at the left edge. The setters
 * store the shares and ask for a repaint; fillWidth() turns a share into pixels for both capsules
 * at paint time.
 */
#include "Design/SizeBar.h"

#include "Design/ChartColors.h"
#include "Design/Shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brevanto {

SizeBar::SizeBar(std::optional<double> fraction, DynamicColor color, double height, QWidget* parent)
    : QWidget(parent)
    , fraction_(fraction)
    , color_(color)
    , height_(height) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(height)));
}

void SizeBar::setFraction(std::optional<double> fraction) {
    fraction_ = fraction;
    update();
}

void SizeBar::setReservedFraction(double fraction) {
    // NaN is tested first because std::clamp would hand it back unchanged.
    reserved_ = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    update();
}

std::optional<double> SizeBar::fillWidth(double width, double height, std::optional<double> fraction) {
    // Not a number is "not greater than 0" as well.
    if (!fraction || !(*fraction > 0))
        return std::nullopt;
    // In a 200 × 6 bar, 0.25 gives 50, 1.4 gives 200, and 0.01 gives 2, raised to 6 so that the
    // capsule keeps its round ends.
    double fill = *fraction < 1 ? width * *fraction : width;
    return std::max(fill, height);
}

QSize SizeBar::sizeHint() const {
    return {static_cast<int>(std::ceil(height_ * 8)), static_cast<int>(std::ceil(height_))};
}

// With 0.5 filled and 0.1 reserved, a 200-pixel bar gets 120 pixels of reserve, then 100 of fill
// over it, so 20 of the reserve stay visible.
void SizeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double radius = height_ / 2;
    Shapes::fill(painter, QRectF(0, 0, width(), height_), radius, Theme::track.color());
    // The reserve runs on from the fill, which is drawn over its rounded start.
    if (reserved_ > 0)
        if (auto fill = fillWidth(width(), height_, fraction_.value_or(0) + reserved_))
            Shapes::fill(painter, QRectF(0, 0, *fill, height_), radius, ChartColors::reserved.color());
    if (auto fill = fillWidth(width(), height_, fraction_))
        Shapes::fill(painter, QRectF(0, 0, *fill, height_), radius, color_.color());
}

} // namespace brevanto
