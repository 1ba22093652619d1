/*
 * Draws a symbol in a fixed square, resolving its colour at each paint. The setters only repaint,
 * since the size depends on the edge alone.
 */
#include "Design/SymbolImage.h"

#include "Design/Icons.h"

#include <QPainter>
#include <cmath>

namespace brevanto {

SymbolImage::SymbolImage(std::string symbol, double edge, TextColor color, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , edge_(edge)
    , color_(color) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to what lies around or beneath the symbol, such as the row it belongs
    // to.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolImage::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    update();
}

void SymbolImage::setColor(TextColor color) {
    color_ = color;
    update();
}

QSize SymbolImage::sizeHint() const {
    int edge = static_cast<int>(std::ceil(edge_));
    return {edge, edge};
}

void SymbolImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Icons::paint(painter, rect(), symbol_, color_.resolve());
}

} // namespace brevanto
