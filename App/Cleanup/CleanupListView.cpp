/*
 * Sets up a frameless list with rows of varying height and gives the delegates that draw its rows
 * a common look and common item data. The height and painting helpers are static and depend only
 * on their arguments and the theme, so the history page's job rows can use the focus frame too.
 * Copy goes through pathRole, which labelData() answers and keyPressEvent() reads from the current
 * row.
 */
#include "Cleanup/CleanupListView.h"

#include "Cleanup/ItemLabel.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace brevanto {

namespace {

QFont headerFont() {
    return Typography::font(TextStyle::callout, QFont::DemiBold);
}

} // namespace

CleanupListView::CleanupListView(QWidget* parent)
    : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    // Without selection there is still a current row, which the keyboard moves and Copy reads.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // Without tracking, mouse moves would arrive only while a button is held.
    setMouseTracking(true);
    verticalScrollBar()->setSingleStep(24);
    // The rows lie on the sheet's own surface.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QVariant CleanupListView::labelData(const ItemLabel& label, int role) {
    switch (role) {
    case Qt::DisplayRole:
        return label.name();
    case Qt::ToolTipRole:
    case pathRole:
        return label.pathText();
    case Qt::AccessibleDescriptionRole: {
        // Details "A" and "B" are joined as "A. B"; an item without details gives an empty string.
        QStringList lines;
        for (const ItemLabel::Detail& detail : label.details())
            lines.push_back(detail.text);
        return lines.join(QStringLiteral(". "));
    }
    default:
        return {};
    }
}

// Must name the same roles that labelData() answers; a role added to one belongs in the other.
bool CleanupListView::isLabelRole(int role) {
    return role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole ||
           role == pathRole;
}

double CleanupListView::rowWidth() const {
    return viewport()->width();
}

// With a font 16 high, the first header takes 5 + 16 + 5 = 26 and later ones 10 + 16 + 5 = 31.
// paintHeader() must start its text at the same offset.
double CleanupListView::headerHeight(bool first) {
    return (first ? verticalInset : headerGap) + QFontMetricsF(headerFont()).height() + verticalInset;
}

void CleanupListView::paintHeader(QPainter& painter, const QRectF& row, const QString& title, bool first) {
    painter.save();
    const QFont font = headerFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Foreground::secondary());
    const double top = row.top() + (first ? verticalInset : headerGap);
    painter.drawText(QPointF(row.left() + horizontalInset, top + metrics.ascent()),
                     metrics.elidedText(title, Qt::ElideRight, row.width() - 2 * horizontalInset));
    painter.restore();
}

void CleanupListView::paintSeparator(QPainter& painter, const QRectF& row) {
    painter.save();
    painter.setPen(QPen(Theme::hairline.color(), 1));
    // Half a pixel up centres the line in the row's last pixel: for a row from 0 to 40 it lies at
    // 39.5 and covers 39 to 40.
    const double y = row.bottom() - 0.5;
    painter.drawLine(QPointF(row.left() + horizontalInset, y), QPointF(row.right() - horizontalInset, y));
    painter.restore();
}

void CleanupListView::paintFocus(QPainter& painter, const QRectF& row) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent.color(0.6), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(row.adjusted(4, 1.5, -4, -1.5), 6, 6);
    painter.restore();
}

void CleanupListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        const QString path = currentIndex().data(pathRole).toString();
        if (!path.isEmpty())
            QApplication::clipboard()->setText(path);
        // Accepted even when there is no path to copy. Passed on, the key would reach the base
        // class, which copies the row's displayed text.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace brevanto
