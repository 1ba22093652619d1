#pragma once
// What the application table and the leftovers table share: rows sorted by the page's
// sort model, columns fitted to the width within their limits, a click on a title making
// that column the first sort key, single selection bound to a path the page model keeps
// (and kept across every rebuild of the rows), and a line over an empty list.

#include "Overview/TableCells.h"
#include "StorageDomain/RawPath.h"

#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace brevanto {

class ApplicationSortModel;
class FittedColumns;

class PathTable : public QTableView {
    Q_OBJECT

public:
    struct Binding {
        std::function<std::optional<RawPath>()> selected;
        std::function<void(std::optional<RawPath>)> select;
    };

    /// The rows in the order shown, by the path each row gives under `pathRole`.
    std::vector<RawPath> shownPaths() const;
    ApplicationSortModel* sorted() const { return sorted_; }

protected:
    /// `rows` and `sorted` are the table's own; `flexible` takes what the others leave.
    PathTable(QAbstractItemModel* rows, ApplicationSortModel* sorted, int pathRole,
              std::span<const TableCells::ColumnWidth> widths, int flexible, int rowHeight, QString emptyText,
              Binding binding, QWidget* parent);
    ~PathTable() override;

    /// Selects the row of the bound path, or none.
    void restoreSelection();
    void paintEvent(QPaintEvent* event) override;

private:
    ApplicationSortModel* sorted_;
    int pathRole_;
    QString emptyText_;
    Binding binding_;
    FittedColumns* fitted_ = nullptr;
    bool restoring_ = false;
};

} // namespace brevanto
