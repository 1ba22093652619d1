/*
 * Paints the application table's cells and answers hovering over the two marks of the name cell.
 * Painting and hovering both take their rectangles from one layout function, worked out afresh
 * from the cell and the index, so a mark's tooltip appears where the mark is drawn. Nothing is
 * kept between calls: what a row shows comes from the model's roles. The row height depends on the
 * fonts alone, so it is the same for each index.
 */
#include "Applications/AppNameCell.h"

#include "Applications/ApplicationRows.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Overview/TableCells.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace brevanto {

using TableCells::drawLine;

namespace {

QFont captionFont() {
    return Typography::font(TextStyle::caption);
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct NameLayout {
    QRectF icon;
    QRectF name;
    QRectF running; // empty unless it runs
    QRectF lock;    // empty unless protected
    QRectF caption;
};

// Places the parts from left to right; `cell` comes with its padding already taken off. In a cell
// 200 wide the icon takes 22 and the gap 8, which leaves 170 for text. With a running dot (4 + 6)
// the name may be at most 160 wide, and the dot starts 4 after the end of the name as laid out.
NameLayout layoutOf(const QRectF& cell, const QModelIndex& index) {
    NameLayout l;
    const QFont font = TableCells::textFont();
    const QFontMetricsF nameMetrics(font), captionMetrics(captionFont());
    l.icon = QRectF(cell.left(), cell.center().y() - AppNameCell::iconEdge / 2, AppNameCell::iconEdge,
                    AppNameCell::iconEdge);
    const double x = l.icon.right() + AppNameCell::spacing;
    const double width = std::max(0.0, cell.right() - x);
    // The two text lines and the 1 between them are centred as one block, on the same middle as
    // the icon.
    const double top = cell.center().y() - (nameMetrics.height() + 1 + captionMetrics.height()) / 2;
    const bool running = index.data(ApplicationRows::runningRole).toBool();
    const bool locked = index.data(ApplicationRows::protectedRole).toBool();
    const double lockEdge = Icons::edge(captionFont(), 0.9);
    // Room for the marks is taken off before the name gets its width, so a long name gives way to
    // the dot and the lock.
    double marks = (running ? AppNameCell::markSpacing + AppNameCell::runningDot : 0) +
                   (locked ? AppNameCell::markSpacing + lockEdge : 0);
    const double nameWidth =
        std::min(nameMetrics.horizontalAdvance(index.data().toString()), std::max(0.0, width - marks));
    l.name = QRectF(x, top, nameWidth, nameMetrics.height());
    double markX = l.name.right();
    if (running) {
        markX += AppNameCell::markSpacing;
        l.running = QRectF(markX, l.name.center().y() - AppNameCell::runningDot / 2, AppNameCell::runningDot,
                           AppNameCell::runningDot);
        markX = l.running.right();
    }
    if (locked) {
        markX += AppNameCell::markSpacing;
        l.lock = QRectF(markX, l.name.center().y() - lockEdge / 2, lockEdge, lockEdge);
    }
    // The caption runs on under the marks, so it gets the whole text width.
    l.caption = QRectF(x, l.name.bottom() + 1, width, captionMetrics.height());
    return l;
}

} // namespace

int AppNameCell::rowHeight() {
    const double lines =
        QFontMetricsF(TableCells::textFont()).height() + 1 + QFontMetricsF(captionFont()).height();
    // At least 34: the icon and 12 of air. Text lines of 17 and 14 with the 1 between them make
    // 32, hence a row of 44.
    return std::max(static_cast<int>(iconEdge) + 12, static_cast<int>(std::ceil(lines + 12)));
}

QSize AppNameCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight()};
}

void AppNameCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(option.rect, Theme::wash.color());
    // helpEvent() must inset the cell by the same padding, or its hit areas would drift from the
    // marks drawn here.
    const QRectF cell = QRectF(option.rect).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
    if (index.column() == ApplicationRows::name) {
        paintName(*painter, cell, index);
    } else {
        const bool secondary = index.data(ApplicationRows::secondaryRole).toBool();
        drawLine(*painter, cell, index.data().toString(), TableCells::figureFont(),
                 secondary ? Foreground::secondary() : Foreground::primary(), Qt::AlignRight);
    }
    painter->restore();
}

void AppNameCell::paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const {
    const NameLayout l = layoutOf(cell, index);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // Without an icon its place stays blank: the layout reserves it either way, so the names stay
    // aligned down the column.
    if (!icon.isNull())
        icon.paint(&painter, l.icon.toRect());
    drawLine(painter, l.name, index.data().toString(), TableCells::textFont(), Foreground::primary(),
             Qt::AlignLeft);
    if (!l.running.isEmpty())
        Icons::paint(painter, l.running, "circle.fill", PlatformColor::green.color());
    if (!l.lock.isEmpty())
        Icons::paint(painter, l.lock, "lock.fill", Foreground::secondary());

    const QString support = index.data(ApplicationRows::supportRole).toString();
    const QString subtitle = index.data(ApplicationRows::subtitleRole).toString();
    const QFont caption = captionFont();
    const QFontMetricsF metrics(caption);
    QRectF box = l.caption;
    // The support text may take the whole line; the subtitle gets what is left. In a line from 0
    // to 170, support text 60 wide puts the subtitle at 66. At 168 wide the start is held at 170,
    // no width is left and the subtitle is not drawn.
    if (!support.isEmpty()) {
        const double width = std::min(metrics.horizontalAdvance(support), box.width());
        drawLine(painter, QRectF(box.left(), box.top(), width, box.height()), support, caption,
                 Theme::accent.color(), Qt::AlignLeft, Qt::ElideMiddle);
        box.setLeft(std::min(box.right(), box.left() + width + lineSpacing));
    }
    if (!subtitle.isEmpty() && box.width() > 0)
        drawLine(painter, box, subtitle, caption, Foreground::secondary(), Qt::AlignLeft, Qt::ElideMiddle);
}

bool AppNameCell::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    if (event && index.column() == ApplicationRows::name) {
        const QRectF cell = QRectF(option.rect).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
        const NameLayout l = layoutOf(cell, index);
        const QPointF at = event->pos();
        // The dot is 6 wide, so 2 more on each side make a target of 10.
        if (l.running.adjusted(-2, -2, 2, 2).contains(at)) {
            QToolTip::showText(event->globalPos(), text(ApplicationRows::runningLabel), view);
            return true;
        }
        if (l.lock.adjusted(-2, -2, 2, 2).contains(at)) {
            QToolTip::showText(event->globalPos(), text(ApplicationRows::protectedLabel.shown()), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace brevanto
