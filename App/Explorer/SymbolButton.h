#pragma once
// A tool button of the explorer's bars whose symbol image is drawn in a text colour
// resolved at every paint, so it follows the appearance; a colour change (the inspector
// toggle's accent) sets a new icon. Text, menus and the desktop's own button look stay
// Qt's; a disabled button draws its symbol at 35 %.

#include "Design/Theme.h"

#include <QToolButton>
#include <string>

namespace brevanto {

class SymbolButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr double symbolEdge = 16;

    SymbolButton(std::string symbol, TextColor color = TextColor::secondary(), QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol);
    TextColor color() const { return color_; }
    void setColor(TextColor color);

private:
    std::string symbol_;
    TextColor color_;
};

} // namespace brevanto
