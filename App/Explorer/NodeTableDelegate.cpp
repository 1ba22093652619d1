/*
 * Paints the node table's cells and answers tooltip requests, reading the row's node from the
 * model afresh on each call. paint picks a routine by column: the name cell and the share bar have
 * their own, the rest are one elided line of text. layoutName is the one place that works out the
 * name cell's geometry. paintName draws from it and helpEvent tests the pointer against it, so a
 * badge's tooltip stays where the badge is painted. Nothing is cached between calls, so both must
 * pass the same rectangle, node and location to agree.
 */
#include "Explorer/NodeTableDelegate.h"

#include "Design/CapacityBar.h"
#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/NodeTableModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

QFont nameFont() {
    return Typography::font(TextStyle::body);
}

QFont locationFont() {
    return Typography::font(TextStyle::caption);
}

QFont badgeFont() {
    return Typography::font(TextStyle::caption2);
}

// textCellWidth measures with this font and paint draws with it; if the two differed, a column
// sized by the first could still cut its text in the second.
QFont figureFont() {
    return Typography::font(TextStyle::body, true);
}

} // namespace

QColor NodeTableDelegate::color(NodeBadge::Tint tint) {
    switch (tint) {
    case NodeBadge::Tint::orange:
        return PlatformColor::orange.color();
    case NodeBadge::Tint::blue:
        return PlatformColor::blue.color();
    case NodeBadge::Tint::secondary:
        break;
    }
    return Foreground::secondary();
}

int NodeTableDelegate::textCellWidth(const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(figureFont()).horizontalAdvance(text) + 2 * padding));
}

// Works from left to right, with `x` as the next free position. In a cell from 0 to 200 the icon
// takes 6 to 22, the text starts at 28 and the right limit is 194. One badge with text 22 wide
// becomes 30 wide and reserves 36 with its gap, so the text may use 194 - 28 - 36 = 130.
NodeTableDelegate::NameLayout NodeTableDelegate::layoutName(const QRectF& rect, const FileNode& node,
                                                            const std::optional<QString>& location) {
    NameLayout layout;
    QFontMetricsF nameMetrics(nameFont());
    QFontMetricsF locationMetrics(locationFont());
    QFontMetricsF badgeMetrics(badgeFont());
    double x = rect.left() + padding;
    double right = rect.right() - padding;
    layout.icon = QRectF(x, rect.center().y() - iconFrame / 2, iconFrame, iconFrame);
    x += iconFrame + spacing;

    std::vector<NodeBadge> list = badges(node);
    double badgeHeight = badgeMetrics.height() + 2 * badgePadding.height();
    std::vector<double> badgeWidths;
    double badgesWidth = 0;
    // Each badge reserves its own width and the one gap before it, which is how the last loop
    // places them.
    for (const NodeBadge& badge : list) {
        badgeWidths.push_back(badgeMetrics.horizontalAdvance(badge.text) + 2 * badgePadding.width());
        badgesWidth += badgeWidths.back() + spacing;
    }
    // The text gives way to the badges, which keep their size.
    double available = std::max(0.0, right - x - badgesWidth);
    QString name = QString::fromStdString(node.displayName);
    layout.nameText = nameMetrics.elidedText(name, Qt::ElideMiddle, available);
    double textWidth = nameMetrics.horizontalAdvance(layout.nameText);
    double textHeight = nameMetrics.height();
    if (location) {
        // Cut at the head, so the end of the path, nearest the node, stays readable.
        layout.locationText = locationMetrics.elidedText(*location, Qt::ElideLeft, available);
        textWidth = std::max(textWidth, locationMetrics.horizontalAdvance(layout.locationText));
        textHeight += locationMetrics.height();
    }
    // Name and location are centred as one block; without a location the name line is centred
    // alone.
    double top = rect.center().y() - textHeight / 2;
    layout.name = QRectF(x, top, std::min(available, nameMetrics.horizontalAdvance(layout.nameText)),
                         nameMetrics.height());
    if (location)
        layout.location = QRectF(x, top + nameMetrics.height(), available, locationMetrics.height());
    // Badges follow the wider of the two lines instead of sitting at the cell's right edge. In the
    // 200-wide cell above, text 50 wide puts the badge at 84, and text filling its 130 puts it at
    // 164, where it ends exactly at 194.
    x += std::min(available, textWidth) + spacing;
    for (double width : badgeWidths) {
        layout.badges.emplace_back(x, rect.center().y() - badgeHeight / 2, width, badgeHeight);
        x += width + spacing;
    }
    return layout;
}

// The model is held by reference, so it must outlive the delegate.
NodeTableDelegate::NodeTableDelegate(NodeTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model) {}

void NodeTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // model_.node does no range check of its own, so an index past the model's rows has to stop
    // here, before the painter's state is saved.
    if (!index.isValid() || index.row() >= model_.rowCount())
        return;
    // The view uses one painter for many cells; without save and restore, this cell's font, pen
    // and antialiasing would carry over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF rect(option.rect);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, Theme::wash.color());
    const FileNode& node = model_.node(index.row());
    int column = index.column();
    if (column == NodeTableModel::name) {
        paintName(*painter, rect, node, model_.location(node));
    } else if (column == NodeTableModel::share) {
        // The share comes through fractionRole because the model gives that column no display
        // text.
        paintShare(*painter, rect, index.data(NodeTableModel::fractionRole).toDouble());
    } else {
        QString text = index.data(Qt::DisplayRole).toString();
        // These are the columns the model's TextAlignmentRole and headerData align right as well.
        // This painting doesn't consult that role, so a change has to be made in each place.
        bool trailing = column == NodeTableModel::primarySize || column == NodeTableModel::secondarySize ||
                        column == NodeTableModel::items;
        QFont font = figureFont();
        QRectF box = rect.adjusted(padding, 0, -padding, 0);
        painter->setFont(font);
        painter->setPen(column == NodeTableModel::primarySize ? Foreground::primary()
                                                              : Foreground::secondary());
        QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignVCenter | (trailing ? Qt::AlignRight : Qt::AlignLeft), shown);
    }
    painter->restore();
}

void NodeTableDelegate::paintName(QPainter& painter, const QRectF& rect, const FileNode& node,
                                  const std::optional<QString>& location) const {
    NameLayout layout = layoutName(rect, node, location);
    QColor iconColor = node.kind == NodeKind::directory ? Theme::accent.color() : Foreground::secondary();
    // The symbol's size follows the name font, and it is centred in the fixed icon frame, so names
    // line up whatever that size is.
    double edge = Icons::edge(nameFont());
    QRectF symbol(layout.icon.center().x() - edge / 2, layout.icon.center().y() - edge / 2, edge, edge);
    Icons::paint(painter, symbol, symbolName(node), iconColor);

    painter.setFont(nameFont());
    painter.setPen(node.flags.contains(NodeFlags::hidden) ? Foreground::secondary() : Foreground::primary());
    // The rectangle is just as wide as the measured text, so one more pixel leaves room for
    // rounding at the last glyph.
    painter.drawText(layout.name.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, layout.nameText);
    if (layout.location) {
        painter.setFont(locationFont());
        painter.setPen(Foreground::secondary());
        painter.drawText(*layout.location, Qt::AlignLeft | Qt::AlignVCenter, layout.locationText);
    }
    // badges(node) is asked again here; entry i belongs to rectangle i because layoutName went
    // through the same list in the same order.
    std::vector<NodeBadge> list = badges(node);
    painter.setFont(badgeFont());
    for (size_t i = 0; i < list.size() && i < layout.badges.size(); ++i) {
        QColor tint = color(list[i].tint);
        QColor wash = tint;
        // Scales the tint's own alpha rather than replacing it: an opaque tint gives a wash of
        // 0.15, one at 0.6 gives 0.09.
        wash.setAlphaF(tint.alphaF() * badgeOpacity);
        Shapes::fill(painter, layout.badges[i], badgeRadius, wash);
        painter.setPen(tint);
        painter.drawText(layout.badges[i], Qt::AlignCenter, list[i].text);
    }
}

// Rounding the top puts the bar on a whole pixel: a centre at 12.5 gives 9.5, drawn from 10. A
// cell 90 wide has a track of 78, and a share of 0.5 fills 39 of it. At a share of 0 only the
// track is drawn.
void NodeTableDelegate::paintShare(QPainter& painter, const QRectF& rect, double fraction) const {
    // The capacity bar's look, by its own rules, for a share of 1000.
    QRectF bar(rect.left() + padding, std::round(rect.center().y() - shareBarHeight / 2),
               std::max(0.0, rect.width() - 2 * padding), shareBarHeight);
    double share = CapacityBar::fraction(NodeTableModel::shareUsed(fraction), 1000);
    double radius = bar.height() / 2;
    Shapes::fill(painter, bar, radius, PlatformColor::faintTrack.color());
    if (share > 0)
        Shapes::fill(painter, QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), radius,
                     CapacityBar::fillColor(share, std::nullopt).color());
}

QSize NodeTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // An invalid index has column -1; the clamp turns it into 0 so that the array lookup stays in
    // range.
    int column = std::clamp(index.column(), 0, NodeTableModel::columnTotal - 1);
    return {NodeTableModel::columns[static_cast<size_t>(column)].idealWidth, 24};
}

bool NodeTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Other events, other columns and rows out of range go to the base class; from here on the
    // event is a tooltip request over a name cell.
    if (!event || event->type() != QEvent::ToolTip || !index.isValid() ||
        index.column() != NodeTableModel::name || index.row() >= model_.rowCount())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const FileNode& node = model_.node(index.row());
    NameLayout layout = layoutName(QRectF(option.rect), node, model_.location(node));
    std::vector<NodeBadge> list = badges(node);
    for (size_t i = 0; i < list.size() && i < layout.badges.size(); ++i)
        if (layout.badges[i].contains(event->pos())) {
            QToolTip::showText(event->globalPos(), list[i].help, view);
            return true;
        }
    // Over a name cell but off its badges, a tooltip left from a badge is taken down. Returning
    // true keeps the request from being handled further as unanswered.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace brevanto
