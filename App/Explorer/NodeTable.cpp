/*
 * Shows the explorer's rows in a table and keeps the two in step. The explorer owns the rows, the
 * selection and the sort order; the view mirrors them, and a user's change of selection is written
 * back to the explorer, with a flag that stops the mirror from echoing. The inner view is thrown
 * away and built again when locations appear or vanish, since the row height depends on them, and
 * its header state and column widths are carried over. A message is laid over the table, outside
 * the layout, when there is nothing to list.
 */
#include "Explorer/NodeTable.h"

#include "Design/DateFormatting.h"
#include "Design/EmptyState.h"
#include "Design/FittedColumns.h"
#include "Design/HeaderStyle.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/NodeContextMenu.h"
#include "Explorer/NodeTableDelegate.h"
#include "Explorer/NodeTableModel.h"
#include "Model/AppModel.h"
#include "StorageIndex/KindLabel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string>

namespace brevanto {

// The keypad's Enter arrives with the keypad modifier, which is masked out so that it counts as a
// plain key. With Shift or Control held, or with no handler set, the key goes on to the table's
// own handling.
void NodeTableView::keyPressEvent(QKeyEvent* event) {
    bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
        onReturn();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Space && onSpace) {
        onSpace();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// While a load runs no message is shown, so "Empty" does not flash up before the first rows
// arrive. A search without text can still be active through its filters, and its message then
// speaks of filters and not of a search term.
NodeTable::Overlay NodeTable::overlay(bool hasRows, bool loading, bool searching, const QString& searchText) {
    if (hasRows || loading)
        return Overlay::none;
    if (searching)
        return searchText.isEmpty() ? Overlay::noMatchingItems : Overlay::noResults;
    return Overlay::empty;
}

NodeTable::NodeTable(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorerOf(app))
    , model_(new NodeTableModel(app, this))
    , delegate_(new NodeTableDelegate(*model_, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Has to be known before the view is made, because the row height is taken from it.
    showsLocations_ = !explorer_.locations().empty();
    makeView();

    // Only the change between no locations and some matters. Going from three to five leaves the
    // view alone; going from five to none builds it again with the lower rows.
    connect(&explorer_, &ExplorerModel::locationsChanged, this, [this] {
        if (explorer_.locations().empty() == !showsLocations_)
            return;
        showsLocations_ = !showsLocations_;
        makeView();
    });
    connect(&explorer_, &ExplorerModel::selectionChanged, this, &NodeTable::applySelection);
    connect(model_, &QAbstractItemModel::modelReset, this, &NodeTable::applySelection);
    // The explorer's selection can name nodes whose rows come only with a later page, so it is
    // applied again once they are there.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &NodeTable::applySelection);
    // Starting from zero lets the column's minimum shrink again when the new rows have shorter
    // kinds; within one set of rows it only grows.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        kindMinimum_ = 0;
        refreshKindWidth(explorer_.rows());
    });
    // A page shown more adds its rows: only they are measured.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        const std::vector<FileNode>& rows = explorer_.rows();
        // `last` is inclusive, hence the one added. Both ends are held within the rows the
        // explorer has now: for rows 200 to 399 of 400 the span starts at 200 and holds 200 nodes,
        // and if fewer rows remain it is shorter or empty.
        auto end = static_cast<size_t>(std::min<qsizetype>(last + 1, std::ssize(rows)));
        auto begin = std::min(static_cast<size_t>(std::max(first, 0)), end);
        refreshKindWidth(std::span<const FileNode>(rows).subspan(begin, end - begin));
    });
    connect(&explorer_, &ExplorerModel::tableSortOrderChanged, this, &NodeTable::refreshSortIndicator);
    connect(&app_, &AppModel::metricChanged, this, &NodeTable::refreshSortIndicator);
    using Signal = void (ExplorerModel::*)();
    // The alias gives the four signals one type, so that a single loop can connect them.
    for (Signal signal :
         {Signal(&ExplorerModel::rowsChanged), Signal(&ExplorerModel::isLoadingChanged),
          Signal(&ExplorerModel::searchTextChanged), Signal(&ExplorerModel::findFilterChanged)})
        connect(&explorer_, signal, this, &NodeTable::refreshOverlay);
    refreshOverlay();
}

NodeTable::~NodeTable() = default;

int NodeTable::kindWidth(std::span<const FileNode> rows) {
    // These labels are measured whatever the rows hold, so even an empty table has room for them.
    // The set keeps each text once, and a thousand files of one kind cost one measurement.
    std::set<std::string> labels{"Folder", "File", "Link", "Other"};
    for (const FileNode& row : rows)
        labels.insert(indexedKind(row));
    int widest = 0;
    for (const std::string& label : labels)
        widest = std::max(widest, NodeTableDelegate::textCellWidth(QString::fromStdString(label)));
    const NodeTableModel::ColumnSpec& spec = NodeTableModel::columns[NodeTableModel::kind];
    return std::clamp(widest, spec.minimumWidth, spec.maximumWidth.value_or(widest));
}

// Takes only the rows that are new. If the minimum stands at 96 and they need 80, the larger value
// stays and nothing is laid out again.
void NodeTable::refreshKindWidth(std::span<const FileNode> added) {
    const int wanted = std::max(kindMinimum_, kindWidth(added));
    if (wanted == kindMinimum_)
        return;
    kindMinimum_ = wanted;
    if (fitted_)
        fitted_->setMinimum(NodeTableModel::kind, kindMinimum_);
    // A wider kind makes the table's least width larger: the page weighs its room again.
    updateGeometry();
}

// Puts together each column's limits and its preferred width, in the order of the model's columns.
// Widths kept from an earlier view replace the ideal ones, but are raised to the minimum where
// they fall below it.
std::vector<FittedColumn> NodeTable::fittedColumns() const {
    std::vector<FittedColumn> columns;
    for (const auto& column : NodeTableModel::columns)
        columns.push_back({column.minimumWidth, column.idealWidth, column.maximumWidth.value_or(0)});
    // A date cut short reads as another date: the column is never narrower than one.
    int date = 0;
    // Month names differ in width, so a date in each month is measured. Day 28 exists in all of
    // them and has two digits; noon keeps the date clear of the day's edges.
    for (int month = 1; month <= 12; ++month)
        date =
            std::max(date, NodeTableDelegate::textCellWidth(DateFormatting::date(Date::fromSecondsSince1970(
                               QDateTime(QDate(2028, month, 28), QTime(12, 0)).toSecsSinceEpoch()))));
    FittedColumn& modified = columns[NodeTableModel::modified];
    modified.minimum = std::max(modified.minimum, date);
    modified.preferred = std::max(modified.preferred, date);
    for (size_t i = 0; i < columns.size() && i < preferred_.size(); ++i)
        columns[i].preferred = std::max(columns[i].minimum, preferred_[i]);
    return columns;
}

// Called first by the constructor and again when the row height has to change. The model and the
// delegate are kept; the view, its header and its selection model are new each time, so their
// settings and connections are made here.
void NodeTable::makeView() {
    if (view_) {
        // Both must be read before the delete, because the header goes with its view.
        headerState_ = view_->horizontalHeader()->saveState();
        preferred_ = fitted_->preferred();
        delete view_;
    }
    view_ = new NodeTableView(this);
    view_->setObjectName(QStringLiteral("explorer.table"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setCornerButtonEnabled(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);

    // Every row is one height, so the view never measures rows it does not show.
    QHeaderView* rows = view_->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    int height = showsLocations_ ? locationRowHeight : rowHeight;
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);

    QHeaderView* header = view_->horizontalHeader();
    HeaderStyle::install(*header);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setFont(Typography::font(TextStyle::callout));
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header knows one minimum for all its sections, so it gets the smallest: with minimums of
    // 160, 80 and 60 it is 60. A larger one would keep the narrowest column from reaching its own
    // minimum.
    std::vector<FittedColumn> columns = fittedColumns();
    int narrowest = columns[0].minimum;
    for (const FittedColumn& column : columns)
        narrowest = std::min(narrowest, column.minimum);
    header->setMinimumSectionSize(narrowest);
    // Without a saved state, or with one the header refuses, the columns start with their default
    // visibility. A restored state already holds which columns the user hid and how they were
    // ordered.
    if (headerState_.isEmpty() || !header->restoreState(headerState_)) {
        for (int column = 0; column < NodeTableModel::columnTotal; ++column)
            header->setSectionHidden(column,
                                     !NodeTableModel::columns[static_cast<size_t>(column)].shownByDefault);
    }
    // Name takes the width the other columns leave, never less than its minimum: below
    // that the table scrolls sideways.
    fitted_ = new FittedColumns(*header, std::move(columns), NodeTableModel::name);
    // The new fitter knows only the column's basic minimum. Were the old value kept, the refresh
    // would find nothing changed and return before handing the width over.
    kindMinimum_ = 0;
    refreshKindWidth(explorer_.rows());

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        model_->clickHeader(column);
        // The header turns its arrow on any click; only the explorer's order counts.
        refreshSortIndicator();
    });
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& position) {
        QMenu* menu = columnMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header->mapToGlobal(position));
    });
    // `setModel` creates the selection model, so this connection has to come after it.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &NodeTable::readSelection);
    // The row's place is turned back into identifiers by the same rule as for the context menu. If
    // the row belongs to a selection of several, all of them come back and `activate` does
    // nothing.
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { activate(idsAt(view_->visualRect(index).center())); });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = contextMenu(idsAt(position));
        // The menu's parent is this widget, so without the attribute each one opened would stay
        // until the table goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // For a scrolling view the position is given in the viewport's coordinates, below the
        // header, so the viewport does the mapping.
        menu->popup(view_->viewport()->mapToGlobal(position));
    });
    view_->onReturn = [this] { activate(explorer_.selection()); };
    view_->onSpace = [this] { explorer_.toggleQuickLook(); };

    static_cast<QVBoxLayout*>(layout())->addWidget(view_);
    updateGeometry();
    refreshSortIndicator();
    applySelection();
    // A child made later is stacked above its older siblings, so the new view would cover a
    // message that was already there.
    if (overlay_)
        overlay_->raise();
}

// Sets the header's arrow from the explorer's order and the metric. An order that matches no
// column gives no value, and the section -1 then removes the arrow. Signals are blocked because
// the header would otherwise report this as a change of sorting.
void NodeTable::refreshSortIndicator() {
    if (!view_)
        return;
    QHeaderView* header = view_->horizontalHeader();
    const auto& order = explorer_.tableSortOrder();
    std::optional<int> column = NodeTableModel::sortedColumn(order, app_.metric());
    QSignalBlocker quiet(header);
    if (column)
        header->setSortIndicator(*column, order.front().forward ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        header->setSortIndicator(-1, Qt::DescendingOrder);
    header->viewport()->update();
}

// Lays the explorer's selection over the rows in the view. Neighbouring rows are joined into one
// range, which keeps the selection small: with identifiers 10, 11, 12 and 13 and the set {11, 12},
// a single range covers rows 1 to 2.
void NodeTable::applySelection() {
    if (!view_)
        return;
    const std::set<int64_t>& selected = explorer_.selection();
    QItemSelection rows;
    const std::vector<int64_t>& ids = model_->rowIDs();
    int last = NodeTableModel::columnTotal - 1;
    int start = -1;
    // One pass over the rows, in runs of selected ones.
    for (int row = 0; row <= static_cast<int>(ids.size()); ++row) {
        bool in = row < static_cast<int>(ids.size()) && selected.contains(ids[static_cast<size_t>(row)]);
        if (in && start < 0)
            start = row;
        if (!in && start >= 0) {
            rows.select(model_->index(start, 0), model_->index(row - 1, last));
            start = -1;
        }
    }
    // Selecting makes the view report a change, which would come back through `readSelection`.
    // That method knows only identifiers that have a row, so the echo would drop selected nodes
    // not listed yet.
    applyingSelection_ = true;
    view_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    applyingSelection_ = false;
}

// Reads the view's whole selection, not just what changed, and replaces the explorer's set with
// it. Rows beyond the identifiers the model holds are passed over.
void NodeTable::readSelection() {
    if (applyingSelection_)
        return;
    std::set<int64_t> selected;
    const std::vector<int64_t>& ids = model_->rowIDs();
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom() && row < static_cast<int>(ids.size()); ++row)
            selected.insert(ids[static_cast<size_t>(row)]);
    explorer_.setSelection(std::move(selected));
}

// What a click concerns: nothing on blank space, the whole selection when the row is part of it,
// else that row alone, with the selection left as it is. With {3, 5} selected, a click on 5 gives
// both and a click on 7 gives {7}.
std::set<int64_t> NodeTable::idsAt(const QPoint& position) const {
    QModelIndex index = view_->indexAt(position);
    if (!index.isValid())
        return {};
    int64_t id = model_->rowIDs()[static_cast<size_t>(index.row())];
    std::set<int64_t> selected = explorer_.selection();
    if (selected.contains(id))
        return selected;
    return {id};
}

// Walks the rows and not the set, so the nodes come in the order shown and an identifier without a
// row is left out. An empty set still makes a menu, for the blank area.
QMenu* NodeTable::contextMenu(const std::set<int64_t>& ids) {
    std::vector<FileNode> nodes;
    for (const FileNode& node : explorer_.rows())
        if (ids.contains(node.id))
            nodes.push_back(node);
    return NodeContextMenu::make(app_, explorer_, std::move(nodes), this);
}

// Acts on exactly one node. None or several do nothing, and neither does an identifier that is no
// longer among the rows.
void NodeTable::activate(const std::set<int64_t>& ids) {
    if (ids.size() != 1)
        return;
    for (const FileNode& node : explorer_.rows())
        if (node.id == *ids.begin()) {
            explorer_.activate(node);
            return;
        }
}

QMenu* NodeTable::columnMenu() {
    auto* menu = new QMenu(this);
    QHeaderView* header = view_->horizontalHeader();
    // In the order the columns stand now.
    for (int visual = 0; visual < NodeTableModel::columnTotal; ++visual) {
        int column = header->logicalIndex(visual);
        if (column == NodeTableModel::name)
            continue;
        QAction* action = menu->addAction(NodeTableModel::header(column, app_.metric()));
        action->setCheckable(true);
        // Set before the connection below, so that showing the present state does not count as the
        // user's choice.
        action->setChecked(isColumnShown(column));
        connect(action, &QAction::toggled, this,
                [this, column](bool shown) { setColumnShown(column, shown); });
    }
    return menu;
}

bool NodeTable::isColumnShown(int column) const {
    return !view_->horizontalHeader()->isSectionHidden(column);
}

// The name column cannot be hidden, as it is the one that takes up the remaining width. After a
// change the others are fitted again, and the layout learns of the new least width.
void NodeTable::setColumnShown(int column, bool shown) {
    if (column == NodeTableModel::name || column < 0 || column >= NodeTableModel::columnTotal)
        return;
    view_->horizontalHeader()->setSectionHidden(column, !shown);
    fitted_->refit();
    updateGeometry();
}

// The least width is that of the fitted columns with a vertical scroll bar and the frame: 600 for
// the columns and 14 for the bar give 614 with no frame. Until the view and its fitter exist, the
// plain hint is used.
QSize NodeTable::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    if (!view_ || !fitted_)
        return hint;
    int frame = 2 * view_->frameWidth();
    int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    return {fitted_->minimumWidth() + scrollBar + frame, hint.height()};
}

void NodeTable::refreshOverlay() {
    Overlay kind = overlay(!explorer_.rows().empty(), explorer_.isLoading(), explorer_.isSearching(),
                           explorer_.searchText());
    // The text is kept only for the message that quotes it. Typing on without results then builds
    // a new message, while another signal with the same outcome leaves the present one in place.
    QString text = kind == Overlay::noResults ? explorer_.searchText() : QString();
    if (kind == overlayKind_ && text == overlayText_)
        return;
    overlayKind_ = kind;
    overlayText_ = text;
    delete overlay_;
    // Cleared before the switch, because the case without a message returns at once and later
    // calls test this pointer.
    overlay_ = nullptr;
    switch (kind) {
    case Overlay::none:
        return;
    case Overlay::empty:
        overlay_ = new EmptyState("folder", QStringLiteral("Empty"),
                                  QStringLiteral("Nothing was measured here."), nullptr, this);
        break;
    case Overlay::noMatchingItems:
        overlay_ = new EmptyState("line.3.horizontal.decrease.circle", QStringLiteral("No Matching Items"),
                                  QStringLiteral("Try removing a filter or searching a wider location."),
                                  nullptr, this);
        break;
    case Overlay::noResults:
        overlay_ = new EmptyState("magnifyingglass",
                                  QStringLiteral("No Results for \u201C") + text + QStringLiteral("\u201D"),
                                  QStringLiteral("Check the spelling or try a new search."), nullptr, this);
        break;
    }
    // The message informs; clicks still reach the table (its blank area has a menu).
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeOverlay();
    overlay_->show();
    overlay_->raise();
}

// The message is as wide as its hint but at least 320, and never wider than the table: a hint of
// 250 gives 320 in a table of 1000 and 300 in one of 300. The height follows from that width, or
// from the hint when the widget gives none for it.
void NodeTable::placeOverlay() {
    if (!overlay_)
        return;
    QRect area = rect();
    int width = std::min(area.width(), std::max(overlay_->sizeHint().width(), 320));
    int height = std::min(area.height(), overlay_->heightForWidth(width) > 0 ? overlay_->heightForWidth(width)
                                                                             : overlay_->sizeHint().height());
    overlay_->setGeometry(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
}

void NodeTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The message is not part of the layout, so it has to be centred again by hand on each resize.
    placeOverlay();
}

} // namespace brevanto
