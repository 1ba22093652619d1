/*
 * Moves a number towards a target in eased steps and calls back after each change, or goes there
 * at once when motion is reduced. `value_` is what is shown now and `target_` where it will rest;
 * setTarget() starts the animation, jump() ends it.
 */
#include "Design/Motion.h"

#include "Design/Appearance.h"

#include <QEvent>

namespace brevanto {

bool Motion::allowed() {
    return !Appearance::shared().reduceMotion();
}

HoverEvent HoverEvent::of(const QEvent& event) {
    switch (event.type()) {
    case QEvent::Enter:
        return {true, true};
    // A widget hidden under the pointer counts as left.
    case QEvent::Leave:
    case QEvent::Hide:
        return {false, true};
    case QEvent::EnabledChange:
        return {std::nullopt, true};
    default:
        return {};
    }
}

AnimatedValue::AnimatedValue(double initial, QObject* owner, std::function<void()> changed)
    : QObject(owner)
    , animation_(this)
    , value_(initial)
    , target_(initial)
    , changed_(std::move(changed)) {
    animation_.setDuration(Motion::easeOutMilliseconds);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // A stopped animation reports a value too when its end is set: not a step.
        if (animation_.state() != QAbstractAnimation::Running)
            return;
        value_ = value.toDouble();
        if (changed_)
            changed_();
    });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        // Often the last step has already reached the target; this check avoids a second callback.
        if (value_ == target_)
            return;
        value_ = target_;
        if (changed_)
            changed_();
    });
    // Reduced motion switched on while moving: go straight to the end.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        if (!Motion::allowed() && animation_.state() == QAbstractAnimation::Running)
            jump(target_);
    });
}

void AnimatedValue::setTarget(double target, bool animate) {
    // Asking again for the target under way must not restart the easing.
    if (target == target_ && (animation_.state() == QAbstractAnimation::Running || value_ == target))
        return;
    target_ = target;
    if (!animate || !Motion::allowed()) {
        jump(target);
        return;
    }
    // Stopped before its ends are set, so the handler ignores the values that reports. Starting
    // from the current value avoids a leap: turned back at 0.4, it runs from 0.4.
    animation_.stop();
    animation_.setStartValue(value_);
    animation_.setEndValue(target);
    animation_.start();
}

void AnimatedValue::jump(double value) {
    animation_.stop();
    // Both numbers are final before the callback runs, so it may read them or set a new target.
    target_ = value;
    if (value_ == value)
        return;
    value_ = value;
    if (changed_)
        changed_();
}

} // namespace brevanto
