#include "Monitor/MonitorTable.h"

#include "Monitor/StopButton.h"
#include "Overview/TableCells.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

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

/// The wheel over a table scrolls the table, and once it is at its end (or has nothing
/// to scroll), the page around it: the tables stand in a scrolling page, and what is
/// below them must stay within reach of the wheel. Which of the two a turn scrolls is
/// decided by where the table stands before it, never by whether the turn moved it: a
/// fraction of a notch may not move it yet, and rows made anew (the list refreshes every
/// few seconds) are laid out, and the table's scroll range set, only a moment later.
class WheelPassing final : public QObject {
public:
    explicit WheelPassing(QTableView& table)
        : QObject(&table)
        , table_(table) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (std::abs(delta.x()) > std::abs(delta.y()) || delta.y() == 0)
            return false; // sideways, or no turn at all: the table's own
        QScrollBar* own = table_.verticalScrollBar();
        // The range of rows not laid out yet is that of the rows before them.
        const int rowsEnd = std::max(0, table_.verticalHeader()->length() - table_.viewport()->height());
        if (own->maximum() != rowsEnd)
            table_.doItemsLayout();
        // A turn away from the user (a negative delta) scrolls toward the table's end.
        const bool atItsEnd = delta.y() < 0 ? own->value() >= own->maximum() : own->value() <= own->minimum();
        QAbstractScrollArea* page = atItsEnd ? this->page() : nullptr;
        QCoreApplication::sendEvent(page ? page->verticalScrollBar() : own, wheel);
        wheel->accept();
        return true;
    }

private:
    QAbstractScrollArea* page() const {
        for (QWidget* widget = table_.parentWidget(); widget; widget = widget->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
                return area;
        return nullptr;
    }

    QTableView& table_;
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
    table.viewport()->installEventFilter(new WheelPassing(table));
    QHeaderView* header = table.horizontalHeader();
    header->setMinimumSectionSize(std::ranges::min_element(columns, {}, &FittedColumn::minimum)->minimum);
    return new FittedColumns(*header, std::move(columns), filler);
}

} // namespace MonitorTable

} // namespace brevanto
