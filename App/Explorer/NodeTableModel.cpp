/*
 * Presents the explorer's rows to a Qt view, making each cell's value from the explorer and the
 * app when data is called. The only row state kept here is `ids_`, the list the view has been told
 * of: it gives rowCount, and syncRows compares it with the explorer's rows to choose between an
 * insertion, a refresh and a reset. The other signals become dataChanged for the columns they
 * affect. Control flows back through clickHeader, which only writes the sort order to the
 * explorer; the rows change here when rowsChanged arrives.
 */
#include "Explorer/NodeTableModel.h"

#include "Design/DateFormatting.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/NodePresentation.h"
#include "Model/AppModel.h"
#include "StorageIndex/KindLabel.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

const QString dash = QStringLiteral("\u2014");

QString sizeHeader(SizeMetric metric) {
    return metric == SizeMetric::allocated ? QStringLiteral("Size on disk") : QStringLiteral("File size");
}

// There are just two metrics to swap between, so the two size columns never show the same one.
SizeMetric other(SizeMetric metric) {
    return metric == SizeMetric::allocated ? SizeMetric::logical : SizeMetric::allocated;
}

} // namespace

NodeTableModel::NodeTableModel(AppModel& app, QObject* parent)
    : QAbstractTableModel(parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    // Filled before the signals are connected, so the first rowsChanged is compared with the rows
    // that were there at the start.
    for (const FileNode& node : explorer_.rows())
        ids_.push_back(node.id);
    connect(&explorer_, &ExplorerModel::rowsChanged, this, &NodeTableModel::syncRows);
    // The two size columns trade metrics, so their headers change along with the cells.
    connect(&app_, &AppModel::metricChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, columnTotal - 1);
        columnsChanged(0, columnTotal - 1);
    });
    // dataChanged describes one unbroken range, so the Kind and Share columns between the two
    // sizes are refreshed too.
    connect(&app_, &AppModel::unitStyleChanged, this, [this] { columnsChanged(primarySize, secondarySize); });
    // A stopped scan says which folders it never reached.
    connect(&app_, &AppModel::sessionChanged, this, [this] { columnsChanged(primarySize, primarySize); });
    connect(&explorer_, &ExplorerModel::locationsChanged, this, [this] { columnsChanged(name, name); });
    // Everything a row's share depends on.
    using Signal = void (ExplorerModel::*)();
    for (Signal signal :
         {Signal(&ExplorerModel::trailChanged), Signal(&ExplorerModel::modeChanged),
          Signal(&ExplorerModel::searchTextChanged), Signal(&ExplorerModel::findFilterChanged),
          Signal(&ExplorerModel::largestVisibleSizeChanged), Signal(&ExplorerModel::metricChanged)})
        connect(&explorer_, signal, this, [this] { columnsChanged(share, share); });
}

// With `ids_` holding 1, 2: rows 1, 2, 3 insert row 2; rows 1, 2 only refresh the cells; rows 2, 1
// or just 1 reset the model. An empty `ids_` is a prefix of anything, so the first rows come in as
// an insertion.
void NodeTableModel::syncRows() {
    const std::vector<FileNode>& rows = explorer_.rows();
    size_t shown = ids_.size();
    // The length is tested first because std::equal reads as many rows as `ids_` has, and would
    // run past the end of a shorter list.
    bool prefix =
        rows.size() >= shown && std::equal(ids_.begin(), ids_.end(), rows.begin(),
                                           [](int64_t id, const FileNode& node) { return id == node.id; });
    if (prefix && rows.size() > shown) {
        // A page appended: the rows the view has stay where they are.
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(rows.size()) - 1);
        // `ids_` must grow between beginInsertRows and endInsertRows, since rowCount answers from
        // it and the view expects the new count once the insertion ends.
        for (size_t i = shown; i < rows.size(); ++i)
            ids_.push_back(rows[i].id);
        endInsertRows();
        // The rows already shown may have new values as well, so their cells are refreshed; when
        // there were none, the insertion is enough.
        if (shown > 0)
            columnsChanged(0, columnTotal - 1);
        return;
    }
    if (prefix) {
        // The same nodes, measured again: only the cells change.
        if (shown > 0)
            columnsChanged(0, columnTotal - 1);
        return;
    }
    beginResetModel();
    ids_.clear();
    ids_.reserve(rows.size());
    for (const FileNode& node : rows)
        ids_.push_back(node.id);
    endResetModel();
}

void NodeTableModel::columnsChanged(int first, int last) {
    // With no rows the last index would be row -1, which is invalid, and dataChanged needs a valid
    // range.
    if (ids_.empty())
        return;
    emit dataChanged(index(0, first), index(static_cast<int>(ids_.size()) - 1, last));
}

// A valid parent is a cell, and cells have no children: the table is flat.
int NodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int NodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

QVariant NodeTableModel::data(const QModelIndex& index, int role) const {
    // Checked against the explorer's own rows, not `ids_`, because node reads from them, and they
    // may already be shorter when the view asks before syncRows has run.
    if (!index.isValid() || index.row() >= static_cast<int>(explorer_.rows().size()))
        return {};
    const FileNode& row = node(index.row());
    SizeMetric metric = app_.metric();
    ByteUnitStyle style = app_.unitStyle();
    int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case name:
            return QString::fromStdString(row.displayName);
        case primarySize:
            return ExplorerFormatting::size(
                row, metric, style, ExplorerFormatting::isStoppedScan(app_.session(), explorer_.scanID()));
        case kind:
            return QString::fromStdString(indexedKind(row));
        // Share has no text; the delegate paints it from fractionRole, and assistive tools get
        // shareLabel.
        case share:
            return {};
        case secondarySize:
            return ExplorerFormatting::bytes(row.size(other(metric)), style);
        case items:
            return itemsText(row);
        case modified:
            return modifiedText(row);
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        if (column == name) {
            // The name cell is one element: its name, its folder and its badges.
            QStringList parts{QString::fromStdString(row.displayName)};
            if (auto folder = location(row))
                parts.push_back(*folder);
            for (const NodeBadge& badge : badges(row))
                parts.push_back(badge.text);
            return parts.join(QStringLiteral(", "));
        }
        if (column == share)
            return shareLabel(explorer_.fraction(row));
        // The remaining columns are read out as they are displayed.
        return data(index, Qt::DisplayRole);
    case Qt::TextAlignmentRole: {
        bool trailing = column == primarySize || column == secondarySize || column == items;
        return QVariant::fromValue(Qt::AlignVCenter | (trailing ? Qt::AlignRight : Qt::AlignLeft));
    }
    case nodeIDRole:
        return static_cast<qlonglong>(row.id);
    case fractionRole:
        return explorer_.fraction(row);
    case locationRole:
        if (column != name)
            return {};
        // A row without a known folder gives an invalid QVariant, not an empty string, so the two
        // can be told apart.
        if (auto folder = location(row))
            return *folder;
        return {};
    default:
        return {};
    }
}

QVariant NodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal)
        return {};
    if (role == Qt::DisplayRole)
        return header(section, app_.metric());
    if (role == Qt::TextAlignmentRole) {
        bool trailing = section == primarySize || section == secondarySize || section == items;
        return QVariant::fromValue(Qt::AlignVCenter | (trailing ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QString NodeTableModel::header(int column, SizeMetric metric) {
    switch (column) {
    case name:
        return QStringLiteral("Name");
    case primarySize:
        return sizeHeader(metric);
    case kind:
        return QStringLiteral("Kind");
    case share:
        return QStringLiteral("Share");
    case secondarySize:
        return sizeHeader(other(metric));
    case items:
        return QStringLiteral("Items");
    case modified:
        return QStringLiteral("Modified");
    default:
        return {};
    }
}

// Under the allocated metric the primary size column sorts by sortAllocated and the secondary by
// sortLogical; under the logical metric they swap. A sort order therefore stays on its key when
// the metric changes, while the column that shows it moves.
SortKeyPath NodeTableModel::primaryKey(SizeMetric metric) {
    return metric == SizeMetric::allocated ? SortKeyPath::sortAllocated : SortKeyPath::sortLogical;
}

SortKeyPath NodeTableModel::secondaryKey(SizeMetric metric) {
    return primaryKey(other(metric));
}

std::optional<SortKeyPath> NodeTableModel::sortKey(int column, SizeMetric metric) {
    switch (column) {
    case name:
        return SortKeyPath::sortName;
    case primarySize:
        return primaryKey(metric);
    case kind:
        return SortKeyPath::indexedKind;
    case secondarySize:
        return secondaryKey(metric);
    case items:
        return SortKeyPath::sortItems;
    case modified:
        return SortKeyPath::sortModified;
    default:
        return std::nullopt;
    }
}

// Only the first comparator counts. With sortAllocated in front, the result is primarySize under
// the allocated metric and secondarySize under the logical one. Share has no key, so it can never
// match, and a key that belongs to no column gives nullopt.
std::optional<int> NodeTableModel::sortedColumn(const std::vector<SortComparator>& order, SizeMetric metric) {
    if (order.empty())
        return std::nullopt;
    for (int column = 0; column < columnTotal; ++column)
        if (sortKey(column, metric) == order.front().keyPath)
            return column;
    return std::nullopt;
}

void NodeTableModel::clickHeader(int column) {
    SizeMetric metric = app_.metric();
    std::optional<SortKeyPath> key = sortKey(column, metric);
    if (!key)
        return;
    // For an empty order sortedColumn gives nullopt, which equals no column, so order.front() is
    // read only when there is a first entry. A click on Name while it sorts forward turns it
    // backward; a click on another column takes the default direction of its key.
    const std::vector<SortComparator>& order = explorer_.tableSortOrder();
    bool ascending = sortedColumn(order, metric) == column ? !order.front().forward
                                                           : defaultAscending(childOrder({*key, true}).key);
    // Replaces the whole order with this one key; earlier keys are not kept as tie-breakers.
    explorer_.setTableSortOrder({SortComparator{*key, ascending}});
}

// Looked up by node identifier. No entry means no folder line: the delegate then centres the name
// alone, and the accessible text leaves the folder out.
std::optional<QString> NodeTableModel::location(const FileNode& node) const {
    const auto& locations = explorer_.locations();
    if (auto found = locations.find(node.id); found != locations.end())
        return found->second;
    return std::nullopt;
}

// Anything not finite gives 0, since clamp lets NaN through and converting that to an integer is
// undefined. Otherwise 0.2567 gives 256, and 1.3 is held to 1000.
int64_t NodeTableModel::shareUsed(double fraction) {
    if (!std::isfinite(fraction))
        return 0;
    return static_cast<int64_t>(std::clamp(fraction, 0.0, 1.0) * 1000);
}

// Rounds where shareUsed truncates: 0.125 reads "13 percent" while the bar gets 125 of 1000. The
// fraction is not clamped here, and one that isn't finite reads as 0.
QString NodeTableModel::shareLabel(double fraction) {
    long long whole = std::isfinite(fraction) ? std::llround(fraction * 100) : 0;
    return QString::asprintf("%lld", whole) + QStringLiteral(" percent");
}

// The count is read from the node's measurement for directories only; other kinds get the dash, so
// they can't be mistaken for folders with nothing in them.
QString NodeTableModel::itemsText(const FileNode& node) {
    if (node.kind != NodeKind::directory)
        return dash;
    return ExplorerFormatting::count(node.measurement.descendantCount);
}

QString NodeTableModel::modifiedText(const FileNode& node) {
    if (!node.modificationTime)
        return dash;
    return DateFormatting::date(*node.modificationTime);
}

} // namespace brevanto
