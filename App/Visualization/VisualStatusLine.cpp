/*
 * Keeps the last item, total and unit style it was given and paints them as one row, or the hint
 * while there is no item. `show` stores the three values and requests a repaint; `paintEvent` then
 * works only from that stored state. `texts` gives the same entries without painting, and both
 * take share and badges from the same two static functions, so an entry that is empty is left out
 * in both.
 */
#include "Visualization/VisualStatusLine.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/NodePresentation.h"

#include <QFontMetrics>
#include <QPainter>

namespace brevanto {
namespace {

constexpr int spacing = 8;

} // namespace

VisualStatusLine::VisualStatusLine(QString hint, QWidget* parent)
    : QWidget(parent)
    , hint_(std::move(hint)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// This overload hides QWidget::show() for callers that hold a VisualStatusLine; the plain call has
// to go through QWidget. Equal input returns early, so pointer moves within one tile cause no
// repaint.
void VisualStatusLine::show(std::optional<VisualItem> item, std::int64_t total, ByteUnitStyle style) {
    if (item == item_ && total == total_ && style == style_)
        return;
    item_ = std::move(item);
    total_ = total;
    style_ = style;
    update();
}

// The casts come before the division, since integer division would turn a part of the whole into
// 0. For 250 of 1000 bytes the formatter gets 0.25.
QString VisualStatusLine::share(std::int64_t bytes, std::int64_t total) {
    if (total < 1)
        return {};
    return ExplorerFormatting::percent(static_cast<double>(bytes) / static_cast<double>(total), 1);
}

QString VisualStatusLine::badges(const VisualItem& item) {
    if (!item.node)
        return {};
    QStringList texts;
    // The namespace is spelled out because the member `badges` would otherwise hide the free
    // function of that name.
    for (const NodeBadge& badge : brevanto::badges(*item.node))
        texts << badge.text;
    return texts.join(badgeSeparator);
}

QStringList VisualStatusLine::texts() const {
    if (!item_)
        return {hint_};
    QStringList texts{item_->title, ExplorerFormatting::bytes(item_->bytes, style_)};
    if (const QString s = share(item_->bytes, total_); !s.isEmpty())
        texts << s;
    if (const QString b = badges(*item_); !b.isEmpty())
        texts << b;
    return texts;
}

QString VisualStatusLine::elidedTitle(int width) const {
    if (!item_)
        return {};
    return QFontMetrics(Typography::font(TextStyle::caption, QFont::Medium))
        .elidedText(item_->title, Qt::ElideMiddle, width);
}

QSize VisualStatusLine::sizeHint() const {
    const QFontMetrics metrics(Typography::font(TextStyle::caption));
    // The width covers the padding alone (2 × 12 = 24), so a long title never asks for a wider
    // pane; the height is one caption line plus 10.
    return {2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void VisualStatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect row =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // Returns where the next text starts: the end of this one plus the gap of 8.
    const auto draw = [&](const QString& text, const QFont& font, const QColor& color, int x, int width) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(x, row.top(), width, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        return x + width + spacing;
    };
    if (!item_) {
        draw(hint_, Typography::font(TextStyle::caption), Foreground::secondary(), row.left(), row.width());
        return;
    }
    const QFont titleFont = Typography::font(TextStyle::caption, QFont::Medium);
    const QFont digits = Typography::font(TextStyle::caption, true);
    const QFont plain = Typography::font(TextStyle::caption);
    const QString size = ExplorerFormatting::bytes(item_->bytes, style_);
    const QString shareText = share(item_->bytes, total_);
    const QString badgeText = badges(*item_);
    // The figures keep their room; the title takes what is left and is shortened in its middle.
    const auto widthOf = [](const QFont& font, const QString& text) {
        // One spare pixel beyond the measured advance; an absent text takes no room.
        return text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text) + 1;
    };
    // Room for the figures, counting the gap before each. With a row of 300, a size of 50 and a
    // share of 40, `rest` is 50 + 8 + 40 + 8 = 106 and the title gets at most 194.
    int rest = widthOf(digits, size) + spacing;
    if (!shareText.isEmpty())
        rest += widthOf(digits, shareText) + spacing;
    if (!badgeText.isEmpty())
        rest += widthOf(plain, badgeText) + spacing;
    // A row narrower than its figures would give a negative width here.
    const int titleRoom = std::max(0, row.width() - rest);
    const QString title = QFontMetrics(titleFont).elidedText(item_->title, Qt::ElideMiddle, titleRoom);
    // The title takes its own width, not `titleRoom`, so the figures follow a short title directly
    // instead of standing at the right edge.
    int x = draw(title, titleFont, Foreground::primary(), row.left(), widthOf(titleFont, title));
    x = draw(size, digits, Foreground::primary(), x, widthOf(digits, size));
    if (!shareText.isEmpty())
        x = draw(shareText, digits, Foreground::secondary(), x, widthOf(digits, shareText));
    if (!badgeText.isEmpty())
        draw(badgeText, plain, PlatformColor::orange.color(), x, widthOf(plain, badgeText));
}

} // namespace brevanto
