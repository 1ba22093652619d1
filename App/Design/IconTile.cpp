/*
 * Paints a rounded wash with a symbol centred on it, in one colour; a tile of 40 has corners of
 * 11.2 and a symbol sized for 18-point text.
 */
#include "Design/IconTile.h"

#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/Typography.h"

#include <QPainter>
#include <cmath>

namespace brevanto {

IconTile::IconTile(std::string systemImage, DynamicColor color, double size, QWidget* parent)
    : QWidget(parent)
    , systemImage_(std::move(systemImage))
    , color_(color)
    , size_(size) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Widgets have whole-pixel sizes, so a size of 28.5 takes 29 pixels and the tile is not cut
    // off.
    int edge = static_cast<int>(std::ceil(size));
    setFixedSize(edge, edge);
}

QSize IconTile::sizeHint() const {
    int edge = static_cast<int>(std::ceil(size_));
    return {edge, edge};
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted at the exact size, not the rounded-up edge.
    QRectF box(0, 0, size_, size_);
    Shapes::fill(painter, box, cornerRadius(size_), color_.color(washOpacity));
    double edge = Icons::edge(Typography::font(symbolPointSize(size_), QFont::Medium));
    Icons::paint(painter, QRectF(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge),
                 systemImage_, color_.color());
}

} // namespace brevanto
