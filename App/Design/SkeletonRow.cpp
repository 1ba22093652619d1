/*
 * Paints placeholder shapes at an opacity driven by an endlessly looping animation. follow()
 * decides whether that animation runs: showing the row and an appearance change both call it.
 * Hiding the row stops the animation, so it asks for no repaints while out of sight.
 */
#include "Design/SkeletonRow.h"

#include "Design/Appearance.h"
#include "Design/Motion.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace brevanto {

SkeletonRow::SkeletonRow(QWidget* parent)
    : QWidget(parent)
    , pulse_(this) {
    Accessibility::install();
    setAccessibleName(QStringLiteral("Loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One cycle is a swing from full to half opacity and one back, each eased in and
    // out: a cosine over the cycle.
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(2 * pulseMilliseconds);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // At 0.25 of the cycle the swing is 0.5 and the opacity 0.75; at 0.5 they are 1 and 0.5;
        // at 1 the opacity is full again, so the loops join without a jump.
        double swing = (1 - std::cos(2 * std::numbers::pi * value.toDouble())) / 2;
        opacity_ = 1.0 - dimmedBy * swing;
        update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, &SkeletonRow::follow);
}

// Qt marks a widget visible before it delivers the show event, so isVisible() already holds when
// showEvent() calls this.
void SkeletonRow::follow() {
    if (isVisible() && Motion::allowed()) {
        if (pulse_.state() != QAbstractAnimation::Running)
            pulse_.start();
        return;
    }
    pulse_.stop();
    opacity_ = 1.0;
    update();
}

void SkeletonRow::showEvent(QShowEvent*) {
    follow();
}

void SkeletonRow::hideEvent(QHideEvent*) {
    pulse_.stop();
}

QSize SkeletonRow::sizeHint() const {
    return {32 + 12 + 240 + 12 + 60, 32};
}

void SkeletonRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    QColor track = Theme::track.color();
    double middle = height() / 2.0;
    auto capsule = [&](QRectF box) { Shapes::fill(painter, box, box.height() / 2, track); };
    Shapes::fill(painter, QRectF(0, middle - 16, 32, 32), 7, track);
    // The two lines stacked 6 apart, centred as a block.
    double top = middle - (9 + 6 + 7) / 2.0;
    // In a row 32 high, middle is 16 and top is 5: the lines cover 5 to 14 and 20 to 27, leaving 5
    // above and below.
    capsule(QRectF(44, top, 160, 9));
    capsule(QRectF(44, top + 9 + 6, 240, 7));
    capsule(QRectF(width() - 60, middle - 4.5, 60, 9));
}

} // namespace brevanto
