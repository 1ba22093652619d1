/*
 * Draws a tile's rounded surface and its headline, and works out the height a tile needs at a
 * given width. The owner fills the column that `content` returns, asks `heightFor` at the width it
 * has in mind and then fixes the final size with `setCell`. The headline fits its font while
 * painting, so its layout hints stay those of the full-size font however narrow the tile is.
 */
#include "Monitor/MetricTile.h"

#include "Design/Icons.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

QFont Headline::fitted(const QString& text, const QFont& font, double width) {
    double full = QFontMetricsF(font).horizontalAdvance(text);
    // The second test covers text without any advance, such as an empty one, which would otherwise
    // become a divisor below.
    if (full <= width || full <= 0)
        return font;
    QFont smaller = font;
    double pixels = Typography::pixels(font);
    double least = pixels * minimumScale;
    // Advances do not shrink quite in proportion to the size: step down until it fits.
    for (double size = std::max(least, pixels * width / full);; size -= 0.25) {
        // With a font of 20 pixels, text 200 wide and room for 150, the search starts at 15 and
        // goes down by 0.25 until the text fits. It ends at 12, which is 0.6 of 20, whether or not
        // the text fits there; this bound is what ends the loop.
        Typography::setPixels(smaller, std::max(size, least));
        if (size <= least || QFontMetricsF(smaller).horizontalAdvance(text) <= width)
            return smaller;
    }
}

Headline::Headline(QWidget* parent)
    : QWidget(parent)
    , font_(Typography::font(TextStyle::title2, QFont::DemiBold, true)) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height comes from the font alone, so a new text asks for a repaint and not for a new layout.
void Headline::setText(QString text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    setAccessibleName(text_);
    update();
}

QSize Headline::sizeHint() const {
    QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
}

// A minimum width of 0 lets the tile be narrower than its figure, which then shrinks.
QSize Headline::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void Headline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = fitted(text_, font_, width());
    painter.setFont(font);
    painter.setPen(Foreground::primary());
    // Takes effect when the text is too wide even at the smallest font; text that fits comes back
    // unchanged.
    QString shown = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

MetricTile::MetricTile(QString title, std::string symbol, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , column_(new QVBoxLayout(this))
    , content_(new QVBoxLayout) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(spacing);
    QFont labelFont = Typography::font(TextStyle::subheadline);
    auto* label = new QHBoxLayout;
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(4);
    label->addWidget(new SymbolImage(std::move(symbol), Icons::edge(labelFont), TextColor::secondary()), 0,
                     Qt::AlignVCenter);
    auto* titleText = new WrappedText(title_, labelFont, TextColor::secondary());
    titleText->setMaximumLines(1);
    label->addWidget(titleText, 1, Qt::AlignVCenter);
    column_->addLayout(label);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(spacing);
    column_->addLayout(content_);
    // The stretch takes up the spare height, so the items stay at the top of a cell made taller by
    // another tile.
    column_->addStretch(1);
    setAccessibleName(title_);
}

int MetricTile::heightFor(int width) const {
    // The stretch below the items takes none of the height they need.
    return std::max(minimumHeight, column_->totalHeightForWidth(width));
}

// The grid calls this after each refresh, so an unchanged size returns early and causes no new
// layout. `sizeHint` reports the same `cell_`, which keeps hint and fixed size in agreement.
void MetricTile::setCell(QSize size) {
    if (size == cell_)
        return;
    cell_ = size;
    setFixedSize(size);
}

QSize MetricTile::sizeHint() const {
    return cell_;
}

void MetricTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The corners outside this path are not painted, so what lies behind the tile shows there.
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::card.color());
}

} // namespace brevanto
