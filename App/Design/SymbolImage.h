#pragma once
// One symbol image as a widget: a square of `edge` device-independent pixels showing the symbol in
// a colour that follows the appearance. For symbols beside text in rows and labels.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QWidget>
#include <string>

namespace brevanto {

class SymbolImage final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    SymbolImage(std::string symbol, double edge, TextColor color, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol);
    void setColor(TextColor color);
    TextColor color() const { return color_; }

    QSize sizeHint() const override;
    /// A symbol beside a text says nothing of its own.
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string symbol_;
    double edge_;
    TextColor color_;
};

} // namespace brevanto
