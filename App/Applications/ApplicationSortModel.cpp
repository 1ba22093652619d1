/*
 * Orders a source model's rows by a list of keys, falling back on the source's row order. A title
 * click reaches sortBy, which edits a copy of the keys and hands it to setKeys; the proxy then
 * sorts again and asks lessThan about pairs of rows. The column 0 given to the proxy's own sort
 * plays no part in the result, because lessThan reads the columns its keys name.
 */
#include "Applications/ApplicationSortModel.h"

#include "Applications/ApplicationRows.h"

#include <QLocale>
#include <algorithm>

namespace brevanto {

ApplicationSortModel::ApplicationSortModel(QObject* parent)
    : ApplicationSortModel({{ApplicationRows::size, Qt::DescendingOrder}}, ApplicationRows::name,
                           ApplicationRows::sizeKeyRole, parent) {}

ApplicationSortModel::ApplicationSortModel(std::vector<Key> keys, int nameColumn, int keyRole,
                                           QObject* parent)
    : QSortFilterProxyModel(parent)
    , keys_(std::move(keys))
    , nameColumn_(nameColumn)
    , keyRole_(keyRole) {
    // The C locale has no collation of its own, and Qt then compares plainly: names
    // are ordered as in English there.
    if (QLocale().language() == QLocale::C)
        collator_.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    // The keys carry their own directions; the proxy always sorts "ascending" by them.
    sort(0, Qt::AscendingOrder);
}

void ApplicationSortModel::setKeys(std::vector<Key> keys) {
    keys_ = std::move(keys);
    // The sort call below repeats the column and order already set, so this is what makes the
    // proxy apply the new keys.
    invalidate();
    sort(0, Qt::AscendingOrder);
}

void ApplicationSortModel::sortBy(int column) {
    std::vector<Key> keys = keys_;
    if (!keys.empty() && keys.front().column == column) {
        keys.front().order =
            keys.front().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        // Dropping the old key first keeps a column from appearing twice. From {size descending},
        // a click on name gives {name ascending, size descending}; a click on size then gives
        // {size ascending, name ascending}.
        std::erase_if(keys, [column](const Key& key) { return key.column == column; });
        keys.insert(keys.begin(), Key{column, Qt::AscendingOrder});
    }
    setKeys(std::move(keys));
}

int ApplicationSortModel::compare(int column, const QModelIndex& left, const QModelIndex& right) const {
    if (column == nameColumn_)
        return collator_.compare(left.data(Qt::DisplayRole).toString(),
                                 right.data(Qt::DisplayRole).toString());
    // A row without a number under the role counts as 0.
    const qlonglong a = left.data(keyRole_).toLongLong();
    const qlonglong b = right.data(keyRole_).toLongLong();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool ApplicationSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QAbstractItemModel* rows = sourceModel();
    for (const Key& key : keys_) {
        int c =
            compare(key.column, rows->index(left.row(), key.column), rows->index(right.row(), key.column));
        if (c != 0)
            return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return left.row() < right.row();
}

} // namespace brevanto
