/*
 * Paints one table cell at a time for the live scan table. The view calls paint, which insets the
 * cell, picks a helper by the index's column and reads what it shows from the index through the
 * display text and the model's roles. The delegate keeps no state per row: the only members are
 * the function that supplies the spinner step and one capacity bar, refilled before each share
 * cell is drawn. Row height comes from the text font alone, so the rows are equally tall whatever
 * they hold.
 */
#include "Overview/LiveEntryDelegate.h"

#include "Design/CapacityBar.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Overview/ActivitySpinner.h"
#include "Overview/LiveEntriesModel.h"
#include "Overview/TableCells.h"
#include "StorageDomain/FileNode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

using TableCells::drawLine;
using TableCells::figureFont;
using TableCells::textFont;

namespace {

QFont noteFont() {
    return Typography::font(TextStyle::caption2);
}

} // namespace

// The bar's 0 and 1 are only starting figures, since paintShare sets the real ones before it
// draws.
LiveEntryDelegate::LiveEntryDelegate(std::function<int()> spinnerStep, QObject* parent)
    : QStyledItemDelegate(parent)
    , spinnerStep_(std::move(spinnerStep))
    , bar_(std::make_unique<CapacityBar>(0, 1)) {}

// Defined here, where CapacityBar is a complete type; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
LiveEntryDelegate::~LiveEntryDelegate() = default;

int LiveEntryDelegate::rowHeight() {
    // Rounding up keeps a fractional text height from being cut: a height of 15.2 gives 25.2 and
    // so a row of 26.
    return static_cast<int>(std::ceil(QFontMetricsF(textFont()).height() + 10));
}

QSize LiveEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only the width of the base class's hint is kept, so that sizeHint and rowHeight agree on the
    // height.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width(), rowHeight()};
}

void LiveEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The view uses the same painter for its other cells, so the render hint set here must be
    // undone by the restore at the end. A new case must leave the switch with break, not return,
    // to reach it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF cell = QRectF(option.rect).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
    switch (index.column()) {
    case LiveEntriesModel::name:
        paintName(*painter, cell, index);
        break;
    case LiveEntriesModel::size:
        drawLine(*painter, cell, index.data().toString(), figureFont(), Foreground::primary(),
                 Qt::AlignRight);
        break;
    case LiveEntriesModel::share:
        paintShare(*painter, cell, index);
        break;
    case LiveEntriesModel::items:
        drawLine(*painter, cell, index.data().toString(), figureFont(), Foreground::secondary(),
                 Qt::AlignRight);
        break;
    case LiveEntriesModel::status:
        paintStatus(*painter, cell, index);
        break;
    default:
        break;
    }
    painter->restore();
}

void LiveEntryDelegate::paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    bool folder = index.data(LiveEntriesModel::kindRole).toInt() == static_cast<int>(NodeKind::directory);
    QRectF symbol(cell.left(), cell.center().y() - symbolWidth / 2, symbolWidth, symbolWidth);
    Icons::paint(painter, symbol, folder ? "folder.fill" : "doc",
                 folder ? Theme::accent.color() : Foreground::secondary());

    double x = symbol.right() + nameGap;
    QString note;
    double noteWidth = 0;
    if (index.data(LiveEntriesModel::unreadableRole).toBool()) {
        note = QStringLiteral("No access");
        noteWidth = QFontMetricsF(noteFont()).horizontalAdvance(note);
    }
    // The note keeps its room; the name gives up its middle first.
    double nameRoom = std::max(0.0, cell.right() - x - (note.isEmpty() ? 0 : nameGap + noteWidth));
    // Example for the room above: with x at 32, the cell's right edge at 300 and a note 50 wide,
    // the name gets 300 - 32 - (6 + 50) = 212. In a very narrow cell the room stops at 0 instead
    // of going negative.
    QFontMetricsF metrics(textFont());
    QString name = metrics.elidedText(index.data().toString(), Qt::ElideMiddle, nameRoom);
    // The note follows the name as drawn, not the end of the name's room, so a short name has its
    // note right beside it. The minimum keeps the note's start in place should the shortened text
    // measure wider than its room.
    double nameWidth = std::min(nameRoom, metrics.horizontalAdvance(name));
    drawLine(painter, QRectF(x, cell.top(), nameRoom, cell.height()), name, textFont(), Foreground::primary(),
             Qt::AlignLeft);
    if (!note.isEmpty())
        drawLine(painter, QRectF(x + nameWidth + nameGap, cell.top(), noteWidth + 1, cell.height()), note,
                 noteFont(), PlatformColor::orange.color(), Qt::AlignLeft);
}

void LiveEntryDelegate::paintShare(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    // The one bar serves all rows, so its figures must be set right before it is painted;
    // otherwise the cell would show the share of the row drawn before it.
    bar_->setFigures(index.data(LiveEntriesModel::usedRole).toLongLong(),
                     index.data(LiveEntriesModel::totalRole).toLongLong());
    TableCells::paintBar(
        painter, *bar_,
        QRectF(cell.left(), cell.center().y() - shareHeight / 2, cell.width(), shareHeight).toRect());
}

void LiveEntryDelegate::paintStatus(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    QColor color = Foreground::secondary();
    auto state = static_cast<LiveEntriesModel::State>(index.data(LiveEntriesModel::stateRole).toInt());
    bool measuring = state == LiveEntriesModel::State::measuring;
    // The spinner and the symbols have different sizes. The text starts after this edge, so its
    // left position depends on the state.
    double edge = measuring ? ActivitySpinner::miniEdge : Icons::edge(textFont());
    QRectF image(cell.left(), cell.center().y() - edge / 2, edge, edge);
    switch (state) {
    case LiveEntriesModel::State::done:
        Icons::paint(painter, image, "checkmark.circle", color);
        break;
    case LiveEntriesModel::State::measuring:
        // An empty step function is allowed and draws the spinner at step 0.
        ActivitySpinner::paint(painter, image, spinnerStep_ ? spinnerStep_() : 0, color);
        break;
    case LiveEntriesModel::State::stopped:
        Icons::paint(painter, image, "stop.circle", color);
        break;
    case LiveEntriesModel::State::notMeasured:
        Icons::paint(painter, image, "circle.dashed", color);
        break;
    }
    double x = image.right() + statusGap;
    drawLine(painter, QRectF(x, cell.top(), std::max(0.0, cell.right() - x), cell.height()),
             index.data().toString(), textFont(), color, Qt::AlignLeft);
}

} // namespace brevanto
