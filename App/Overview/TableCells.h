#pragma once
// What the tables of the overview and drives pages do alike: their text in the body
// style (figures in equal-width digits), one line per text; a capacity bar inside a
// cell, drawn by the Design library's own component; column titles inset as far as the
// cells' content, so that a right-aligned title and the left-aligned one beside it never
// run together; columns kept between their narrowest and widest.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVariant>
#include <span>

class QHeaderView;
class QPainter;
class QTableView;

namespace brevanto {

class CapacityBar;

namespace TableCells {

/// The inset of a cell's content, and of its column's title.
inline constexpr int padding = 6;

/// The text of the cells, and their figures.
QFont textFont();
QFont figureFont();

/// One line of `text` in `box`, vertically centred against its left or right edge, cut
/// short at `elide` when it does not fit.
void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment horizontal, Qt::TextElideMode elide = Qt::ElideRight);

/// A column title's alignment: at the trailing edge over right-aligned figures.
QVariant titleAlignment(bool trailing);

/// Draws `bar` (its figures already set) into `box`.
void paintBar(QPainter& painter, CapacityBar& bar, const QRect& box);

/// How wide a column may be made, and how wide it starts.
struct ColumnWidth {
    int minimum;
    int ideal;
    /// 0: no limit.
    int maximum = 0;
};

/// Sets up `table` as the pages show their lists: rows of `rowHeight` without a grid,
/// frame, row numbers or editing, scrolled by the pixel; titles inset as the cells are;
/// each column at its ideal width, and a column dragged past its limits brought back to
/// them.
void setUp(QTableView& table, int rowHeight, std::span<const ColumnWidth> widths);

} // namespace TableCells

} // namespace brevanto
