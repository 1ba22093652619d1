/*
 * Measures and paints a button that is only a symbol, a title or both, centred as one group. The
 * title lives in the base class and the font in a member of its own; the size hint and the
 * painting both read these, so they agree on what is drawn.
 */
#include "Design/PlainButton.h"

#include "Design/FocusRing.h"
#include "Design/Icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

namespace {
constexpr double symbolGap = 4;
/// A little room around the label, so the click target is not only the glyphs.
constexpr double inset = 2;
} // namespace

PlainButton::PlainButton(QString title, std::optional<std::string> symbol, QFont font, TextColor color,
                         QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , font_(std::move(font))
    , color_(color) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double PlainButton::symbolEdge() const {
    return Icons::edge(font_);
}

QSize PlainButton::sizeHint() const {
    QFontMetricsF metrics(font_);
    double width = metrics.horizontalAdvance(text());
    // Without a title the line height must not count, so a 12 px symbol alone gives a square of 16
    // by 16.
    double height = text().isEmpty() ? 0 : metrics.height();
    if (symbol_) {
        width += symbolEdge() + (text().isEmpty() ? 0 : symbolGap);
        height = std::max(height, symbolEdge());
    }
    return {static_cast<int>(std::ceil(width + 2 * inset)), static_cast<int>(std::ceil(height + 2 * inset))};
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over pressed. The opacity stays set on the painter, so it dims the focus ring
    // as well as the content.
    if (!isEnabled())
        painter.setOpacity(0.45);
    else if (isDown())
        painter.setOpacity(0.6);
    QColor color = color_.resolve();
    QFontMetricsF metrics(font_);
    double textWidth = metrics.horizontalAdvance(text());
    double edge = symbol_ ? symbolEdge() : 0;
    double gap = symbol_ && !text().isEmpty() ? symbolGap : 0;
    // Symbol, gap and title are centred together: in a width of 60, an edge of 12, a gap of 4 and
    // a title of 40 leave 4, so drawing starts at x = 2.
    double x = (width() - edge - gap - textWidth) / 2;
    double middle = height() / 2.0;
    if (symbol_)
        Icons::paint(painter, QRectF(x, middle - edge / 2, edge, edge), *symbol_, color);
    if (!text().isEmpty()) {
        painter.setFont(font_);
        painter.setPen(color);
        painter.drawText(QPointF(x + edge + gap, middle + (metrics.ascent() - metrics.descent()) / 2),
                         text());
    }
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 4);
}

} // namespace brevanto
