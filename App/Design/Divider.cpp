/*
 * Fixes a one-pixel thickness at construction and lets the layout stretch the other axis; painting
 * fills the whole widget with the theme's colour, looked up at each paint.
 */
#include "Design/Divider.h"

#include "Design/Theme.h"

#include <QPainter>

namespace brevanto {

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::hairline.color());
}

} // namespace brevanto
