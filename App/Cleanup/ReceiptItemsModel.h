#pragma once
// The rows under a receipt's summary: "Problems" with each problem the journal recorded
// (only when there are any), then "Items" with what became of each entry, also when
// there are none. It reads the receipt it is given, which the caller keeps alive until it
// gives another.

#include "Cleanup/ItemLabel.h"
#include "StorageDomain/CleanupRecords.h"

#include <QAbstractListModel>

namespace brevanto {

class ReceiptItemsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { problemsHeader, problem, itemsHeader, entry };
    static constexpr int kindRole = Qt::UserRole + 1;

    explicit ReceiptItemsModel(QObject* parent = nullptr);

    /// Shows `receipt` (none: no rows). The same job again keeps the rows and tells
    /// the view what changed in them; another resets them.
    void setReceipt(const CleanupReceipt* receipt);
    const CleanupReceipt* receipt() const { return receipt_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    RowKind kind(int row) const;
    /// The entry of an entry row; null for any other row.
    const CleanupReceipt::Entry* entry(int row) const;
    /// The problem text of a problem row.
    QString problem(int row) const;
    /// The label of an entry row: its status line with its symbol, then its details.
    ItemLabel label(int row) const;

private:
    std::int64_t problemRows() const;

    const CleanupReceipt* receipt_ = nullptr;
};

} // namespace brevanto
