#pragma once
// The rounded panel that holds one group of a page's content: its views stacked
// top to bottom, 12 pixels apart, inside `padding` pixels on every side, on the `card`
// surface with a hairline border (corner radius 12). A card takes the full width it is
// offered; with `fillHeight` it also takes the full height, its content kept at the top.
// Without it the card is as tall as its content needs at the card's width, so text that
// wraps onto more lines in a narrow card makes the card taller.

#include <QVBoxLayout>
#include <QWidget>

namespace brevanto {

class Card final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12;
    static constexpr int spacing = 12;

    Card(double padding, bool fillHeight, QWidget* parent = nullptr);

    /// Adds a view below the others: a view that can grow takes the card's width, one
    /// of fixed size keeps it, on the leading edge.
    void addWidget(QWidget* widget);
    /// Adds a nested layout below the views.
    void addLayout(QLayout* layout);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Lets a card that does not fill grow to what its wrapping content needs at its
    /// width, and no further.
    void fitHeight();

    bool fillHeight_;
    QVBoxLayout* content_;
};

} // namespace brevanto
