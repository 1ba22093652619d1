/*
 * Turns a step counter into a ring of fading spokes. A timer moves the counter round and asks for
 * a repaint, and `follow` alone starts or stops that timer, from show, hide and appearance
 * changes. The drawing takes the step as an argument and reads no member, so it also works without
 * a widget.
 */
#include "Overview/ActivitySpinner.h"

#include "Design/Appearance.h"
#include "Design/Motion.h"
#include "Design/Theme.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace brevanto {

// The second modulo is needed because C++ gives a negative remainder for a negative left side:
// spoke 11 at step 0 gives -11, then 1, so about 0.93, while spoke 1 ends at 11 and gets 0.25.
double ActivitySpinner::spokeOpacity(int spoke, int step) {
    // How many steps ago the bright spoke passed this one.
    int behind = ((step - spoke) % spokes + spokes) % spokes;
    return 1.0 - 0.75 * behind / (spokes - 1);
}

void ActivitySpinner::paint(QPainter& painter, const QRectF& rect, int step, const QColor& color) {
    double edge = std::min(rect.width(), rect.height());
    if (edge <= 0)
        return;
    QPointF centre = rect.center();
    double outer = edge / 2;
    double inner = outer * 0.45;
    double width = std::max(1.0, edge * 0.11);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Spoke 0 points up; they go round clockwise.
        double angle = 2 * std::numbers::pi * spoke / spokes;
        QPointF direction(std::sin(angle), -std::cos(angle));
        QColor tint = color;
        tint.setAlphaF(color.alphaF() * spokeOpacity(spoke, step));
        QPen pen(tint, width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Round caps reach half a pen width past each end, so the line is shortened by that much:
        // with edge 16 it runs from 4.48 to 7.12 and the ink from 3.6 to 8.
        painter.drawLine(centre + direction * (inner + width / 2), centre + direction * (outer - width / 2));
    }
    painter.restore();
}

ActivitySpinner::ActivitySpinner(double edge, QWidget* parent)
    : QWidget(parent)
    , edge_(edge) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("In progress"));
    timer_.setInterval(stepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
        emit stepped();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, &ActivitySpinner::follow);
}

QSize ActivitySpinner::sizeHint() const {
    int edge = static_cast<int>(std::ceil(edge_));
    return {edge, edge};
}

void ActivitySpinner::follow() {
    // Stopping leaves `step_` as it is, so the spinner resumes at the spoke where it halted.
    if (isVisible() && Motion::allowed())
        timer_.start();
    else
        timer_.stop();
}

void ActivitySpinner::showEvent(QShowEvent*) {
    follow();
}

void ActivitySpinner::hideEvent(QHideEvent*) {
    follow();
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), step_, Foreground::secondary());
}

} // namespace brevanto
