#pragma once
// A tool button of the explorer's bars whose symbol image is drawn in a text colour at
// every paint, so it follows the appearance and a colour change (the inspector toggle's
// accent) without a new icon being set. Text, menus and the desktop's own button look
// stay Qt's.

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string symbol_;
    TextColor color_;
};

} // namespace brevanto
