/*
 * Turns the breakdown into a tree of nodes that point into the stored copy, and answers Qt's item
 * model calls from those nodes. A new breakdown or filter rebuilds the nodes inside a model reset;
 * a new unit style needs only the reset, since texts are formatted when asked for. Model indexes
 * carry node pointers, so an index kept across a rebuild must not be used again. Callers find a
 * line again through its identifier.
 */
#include "Space/SpaceBreakdownModel.h"

#include "Space/SpaceLines.h"
#include "Space/SpacePageRules.h"
#include "Space/SpaceTexts.h"

namespace brevanto {

// One row of the tree. A line row sets `line`, a volume row `volume` and a heading `section`; both
// pointers lead into breakdown_. `row` is the place among the siblings, stored so that parent()
// need not search for it. A top-level row has no parent, and `children` owns nothing, as nodes_
// holds every node.
struct SpaceBreakdownModel::Node {
    RowKind kind = RowKind::line;
    const SpaceLine* line = nullptr;
    const VolumeUsage* volume = nullptr;
    QString section{};
    std::int64_t total = 0;
    Node* parent = nullptr;
    int row = 0;
    std::vector<Node*> children{};
};

SpaceBreakdownModel::SpaceBreakdownModel(QObject* parent)
    : QAbstractItemModel(parent) {}

SpaceBreakdownModel::~SpaceBreakdownModel() = default;

void SpaceBreakdownModel::setBreakdown(std::optional<SpaceBreakdown> breakdown, std::vector<ScanRoot> roots) {
    beginResetModel();
    // The old nodes point into the value replaced here, so rebuild() has to follow before anything
    // reads the model again.
    breakdown_ = std::move(breakdown);
    roots_ = std::move(roots);
    rebuild();
    endResetModel();
}

void SpaceBreakdownModel::setGuidance(std::optional<SpaceCategoryPolicy> guidance) {
    // Choosing the same filter again must not reset the model, which would cost the view its
    // selection and open lines.
    if (guidance == guidance_)
        return;
    beginResetModel();
    guidance_ = guidance;
    rebuild();
    endResetModel();
}

void SpaceBreakdownModel::setUnitStyle(ByteUnitStyle style) {
    if (style == style_)
        return;
    // The nodes hold no formatted text, so the reset alone makes views ask for the sizes again.
    beginResetModel();
    style_ = style;
    endResetModel();
}

SpaceBreakdownModel::Node* SpaceBreakdownModel::add(Node* parent, Node node) {
    node.parent = parent;
    std::vector<Node*>& siblings = parent ? parent->children : top_;
    // Taken before the node joins its siblings, so the third child gets row 2.
    node.row = static_cast<int>(siblings.size());
    // Each node has its own allocation and keeps its address while nodes_ grows; parents, children
    // and indexes rely on that.
    nodes_.push_back(std::make_unique<Node>(std::move(node)));
    siblings.push_back(nodes_.back().get());
    return nodes_.back().get();
}

// A line the filter leaves out returns before its children are visited, so its whole subtree is
// missing. `total` is handed down unchanged: under a disk of 500 GB, a child of 200 GB and its own
// child of 50 GB both carry 500 GB.
void SpaceBreakdownModel::addLine(Node* parent, const SpaceLine& line, std::int64_t total) {
    if (!SpaceLines::isListed(line, guidance_))
        return;
    Node* added = add(parent, Node{.kind = RowKind::line, .line = &line, .total = total});
    for (const SpaceLine& child : line.children)
        addLine(added, child, total);
}

void SpaceBreakdownModel::rebuild() {
    nodes_.clear();
    top_.clear();
    if (!breakdown_)
        return;
    for (const SpaceLine& disk : breakdown_->disks)
        addLine(nullptr, disk, disk.bytes);
    // An empty list gets no heading. Each container under a heading starts its own total, while
    // the heading's stays 0.
    auto section = [&](const std::vector<SpaceLine>& lines, const PlatformText& title) {
        if (lines.empty())
            return;
        Node* heading = add(nullptr, Node{.kind = RowKind::section, .section = SpaceTexts::shown(title)});
        for (const SpaceLine& line : lines)
            addLine(heading, line, line.bytes);
    };
    section(breakdown_->diskImageContainers, SpaceTexts::diskImagesSection);
    section(breakdown_->otherContainers, SpaceTexts::otherContainersSection);
    if (!breakdown_->unmatchedVolumes.empty()) {
        Node* heading = add(nullptr, Node{.kind = RowKind::section,
                                          .section = SpaceTexts::shown(SpaceTexts::otherVolumesSection)});
        for (const VolumeUsage& usage : breakdown_->unmatchedVolumes)
            add(heading, Node{.kind = RowKind::volume, .volume = &usage});
    }
}

SpaceBreakdownModel::Node* SpaceBreakdownModel::node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// An invalid index also reports a line, so test line() for null before relying on the kind.
SpaceBreakdownModel::RowKind SpaceBreakdownModel::rowKind(const QModelIndex& index) const {
    Node* n = node(index);
    return n ? n->kind : RowKind::line;
}

const SpaceLine* SpaceBreakdownModel::line(const QModelIndex& index) const {
    Node* n = node(index);
    return n ? n->line : nullptr;
}

const VolumeUsage* SpaceBreakdownModel::volume(const QModelIndex& index) const {
    Node* n = node(index);
    return n ? n->volume : nullptr;
}

std::int64_t SpaceBreakdownModel::total(const QModelIndex& index) const {
    Node* n = node(index);
    return n ? n->total : 0;
}

// Walks the nodes in the order they were built, and the first match wins. Lines left out by the
// filter have no node and are not found.
QModelIndex SpaceBreakdownModel::indexOf(const std::string& id) const {
    for (const auto& n : nodes_)
        if (n->line && n->line->id == id)
            return createIndex(n->row, 0, n.get());
    return {};
}

// A negative row, a row past the end or any column but 0 gives an invalid index.
QModelIndex SpaceBreakdownModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const std::vector<Node*>& siblings = parent.isValid() ? node(parent)->children : top_;
    if (row >= static_cast<int>(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[static_cast<size_t>(row)]);
}

QModelIndex SpaceBreakdownModel::parent(const QModelIndex& child) const {
    Node* n = node(child);
    if (!n || !n->parent)
        return {};
    return createIndex(n->parent->row, 0, n->parent);
}

// By Qt's convention only column 0 has children.
int SpaceBreakdownModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(parent.isValid() ? node(parent)->children.size() : top_.size());
}

int SpaceBreakdownModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SpaceBreakdownModel::data(const QModelIndex& index, int role) const {
    Node* n = node(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (n->line)
            return QString::fromStdString(n->line->title);
        if (n->volume)
            return SpacePageRules::unmatchedVolumeTitle(*n->volume, roots_);
        // Neither a line nor a volume, so the row is a heading.
        return n->section;
    case SizeTextRole:
        if (n->line)
            return SpaceLines::formattedBytes(*n->line, style_);
        if (n->volume)
            return QString::fromStdString(ByteFormatting::string(n->volume->allocatedBytes, style_));
        return {};
    case Qt::AccessibleTextRole:
        if (n->line)
            return SpaceLines::accessibleLabel(*n->line, style_);
        if (n->volume)
            return SpacePageRules::unmatchedVolumeTitle(*n->volume, roots_) + QStringLiteral(", ") +
                   QString::fromStdString(ByteFormatting::string(n->volume->allocatedBytes, style_));
        return n->section;
    case IDRole:
        if (n->line)
            return QString::fromStdString(n->line->id);
        return {};
    case RowKindRole:
        return static_cast<int>(n->kind);
    default:
        return {};
    }
}

Qt::ItemFlags SpaceBreakdownModel::flags(const QModelIndex& index) const {
    Node* n = node(index);
    if (!n)
        return Qt::NoItemFlags;
    return n->line ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

} // namespace brevanto
