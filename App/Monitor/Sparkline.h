#pragma once
// A tile's small chart of the last few minutes: the values over time as a line in the
// accent colour above an area filled with it at 0.2, 34 pixels high and as wide as it is
// given, without axes, ticks or grid. Times span the width from the first to the last;
// values run from 0 up to a fixed top, or the largest value when that is at least 1.

#include "StorageDomain/Date.h"

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

namespace brevanto {

class Sparkline final : public QWidget {
    Q_OBJECT

public:
    using Value = std::pair<Date, double>;

    static constexpr int height = 34;
    static constexpr double areaOpacity = 0.2;
    static constexpr double lineWidth = 1.5;

    /// The top of the scale: `maximum` when given, else the largest value when it is at
    /// least 1, else 1.
    static double top(const std::vector<Value>& values, std::optional<double> maximum);
    /// Where each value lies in `bounds`, by time across and by value up from the bottom;
    /// a single value lies at the right edge.
    static std::vector<QPointF> place(const std::vector<Value>& values, std::optional<double> maximum,
                                      const QRectF& bounds);

    explicit Sparkline(QWidget* parent = nullptr);

    void setValues(std::vector<Value> values, std::optional<double> maximum);
    const std::vector<Value>& values() const { return values_; }
    std::optional<double> maximum() const { return maximum_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<Value> values_;
    std::optional<double> maximum_;
};

} // namespace brevanto
