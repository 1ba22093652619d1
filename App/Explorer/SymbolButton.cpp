/*
 * Keeps a symbol name and a colour and builds the button's icon from the two; each setter returns
 * early on an equal value and otherwise stores the new one before it makes the icon again.
 */
#include "Explorer/SymbolButton.h"

#include "Design/Icons.h"

namespace brevanto {

SymbolButton::SymbolButton(std::string symbol, TextColor color, QWidget* parent)
    : QToolButton(parent)
    , symbol_(std::move(symbol))
    , color_(color) {
    setAutoRaise(true);
    setIconSize(QSize(symbolEdge, symbolEdge));
    setIcon(Icons::icon(symbol_, symbolEdge, color_));
}

void SymbolButton::setSymbol(std::string symbol) {
    if (symbol == symbol_)
        return;
    symbol_ = std::move(symbol);
    setIcon(Icons::icon(symbol_, symbolEdge, color_));
}

void SymbolButton::setColor(TextColor color) {
    if (color == color_)
        return;
    color_ = color;
    setIcon(Icons::icon(symbol_, symbolEdge, color_));
}

} // namespace brevanto
