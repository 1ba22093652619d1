/*
 * Turns a used and a total figure into a share, a colour and a caption, and paints them as a ring.
 * The static functions hold the arithmetic and need no widget; the members apply them to the
 * stored figures. The setters store first, then rebuild the accessible name from what is stored,
 * then ask for a repaint. The animated value moves only the used arc's end and the reserve's
 * starting point, while the colour and the number in the centre take the final figures at once.
 */
#include "Design/DiskRing.h"

#include "Design/ChartColors.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brevanto {

std::optional<double> DiskRing::fraction(std::optional<std::int64_t> used,
                                         std::optional<std::int64_t> total) {
    // A total below 1 counts as unknown, which also rules out dividing by zero.
    if (!used || !total || *total < 1)
        return std::nullopt;
    double share = static_cast<double>(*used) / static_cast<double>(*total);
    if (std::isnan(share) || share < 0)
        return 0.0;
    return std::min(share, 1.0);
}

DynamicColor DiskRing::tint(std::optional<std::int64_t> used, std::optional<std::int64_t> total) {
    if (!total || *total < 1 || !used)
        return Theme::other;
    double share = static_cast<double>(*used) / static_cast<double>(*total);
    if (std::isnan(share) || share < 0)
        return Theme::accent;
    // Compares the unrounded share, highest threshold first: 0.849 reads "85%" but keeps the
    // accent colour. A share above 1 isn't capped here and lands in danger.
    if (share >= 0.95)
        return Theme::danger;
    if (share >= 0.85)
        return Theme::caution;
    return Theme::accent;
}

int DiskRing::percent(double fraction) {
    return static_cast<int>(std::round(fraction * 100));
}

QString DiskRing::percentText(std::optional<double> fraction) {
    return fraction ? QString::number(percent(*fraction)) + QLatin1Char('%') : QStringLiteral("\u2014");
}

QString DiskRing::accessibleLabel(std::optional<double> fraction, double reservedFraction) {
    if (!fraction)
        return QStringLiteral("Disk usage unknown");
    QString label =
        QStringLiteral("Disk ") + QString::number(percent(*fraction)) + QStringLiteral(" percent used");
    if (reservedFraction > 0)
        label += QStringLiteral(", ") + QString::number(percent(reservedFraction)) +
                 QStringLiteral(" percent reserved for the system");
    return label;
}

DiskRing::DiskRing(std::optional<std::int64_t> used, std::optional<std::int64_t> total, double size,
                   double lineWidth, QWidget* parent)
    : QWidget(parent)
    , used_(used)
    , total_(total)
    , size_(size)
    , lineWidth_(lineWidth)
    , arc_(fraction(used, total).value_or(0), this, [this] { update(); }) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Rounds up so a fractional size isn't cut off: 43.5 gives a 44 pixel square, while painting
    // still works with 43.5.
    int edge = static_cast<int>(std::ceil(size));
    setFixedSize(edge, edge);
    setAccessibleName(accessibleLabel(fraction()));
}

void DiskRing::setFigures(std::optional<std::int64_t> used, std::optional<std::int64_t> total) {
    used_ = used;
    total_ = total;
    setAccessibleName(accessibleLabel(fraction(), reservedFraction()));
    arc_.setTarget(fraction().value_or(0));
    // Repaints even when the arc's target stays the same: going from no figures to 0 used keeps it
    // at 0 but changes the dash to "0%".
    update();
}

void DiskRing::setReserved(std::int64_t reserved) {
    // Kept at 0 or above, which the overflow test in tint() relies on.
    reserved_ = std::max<std::int64_t>(reserved, 0);
    setAccessibleName(accessibleLabel(fraction(), reservedFraction()));
    update();
}

double DiskRing::reservedFraction() const {
    std::optional<double> used = fraction();
    if (!used || reserved_ < 1)
        return 0;
    double share = static_cast<double>(reserved_) / static_cast<double>(*total_);
    // Fits the reserve into what the used arc leaves: 90 used and 20 reserved of 100 gives about
    // 0.1, not 0.2. The used share is at most 1, so the upper bound can't fall below the lower.
    return std::clamp(share, 0.0, 1.0 - *used);
}

DynamicColor DiskRing::tint() const {
    // Fullness is what ordinary programs can no longer write: the reserve counts too.
    if (!used_)
        return tint(used_, total_);
    // The sum stops at the largest 64-bit value instead of overflowing. With 80 used and 10
    // reserved of 100 the ring turns caution, though its centre reads 80%.
    std::int64_t unavailable = *used_ > std::numeric_limits<std::int64_t>::max() - reserved_
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : *used_ + reserved_;
    return tint(unavailable, total_);
}

QSize DiskRing::sizeHint() const {
    int edge = static_cast<int>(std::ceil(size_));
    return {edge, edge};
}

void DiskRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the circle, so the circle sits half a line inside.
    QRectF circle(lineWidth_ / 2, lineWidth_ / 2, size_ - lineWidth_, size_ - lineWidth_);
    painter.setPen(QPen(Theme::track.color(), lineWidth_, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);

    std::optional<double> share = fraction();
    if (share) {
        double shown = arc_.value();
        // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
        auto sixteenths = [](double fraction) { return static_cast<int>(std::lround(fraction * 360 * 16)); };
        // The reserve continues where the used arc ends; the used arc is drawn over its start.
        if (int reserved = sixteenths(reservedFraction()); reserved != 0) {
            painter.setPen(QPen(ChartColors::reserved.color(), lineWidth_, Qt::SolidLine, Qt::RoundCap));
            // Twelve o'clock is 90 degrees and a negative span runs clockwise. With a quarter
            // used, the reserve starts at 1440 - 1440 = 0, three o'clock.
            painter.drawArc(circle, 90 * 16 - sixteenths(shown), -reserved);
        }
        painter.setPen(QPen(tint().color(), lineWidth_, Qt::SolidLine, Qt::RoundCap));
        int span = -sixteenths(shown);
        if (span != 0)
            painter.drawArc(circle, 90 * 16, span);
    }

    QFont percentFont = Typography::font(0.22 * size_, QFont::DemiBold, true);
    QFont usedFont = Typography::font(0.12 * size_, QFont::Normal);
    QFontMetricsF percentMetrics(percentFont);
    QFontMetricsF usedMetrics(usedFont);
    QString percent = percentText(share);
    QString used = QStringLiteral("used");
    double block = percentMetrics.height() + usedMetrics.height();
    // The two lines are centred as one block; drawText takes a baseline here, hence the added
    // ascents.
    double top = (size_ - block) / 2;
    painter.setFont(percentFont);
    painter.setPen(Foreground::primary());
    painter.drawText(
        QPointF((size_ - percentMetrics.horizontalAdvance(percent)) / 2, top + percentMetrics.ascent()),
        percent);
    painter.setFont(usedFont);
    painter.setPen(Foreground::secondary());
    painter.drawText(QPointF((size_ - usedMetrics.horizontalAdvance(used)) / 2,
                             top + percentMetrics.height() + usedMetrics.ascent()),
                     used);
}

} // namespace brevanto
