#pragma once
// The motion of the components: hover, press and highlight changes ease out over 0.2
// seconds, and nothing moves while the desktop asks for reduced motion (a change then
// applies at once, and a running animation jumps to its end).

#include <QObject>
#include <QVariantAnimation>
#include <functional>
#include <optional>

class QEvent;

namespace brevanto {

namespace Motion {
/// The duration of every hover, press and highlight change, in milliseconds.
inline constexpr int easeOutMilliseconds = 200;
/// Whether animations may run now (`Appearance::reduceMotion` is off).
bool allowed();
} // namespace Motion

/// What an event means for a control's pointer feedback: the hover it now has (the
/// pointer entered, left, or the control was hidden) and whether its look must be
/// worked out again (also when it was enabled or disabled).
struct HoverEvent {
    std::optional<bool> hovered;
    bool refresh = false;

    static HoverEvent of(const QEvent& event);
};

/// One number that follows its target: eased over 0.2 seconds, or at once under reduced
/// motion. `changed` runs at every step (usually the owner's `update()`). A child of its
/// owner, so a test can find its animation among the owner's children.
class AnimatedValue final : public QObject {
    Q_OBJECT

public:
    AnimatedValue(double initial, QObject* owner, std::function<void()> changed);

    double value() const { return value_; }
    double target() const { return target_; }
    /// Moves towards `target`, animated when motion is allowed and `animate` is true.
    void setTarget(double target, bool animate = true);
    /// Sets the value and the target at once, stopping any animation.
    void jump(double value);

private:
    QVariantAnimation animation_;
    double value_;
    double target_;
    std::function<void()> changed_;
};

} // namespace brevanto
