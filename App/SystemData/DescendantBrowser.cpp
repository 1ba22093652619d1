/*
 * Shows the entries below one item as a tree whose folders are read page by page when they are
 * opened. DescendantModel keeps a tree of nodes; opening a folder goes through fetchMore, load and
 * apply, and closing it drops its nodes, so the next opening reads again. Reads finish
 * asynchronously, and a generation token on each node decides whether an answer still counts. Each
 * open folder ends in at most one extra row, which refreshTail derives from the folder's state.
 * DescendantBrowser builds the view once an index, a basis and a node id exist, and shows a
 * placeholder otherwise.
 */
#include "SystemData/DescendantBrowser.h"

#include "Coverage/PathText.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/RowButton.h"
#include "Design/SheetPresentation.h"
#include "Design/WrappedText.h"
#include "Overview/ActivitySpinner.h"
#include "StorageDomain/ByteFormatting.h"
#include "SystemData/SheetChrome.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataSheetTexts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevanto {

// One row of the tree, or the hidden root. Model indexes carry raw pointers to nodes, so rows owns
// them through unique_ptr: the vector may grow and shift while each node stays at its address.
struct DescendantModel::Node {
    RowKind kind = RowKind::entry;
    SystemDataItem item;
    Node* parent = nullptr;
    /// The entries first, then the rows after them (progress, "Show more items", the
    /// empty text).
    std::vector<std::unique_ptr<Node>> rows;
    // The border within rows: positions below it are entries, those from it on are the extra rows.
    // It must change together with rows, or an extra row would be taken for an entry.
    std::size_t entries = 0;
    /// Open: its entries are shown or being read.
    bool open = false;
    // True only while the first page is read; a further page leaves it false.
    bool loading = false;
    /// Bumped when the row closes, so that a read still running for it is dropped; gone
    /// with the node, so that a read for a node gone meanwhile finds nothing.
    std::shared_ptr<int> generation = std::make_shared<int>(0);
};

namespace {

const QString showMoreText = QStringLiteral("Show more items");
const QString emptyText = QStringLiteral("No indexed descendants.");

/// Draws the browser's rows: an entry's symbol, its title shortened in the middle and its
/// size at the trailing edge; "Show more items" in the accent colour; the empty text.
class DescendantRow final : public QStyledItemDelegate {
public:
    static constexpr double rowHeight = 26;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes everything it draws from the model's roles, so it needs no access to the nodes. The
    // painter's state is saved and restored around the drawing, because the view uses the same
    // painter for the other rows.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        const QRectF rect = QRectF(option.rect).adjusted(2, 0, -8, 0);
        const auto kind =
            static_cast<DescendantModel::RowKind>(index.data(DescendantModel::KindRole).toInt());
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        // Only rows that react to a press get the highlight; the progress row and the empty text
        // do not.
        if (kind == DescendantModel::RowKind::entry || kind == DescendantModel::RowKind::more)
            RowButtonStyle::paintHighlight(*painter, rect.adjusted(0, 1, 0, -1), 6,
                                           RowButtonStyle::look(hovered, selected, true).tintOpacity);
        const QString text = index.data(Qt::DisplayRole).toString();
        switch (kind) {
        case DescendantModel::RowKind::entry: {
            const QFont titleFont = Typography::font(TextStyle::body);
            const QFont sizeFont = Typography::font(TextStyle::caption, true);
            const double edge = Icons::edge(titleFont);
            const QRectF symbol(rect.left() + 4, rect.center().y() - edge / 2, edge, edge);
            Icons::paint(*painter, symbol, index.data(DescendantModel::SymbolRole).toString().toStdString(),
                         Foreground::secondary());
            const QString size = index.data(DescendantModel::SizeRole).toString();
            // The size is measured first and the title gets what remains. With the right edge at
            // 300, a size 50 wide and the title starting at 40, that is 300 - 50 - 12 - 40 = 198;
            // in a very narrow column the width stops at 0.
            const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
            const double left = symbol.right() + 8;
            const QRectF title(left, rect.top(), std::max(0.0, rect.right() - sizeWidth - 12 - left),
                               rect.height());
            painter->setFont(titleFont);
            painter->setPen(Foreground::primary());
            painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(titleFont).elidedText(text, Qt::ElideMiddle, title.width()));
            painter->setFont(sizeFont);
            painter->setPen(Foreground::secondary());
            painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter, size);
            break;
        }
        case DescendantModel::RowKind::more:
            painter->setFont(Typography::font(TextStyle::body, QFont::Medium));
            painter->setPen(Theme::accent.color());
            painter->drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        case DescendantModel::RowKind::empty:
            painter->setFont(Typography::font(TextStyle::callout));
            painter->setPen(Foreground::secondary());
            painter->drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        case DescendantModel::RowKind::loading:
            // An index widget of its own spins here.
            break;
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), static_cast<int>(rowHeight)};
    }
};

} // namespace

// The index and the scan id are fixed for the model's lifetime. The root counts as open from the
// start and is loaded here, because canFetchMore refuses the invalid index that stands for it.
DescendantModel::DescendantModel(AppModel& model, SystemDataModel& systemData, SystemDataItem root,
                                 std::shared_ptr<StorageIndexInterface> index, std::int64_t scanID,
                                 QObject* parent)
    : QAbstractItemModel(parent)
    , model_(model)
    , systemData_(systemData)
    , index_(std::move(index))
    , scanID_(scanID)
    , root_(std::make_unique<Node>()) {
    root_->item = std::move(root);
    root_->open = true;
    // A new report may leave no folder with more entries. The model empties its set of
    // such folders after telling of the report, so they are looked at once it has.
    connect(&systemData_, &SystemDataModel::reportChanged, this, &DescendantModel::refreshTails,
            Qt::QueuedConnection);
    // This announces the top rows only; for rows further down the browser repaints the whole
    // viewport on the same signal.
    connect(&model_, &AppModel::unitStyleChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0), {SizeRole});
    });
    load(root_.get(), false);
}

DescendantModel::~DescendantModel() = default;

// An invalid index means the root, as the item model convention has it. Callers for which the root
// is no valid answer test the index before they call.
DescendantModel::Node* DescendantModel::node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

// Finds the row by a linear search among the siblings, since a node does not store its position.
// The root and null give the invalid index, which is also how the view names the top level.
QModelIndex DescendantModel::indexOf(Node* node) const {
    if (!node || node == root_.get() || !node->parent)
        return {};
    const auto& siblings = node->parent->rows;
    for (size_t row = 0; row < siblings.size(); ++row)
        if (siblings[row].get() == node)
            return createIndex(static_cast<int>(row), 0, node);
    return {};
}

// An entry can be opened only if it is known to have children and has a node id. The comparison
// with true makes an unknown answer count as no.
bool DescendantModel::opens(const Node& node) {
    return node.kind == RowKind::entry && node.item.hasChildren == true && node.item.nodeID.has_value();
}

DescendantModel::RowKind DescendantModel::kind(const QModelIndex& index) const {
    return index.isValid() ? node(index)->kind : RowKind::entry;
}

// Null for the root and for the extra rows, so a caller gets an item only for a real entry.
const SystemDataItem* DescendantModel::item(const QModelIndex& index) const {
    Node* shown = index.isValid() ? node(index) : nullptr;
    return shown && shown->kind == RowKind::entry ? &shown->item : nullptr;
}

// Reads the first page of a folder, or with `more` the next one. The progress row is shown only
// for a first page. The answer takes two steps: whenReady delivers it, then a queued call applies
// it, after checking that the folder is still the one that asked.
void DescendantModel::load(Node* target, bool more) {
    if (!more) {
        target->loading = true;
        refreshTail(target);
    }
    QFuture<std::optional<std::vector<SystemDataItem>>> reading =
        systemData_.loadChildren(target->item, index_, scanID_, pageSize, more);
    // The lambdas hold target as a raw pointer, which may dangle by the time they run. The weak
    // token expires with the node and so tells whether target may be used at all.
    std::weak_ptr<int> alive = target->generation;
    const int generation = *target->generation;
    whenReady(reading, this,
              [this, target, alive, generation, more](std::optional<std::vector<SystemDataItem>> entries) {
                  // A page the model had already is ready at once; rows change only from the event
                  // loop, never inside the view's own layout that asked for them.
                  QMetaObject::invokeMethod(
                      this,
                      [this, target, alive, generation, more, entries = std::move(entries)]() mutable {
                          // The order of these tests matters: the token is checked before target
                          // is touched. A folder closed and opened again has a higher generation,
                          // so the answer to its earlier read is dropped here.
                          std::shared_ptr<int> token = alive.lock();
                          if (!token || *token != generation || !target->open)
                              return;
                          // A failed first page is treated as an empty one, so that the progress
                          // row goes away. A failed further page stays absent and leaves the
                          // entries shown as they are.
                          if (!more && !entries)
                              entries.emplace();
                          // Cleared before apply, whose refreshTail would otherwise keep the
                          // progress row.
                          if (!more)
                              target->loading = false;
                          apply(target, std::move(entries));
                      },
                      Qt::QueuedConnection);
              });
}

// Adds the entries beyond those already shown and then settles the extra row. An absent answer, or
// one no longer than what is shown, adds nothing, so nodes already there keep their state and
// their open children.
void DescendantModel::apply(Node* target, std::optional<std::vector<SystemDataItem>> entries) {
    // The model answers with every entry loaded so far: what is new follows those shown.
    if (entries && entries->size() > target->entries) {
        const QModelIndex parent = indexOf(target);
        const auto first = static_cast<int>(target->entries);
        // The last row is inclusive. With 3 entries shown and an answer of 5, rows 3 and 4 are
        // inserted, and a "Show more items" row moves from 3 to 5.
        beginInsertRows(parent, first, static_cast<int>(entries->size()) - 1);
        for (size_t i = target->entries; i < entries->size(); ++i) {
            auto entry = std::make_unique<Node>();
            entry->item = std::move((*entries)[i]);
            entry->parent = target;
            target->rows.insert(target->rows.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
        }
        // Has to be set before refreshTail, which looks for the extra rows from this position on.
        target->entries = entries->size();
        endInsertRows();
    }
    refreshTail(target);
}

// Works out which extra row the folder should have and compares it with the one present. It can be
// called at any time and as often as needed; when both agree no signal is sent, so the view keeps
// its selection and its spinner.
void DescendantModel::refreshTail(Node* target) {
    std::vector<RowKind> wanted;
    if (target->open) {
        if (target->loading)
            wanted.push_back(RowKind::loading);
        else if (target->entries > 0 && systemData_.remaining().contains(target->item.id))
            wanted.push_back(RowKind::more);
        else if (target == root_.get() && target->entries == 0)
            wanted.push_back(RowKind::empty);
    }
    std::vector<RowKind> present;
    for (size_t i = target->entries; i < target->rows.size(); ++i)
        present.push_back(target->rows[i]->kind);
    if (present == wanted)
        return;
    const QModelIndex parent = indexOf(target);
    if (!present.empty()) {
        // Old and new extra rows are exchanged as a removal followed by an insertion, each
        // announced on its own, because the view must find the row count right after every step.
        beginRemoveRows(parent, static_cast<int>(target->entries), static_cast<int>(target->rows.size()) - 1);
        target->rows.resize(target->entries);
        endRemoveRows();
    }
    if (!wanted.empty()) {
        beginInsertRows(parent, static_cast<int>(target->entries),
                        static_cast<int>(target->entries + wanted.size()) - 1);
        for (RowKind kind : wanted) {
            auto row = std::make_unique<Node>();
            row->kind = kind;
            row->parent = target;
            target->rows.push_back(std::move(row));
        }
        endInsertRows();
    }
}

// Visits every open folder with a stack of its own instead of recursion. Only entries are
// followed, because extra rows have no children, and closed folders are skipped, because they hold
// no rows.
void DescendantModel::refreshTails() {
    std::vector<Node*> pending{root_.get()};
    while (!pending.empty()) {
        Node* next = pending.back();
        pending.pop_back();
        refreshTail(next);
        for (size_t i = 0; i < next->entries; ++i)
            if (next->rows[i]->open)
                pending.push_back(next->rows[i].get());
    }
}

// Only a "Show more items" row reacts; a press on any other row, or on none, is ignored. The
// folder to continue is the parent of that row.
void DescendantModel::activate(const QModelIndex& index) {
    Node* pressed = index.isValid() ? node(index) : nullptr;
    if (!pressed || pressed->kind != RowKind::more || !pressed->parent)
        return;
    // No progress is shown for a further page; the row stays until the answer says no
    // more entries exist.
    load(pressed->parent, true);
}

// Drops everything below a folder, so that opening it again starts with a fresh read. The root
// cannot be closed, since nothing would open it again.
void DescendantModel::close(const QModelIndex& index) {
    Node* closed = index.isValid() ? node(index) : nullptr;
    if (!closed || !closed->open || closed == root_.get())
        return;
    // Makes every read still running for this folder stale. Reads for folders further down become
    // stale too, because their nodes and tokens go when the rows are cleared.
    ++*closed->generation;
    if (!closed->rows.empty()) {
        beginRemoveRows(index, 0, static_cast<int>(closed->rows.size()) - 1);
        closed->rows.clear();
        closed->entries = 0;
        endRemoveRows();
    }
    // Stays true until the removal has been announced: if the view asks canFetchMore meanwhile,
    // the answer is no and no new read starts in the middle of it.
    closed->open = false;
    closed->loading = false;
}

// Positions outside the held rows give the invalid index, so views may probe freely. The node's
// address travels in the index and lets node find it again without a search.
QModelIndex DescendantModel::index(int row, int column, const QModelIndex& parent) const {
    Node* holder = node(parent);
    if (column != 0 || row < 0 || !holder || row >= static_cast<int>(holder->rows.size()))
        return {};
    return createIndex(row, column, holder->rows[static_cast<size_t>(row)].get());
}

// For a top row the parent node is the root, for which indexOf gives the invalid index.
QModelIndex DescendantModel::parent(const QModelIndex& child) const {
    return child.isValid() ? indexOf(node(child)->parent) : QModelIndex();
}

int DescendantModel::rowCount(const QModelIndex& parent) const {
    // Only the first column has children in an item model; the invalid index has column -1 and
    // passes on to the root.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(node(parent)->rows.size());
}

int DescendantModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Answers from the node alone, apart from the unit style, which is read at each call so that sizes
// need no stored text. Roles that do not suit a row's kind give an empty value.
QVariant DescendantModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node& shown = *node(index);
    switch (role) {
    case KindRole:
        return static_cast<int>(shown.kind);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (shown.kind) {
        case RowKind::entry:
            return QString::fromStdString(shown.item.title);
        case RowKind::more:
            return showMoreText;
        case RowKind::empty:
            return emptyText;
        case RowKind::loading:
            return QString();
        }
        return {};
    case SizeRole:
        if (shown.kind != RowKind::entry)
            return {};
        // A missing size is spelled out, while a size of zero is formatted as a number.
        return shown.item.allocatedBytes ? QString::fromStdString(ByteFormatting::string(
                                               *shown.item.allocatedBytes, model_.unitStyle()))
                                         : QStringLiteral("Unknown");
    case SymbolRole:
        return shown.kind == RowKind::entry
                   ? QString::fromLatin1(shown.item.hasChildren == true ? "folder" : "doc")
                   : QVariant();
    case Qt::ToolTipRole:
        return shown.kind == RowKind::entry && shown.item.path ? QVariant(displayText(*shown.item.path))
                                                               : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags DescendantModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The progress row and the empty text stay enabled but cannot be selected, as there is nothing
    // to do with them.
    switch (node(index)->kind) {
    case RowKind::entry:
    case RowKind::more:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    default:
        return Qt::ItemIsEnabled;
    }
}

// Answers from the item and not from the loaded rows, so a folder shows its arrow before anything
// has been read. The root has no arrow and reports the rows it holds.
bool DescendantModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !root_->rows.empty();
    return opens(*node(parent));
}

// True only for a folder that can open and has not yet. Further pages do not come this way but
// through the "Show more items" row, so scrolling never triggers a read.
bool DescendantModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid())
        return false;
    const Node& shown = *node(parent);
    return opens(shown) && !shown.open;
}

void DescendantModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Node* opened = node(parent);
    // Set at once although the read starts later: canFetchMore turns false, and the view cannot
    // ask a second time before the queued call runs.
    opened->open = true;
    // The view asks while it lays out its rows: the progress row follows from the loop.
    QMetaObject::invokeMethod(
        this,
        [this, opened, alive = std::weak_ptr<int>(opened->generation), generation = *opened->generation] {
            // The folder may be closed, or gone, before this runs. If it is closed and opened
            // again in between, this call holds generation 0 while the folder is at 1, so only the
            // second call starts a read.
            std::shared_ptr<int> token = alive.lock();
            if (token && *token == generation && opened->open)
                load(opened, false);
        },
        Qt::QueuedConnection);
}

// Sets up the header and the placeholder only; the tree is left to refresh, which runs here once
// and again whenever the index or the basis changes, since either may arrive after the dialog
// exists.
DescendantBrowser::DescendantBrowser(AppModel& model, SystemDataModel& systemData, SystemDataItem item,
                                     QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , systemData_(systemData)
    , item_(std::move(item)) {
    setObjectName(QStringLiteral("systemData.descendants"));
    SheetLook::prepare(*this, QString::fromStdString(item_.title), leastSize, idealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString path = item_.path ? displayText(*item_.path) : QString();
    path_ = new ElidedLine(path, pathFont(TextStyle::caption), TextColor::secondary(), this);
    path_->setToolTip(path);
    SheetChrome::Header header =
        SheetChrome::addHeader(*this, *column, QString::fromStdString(item_.title), path_);
    title_ = header.title;
    done_ = header.done;
    SheetChrome::Body body =
        SheetChrome::addBody(*this, *column, "folder", QStringLiteral("Not in the current scan"),
                             SystemDataSheetTexts::shown(SystemDataSheetTexts::notInScanDetail), QString());
    body_ = body.stack;
    placeholder_ = body.placeholder;

    connect(&model_, &AppModel::indexChanged, this, &DescendantBrowser::refresh);
    connect(&systemData_, &SystemDataModel::basisChanged, this, &DescendantBrowser::refresh);
    refresh();
}

DescendantBrowser::~DescendantBrowser() = default;

// Chooses between tree and placeholder. The tree is built at the first call that finds all three
// conditions met, with the index and basis of that moment, and later calls reuse it.
void DescendantBrowser::refresh() {
    const bool listed = model_.index() && systemData_.basis() && item_.nodeID;
    if (listed && !tree_) {
        tree_ = new QTreeView(body_);
        tree_->setObjectName(QStringLiteral("systemData.descendants.tree"));
        tree_->setHeaderHidden(true);
        tree_->setFrameShape(QFrame::NoFrame);
        // Holds because the delegate gives every row the same height; the view then measures one
        // row instead of all.
        tree_->setUniformRowHeights(true);
        tree_->setMouseTracking(true);
        tree_->setIndentation(18);
        tree_->setExpandsOnDoubleClick(true);
        tree_->setItemDelegate(new DescendantRow(tree_));
        entries_ =
            new DescendantModel(model_, systemData_, item_, model_.index(), systemData_.basis()->id, tree_);
        tree_->setModel(entries_);
        tree_->header()->setStretchLastSection(true);
        // Ties folding in the view to the model: without it a closed folder would keep its rows
        // and its open flag, and would not be read again.
        connect(tree_, &QTreeView::collapsed, entries_, &DescendantModel::close);
        connect(tree_, &QTreeView::clicked, entries_, &DescendantModel::activate);
        // Lets the keyboard press "Show more items". On platforms where a single click activates,
        // both signals arrive for one click, and loading on both would ask for the page twice.
        connect(tree_, &QTreeView::activated, entries_, [this](const QModelIndex& index) {
            // A click already pressed it when clicks activate.
            if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, tree_))
                entries_->activate(index);
        });
        // A small spinner in each row whose folder is being read.
        auto spin = [this](const QModelIndex& parent, int first, int last) {
            for (int row = first; row <= last; ++row) {
                QModelIndex index = entries_->index(row, 0, parent);
                if (entries_->kind(index) == DescendantModel::RowKind::loading)
                    tree_->setIndexWidget(index, new ActivitySpinner(ActivitySpinner::miniEdge));
            }
        };
        // Connected after setModel, so the view has taken in the new rows by the time the spinner
        // is placed.
        connect(entries_, &QAbstractItemModel::rowsInserted, tree_, spin);
        // Sizes are written at each drawing in the unit style of the moment.
        connect(&model_, &AppModel::unitStyleChanged, tree_->viewport(), qOverload<>(&QWidget::update));
        // The model's constructor has already added its progress row, before the connection above
        // existed, so the present rows are gone through by hand. With no rows the range ends at -1
        // and the loop does nothing.
        spin(QModelIndex(), 0, entries_->rowCount() - 1);
        body_->addWidget(tree_);
    }
    // If the index or the basis goes away later, the tree is only hidden behind the placeholder,
    // and it returns with its open folders.
    body_->setCurrentWidget(listed ? static_cast<QWidget*>(tree_) : placeholder_);
}

} // namespace brevanto
