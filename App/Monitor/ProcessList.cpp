/*
 * Lays out the process section and links its picker and column titles to the monitor in both
 * directions. A choice or a click is written to the monitor, whose change signal then brings the
 * control back in line, so the monitor's state decides what the controls show. The table gets its
 * rows, already chosen and ordered, through ProcessTableModel.
 */
#include "Monitor/ProcessList.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Monitor/MonitorTable.h"
#include "Monitor/ProcessTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace brevanto {

namespace {

QString text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

ProcessList::ProcessList(AppModel& model, MonitorModel& monitor, QWidget* parent)
    : QWidget(parent)
    , monitor_(monitor)
    , show_(new QComboBox)
    , table_(new QTableView)
    , rows_(new ProcessTableModel(model, monitor, this))
    , caption_(new WrappedText(text(caption.shown()), Typography::font(TextStyle::caption),
                               TextColor::secondary())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new WrappedText(QStringLiteral("Processes"), Typography::font(TextStyle::headline)), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    // The second argument is the item's data, which is what setShowAllUsers receives. The order
    // counts as well, because the code below selects the items by index 0 and 1.
    show_->addItem(QStringLiteral("My Processes"), false);
    show_->addItem(QStringLiteral("All Processes"), true);
    show_->setAccessibleName(QStringLiteral("Show"));
    show_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Filling the picker moves its index from -1 to 0, and this line may move it to 1. Both happen
    // before the signal is connected, so building the widget writes nothing to the monitor.
    show_->setCurrentIndex(monitor_.showAllUsers() ? 1 : 0);
    connect(show_, &QComboBox::currentIndexChanged, this,
            [this](int index) { monitor_.setShowAllUsers(show_->itemData(index).toBool()); });
    // The two connections do not chase each other: setCurrentIndex emits nothing when the index is
    // already current.
    connect(&monitor_, &MonitorModel::showAllUsersChanged, this,
            [this] { show_->setCurrentIndex(monitor_.showAllUsers() ? 1 : 0); });
    header->addWidget(show_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    table_->setModel(rows_);
    table_->setMinimumHeight(tableMinimumHeight);
    MonitorTable::setUp(
        *table_, {{100, 200, 0}, {70, 70, 70}, {100, 240, 0}, {64, 64, 64}, {90, 90, 90}, {90, 90, 90}},
        ProcessTableModel::program, ProcessTableModel::stop, ProcessTableModel::program);
    QHeaderView* titles = table_->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    // The header moves its arrow to a clicked title by itself, so showSortOrder runs after each
    // click to restore what the monitor's order says.
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        if (std::optional<MonitorModel::SortKey> key = ProcessTableModel::sortKey(section))
            monitor_.setSortOrder(MonitorModel::clicked(monitor_.sortOrder(), *key));
        // A click on a title that does not sort leaves the arrow where it was.
        showSortOrder();
    });
    connect(&monitor_, &MonitorModel::sortOrderChanged, this, &ProcessList::showSortOrder);
    showSortOrder();
    column->addWidget(table_);
    column->addWidget(caption_);
}

void ProcessList::showSortOrder() {
    const std::vector<MonitorModel::SortComparator>& order = monitor_.sortOrder();
    QHeaderView* titles = table_->horizontalHeader();
    if (order.empty()) {
        // Section -1 takes the arrow away when there is no order to show.
        titles->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    // The order can hold several keys but the header has one arrow, so the first key gets it. With
    // cpu first and descending, the arrow stands on section 3 in descending order.
    titles->setSortIndicator(ProcessTableModel::column(order.front().key),
                             order.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace brevanto
