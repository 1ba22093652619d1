#pragma once
// The node table's item model over the explorer's rows: one row per node, in the
// explorer's order, and seven columns. Nothing is copied or computed ahead: a cell's
// text is made when the view asks for it, which it does only for the cells it paints.
// A page the explorer appends comes in as inserted rows (the view keeps its scroll and
// selection); any other change of the list resets the model.
//
// The model never sorts: a click on a header writes the explorer's table sort order,
// and the explorer reloads its rows in the index's order for it.

#include "Explorer/ExplorerModel.h"
#include "Explorer/ExplorerRecords.h"

#include <QAbstractTableModel>
#include <array>
#include <optional>
#include <vector>

namespace brevanto {

class AppModel;

class NodeTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column : int { name, primarySize, kind, share, secondarySize, items, modified };
    static constexpr int columnTotal = 7;

    enum Role : int {
        /// The node's identifier (qlonglong).
        nodeIDRole = Qt::UserRole + 1,
        /// The node's share, 0 to 1 (double).
        fractionRole,
        /// The display path of the node's folder, for search results; absent otherwise.
        locationRole,
    };

    /// How a column is laid out and customised.
    struct ColumnSpec {
        /// The identifier of a column the user can hide and move; empty for Name, which
        /// is always shown.
        std::string_view customizationID;
        int minimumWidth;
        int idealWidth;
        std::optional<int> maximumWidth;
        bool shownByDefault;
    };
    static constexpr std::array<ColumnSpec, columnTotal> columns{{
        {"", 145, 220, std::nullopt, true},
        {"primarySize", 108, 112, 140, true},
        {"kind", 48, 72, 105, true},
        {"share", 60, 90, 160, true},
        {"secondarySize", 70, 90, std::nullopt, false},
        {"items", 50, 70, std::nullopt, false},
        {"modified", 80, 100, std::nullopt, false},
    }};

    explicit NodeTableModel(AppModel& app, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    ExplorerModel& explorer() const { return explorer_; }
    AppModel& app() const { return app_; }
    /// The node of a row shown now.
    const FileNode& node(int row) const { return explorer_.rows()[static_cast<size_t>(row)]; }
    /// The identifiers of the rows, in order.
    const std::vector<int64_t>& rowIDs() const { return ids_; }

    /// "Name", the size the metric names, "Kind", "Share", the other size, "Items", "Modified".
    static QString header(int column, SizeMetric metric);
    /// The sort key of the primary size column, and of the other size column.
    static SortKeyPath primaryKey(SizeMetric metric);
    static SortKeyPath secondaryKey(SizeMetric metric);
    /// The key a column sorts by; none for Share.
    static std::optional<SortKeyPath> sortKey(int column, SizeMetric metric);
    /// The column whose key is the first of `order`.
    static std::optional<int> sortedColumn(const std::vector<SortComparator>& order, SizeMetric metric);
    /// A click on a column's header: the same column turns its direction round, another
    /// one sorts in its key's own direction. Share does nothing.
    void clickHeader(int column);

    /// The display path of the node's folder, for search and All Files results.
    std::optional<QString> location(const FileNode& node) const;
    /// What the share bar fills of 1000: the fraction × 1000, truncated.
    static int64_t shareUsed(double fraction);
    /// "<fraction × 100, halves away from zero> percent".
    static QString shareLabel(double fraction);
    /// The folder's item count with grouping; "—" for anything else.
    static QString itemsText(const FileNode& node);
    /// The modification date, months abbreviated; "—" without one.
    static QString modifiedText(const FileNode& node);

private:
    void syncRows();
    void columnsChanged(int first, int last);

    AppModel& app_;
    ExplorerModel& explorer_;
    /// The identifiers of the rows the view knows of; an append is told as such only
    /// when the explorer's rows start with them.
    std::vector<int64_t> ids_;
};

} // namespace brevanto
