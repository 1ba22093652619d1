/*
 * Paints a heading on one line, with the title at the left and the optional trailing text flush
 * right. Both setters refresh the accessible name, the layout and the picture, since each depends
 * on the texts. Measuring and painting share the same two fonts and the minimum gap.
 */
#include "Design/SectionLabel.h"

#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

SectionLabel::SectionLabel(QString title, std::optional<QString> trailing, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , trailing_(std::move(trailing)) {
    Accessibility::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshAccessibleName();
}

void SectionLabel::setTitle(QString title) {
    title_ = std::move(title);
    refreshAccessibleName();
    // The size hint depends on the text, so the layout must ask again; update() alone would only
    // repaint at the old size.
    updateGeometry();
    update();
}

void SectionLabel::setTrailing(std::optional<QString> trailing) {
    trailing_ = std::move(trailing);
    refreshAccessibleName();
    updateGeometry();
    update();
}

QString SectionLabel::shownTitle() const {
    return title_.toUpper();
}

void SectionLabel::refreshAccessibleName() {
    // A title "Files" with the trailing text "12" is announced as "FILES, 12".
    setAccessibleName(trailing_ ? shownTitle() + QStringLiteral(", ") + *trailing_ : shownTitle());
}

QFont SectionLabel::titleFont() const {
    QFont font = Typography::font(TextStyle::caption, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont SectionLabel::trailingFont() const {
    return Typography::font(TextStyle::caption, true);
}

QSize SectionLabel::sizeHint() const {
    QFontMetricsF title(titleFont());
    QFontMetricsF trailing(trailingFont());
    double width = title.horizontalAdvance(shownTitle());
    if (trailing_)
        width += minimumGap + trailing.horizontalAdvance(*trailing_);
    // The trailing font counts towards the height even without a trailing text, so headings with
    // and without one are equally tall.
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(std::max(title.height(), trailing.height())))};
}

QSize SectionLabel::minimumSizeHint() const {
    // A minimum width of 0 lets a narrow layout squeeze the heading; the title is then elided when
    // painted.
    return {0, sizeHint().height()};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFontMetricsF titleMetrics(titleFont());
    QFontMetricsF trailingMetrics(trailingFont());
    // Both texts sit on one baseline.
    double baseline = std::max(titleMetrics.ascent(), trailingMetrics.ascent());
    painter.setPen(Foreground::secondary());
    double trailingWidth = 0;
    if (trailing_) {
        trailingWidth = trailingMetrics.horizontalAdvance(*trailing_);
        painter.setFont(trailingFont());
        painter.drawText(QPointF(width() - trailingWidth, baseline), *trailing_);
    }
    // The trailing text keeps its full width and the title gives way: at width 200 with a trailing
    // text of 40, the title gets 200 - 40 - 8 = 152.
    double titleRoom = width() - (trailing_ ? trailingWidth + minimumGap : 0);
    painter.setFont(titleFont());
    painter.drawText(QPointF(0, baseline), titleMetrics.elidedText(shownTitle(), Qt::ElideRight, titleRoom));
}

} // namespace brevanto
