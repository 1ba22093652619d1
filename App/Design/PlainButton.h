#pragma once
// A button without bezel: its title and/or symbol alone, in the accent colour (a
// banner's action) or another colour (a toast's close symbol). Dims while pressed.

#include "Design/Theme.h"

#include <QAbstractButton>
#include <optional>
#include <string>

namespace brevanto {

class PlainButton final : public QAbstractButton {
    Q_OBJECT

public:
    PlainButton(QString title, std::optional<std::string> symbol, QFont font, TextColor color,
                QWidget* parent = nullptr);

    const std::optional<std::string>& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double symbolEdge() const;

    std::optional<std::string> symbol_;
    QFont font_;
    TextColor color_;
};

} // namespace brevanto
