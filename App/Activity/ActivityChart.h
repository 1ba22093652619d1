#pragma once
// The two charts of the Activity page, painted: a column per week in a gradient of the
// accent colour, or a line over its area (the accent at 0.15) joining samples in time
// with straight segments. Both have byte marks from 0 up on the left, each with a grid
// line and its label in the page's unit style, and dates along the bottom: under the
// columns every week or every few weeks, under the line round local times.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Date.h"

#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace brevanto {

class ActivityChart final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { weeklyColumns, line };

    struct Point {
        /// A week's start, or when a sample was taken.
        Date at;
        std::int64_t bytes = 0;

        bool operator==(const Point&) const = default;
    };

    struct Label {
        QString text;
        QRectF box;
    };

    /// Where everything goes at one size.
    struct Geometry {
        QRectF plot;
        std::vector<std::int64_t> byteMarks;
        std::vector<Label> byteLabels;
        std::vector<Label> dateLabels;
        /// The x of each date mark under the line, where its grid line is drawn.
        std::vector<double> dateLines;
    };

    static constexpr int chartHeight = 140;
    /// The share of its week's width a column takes.
    static constexpr double columnShare = 0.62;
    static constexpr double areaOpacity = 0.15;
    static constexpr double labelGap = 6;
    /// The least room a date label under the line is given.
    static constexpr double dateLabelRoom = 90;

    explicit ActivityChart(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    const std::vector<Point>& points() const { return points_; }
    /// The points in the order they are drawn, oldest first.
    void setPoints(std::vector<Point> points, ByteUnitStyle style);

    /// Where everything goes at the widget's size now.
    Geometry plan() const;
    /// At `size`.
    Geometry plan(QSizeF size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double xOf(const QRectF& plot, size_t index) const;
    void paintColumns(QPainter& painter, const Geometry& geometry) const;
    void paintLine(QPainter& painter, const Geometry& geometry) const;

    Kind kind_;
    std::vector<Point> points_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
};

} // namespace brevanto
