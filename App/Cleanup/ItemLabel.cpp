/*
 * Measures and paints one item's label from texts fixed at construction. height() gives a delegate
 * the row's size and paint() draws into it; both take their wrapped lines from detailLines() and
 * must add the same gaps in the same order, or rows would be cut off or overlap. Nothing laid out
 * is kept, so each call wraps the details again for the width it is given.
 */
#include "Cleanup/ItemLabel.h"

#include "Design/ElidedLine.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace brevanto {

namespace {

/// The room a detail's symbol takes before its text.
double symbolRoom(const QFont& font) {
    return Icons::edge(font) + 4;
}

} // namespace

ItemLabel::ItemLabel(const RawPath& path, std::optional<NodeKind> kind, std::vector<Detail> details)
    : name_(qtText(DisplayName::render(path.lastComponent())))
    , pathText_(qtText(path.displayString()))
    , symbol_(symbol(kind))
    , details_(std::move(details)) {}

// The views returned point at string literals, so a label can keep one. The symbols of details are
// views as well, and their text must outlive the label.
std::string_view ItemLabel::symbol(std::optional<NodeKind> kind) {
    if (kind == NodeKind::directory)
        return "folder";
    if (kind == NodeKind::symlink)
        return "arrow.turn.up.right";
    return "doc";
}

QFont ItemLabel::nameFont() {
    return Typography::font(TextStyle::body);
}

QFont ItemLabel::smallFont() {
    return Typography::font(TextStyle::caption);
}

std::vector<std::vector<QString>> ItemLabel::detailLines(double width) const {
    const QFont font = smallFont();
    const QFontMetricsF metrics(font);
    std::vector<std::vector<QString>> lines;
    lines.reserve(details_.size());
    for (const Detail& detail : details_) {
        // A symbol narrows all lines of its detail, not only the first, because paint() indents
        // them all by the same room.
        const double room = width - (detail.symbol.empty() ? 0 : symbolRoom(font));
        // Most details fit on their line: they are not laid out word by word.
        if (metrics.horizontalAdvance(detail.text) <= room) {
            lines.push_back({detail.text});
            continue;
        }
        std::vector<QString> wrapped;
        for (WrappedText::Line& line : WrappedText::wrap(detail.text, font, room, 0))
            wrapped.push_back(std::move(line.text));
        lines.push_back(std::move(wrapped));
    }
    return lines;
}

double ItemLabel::height(double width) const {
    const QFontMetricsF name(nameFont());
    const QFontMetricsF small(smallFont());
    // With a name line of 20, small lines of 15 and two details of one and two lines: 2 + 20 + 2 +
    // 15, then 2 + 15, then 1 + 30, then 2 below, 89 in all.
    double height = padding + name.height() + lineSpacing + small.height();
    bool first = true;
    for (const std::vector<QString>& lines : detailLines(width)) {
        height += (first ? lineSpacing : detailSpacing) + small.height() * static_cast<double>(lines.size());
        first = false;
    }
    return height + padding;
}

void ItemLabel::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    const QFont nameFont = ItemLabel::nameFont();
    const QFont small = smallFont();
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF smallMetrics(small);
    double y = rect.top() + padding;

    const double edge = Icons::edge(nameFont);
    // Centred on the height of the name's line, whichever of the two is taller.
    Icons::paint(painter, QRectF(rect.left(), y + (nameMetrics.height() - edge) / 2, edge, edge), symbol_,
                 Foreground::secondary());
    const double nameLeft = rect.left() + edge + symbolGap;
    painter.setFont(nameFont);
    painter.setPen(Foreground::primary());
    // Text is drawn from its baseline, hence the ascent added to the line's top. The width is held
    // at zero when the rectangle is narrower than the symbol and its gap.
    painter.drawText(QPointF(nameLeft, y + nameMetrics.ascent()),
                     nameMetrics.elidedText(name_, Qt::ElideMiddle, std::max(0.0, rect.right() - nameLeft)));
    y += nameMetrics.height() + lineSpacing;

    painter.setFont(small);
    painter.setPen(Foreground::secondary());
    painter.drawText(QPointF(rect.left(), y + smallMetrics.ascent()),
                     ElidedLine::elidedPath(pathText_, smallMetrics, rect.width()));
    y += smallMetrics.height();

    const std::vector<std::vector<QString>> lines = detailLines(rect.width());
    for (size_t i = 0; i < details_.size(); ++i) {
        // The first detail stands off from the path by the wider gap, the later ones by the
        // narrower, as height() counts them.
        y += i == 0 ? lineSpacing : detailSpacing;
        double left = rect.left();
        if (!details_[i].symbol.empty()) {
            const double symbolEdge = Icons::edge(small);
            Icons::paint(painter,
                         QRectF(left, y + (smallMetrics.height() - symbolEdge) / 2, symbolEdge, symbolEdge),
                         details_[i].symbol, Foreground::secondary());
            left += symbolRoom(small);
        }
        for (const QString& line : lines[i]) {
            painter.drawText(QPointF(left, y + smallMetrics.ascent()), line);
            y += smallMetrics.height();
        }
    }
    painter.restore();
}

} // namespace brevanto
