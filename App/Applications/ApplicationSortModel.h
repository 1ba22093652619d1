#pragma once
// The application table's order: its sort keys in turn (the first decides, each later
// one only breaks the ties left), each ascending or descending, then the model's own
// order, so rows equal under every key keep it. Name compares as a file manager orders
// names (case-insensitive, digit runs by value, in the user's locale); Size by the
// bundle's bytes, unmeasured (−1) below every measured one.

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

    explicit ApplicationSortModel(QObject* parent = nullptr);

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
    QCollator collator_;
};

} // namespace brevanto
