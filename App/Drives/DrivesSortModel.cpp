/*
 * Orders rows by the sortRole keys of the table model, set up once in the constructor and compared
 * in lessThan.
 */
#include "Drives/DrivesSortModel.h"

#include "Drives/DrivesTableModel.h"

namespace brevanto {

DrivesSortModel::DrivesSortModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(DrivesTableModel::sortRole);
    setDynamicSortFilter(true);
}

bool DrivesSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    QVariant a = left.data(DrivesTableModel::sortRole);
    QVariant b = right.data(DrivesTableModel::sortRole);
    // Testing the left key alone is enough because a column's keys all have one type.
    if (a.typeId() == QMetaType::QString)
        return collator_.compare(a.toString(), b.toString()) < 0;
    return a.toLongLong() < b.toLongLong();
}

} // namespace brevanto
