/*
 * Serves the comparison table from its own copy of the rows last handed to setComparison. That
 * call swaps the rows, the newer snapshot and the unit style together inside one model reset, so a
 * view cannot read a mix of old and new. Cells are written only when a view asks, through the
 * static text functions of ComparisonSection, so a change of unit style needs another
 * setComparison call.
 */
#include "Activity/ComparisonRows.h"

#include "Activity/ComparisonSection.h"
#include "Design/Theme.h"
#include "Overview/TableCells.h"

namespace brevanto {

void ComparisonRows::setComparison(const std::optional<SnapshotComparison>& comparison, ByteUnitStyle style) {
    beginResetModel();
    rows_ = comparison ? comparison->rows : std::vector<SnapshotComparison::Row>();
    newer_ = comparison ? comparison->newer : StorageSnapshot();
    // Only the title and the scope key of this copy are read, by ComparisonSection::relative, so
    // its entries need not be kept.
    newer_.entries.clear();
    style_ = style;
    endResetModel();
}

int ComparisonRows::rowCount(const QModelIndex& parent) const {
    // The rows have no children: a valid parent, meaning a cell, must report 0, or a view could
    // take the table for a tree.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ComparisonRows::columnCount(const QModelIndex& parent) const {
    // The last enumerator is no column but the number of those before it, 4 here, so it has to
    // stay last.
    return parent.isValid() ? 0 : static_cast<int>(Column::columns);
}

QVariant ComparisonRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const SnapshotComparison::Row& row = rows_[static_cast<size_t>(index.row())];
    auto column = static_cast<Column>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case folder:
            return ComparisonSection::relative(row.path, newer_);
        case before:
            return ComparisonSection::valueText(row.before, style_);
        case after:
            return ComparisonSection::valueText(row.after, style_);
        case change:
            return ComparisonSection::change(row, style_);
        case columns:
            break;
        }
        return {};
    case Qt::ToolTipRole:
        if (column == folder)
            return QString::fromStdString(row.path.displayString());
        return {};
    case Qt::FontRole:
        return column == folder ? TableCells::textFont() : TableCells::figureFont();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((column == folder ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (column == change) {
            // The sign alone picks the colour; a certain change of 0 stays in the secondary
            // colour.
            std::int64_t certain = row.certainChange();
            return certain > 0   ? PlatformColor::red.color()
                   : certain < 0 ? PlatformColor::green.color()
                                 : Foreground::secondary();
        }
        return {};
    default:
        return {};
    }
}

QVariant ComparisonRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section != folder);
    if (role != Qt::DisplayRole)
        return {};
    switch (static_cast<Column>(section)) {
    case folder:
        return QStringLiteral("Folder");
    case before:
        return QStringLiteral("Before");
    case after:
        return QStringLiteral("After");
    case change:
        return QStringLiteral("Change");
    case columns:
        break;
    }
    return {};
}

} // namespace brevanto
