#include "Applications/ApplicationTable.h"

#include "Applications/AppNameCell.h"
#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationSortModel.h"
#include "Design/FittedColumns.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Overview/TableCells.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <array>

namespace brevanto {

namespace {

constexpr std::array<TableCells::ColumnWidth, 2> columnWidths{{{160, 260}, {64, 80, 110}}};

} // namespace

ApplicationTable::ApplicationTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent)
    : QTableView(parent)
    , model_(model) {
    setObjectName(QStringLiteral("applications.table"));
    setAccessibleName(QStringLiteral("Applications"));
    rows_ = new ApplicationRows(model_, unitStyle, this);
    sorted_ = new ApplicationSortModel(this);
    sorted_->setSourceModel(rows_);
    setModel(sorted_);
    setItemDelegate(new AppNameCell(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    TableCells::setUp(*this, AppNameCell::rowHeight(), {});

    QHeaderView* header = horizontalHeader();
    std::vector<FittedColumn> columns;
    for (const TableCells::ColumnWidth& width : columnWidths)
        columns.push_back({width.minimum, width.ideal, width.maximum});
    header->setMinimumSectionSize(columnWidths[1].minimum);
    fitted_ = new FittedColumns(*header, std::move(columns), ApplicationRows::name);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(ApplicationRows::size, Qt::DescendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        sorted_->sortBy(column);
        const ApplicationSortModel::Key& first = sorted_->keys().front();
        horizontalHeader()->setSortIndicator(first.column, first.order);
        restoreSelection();
    });

    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { restoring_ = true; });
    connect(sorted_, &QAbstractItemModel::modelReset, this, &ApplicationTable::restoreSelection);
    connect(sorted_, &QAbstractItemModel::layoutChanged, this, &ApplicationTable::restoreSelection);
    connect(&model_, &ApplicationsModel::selectedAppChanged, this, &ApplicationTable::restoreSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (restoring_)
            return;
        QModelIndexList picked = selectionModel()->selectedRows();
        if (picked.isEmpty())
            model_.setSelectedApp(std::nullopt);
        else
            model_.setSelectedApp(
                RawPath(picked.front().data(ApplicationRows::pathRole).toByteArray().toStdString()));
    });
    restoreSelection();
}

ApplicationTable::~ApplicationTable() = default;

void ApplicationTable::setUnitStyle(ByteUnitStyle style) {
    rows_->setUnitStyle(style);
}

std::vector<RawPath> ApplicationTable::shownPaths() const {
    std::vector<RawPath> paths;
    for (int row = 0; row < sorted_->rowCount(); ++row)
        paths.emplace_back(
            sorted_->index(row, 0).data(ApplicationRows::pathRole).toByteArray().toStdString());
    return paths;
}

void ApplicationTable::restoreSelection() {
    restoring_ = true;
    const std::optional<RawPath>& selected = model_.selectedApp();
    QModelIndex found;
    if (selected) {
        const QByteArray wanted = QByteArray::fromStdString(selected->bytes());
        for (int row = 0; row < sorted_->rowCount() && !found.isValid(); ++row)
            if (QModelIndex index = sorted_->index(row, 0);
                index.data(ApplicationRows::pathRole).toByteArray() == wanted)
                found = index;
    }
    if (found.isValid()) {
        selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearSelection();
    }
    restoring_ = false;
}

void ApplicationTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (sorted_->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setFont(Typography::font(TextStyle::body));
    painter.setPen(Foreground::secondary());
    painter.drawText(viewport()->rect(), Qt::AlignCenter,
                     QString::fromUtf8(emptyText.data(), static_cast<qsizetype>(emptyText.size())));
}

} // namespace brevanto
