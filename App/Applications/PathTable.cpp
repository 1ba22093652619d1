/*
 * Keeps a sorted table's selection in step with a path held elsewhere. A user's pick goes out
 * through the binding's select(); after a reset, a sort or a change of the bound path,
 * restoreSelection() reads selected() and looks for the row with the same bytes. The restoring_
 * flag separates the two directions, so that selection changes made by the table itself are not
 * written back as if the user had made them.
 */
#include "Applications/PathTable.h"

#include "Applications/ApplicationSortModel.h"
#include "Design/FittedColumns.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <algorithm>

namespace brevanto {

PathTable::PathTable(QAbstractItemModel* rows, ApplicationSortModel* sorted, int pathRole,
                     std::span<const TableCells::ColumnWidth> widths, int flexible, int rowHeight,
                     QString emptyText, Binding binding, QWidget* parent)
    : QTableView(parent)
    , sorted_(sorted)
    , pathRole_(pathRole)
    , emptyText_(std::move(emptyText))
    , binding_(std::move(binding)) {
    // The table becomes the parent of both models and deletes them with itself.
    rows->setParent(this);
    sorted_->setParent(this);
    sorted_->setSourceModel(rows);
    setModel(sorted_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    TableCells::setUp(*this, rowHeight, {});

    QHeaderView* header = horizontalHeader();
    std::vector<FittedColumn> columns;
    // The header has one minimum for all its sections, so it must be the smallest of the columns'
    // own. Minimums of 160, 84 and 60 give 60; a larger value would stop the last column from
    // shrinking to its limit.
    int narrowest = widths.empty() ? 0 : widths.front().minimum;
    for (const TableCells::ColumnWidth& width : widths) {
        columns.push_back({width.minimum, width.ideal, width.maximum});
        narrowest = std::min(narrowest, width.minimum);
    }
    header->setMinimumSectionSize(narrowest);
    fitted_ = new FittedColumns(*header, std::move(columns), flexible);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    if (!sorted_->keys().empty())
        header->setSortIndicator(sorted_->keys().front().column, sorted_->keys().front().order);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // The sort model decides the direction, so the indicator is read back from its first key
        // instead of being worked out here.
        sorted_->sortBy(column);
        const ApplicationSortModel::Key& first = sorted_->keys().front();
        horizontalHeader()->setSortIndicator(first.column, first.order);
        restoreSelection();
    });

    // Raised before the old rows go and lowered by restoreSelection() once the sort model has been
    // reset, so that losing the rows does not clear the bound path. The connections come after
    // setModel(), which makes the selection model used below and lets the view handle the reset
    // first.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { restoring_ = true; });
    connect(sorted_, &QAbstractItemModel::modelReset, this, &PathTable::restoreSelection);
    connect(sorted_, &QAbstractItemModel::layoutChanged, this, &PathTable::restoreSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (restoring_)
            return;
        QModelIndexList picked = selectionModel()->selectedRows();
        if (picked.isEmpty())
            binding_.select(std::nullopt);
        else
            binding_.select(RawPath(picked.front().data(pathRole_).toByteArray().toStdString()));
    });
}

PathTable::~PathTable() = default;

std::vector<RawPath> PathTable::shownPaths() const {
    std::vector<RawPath> paths;
    for (int row = 0; row < sorted_->rowCount(); ++row)
        paths.emplace_back(sorted_->index(row, 0).data(pathRole_).toByteArray().toStdString());
    return paths;
}

void PathTable::restoreSelection() {
    restoring_ = true;
    const std::optional<RawPath> selected = binding_.selected();
    QModelIndex found;
    if (selected) {
        const QByteArray wanted = QByteArray::fromStdString(selected->bytes());
        for (int row = 0; row < sorted_->rowCount() && !found.isValid(); ++row)
            if (QModelIndex index = sorted_->index(row, 0); index.data(pathRole_).toByteArray() == wanted)
                found = index;
    }
    if (found.isValid()) {
        selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moves the current cell, from which the keyboard continues, without touching the
        // selection just made.
        selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
    } else {
        // The bound path is left as it is, so a row that a filter hides is selected again when it
        // returns.
        selectionModel()->clearSelection();
    }
    restoring_ = false;
}

void PathTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (sorted_->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setFont(Typography::font(TextStyle::body));
    painter.setPen(Foreground::secondary());
    painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText_);
}

} // namespace brevanto
