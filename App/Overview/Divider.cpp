/*
 * Keeps its height at 1 while the width expands, and asks for the hairline colour anew at each
 * paint.
 */
#include "Overview/Divider.h"

#include "Design/Theme.h"

#include <QPainter>

namespace brevanto {

Divider::Divider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::hairline.color());
}

} // namespace brevanto
