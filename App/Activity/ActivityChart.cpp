/*
 * Lays out and paints byte counts over time, as weekly columns or as a line. `setPoints` stores
 * the data and asks for a repaint; `paintEvent` has `plan` work out the plot, marks and labels for
 * the current size and passes them to `paintColumns` or `paintLine`. No geometry is kept between
 * paints, so a resize or new data can't leave it stale. Labels, grid lines and marks line up
 * because all take their heights from one scale, from 0 to the last byte mark.
 */
#include "Activity/ActivityChart.h"

#include "Activity/ChartScale.h"
#include "Design/DateFormatting.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

QFont labelFont() {
    // `plan` measures with this font and `paintEvent` draws with it; a different font in either
    // would no longer fit the label boxes.
    return Typography::font(TextStyle::caption, true);
}

/// `box` moved sideways, as little as it takes, to lie within 0 to `width`.
QRectF within(QRectF box, double width) {
    // The left edge is settled last, so a box wider than `width` starts at 0 and overhangs on the
    // right. With `width` 480, a box from 470 to 510 moves to 440 to 480.
    if (box.right() > width)
        box.moveRight(width);
    if (box.left() < 0)
        box.moveLeft(0);
    return box;
}

/// A crisp one-pixel line at `y`.
double pixelCentre(double y) {
    // A pen one unit wide centred on 42.5 covers 42 to 43 exactly; centred on 42, antialiasing
    // would spread it over two rows.
    return std::floor(y) + 0.5;
}

} // namespace

ActivityChart::ActivityChart(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind) {
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ActivityChart::setPoints(std::vector<Point> points, ByteUnitStyle style) {
    if (points == points_ && style == style_)
        return;
    points_ = std::move(points);
    style_ = style;
    update();
}

QSize ActivityChart::sizeHint() const {
    return {480, chartHeight};
}

QSize ActivityChart::minimumSizeHint() const {
    return {160, chartHeight};
}

ActivityChart::Geometry ActivityChart::plan() const {
    return plan(QSizeF(size()));
}

// Columns stand in the middle of equal slots whatever their dates: with 4 points and a plot 200
// wide, the first is 25 from the left edge. Line samples are placed by their time, so uneven gaps
// between them show. For the line, `index` must be below the number of points.
double ActivityChart::xOf(const QRectF& plot, size_t index) const {
    if (kind_ == Kind::weeklyColumns) {
        double slot = plot.width() / static_cast<double>(std::max<size_t>(points_.size(), 1));
        return plot.left() + slot * (static_cast<double>(index) + 0.5);
    }
    if (points_.size() < 2)
        return plot.center().x();
    double span = points_.back().at.secondsSince(points_.front().at);
    // Written as a negation so that a NaN span is caught as well as one of zero or less.
    if (!(span > 0))
        return plot.center().x();
    return plot.left() + points_[index].at.secondsSince(points_.front().at) / span * plot.width();
}

ActivityChart::Geometry ActivityChart::plan(QSizeF size) const {
    Geometry geometry;
    QFontMetricsF metrics(labelFont());
    double lineHeight = std::ceil(metrics.height());

    // Starting from 0 keeps negative counts out of the scale; `paintColumns` skips them and
    // `paintLine` draws them at the baseline.
    std::int64_t highest = 0;
    for (const Point& point : points_)
        highest = std::max(highest, point.bytes);
    geometry.byteMarks = ChartScale::byteMarks(highest, style_);
    double labelWidth = 0;
    std::vector<QString> byteTexts;
    for (std::int64_t mark : geometry.byteMarks) {
        byteTexts.push_back(QString::fromStdString(ByteFormatting::string(mark, style_)));
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(byteTexts.back()));
    }
    labelWidth = std::ceil(labelWidth);

    // The top label is centred on the top line, and the date labels sit under the plot.
    geometry.plot = QRectF(QPointF(labelWidth + labelGap, lineHeight / 2),
                           QPointF(size.width() - 2, size.height() - lineHeight - 4));
    const QRectF& plot = geometry.plot;
    // A size too small for the labels gives a geometry with byte marks but no labels; `paintEvent`
    // tests for the same case and paints nothing.
    if (plot.width() <= 0 || plot.height() <= 0)
        return geometry;

    // Not zero: `ChartScale::byteMarks` returns 0 and at least one mark above it, even without
    // points. With marks up to 1.5 GB, the 500 MB label sits a third of the way up.
    auto top = static_cast<double>(geometry.byteMarks.back());
    for (size_t i = 0; i < geometry.byteMarks.size(); ++i) {
        double y = plot.bottom() - static_cast<double>(geometry.byteMarks[i]) / top * plot.height();
        geometry.byteLabels.push_back({byteTexts[i], QRectF(0, y - lineHeight / 2, labelWidth, lineHeight)});
    }

    double labelTop = plot.bottom() + 4;
    // Calls must come from left to right, as each box is compared only with the last one kept.
    auto place = [&](const QString& text, double x) {
        double width = std::ceil(metrics.horizontalAdvance(text));
        QRectF box = within(QRectF(x - width / 2, labelTop, width, lineHeight), size.width());
        // A label that would run into the one before it is left out.
        if (!geometry.dateLabels.empty() && box.left() < geometry.dateLabels.back().box.right() + labelGap)
            return;
        geometry.dateLabels.push_back({text, box});
    };

    if (kind_ == Kind::weeklyColumns) {
        if (points_.empty())
            return geometry;
        std::vector<QString> texts;
        double widest = 0;
        for (const Point& point : points_) {
            texts.push_back(DateFormatting::withFields(point.at, "MMMd"));
            widest = std::max(widest, metrics.horizontalAdvance(texts.back()));
        }
        int count = static_cast<int>(points_.size());
        // With 12 columns and a stride of 3, the loop below starts at 11 % 3 = 2 and visits 2, 5,
        // 8 and 11, so its steps end on the last column.
        int stride = ChartScale::labelStride(count, plot.width() / count, widest, labelGap);
        // The current week, last, always has its label.
        for (int i = (count - 1) % stride; i < count; i += stride)
            place(texts[static_cast<size_t>(i)], xOf(plot, static_cast<size_t>(i)));
        return geometry;
    }

    if (points_.size() < 2)
        return geometry;
    int room = std::max(2, static_cast<int>(plot.width() / dateLabelRoom));
    ChartScale::TimeMarks marks = ChartScale::timeMarks(points_.front().at, points_.back().at, room);
    double span = points_.back().at.secondsSince(points_.front().at);
    for (const Date& mark : marks.marks) {
        double x = span > 0 ? plot.left() + mark.secondsSince(points_.front().at) / span * plot.width()
                            : plot.center().x();
        // The grid line is kept even when `place` drops the label.
        geometry.dateLines.push_back(x);
        place(DateFormatting::withFields(mark, marks.skeleton), x);
    }
    return geometry;
}

void ActivityChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Geometry geometry = plan();
    const QRectF& plot = geometry.plot;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    // Grid lines first, so that the marks lie over them.
    painter.setPen(QPen(Theme::hairline.color(), 1));
    // Each label box is centred on its mark, so its centre gives back the height of the grid line.
    for (const Label& label : geometry.byteLabels) {
        double y = pixelCentre(label.box.center().y());
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (double x : geometry.dateLines) {
        double at = pixelCentre(x);
        painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
    }

    if (kind_ == Kind::weeklyColumns)
        paintColumns(painter, geometry);
    else
        paintLine(painter, geometry);

    painter.setFont(labelFont());
    painter.setPen(Foreground::secondary());
    for (const Label& label : geometry.byteLabels)
        painter.drawText(label.box, Qt::AlignRight | Qt::AlignVCenter, label.text);
    for (const Label& label : geometry.dateLabels)
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignVCenter, label.text);
}

void ActivityChart::paintColumns(QPainter& painter, const Geometry& geometry) const {
    const QRectF& plot = geometry.plot;
    auto top = static_cast<double>(geometry.byteMarks.back());
    double slot = plot.width() / static_cast<double>(std::max<size_t>(points_.size(), 1));
    double width = std::max(2.0, slot * columnShare);
    QColor accent = Theme::accent.color();
    for (size_t i = 0; i < points_.size(); ++i) {
        // A skipped week still keeps its slot, since `xOf` goes by index.
        if (points_[i].bytes <= 0)
            continue;
        // Even the smallest week shows as a sliver.
        double height = std::max(1.5, static_cast<double>(points_[i].bytes) / top * plot.height());
        QRectF column(xOf(plot, i) - width / 2, plot.bottom() - height, width, height);
        QLinearGradient gradient(column.topLeft(), column.bottomLeft());
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, Theme::accent.color(0.55));
        // No more than the height, so that the rectangle added below the rounded top can't have a
        // negative height.
        double radius = std::min({3.0, width / 2, height});
        QPainterPath shape;
        // The two shapes overlap; the odd-even rule would leave the overlap unpainted.
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(column, radius, radius);
        shape.addRect(column.adjusted(0, radius, 0, 0)); // square at the baseline
        painter.fillPath(shape, gradient);
    }
}

void ActivityChart::paintLine(QPainter& painter, const Geometry& geometry) const {
    if (points_.size() < 2)
        return;
    const QRectF& plot = geometry.plot;
    auto top = static_cast<double>(geometry.byteMarks.back());
    QPolygonF line;
    for (size_t i = 0; i < points_.size(); ++i)
        line << QPointF(xOf(plot, i),
                        plot.bottom() - static_cast<double>(std::max<std::int64_t>(points_[i].bytes, 0)) /
                                            top * plot.height());
    // The line closed down to the baseline. It is filled without a pen, so that its sides and base
    // get no stroke, and before the line, which then lies over it.
    QPolygonF area = line;
    area << QPointF(line.back().x(), plot.bottom()) << QPointF(line.front().x(), plot.bottom());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent.color(areaOpacity));
    painter.drawPolygon(area);
    painter.setBrush(Qt::NoBrush);
    QPen pen(Theme::accent.color(), 2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPolyline(line);
}

} // namespace brevanto
