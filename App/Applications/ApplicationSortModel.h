#pragma once
// The order of the application table and of the leftovers: its sort keys in turn (the
// first decides, each later one only breaks the ties left), each ascending or
// descending, then the model's own order, so rows equal under every key keep it. The
// name column compares as a file manager orders names (case-insensitive, digit runs by
// value, in the user's locale); every other column by the number its rows give under
// the key role (a size: unmeasured −1 below every measured one).

#include <QCollator>
#include <QSortFilterProxyModel>
#include <vector>

namespace brevanto {

class ApplicationSortModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    struct Key {
        int column;
        Qt::SortOrder order;
        bool operator==(const Key&) const = default;
    };

    /// The application table's: largest first.
    explicit ApplicationSortModel(QObject* parent = nullptr);
    ApplicationSortModel(std::vector<Key> keys, int nameColumn, int keyRole, QObject* parent = nullptr);

    const std::vector<Key>& keys() const { return keys_; }
    void setKeys(std::vector<Key> keys);
    /// A click on a column's title: that column becomes the first key; clicking the first
    /// one again reverses it.
    void sortBy(int column);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int compare(int column, const QModelIndex& left, const QModelIndex& right) const;

    std::vector<Key> keys_;
    int nameColumn_;
    int keyRole_;
    QCollator collator_;
};

} // namespace brevanto
