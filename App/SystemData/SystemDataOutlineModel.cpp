/*
 * Presents a tree of location items to Qt views as rows in a single column. The model owns the
 * items, and a flat vector of nodes in pre-order points into them; each index carries its node's
 * position in that vector as its internal id, so parent, child and data lookups are plain vector
 * reads. Node pointers and positions hold only until the groups are replaced, which is why both
 * are rebuilt together inside a model reset.
 */
#include "SystemData/SystemDataOutlineModel.h"

#include "SystemData/LocationsTexts.h"

namespace brevanto {

SystemDataOutlineModel::SystemDataOutlineModel(QObject* parent)
    : QAbstractItemModel(parent) {}

void SystemDataOutlineModel::setGroups(std::vector<SystemDataItem> groups) {
    beginResetModel();
    groups_ = std::move(groups);
    // Must follow the move into groups_: the nodes keep raw pointers to the items stored there.
    rebuildNodes();
    endResetModel();
}

void SystemDataOutlineModel::setUnitStyle(ByteUnitStyle style) {
    if (style == style_)
        return;
    style_ = style;
    // Every row's size text changes; the tree itself stays as it is.
    emit layoutChanged();
}

void SystemDataOutlineModel::rebuildNodes() {
    nodes_.clear();
    top_.clear();
    // Without recursion: a tree read from a path may be as deep as the path.
    struct Pending {
        const SystemDataItem* item;
        int parent;
        int row;
    };
    // A stack, filled from the last row to the first so that the first row is popped next. Groups
    // A (with children A1 and A2) and B get the ids A 0, A1 1, A2 2 and B 3.
    std::vector<Pending> pending;
    for (int row = static_cast<int>(groups_.size()) - 1; row >= 0; --row)
        pending.push_back({&groups_[static_cast<size_t>(row)], -1, row});
    std::vector<std::pair<int, int>> links; // (parent, node) in creation order
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        const int id = static_cast<int>(nodes_.size());
        nodes_.push_back({next.item, next.parent, next.row, {}});
        links.emplace_back(next.parent, id);
        const auto& children = next.item->children;
        for (int row = static_cast<int>(children.size()) - 1; row >= 0; --row)
            pending.push_back({&children[static_cast<size_t>(row)], id, row});
    }
    // Siblings were created in ascending row order, so entry r of each child list is the node
    // whose row is r; index() relies on this.
    for (auto [parent, id] : links) {
        if (parent < 0)
            top_.push_back(id);
        else
            nodes_[static_cast<size_t>(parent)].children.push_back(id);
    }
}

// Walks the nodes in order, so the cost grows with the whole tree, collapsed rows included.
QModelIndex SystemDataOutlineModel::indexOfID(const std::string& id) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].item->id == id)
            return createIndex(nodes_[i].row, 0, static_cast<quintptr>(i));
    return {};
}

const SystemDataItem* SystemDataOutlineModel::item(const QModelIndex& index) const {
    // The range check also refuses an index kept from a larger tree, whose position no longer
    // exists.
    if (!index.isValid() || index.model() != this || index.internalId() >= nodes_.size())
        return nullptr;
    return nodes_[index.internalId()].item;
}

QModelIndex SystemDataOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const std::vector<int>* rows = &top_;
    if (parent.isValid()) {
        if (parent.internalId() >= nodes_.size())
            return {};
        rows = &nodes_[parent.internalId()].children;
    }
    if (row >= static_cast<int>(rows->size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>((*rows)[static_cast<size_t>(row)]));
}

QModelIndex SystemDataOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() >= nodes_.size())
        return {};
    const int parent = nodes_[child.internalId()].parent;
    if (parent < 0)
        return {};
    // The row is the parent's place among its own siblings, while the internal id is its place in
    // nodes_.
    return createIndex(nodes_[static_cast<size_t>(parent)].row, 0, static_cast<quintptr>(parent));
}

int SystemDataOutlineModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(top_.size());
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0 || parent.internalId() >= nodes_.size())
        return 0;
    return static_cast<int>(nodes_[parent.internalId()].children.size());
}

int SystemDataOutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool SystemDataOutlineModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant SystemDataOutlineModel::data(const QModelIndex& index, int role) const {
    const SystemDataItem* shown = item(index);
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(shown->title);
    case Qt::AccessibleTextRole:
        return LocationsTexts::rowAccessibleName(*shown, style_);
    case Qt::ToolTipRole:
        return QString::fromStdString(shown->title);
    case itemIDRole:
        return QString::fromStdString(shown->id);
    default:
        return {};
    }
}

} // namespace brevanto
