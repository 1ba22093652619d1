/*
 * Paints used and reserved space as capsules laid over one another on a full-width track. The
 * shares are worked out from the stored figures at each paint, so the setters only store and ask
 * for a repaint.
 */
#include "Design/CapacityBar.h"

#include "Design/ChartColors.h"
#include "Design/Shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brevanto {

double CapacityBar::fraction(std::int64_t used, std::int64_t total) {
    if (total < 1)
        return 0;
    double share = static_cast<double>(used) / static_cast<double>(total);
    // A negative used count draws as empty; one above the total is capped at a full bar below.
    if (std::isnan(share) || share < 0)
        return 0;
    return std::min(share, 1.0);
}

DynamicColor CapacityBar::fillColor(double fraction, std::optional<double> warnAbove) {
    return warnAbove && fraction > *warnAbove ? PlatformColor::orange : Theme::accent;
}

CapacityBar::CapacityBar(std::int64_t used, std::int64_t total, std::optional<double> warnAbove,
                         QWidget* parent)
    : QWidget(parent)
    , used_(used)
    , total_(total)
    , warnAbove_(warnAbove) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapacityBar::setFigures(std::int64_t used, std::int64_t total) {
    used_ = used;
    total_ = total;
    update();
}

void CapacityBar::setReserved(std::int64_t reserved) {
    // A negative reserve counts as none.
    reserved_ = std::max<std::int64_t>(reserved, 0);
    update();
}

double CapacityBar::reservedFraction() const {
    // With 90 of 100 used and 20 reserved, the reserve gets 0.1 of the bar rather than 0.2, so the
    // two never run past its end.
    return std::min(fraction(reserved_, total_), 1.0 - fraction());
}

void CapacityBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    double radius = box.height() / 2;
    Shapes::fill(painter, box, radius, PlatformColor::faintTrack.color());
    double share = fraction();
    double reserved = reservedFraction();
    // The reserve runs on from the used share, which is drawn over its rounded start.
    if (reserved > 0)
        Shapes::fill(painter, QRectF(0, 0, box.width() * (share + reserved), box.height()), radius,
                     ChartColors::reserved.color());
    // The warning weighs both shares: 0.8 used and 0.15 reserved pass a limit of 0.9 and turn the
    // used part orange.
    if (share > 0)
        Shapes::fill(painter, QRectF(0, 0, box.width() * share, box.height()), radius,
                     fillColor(share + reserved, warnAbove_).color());
}

} // namespace brevanto
