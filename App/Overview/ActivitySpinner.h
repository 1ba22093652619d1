#pragma once
// The small indeterminate progress spinner of work whose end is not known: twelve
// spokes around a centre, the brightest one stepping round once a second and the
// others fading behind it, in the secondary foreground. It steps only while shown and
// while motion is allowed; under reduced motion it stands still.
//
// Lists that draw spinners in their rows paint them with `paint` at the step of one
// spinner widget on screen, repainting on its `stepped` signal.

#include "Design/Accessibility.h"

#include <QTimer>
#include <QWidget>

namespace brevanto {

class ActivitySpinner final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr int spokes = 12;
    /// One step of the bright spoke; twelve make a turn a second.
    static constexpr int stepMilliseconds = 1000 / spokes;
    /// The edge of the spinner beside a title, and of the mini one in rows.
    static constexpr double smallEdge = 16;
    static constexpr double miniEdge = 11;

    /// The opacity of spoke `spoke` when the bright one is `step`: 1 for the bright
    /// spoke, falling evenly to 0.25 for the one just ahead of it.
    static double spokeOpacity(int spoke, int step);
    /// Draws the spinner at `step` into `rect` (kept square, centred).
    static void paint(QPainter& painter, const QRectF& rect, int step, const QColor& color);

    explicit ActivitySpinner(double edge = smallEdge, QWidget* parent = nullptr);

    /// The bright spoke now, 0 to 11.
    int step() const { return step_; }
    bool isSpinning() const { return timer_.isActive(); }

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }

signals:
    void stepped();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void follow();

    double edge_;
    int step_ = 0;
    QTimer timer_;
};

} // namespace brevanto
