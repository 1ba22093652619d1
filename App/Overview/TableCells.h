#pragma once
// What the tables of the overview and drives pages draw alike: a capacity bar inside a
// cell, drawn by the design system's own component, and column titles inset as far as
// the cells' content, so that a right-aligned title and the left-aligned one beside it
// never run together.

#include <QProxyStyle>
#include <QRect>

class QHeaderView;
class QPainter;

namespace brevanto {

class CapacityBar;

namespace TableCells {

/// The inset of a cell's content, and of its column's title.
inline constexpr int padding = 6;

/// Draws `bar` (its figures already set) into `box`.
void paintBar(QPainter& painter, CapacityBar& bar, const QRect& box);

/// Gives `header` the titles' inset.
void insetTitles(QHeaderView& header);

} // namespace TableCells

} // namespace brevanto
