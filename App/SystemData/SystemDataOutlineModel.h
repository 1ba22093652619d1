#pragma once
// The location tree of the "All locations" browser as an item model: every row is one
// item of the report's group tree, found again by its `id`, so that a new report keeps
// the selection and the opened rows of the one before.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SystemDataItem.h"

#include <QAbstractItemModel>
#include <string>
#include <vector>

namespace brevanto {

class SystemDataOutlineModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { itemIDRole = Qt::UserRole + 1 };

    explicit SystemDataOutlineModel(QObject* parent = nullptr);

    /// Replaces the tree; rows are worked out again from the items.
    void setGroups(std::vector<SystemDataItem> groups);
    void setUnitStyle(ByteUnitStyle style);
    ByteUnitStyle unitStyle() const { return style_; }
    const std::vector<SystemDataItem>& groups() const { return groups_; }

    /// The row of the first item with this id in pre-order; invalid when none has it.
    QModelIndex indexOfID(const std::string& id) const;
    /// The item of a row; null for an invalid index.
    const SystemDataItem* item(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    struct Node {
        const SystemDataItem* item;
        int parent; // -1 at the top
        int row;
        std::vector<int> children;
    };
    void rebuildNodes();

    std::vector<SystemDataItem> groups_;
    std::vector<Node> nodes_;
    std::vector<int> top_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
};

} // namespace brevanto
