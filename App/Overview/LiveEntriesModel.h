#pragma once
// The rows of the live scan view: the direct entries of one scan root as the scanner
// last published them, largest first by the metric on screen (equal sizes in the order
// the scanner gave them), with each entry's size, share of what the root has measured so
// far, item count and state. Rebuilt whole at every progress record; at most the
// scanner's 200 entries, so sorting them each time costs nothing worth caching.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/ScanModels.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

namespace brevanto {

class LiveEntriesModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, size, share, items, status };
    static constexpr int columns = 5;
    /// Where an entry stands: measured whole, being measured, or, once the scan was
    /// stopped, measured in part or not at all.
    enum class State { done, measuring, stopped, notMeasured };
    enum Role {
        /// `NodeKind` as an integer.
        kindRole = Qt::UserRole + 1,
        /// Whether the folder could not be read.
        unreadableRole,
        /// The entry's `State`, as an integer.
        stateRole,
        /// The share bar's figures: the entry's metric value and the root's, at least 1.
        usedRole,
        totalRole,
        /// The entry's node identifier.
        idRole,
    };

    /// `logicalBytes` for the logical metric, else `allocatedBytes`.
    static std::int64_t metricValue(const StorageMeasurement& measurement, SizeMetric metric);
    /// Largest metric value first; equal values keep their order.
    static std::vector<LiveEntry> sorted(std::vector<LiveEntry> entries, SizeMetric metric);
    /// Still growing, or with part of its subtree not measured.
    static bool isLowerBound(const LiveEntry& entry);
    /// `stopped`: the scan is being stopped, and what is not done now never will be.
    static State state(const LiveEntry& entry, bool stopped);
    /// The formatted metric value, after "≥ " for a lower bound; "—" for a folder the
    /// stopped scan never entered.
    static QString sizeText(const LiveEntry& entry, SizeMetric metric, ByteUnitStyle style,
                            bool stopped = false);
    /// A folder's item count with the locale's grouping; "—" for anything else and for a
    /// folder not measured.
    static QString itemsText(const LiveEntry& entry, bool stopped = false);
    /// "Done", "Measuring", "Stopped" or "Not measured".
    static QString statusText(State state);
    /// "Logical" or "Allocated".
    static QString sizeTitle(SizeMetric metric);

    using QAbstractTableModel::QAbstractTableModel;

    /// Shows `root`'s entries, or none; `stopped` while the scan is being stopped.
    void show(const LiveRoot* root, SizeMetric metric, ByteUnitStyle style, bool stopped = false);

    const std::vector<LiveEntry>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<LiveEntry> rows_;
    SizeMetric metric_ = SizeMetric::allocated;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
    std::int64_t total_ = 1;
    bool stopped_ = false;
};

} // namespace brevanto
