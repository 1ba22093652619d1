#pragma once
// The order of the Drives table: by the clicked column's key, texts in the locale's
// natural order (letter case aside, digits as numbers: "Disk 9" before "Disk 10"),
// byte counts as numbers; equal keys keep the inventory's order.

#include <QCollator>
#include <QSortFilterProxyModel>

namespace brevanto {

class DrivesSortModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit DrivesSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QCollator collator_;
};

} // namespace brevanto
