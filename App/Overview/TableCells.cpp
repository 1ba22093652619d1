/*
 * Supplies the fonts, the one-line text, the bar drawing and the header behaviour that tables
 * share. The drawing functions keep nothing between calls, though drawLine leaves its font and pen
 * set on the caller's painter. setUp configures a view once and leaves a handler on its header,
 * which goes on correcting column widths for as long as the header lives.
 */
#include "Overview/TableCells.h"

#include "Design/CapacityBar.h"
#include "Design/HeaderStyle.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace brevanto::TableCells {

QFont textFont() {
    return Typography::font(TextStyle::body);
}

QFont figureFont() {
    return Typography::font(TextStyle::body, true);
}

void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment horizontal, Qt::TextElideMode elide) {
    painter.setFont(font);
    painter.setPen(color);
    QString shown = QFontMetricsF(font).elidedText(text, elide, box.width());
    painter.drawText(box, static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

QVariant titleAlignment(bool trailing) {
    return QVariant::fromValue((trailing ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void paintBar(QPainter& painter, CapacityBar& bar, const QRect& box) {
    if (box.isEmpty())
        return;
    // Drawn through an image of its own: a widget drawn straight onto the painter of
    // another widget's paint event lands out of place.
    double ratio = painter.device()->devicePixelRatioF();
    bar.resize(box.size());
    // The image is sized in device pixels and then told the ratio: at ratio 2, a box of 100 × 20
    // gets 200 × 40 pixels and still covers 100 × 20 on the painter.
    QPixmap image(box.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so the transparent fill shows wherever
    // the bar does not paint.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawPixmap(box.topLeft(), image);
}

void setUp(QTableView& table, int rowHeight, std::span<const ColumnWidth> widths) {
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setShowGrid(false);
    table.setWordWrap(false);
    table.setFrameShape(QFrame::NoFrame);
    table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);

    QHeaderView& header = *table.horizontalHeader();
    header.setHighlightSections(false);
    HeaderStyle::install(header, padding);
    if (widths.empty())
        return;
    // The header has a single minimum for all columns, so it gets the smallest; the handler below
    // applies each column's own.
    header.setMinimumSectionSize(std::ranges::min_element(widths, {}, &ColumnWidth::minimum)->minimum);
    for (size_t column = 0; column < widths.size(); ++column)
        header.resizeSection(static_cast<int>(column), widths[column].ideal);
    // Copied, because the span's array may be gone when a column is dragged later.
    std::vector<ColumnWidth> limits(widths.begin(), widths.end());
    QObject::connect(&header, &QHeaderView::sectionResized, &header,
                     [&header, limits](int column, int, int size) {
                         if (column < 0 || static_cast<size_t>(column) >= limits.size() ||
                             header.sectionResizeMode(column) != QHeaderView::Interactive)
                             return;
                         const ColumnWidth& width = limits[static_cast<size_t>(column)];
                         int clamped = std::max(size, width.minimum);
                         if (width.maximum > 0)
                             clamped = std::min(clamped, width.maximum);
                         // This emits sectionResized again; the second call finds the size already
                         // within limits and stops.
                         if (clamped != size)
                             header.resizeSection(column, clamped);
                     });
}

} // namespace brevanto::TableCells
