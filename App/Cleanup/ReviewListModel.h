#pragma once
// The rows of the review list, read from the cleanup model's session on every call (a
// plan of thousands of items is not copied): "Will be moved to the Trash" with one
// checkable row per plan item, "Will not be moved" with one row per refused path, or
// the one line "Nothing to move.". A new session resets the rows; a toggle of the same
// session only changes their check marks.

#include "Cleanup/ItemLabel.h"
#include "StorageDomain/Uuid.h"

#include <QAbstractListModel>
#include <cstdint>
#include <optional>

namespace brevanto {

class AppModel;
class CleanupModel;
struct CleanupItem;
struct BlockedItem;

class ReviewListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { itemsHeader, item, blockedHeader, blocked, empty };
    static constexpr int kindRole = Qt::UserRole + 1;

    ReviewListModel(const AppModel& app, CleanupModel& cleanup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    RowKind kind(int row) const;
    /// The plan item of an item row; null for any other row.
    const CleanupItem* item(int row) const;
    const BlockedItem* blocked(int row) const;
    /// The label of an item or refused row: path, kind and detail lines.
    ItemLabel label(int row) const;
    /// Leaves the item of an item row out, or takes it back in.
    void toggle(int row);

private:
    void sessionChanged();
    std::int64_t itemCount() const;
    std::int64_t blockedCount() const;

    const AppModel& app_;
    CleanupModel& cleanup_;
    /// The session the rows were made for.
    std::optional<Uuid> shown_;
};

} // namespace brevanto
