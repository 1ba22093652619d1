/*
 * Drives a control's hover and press feedback through three animated values: outline, shadow and
 * scale. Pointer events arrive through an event filter and presses through setPressed; both update
 * a flag and call refresh, which moves the values towards the look computed by target. The shadow
 * is applied through a graphics effect, while the control has to read scale and call paintOutline
 * in its own painting.
 */
#include "Design/ActionFeedback.h"

#include "Design/Appearance.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>

namespace brevanto {

namespace {
constexpr double outlineOpacity = 0.45;
constexpr double shadowOpacity = 0.14;
constexpr double pressedScale = 0.98;
// Qt's blur radius spreads about twice as far as a Gaussian shadow radius of the same
// number.
constexpr double shadowBlur = 8;
constexpr double shadowOffset = 2;
} // namespace

// Hovered and pressed while enabled gives an outline of 0.45, no shadow and a scale of 0.98.
// Reduced motion holds the scale at 1 but leaves the outline and shadow as they are.
ActionFeedback::Look ActionFeedback::look(bool hovered, bool pressed, bool enabled, bool reduceMotion) {
    return {
        hovered && enabled ? outlineOpacity : 0.0,
        hovered && enabled && !pressed ? shadowOpacity : 0.0,
        pressed && !reduceMotion ? pressedScale : 1.0,
    };
}

ActionFeedback::ActionFeedback(QWidget* control)
    : QObject(control)
    , control_(control)
    , shadow_(new QGraphicsDropShadowEffect(control))
    , outline_(0, this, [control] { control->update(); })
    , shadowOpacity_(0, this,
                     [this] {
                         QColor color = Theme::ink.color(shadowOpacity_.value());
                         shadow_->setColor(color);
                         // At zero opacity the effect is switched off, so the control is drawn
                         // directly instead of through the effect.
                         shadow_->setEnabled(shadowOpacity_.value() > 0);
                     })
    , scale_(1, this, [control] { control->update(); }) {
    shadow_->setBlurRadius(shadowBlur);
    shadow_->setOffset(0, shadowOffset);
    shadow_->setEnabled(false);
    // The control takes ownership of the effect and allows one at a time, so setting another on it
    // would delete shadow_ while it is still used here.
    control->setGraphicsEffect(shadow_);
    control->installEventFilter(this);
    // Applied without animation, so a switch to reduced motion does not itself animate.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { refresh(false); });
}

ActionFeedback::Look ActionFeedback::target() const {
    return look(hovered_, pressed_, control_->isEnabled(), Appearance::shared().reduceMotion());
}

void ActionFeedback::setPressed(bool pressed) {
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    refresh(true);
}

void ActionFeedback::refresh(bool animate) {
    Look look = target();
    outline_.setTarget(look.outlineOpacity, animate);
    shadowOpacity_.setTarget(look.shadowOpacity, animate);
    scale_.setTarget(look.scale, animate);
    // Repaints even when none of the targets moved, as after an appearance change that alters just
    // the colours.
    control_->update();
}

bool ActionFeedback::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_)
        return false;
    HoverEvent hover = HoverEvent::of(*event);
    // An event that says nothing about hovering leaves the flag alone. The flag is stored before
    // refresh, because target reads it.
    if (hover.hovered)
        hovered_ = *hover.hovered;
    if (hover.refresh)
        refresh(true);
    // The event is only observed; returning false lets the control handle it as usual.
    return false;
}

void ActionFeedback::paintOutline(QPainter& painter, const QRectF& rect) const {
    if (outline_.value() <= 0)
        return;
    Shapes::strokeInside(painter, rect, cornerRadius, Theme::accent.color(outline_.value()));
}

} // namespace brevanto
