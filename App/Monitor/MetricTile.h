#pragma once
// One tile of the metric grid: its symbol and title in the subheadline style and the
// secondary colour, then its own items (a headline, detail lines, a chart), 6 pixels
// apart, 12 inside its edges, at least 118 high, on a rounded surface (radius 10). The
// grid gives every tile its width and one height for all.
//
// `Headline` is the tile's figure: title 2, semibold, equal-width digits, one line that
// shrinks to 0.6 of its size before it is cut short.

#include "Design/Accessibility.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <string>

class QVBoxLayout;

namespace brevanto {

class Headline final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double minimumScale = 0.6;

    /// The font `text` is drawn in to fit `width`: `font`, else made smaller down to 0.6
    /// of its size.
    static QFont fitted(const QString& text, const QFont& font, double width);

    explicit Headline(QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(QString text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
};

class MetricTile final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int spacing = 6;
    static constexpr int minimumHeight = 118;
    static constexpr double cornerRadius = 10;

    MetricTile(QString title, std::string symbol, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    /// The tile's own items, below its title.
    QVBoxLayout* content() const { return content_; }

    /// The height its items take at `width`, at least 118.
    int heightFor(int width) const;
    /// The size the grid gives it.
    void setCell(QSize size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QVBoxLayout* column_;
    QVBoxLayout* content_;
    QSize cell_{210, minimumHeight};
};

} // namespace brevanto
