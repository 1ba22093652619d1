#include "Explorer/SymbolButton.h"

#include "Design/Icons.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace brevanto {

SymbolButton::SymbolButton(std::string symbol, TextColor color, QWidget* parent)
    : QToolButton(parent)
    , symbol_(std::move(symbol))
    , color_(color) {
    setAutoRaise(true);
    setIconSize(QSize(symbolEdge, symbolEdge));
    // A placeholder keeps Qt's size hint room for the symbol.
    setIcon(Icons::icon(symbol_, symbolEdge, color_.resolve()));
}

void SymbolButton::setSymbol(std::string symbol) {
    if (symbol == symbol_)
        return;
    symbol_ = std::move(symbol);
    update();
}

void SymbolButton::setColor(TextColor color) {
    if (color == color_)
        return;
    color_ = color;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QColor colour = color_.resolve();
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.35);
    option.icon = Icons::icon(symbol_, symbolEdge, colour);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace brevanto
