#pragma once
// What the tables of the overview and drives pages do alike: a capacity bar inside a
// cell, drawn by the design system's own component; column titles inset as far as the
// cells' content, so that a right-aligned title and the left-aligned one beside it never
// run together; columns kept between their narrowest and widest.

#include <QProxyStyle>
#include <QRect>
#include <span>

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

/// How wide a column may be made, and how wide it starts.
struct ColumnWidth {
    int minimum;
    int ideal;
    /// 0: no limit.
    int maximum = 0;
};

/// Sets each column of `header` to its ideal width and brings a column dragged past its
/// limits back to them.
void applyWidths(QHeaderView& header, std::span<const ColumnWidth> widths);

} // namespace TableCells

} // namespace brevanto
