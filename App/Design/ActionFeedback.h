#pragma once
// The pointer feedback of the application's own buttons: while hovered (and enabled)
// an accent outline at 0.45 and a soft `ink` shadow lift the control; while pressed the
// shadow goes and the control shrinks to 98 %. Changes ease out over 0.2 seconds; under
// reduced motion they apply at once and nothing shrinks. The control paints the outline
// and applies the scale; the shadow is a drop-shadow effect on the control.

#include "Design/Motion.h"

#include <QObject>
#include <QRectF>

class QGraphicsDropShadowEffect;
class QPainter;
class QWidget;

namespace brevanto {

class ActionFeedback final : public QObject {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;

    struct Look {
        double outlineOpacity;
        double shadowOpacity;
        double scale;
        bool operator==(const Look&) const = default;
    };
    /// The look of a control in one state.
    static Look look(bool hovered, bool pressed, bool enabled, bool reduceMotion);

    /// Follows the pointer over `control`, its enabled state and the pressed state it is
    /// told about.
    explicit ActionFeedback(QWidget* control);

    bool hovered() const { return hovered_; }
    void setPressed(bool pressed);

    /// The scale to draw the control at now, about its centre.
    double scale() const { return scale_.value(); }
    /// Draws the hover outline inside `rect`.
    void paintOutline(QPainter& painter, const QRectF& rect) const;
    /// The look being moved to.
    Look target() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh(bool animate);

    QWidget* control_;
    QGraphicsDropShadowEffect* shadow_;
    bool hovered_ = false;
    bool pressed_ = false;
    AnimatedValue outline_;
    AnimatedValue shadowOpacity_;
    AnimatedValue scale_;
};

} // namespace brevanto
