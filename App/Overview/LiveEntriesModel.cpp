/*
 * Turns the scanner's latest record of a root into a flat, read-only table. `show` is the single
 * way in: it sorts a copy of the entries, stores the display settings and tells the view what
 * changed. `data` then works out texts and states on demand through the static helpers, which
 * depend on nothing but their arguments. Metric, unit style and the stopped mark are shared by all
 * rows, so a change to one of them has to come through `show`.
 */
#include "Overview/LiveEntriesModel.h"

#include "Overview/TableCells.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace brevanto {

std::int64_t LiveEntriesModel::metricValue(const StorageMeasurement& measurement, SizeMetric metric) {
    return metric == SizeMetric::logical ? measurement.logicalBytes : measurement.allocatedBytes;
}

// The stable sort keeps equal entries from swapping places between records. The comparison must
// stay strict: with >= two equal sizes would each come before the other, which std::stable_sort
// does not allow.
std::vector<LiveEntry> LiveEntriesModel::sorted(std::vector<LiveEntry> entries, SizeMetric metric) {
    std::stable_sort(entries.begin(), entries.end(), [metric](const LiveEntry& a, const LiveEntry& b) {
        return metricValue(a.measurement, metric) > metricValue(b.measurement, metric);
    });
    return entries;
}

// The two tests differ: an entry can be complete, and so have the state done, yet carry the
// incomplete flag, and its size then still gets the "≥" mark.
bool LiveEntriesModel::isLowerBound(const LiveEntry& entry) {
    return !entry.isComplete || entry.flags.contains(NodeFlags::incomplete);
}

// Completeness is tested first, so a stop does not change finished entries. An unfinished one
// counts as measuring until the stop, and after it `isEntered` separates a partial figure from
// none.
LiveEntriesModel::State LiveEntriesModel::state(const LiveEntry& entry, bool stopped) {
    if (entry.isComplete)
        return State::done;
    if (!stopped)
        return State::measuring;
    return entry.isEntered ? State::stopped : State::notMeasured;
}

QString LiveEntriesModel::sizeText(const LiveEntry& entry, SizeMetric metric, ByteUnitStyle style,
                                   bool stopped) {
    // Without this test a folder that was never entered would pass as a lower bound and get a
    // figure after "≥", although nothing in it was measured.
    if (state(entry, stopped) == State::notMeasured)
        return QStringLiteral("\u2014");
    QString text =
        QString::fromStdString(ByteFormatting::string(metricValue(entry.measurement, metric), style));
    return isLowerBound(entry) ? QStringLiteral("\u2265 ") + text : text;
}

// A folder still being measured shows its count so far, without the lower-bound mark that its size
// carries.
QString LiveEntriesModel::itemsText(const LiveEntry& entry, bool stopped) {
    if (entry.kind != NodeKind::directory || state(entry, stopped) == State::notMeasured)
        return QStringLiteral("\u2014");
    return QLocale().toString(static_cast<qlonglong>(entry.measurement.descendantCount));
}

QString LiveEntriesModel::statusText(State state) {
    switch (state) {
    case State::done:
        return QStringLiteral("Done");
    case State::measuring:
        break;
    case State::stopped:
        return QStringLiteral("Stopped");
    case State::notMeasured:
        return QStringLiteral("Not measured");
    }
    return QStringLiteral("Measuring");
}

QString LiveEntriesModel::sizeTitle(SizeMetric metric) {
    return metric == SizeMetric::logical ? QStringLiteral("Logical") : QStringLiteral("Allocated");
}

void LiveEntriesModel::show(const LiveRoot* root, SizeMetric metric, ByteUnitStyle style, bool stopped) {
    std::vector<LiveEntry> rows = root ? sorted(root->entries, metric) : std::vector<LiveEntry>{};
    // Compared before `metric_` is overwritten, since the size column's title depends on it.
    bool renamed = metric != metric_;
    metric_ = metric;
    style_ = style;
    stopped_ = stopped;
    // The floor of 1 keeps the total usable as a divisor: a root with nothing measured yet gives a
    // share of 0 / 1.
    total_ = root ? std::max<std::int64_t>(1, metricValue(root->measuredSoFar, metric)) : 1;

    // Rows are added or taken away at the end and the rest are told they changed, so
    // the view keeps its scroll position from one record to the next.
    int before = static_cast<int>(rows_.size());
    int after = static_cast<int>(rows.size());
    // Going from 3 rows to 5 announces an insertion at 3 to 4, and from 5 to 3 a removal of the
    // same range. These are positions, not particular entries, since the new sort order may have
    // moved any of them. The swap must lie between the begin and end calls, so that `rowCount`
    // agrees with what the view was told.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_ = std::move(rows);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_ = std::move(rows);
        endRemoveRows();
    } else {
        rows_ = std::move(rows);
    }
    // Rows present both before and after may now hold other entries or use other settings, so all
    // their cells are announced. The test for 0 avoids asking for row -1.
    if (int kept = std::min(before, after); kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columns - 1));
    if (renamed)
        emit headerDataChanged(Qt::Horizontal, Column::size, Column::size);
}

int LiveEntriesModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0 here and in `columnCount`.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LiveEntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

QVariant LiveEntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LiveEntry& entry = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Column::name:
            return QString::fromStdString(entry.displayName());
        case Column::size:
            return sizeText(entry, metric_, style_, stopped_);
        case Column::items:
            return itemsText(entry, stopped_);
        case Column::status:
            return statusText(state(entry, stopped_));
        // The share column ends here without text; its figures are handed out through `usedRole`
        // and `totalRole`.
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        // Speaks what the plain name does not tell; other cells fall back to their displayed text.
        if (index.column() == Column::name && entry.flags.contains(NodeFlags::unreadable))
            return QString::fromStdString(entry.displayName()) + QStringLiteral(", No access");
        return data(index, Qt::DisplayRole);
    // From here on the column is not looked at, so these roles give the same answer from any cell
    // of the row.
    case Role::kindRole:
        return static_cast<int>(entry.kind);
    case Role::unreadableRole:
        return entry.flags.contains(NodeFlags::unreadable);
    case Role::stateRole:
        return static_cast<int>(state(entry, stopped_));
    case Role::usedRole:
        return static_cast<qlonglong>(metricValue(entry.measurement, metric_));
    case Role::totalRole:
        return static_cast<qlonglong>(total_);
    case Role::idRole:
        return static_cast<qlonglong>(entry.id);
    default:
        return {};
    }
}

QVariant LiveEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return {};
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == Column::size || section == Column::items);
    if (role != Qt::DisplayRole)
        return {};
    if (section == Column::size)
        return sizeTitle(metric_);
    // The order must match the `Column` enum, because the section is used as the index. The size
    // entry is left empty since its title was already returned above according to the metric.
    static const std::array<QString, columns> titles{QStringLiteral("Name"), QString(),
                                                     QStringLiteral("Share so far"), QStringLiteral("Items"),
                                                     QStringLiteral("Status")};
    return titles[static_cast<size_t>(section)];
}

Qt::ItemFlags LiveEntriesModel::flags(const QModelIndex& index) const {
    // Rows are read, never picked.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace brevanto
