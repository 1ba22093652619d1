/*
 * Paints each cell by its column and measures the same content for the page that sizes the
 * columns. Both sides use the same fonts, gaps and symbol size, so a change to one of the paint
 * helpers needs the same change in contentWidth or rowHeight. The helpers set font and pen freely,
 * because paint saves the painter before calling them and restores it afterwards. One capacity bar
 * serves all rows and is given the row's figures just before it is drawn.
 */
#include "Drives/DrivesDelegate.h"

#include "Design/CapacityBar.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesTableModel.h"
#include "Overview/TableCells.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

using TableCells::drawLine;
using TableCells::figureFont;
using TableCells::textFont;

namespace {

QFont captionFont() {
    return Typography::font(TextStyle::caption);
}

} // namespace

// The figures 0 and 1 are placeholders; paintFree replaces them before the bar is drawn.
DrivesDelegate::DrivesDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , bar_(std::make_unique<CapacityBar>(0, 1, warnAbove)) {}

// Defined here, where CapacityBar is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
DrivesDelegate::~DrivesDelegate() = default;

// Adds 10 pixels to the name and path lines and rounds up. Line heights of 16 and 13 give 16 + 1 +
// 13 + 10 = 40; heights of 14 and 11 give 36, which the minimum raises to 38.
int DrivesDelegate::rowHeight() {
    double lines = QFontMetricsF(textFont()).height() + nameLineGap + QFontMetricsF(captionFont()).height();
    return std::max(minimumRowHeight, static_cast<int>(std::ceil(lines + 10)));
}

bool DrivesDelegate::wraps(int column) {
    return column == DrivesTableModel::format || column == DrivesTableModel::state ||
           column == DrivesTableModel::lastScan;
}

// Tries a break at each blank and keeps the smallest result, where a break costs the wider of its
// two halves and the blank itself counts for neither. A text 120 wide whose halves measure 35 and
// 82 needs 82. A text without blanks keeps its full width.
double DrivesDelegate::twoLineWidth(const QString& text, const QFont& font) {
    QFontMetricsF metrics(font);
    double narrowest = metrics.horizontalAdvance(text);
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1))
        narrowest = std::min(narrowest, std::max(metrics.horizontalAdvance(text.left(blank)),
                                                 metrics.horizontalAdvance(text.mid(blank + 1))));
    return narrowest;
}

double DrivesDelegate::contentWidth(int column, const QModelIndex& index) {
    QString text = index.data().toString();
    switch (column) {
    case DrivesTableModel::name: {
        QFont font = textFont();
        // The same symbol edge and gap as in paintName; the mount path is not measured, since it
        // may be elided.
        return Icons::edge(font, 1.2) + symbolGap + QFontMetricsF(font).horizontalAdvance(text);
    }
    case DrivesTableModel::capacity:
        return QFontMetricsF(figureFont()).horizontalAdvance(text);
    case DrivesTableModel::free:
        // Never narrower than the bar drawn under the figure, even for a short text.
        return std::max(barWidth, QFontMetricsF(figureFont()).horizontalAdvance(text));
    default:
        return wraps(column) ? twoLineWidth(text, textFont())
                             : QFontMetricsF(textFont()).horizontalAdvance(text);
    }
}

// The height is the same for every row, whatever the cell holds; only the width comes from the
// base class.
QSize DrivesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight()};
}

void DrivesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Fills the whole cell rectangle before the padding is taken off, so the fill runs unbroken
    // from column to column.
    if (option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(option.rect, Theme::wash.color());
    QRectF cell = QRectF(option.rect).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
    QString text = index.data().toString();
    switch (index.column()) {
    case DrivesTableModel::name:
        paintName(*painter, cell, index);
        break;
    case DrivesTableModel::kind:
        drawLine(*painter, cell, text, textFont(), Foreground::primary(), Qt::AlignLeft);
        break;
    case DrivesTableModel::format:
        paintLines(*painter, cell, text, Foreground::primary());
        break;
    case DrivesTableModel::capacity:
        drawLine(*painter, cell, text, figureFont(), Foreground::primary(), Qt::AlignRight);
        break;
    case DrivesTableModel::free:
        paintFree(*painter, cell, index);
        break;
    case DrivesTableModel::state:
    case DrivesTableModel::lastScan:
        paintLines(*painter, cell, text, Foreground::secondary());
        break;
    default:
        break;
    }
    painter->restore();
}

void DrivesDelegate::paintLines(QPainter& painter, const QRectF& cell, const QString& text,
                                const QColor& color) {
    QFont font = textFont();
    std::vector<WrappedText::Line> lines = WrappedText::wrap(text, font, cell.width(), wrappedLines);
    QFontMetricsF metrics(font);
    double y = cell.center().y() - metrics.height() * static_cast<double>(lines.size()) / 2;
    painter.setFont(font);
    painter.setPen(color);
    for (const WrappedText::Line& line : lines) {
        // Drawing at a point places the baseline there, so the ascent is added to the line's top.
        painter.drawText(QPointF(cell.left(), y + metrics.ascent()), line.text);
        y += metrics.height();
    }
}

void DrivesDelegate::paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    QFont font = textFont();
    double edge = Icons::edge(font, 1.2);
    QRectF symbol(cell.left(), cell.center().y() - edge / 2, edge, edge);
    Icons::paint(painter, symbol, index.data(DrivesTableModel::symbolRole).toString().toStdString(),
                 Foreground::secondary());

    QFontMetricsF name(font), path(captionFont());
    double x = symbol.right() + symbolGap;
    // A column narrower than the symbol and its gap would otherwise give a negative width.
    double width = std::max(0.0, cell.right() - x);
    // Name, gap and path are centred as one block, with the same heights that rowHeight adds up.
    double top = cell.center().y() - (name.height() + nameLineGap + path.height()) / 2;
    drawLine(painter, QRectF(x, top, width, name.height()), index.data().toString(), font,
             Foreground::primary(), Qt::AlignLeft);
    // Eliding in the middle keeps both the start and the end of the path readable.
    drawLine(painter, QRectF(x, top + name.height() + nameLineGap, width, path.height()),
             index.data(DrivesTableModel::mountPathRole).toString(), captionFont(), Foreground::secondary(),
             Qt::AlignLeft, Qt::ElideMiddle);
}

void DrivesDelegate::paintFree(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    QFontMetricsF figure(figureFont());
    // The bar's height counts even when no bar follows, so the figures stand at the same height in
    // every row.
    double top = cell.center().y() - (figure.height() + freeLineGap + barHeight) / 2;
    drawLine(painter, QRectF(cell.left(), top, cell.width(), figure.height()), index.data().toString(),
             figureFont(), Foreground::primary(), Qt::AlignRight);
    // No size, no share of it to show: a volume whose figures could not be read has no bar.
    if (index.data(DrivesTableModel::totalRole).toLongLong() <= 0)
        return;
    // The bar is shared by all rows, so its figures and reserve must both be set anew before each
    // painting, or it would show those of the row drawn before.
    bar_->setFigures(index.data(DrivesTableModel::usedRole).toLongLong(),
                     index.data(DrivesTableModel::totalRole).toLongLong());
    bar_->setReserved(index.data(DrivesTableModel::reservedRole).toLongLong());
    // In a column narrower than 60 the bar shrinks to the cell and stays aligned with its right
    // edge.
    double width = std::min(barWidth, cell.width());
    TableCells::paintBar(
        painter, *bar_,
        QRectF(cell.right() - width, top + figure.height() + freeLineGap, width, barHeight).toRect());
}

} // namespace brevanto
