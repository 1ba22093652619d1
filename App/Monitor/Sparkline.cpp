/*
 * Draws a series of timed values as a line above a tinted area. setValues stores the series and
 * requests a repaint; paintEvent passes it to place, which scales it by top and returns points in
 * widget coordinates, joined in their given order. The values have to be sorted by time, since the
 * first and the last one set the horizontal span.
 */
#include "Monitor/Sparkline.h"

#include "Design/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevanto {

double Sparkline::top(const std::vector<Value>& values, std::optional<double> maximum) {
    // A given maximum is taken as it is; with zero, place puts the whole line at the bottom
    // instead of dividing by it.
    if (maximum)
        return *maximum;
    double largest = 0;
    bool any = false;
    // NaN and infinite values are skipped, as one of them would spoil the scale for the whole
    // series.
    for (const auto& [at, value] : values)
        if (std::isfinite(value) && (!any || value > largest)) {
            largest = value;
            any = true;
        }
    // The floor of 1 keeps the scale above zero and small values small: a series peaking at 0.2 is
    // drawn against 1, one peaking at 37 against 37.
    return any && largest >= 1 ? largest : 1;
}

std::vector<QPointF> Sparkline::place(const std::vector<Value>& values, std::optional<double> maximum,
                                      const QRectF& bounds) {
    std::vector<QPointF> points;
    if (values.empty())
        return points;
    double scale = top(values, maximum);
    double first = values.front().first.secondsSince1970;
    double span = values.back().first.secondsSince1970 - first;
    points.reserve(values.size());
    for (const auto& [at, value] : values) {
        // Times 10, 15 and 20 give 0, 0.5 and 1. Without any time between first and last, as with
        // a single value, points go to the right edge.
        double across = span > 0 ? (at.secondsSince1970 - first) / span : 1;
        // Against a scale of 50, a value of 20 rises to 0.4 of the height and 80 is held at 1; a
        // value that is not finite sits at the bottom.
        double up = scale > 0 && std::isfinite(value) ? std::clamp(value / scale, 0.0, 1.0) : 0;
        points.emplace_back(bounds.left() + across * bounds.width(), bounds.bottom() - up * bounds.height());
    }
    return points;
}

Sparkline::Sparkline(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setValues(std::vector<Value> values, std::optional<double> maximum) {
    if (values == values_ && maximum == maximum_)
        return;
    values_ = std::move(values);
    maximum_ = maximum;
    update();
}

QSize Sparkline::sizeHint() const {
    return {120, height};
}

QSize Sparkline::minimumSizeHint() const {
    return {0, height};
}

void Sparkline::paintEvent(QPaintEvent*) {
    // The line's half width inside the edges, so that a value at the top or the bottom
    // is drawn whole.
    double inset = lineWidth / 2;
    QRectF bounds = QRectF(rect()).adjusted(0, inset, 0, -inset);
    std::vector<QPointF> points = place(values_, maximum_, bounds);
    // One point makes no line, so the widget stays blank until there are two.
    if (points.size() < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPath area = line;
    // Adding the inset takes the area down to the widget's real bottom edge, while the line itself
    // stops half its width above it.
    area.lineTo(points.back().x(), bounds.bottom() + inset);
    area.lineTo(points.front().x(), bounds.bottom() + inset);
    area.closeSubpath();
    painter.fillPath(area, Theme::accent.color(areaOpacity));
    QPen pen(Theme::accent.color(), lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(line, pen);
}

} // namespace brevanto
