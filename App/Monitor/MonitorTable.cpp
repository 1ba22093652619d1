#include "Monitor/MonitorTable.h"

#include "Monitor/StopButton.h"
#include "Overview/TableCells.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace brevanto {

namespace {

/// The cells' text, one line each, cut short in the middle in one column (paths) and at
/// their end elsewhere.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(std::optional<int> middleElided, QObject* parent)
        : QStyledItemDelegate(parent)
        , middleElided_(middleElided) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = index.column() == middleElided_ ? Qt::ElideMiddle : Qt::ElideRight;
        // No row is selected or current: the rows only show and offer their stop button.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

private:
    std::optional<int> middleElided_;
};

} // namespace

namespace MonitorTable {

FittedColumns* setUp(QTableView& table, std::vector<FittedColumn> columns, size_t filler, int stopColumn,
                     std::optional<int> middleElided) {
    TableCells::setUp(table, rowHeight, {});
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setMouseTracking(true);
    table.setIconSize({16, 16});
    table.setItemDelegate(new CellDelegate(middleElided, &table));
    table.setItemDelegateForColumn(stopColumn, new StopButtonDelegate(&table));
    QHeaderView* header = table.horizontalHeader();
    header->setMinimumSectionSize(std::ranges::min_element(columns, {}, &FittedColumn::minimum)->minimum);
    return new FittedColumns(*header, std::move(columns), filler);
}

} // namespace MonitorTable

} // namespace brevanto
