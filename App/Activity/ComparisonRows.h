#pragma once
// The rows of the Activity page's comparison table: each compared folder, its size
// before and after ("< 10.0 MB" where a scan did not record it), and its change, red
// where it grew and green where it shrank.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/HistoryModels.h"

#include <QAbstractTableModel>
#include <optional>

namespace brevanto {

class ComparisonRows final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { folder, before, after, change, columns };

    using QAbstractTableModel::QAbstractTableModel;

    /// The rows of `comparison` (none without one), in its order.
    void setComparison(const std::optional<SnapshotComparison>& comparison, ByteUnitStyle style);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SnapshotComparison::Row> rows_;
    StorageSnapshot newer_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
};

} // namespace brevanto
