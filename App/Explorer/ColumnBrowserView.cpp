/*
 * Shows the explorer's columns side by side, with a details column after them for a selected item
 * that has no column of its own. State lives in the explorer: a click or key in a list calls it,
 * and its signals come back to ColumnBrowserView, which keeps the columns that still match,
 * remakes the rest and refreshes highlights. Each list has a model that remembers the ids it has
 * announced to Qt and reads names and sizes from the explorer when asked. The applying_ flag
 * separates highlights set by the code from choices made by the user, which would otherwise loop
 * back into the explorer.
 */
#include "Explorer/ColumnBrowserView.h"

#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/Icons.h"
#include "Design/Motion.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/NodeContextMenu.h"
#include "Explorer/NodePresentation.h"
#include "Explorer/SelectableText.h"
#include "Model/AppModel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace brevanto {

namespace {

// A default-made column with static lifetime, so sync() can hold a reference to it when its own
// index lies past the explorer's columns.
const BrowserColumn& noColumn() {
    static const BrowserColumn column;
    return column;
}

/// The caption style in the desktop's fixed-pitch font, for paths.
QFont monospacedCaption() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Typography::setPixels(font, Typography::pixels(Typography::font(TextStyle::caption)));
    return font;
}

// Compares the first `count` entries. Both lists must hold at least that many, which sync()
// ensures by testing the sizes first.
bool sameIDs(const std::vector<int64_t>& ids, const std::vector<FileNode>& rows, size_t count) {
    return std::equal(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count), rows.begin(),
                      [](int64_t id, const FileNode& node) { return id == node.id; });
}

} // namespace

// MARK: - BrowserColumnModel

bool BrowserColumnModel::scanStopped() const {
    return ExplorerFormatting::isStoppedScan(app_.session(), explorer_.scanID());
}

BrowserColumnModel::BrowserColumnModel(AppModel& app, ExplorerModel& explorer, size_t columnIndex,
                                       QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , explorer_(explorer)
    , index_(columnIndex) {
    // The row count comes from these remembered ids and not from the explorer, because Qt must see
    // a change in the number of rows only between the begin and end calls of sync().
    for (const FileNode& node : column().rows)
        ids_.push_back(node.id);
    // With 200 rows loaded of a total of 450, the list gets a 201st row that asks for the next
    // page.
    hasMore_ = static_cast<int64_t>(ids_.size()) < column().total;
}

// Gives for example "Show more · 200 of 450".
QString BrowserColumnModel::moreText(int64_t shown, int64_t total) {
    return QStringLiteral("Show more \u00B7 ") + ExplorerFormatting::count(shown) + QStringLiteral(" of ") +
           ExplorerFormatting::count(total);
}

// Searches the loaded rows one by one. An item on a page not loaded yet has no row, and neither
// does the paging row, which has no id.
std::optional<int> BrowserColumnModel::rowOf(int64_t id) const {
    auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end())
        return std::nullopt;
    return static_cast<int>(found - ids_.begin());
}

// Brings the remembered ids in line with the explorer's column by the smallest change Qt can be
// told of. If the old ids are still the start of the new rows, the additions are inserted and the
// scroll position and selection survive; otherwise the whole list is reset. From ids 1, 2, 3 to
// rows 1, 2, 3, 4, 5 it inserts rows 3 to 4, and if the total is 5 it then removes the paging row,
// by now at row 5.
void BrowserColumnModel::sync() {
    const BrowserColumn& now = index_ < explorer_.columns().size() ? column() : noColumn();
    const std::vector<FileNode>& rows = now.rows;
    bool more = static_cast<int64_t>(rows.size()) < now.total;
    size_t shown = ids_.size();
    // The size test has to come first: it keeps sameIDs() from reading past the end of a shortened
    // list.
    if (rows.size() < shown || !sameIDs(ids_, rows, shown)) {
        beginResetModel();
        ids_.clear();
        for (const FileNode& node : rows)
            ids_.push_back(node.id);
        hasMore_ = more;
        endResetModel();
        return;
    }
    if (rows.size() > shown) {
        // A page: its rows go in before the paging row.
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(rows.size()) - 1);
        for (size_t i = shown; i < rows.size(); ++i)
            ids_.push_back(rows[i].id);
        endInsertRows();
    }
    // Taken after the insertion, which has pushed an existing paging row down to this place. When
    // there was more before and still is, that row simply stays.
    int moreRow = static_cast<int>(ids_.size());
    if (hasMore_ && !more) {
        beginRemoveRows({}, moreRow, moreRow);
        hasMore_ = false;
        endRemoveRows();
    } else if (!hasMore_ && more) {
        beginInsertRows({}, moreRow, moreRow);
        hasMore_ = true;
        endInsertRows();
    }
    // The ids can be the same while names, sizes or the count in the paging row have changed, so
    // the views are told to read all rows again. A reset has returned earlier, as it makes them do
    // so anyway.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int BrowserColumnModel::rowCount(const QModelIndex& parent) const {
    // A list has no rows below a row, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(ids_.size()) + (hasMore_ ? 1 : 0);
}

// Reads the explorer's column as it is now, while the row number belongs to the ids last
// announced. Between a change in the explorer and the next sync() the two can differ, so the
// column index and the row are both checked, and a row without a node gives an empty value.
QVariant BrowserColumnModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index_ >= explorer_.columns().size())
        return {};
    const BrowserColumn& shown = column();
    int row = index.row();
    if (row == static_cast<int>(ids_.size()) && hasMore_) {
        if (role == moreRole)
            return true;
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return moreText(static_cast<int64_t>(shown.rows.size()), shown.total);
        return {};
    }
    if (row < 0 || row >= static_cast<int>(shown.rows.size()))
        return {};
    const FileNode& node = shown.rows[static_cast<size_t>(row)];
    switch (role) {
    case moreRole:
        return false;
    case nodeIDRole:
        return static_cast<qlonglong>(node.id);
    case Qt::DisplayRole:
        return QString::fromStdString(node.displayName);
    case Qt::AccessibleTextRole:
        return accessibilitySummary(node);
    // Names the item's badges, separated by commas. Without badges the value is empty and no
    // tooltip appears.
    case Qt::ToolTipRole: {
        QStringList texts;
        for (const NodeBadge& badge : badges(node))
            texts.push_back(badge.text);
        if (texts.isEmpty())
            return {};
        return texts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags BrowserColumnModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The paging row is a button, never a selection.
    if (hasMore_ && index.row() == static_cast<int>(ids_.size()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// MARK: - BrowserColumnDelegate

BrowserColumnDelegate::BrowserColumnDelegate(AppModel& app, BrowserColumnModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , app_(app)
    , model_(model) {}

// The chevron needs both flags to be absent: a directory with either one, unreadable or
// mountPointSkipped, is drawn without it.
bool BrowserColumnDelegate::showsChevron(const FileNode& node) {
    return node.kind == NodeKind::directory &&
           node.flags.isDisjoint({NodeFlags::unreadable, NodeFlags::mountPointSkipped});
}

// Lays the row out from both ends: the icon moves `x` in from the left, the chevron and the size
// move `right` in from the right, and the name gets what remains between them. The order matters,
// since the name can be shortened while the size is drawn whole. The base class is not called, so
// the selection is drawn here too.
void BrowserColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF rect(option.rect);
    double left = rect.left() + padding;
    double right = rect.right() - padding;
    if (index.data(BrowserColumnModel::moreRole).toBool()) {
        QFont font = Typography::font(TextStyle::caption);
        if (option.state & QStyle::State_MouseOver)
            font.setUnderline(true);
        painter->setFont(font);
        painter->setPen(Foreground::secondary());
        QString text = QFontMetricsF(font).elidedText(index.data().toString(), Qt::ElideRight, right - left);
        painter->drawText(QRectF(left, rect.top(), right - left, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
        return;
    }
    const BrowserColumn& column = model_.column();
    // A repaint can come before sync() has caught up with a shorter column. The painter is
    // restored on this way out as well, because the view goes on using it for other rows.
    if (index.row() >= static_cast<int>(column.rows.size())) {
        painter->restore();
        return;
    }
    const FileNode& node = column.rows[static_cast<size_t>(index.row())];
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, Theme::wash.color());

    QFont nameFont = Typography::font(TextStyle::body);
    // The icon is centred in a frame of fixed width, so names start at the same place whatever the
    // font's icon edge: an edge 4 smaller than the frame moves in by 2.
    double iconEdge = Icons::edge(nameFont);
    QRectF icon(left + (iconFrame - iconEdge) / 2, rect.center().y() - iconEdge / 2, iconEdge, iconEdge);
    Icons::paint(*painter, icon, symbolName(node),
                 node.kind == NodeKind::directory ? Theme::accent.color() : Foreground::secondary());
    double x = left + iconFrame + spacing;

    if (showsChevron(node)) {
        QFont chevronFont = Typography::font(TextStyle::caption);
        double edge = Icons::edge(chevronFont);
        Icons::paint(*painter, QRectF(right - edge, rect.center().y() - edge / 2, edge, edge),
                     "chevron.right", Foreground::tertiary());
        right -= edge + spacing;
    }
    QFont sizeFont = Typography::font(TextStyle::callout, true);
    // Formatted at paint time from the current metric and unit style, which is why
    // ColumnBrowserView answers a change of either with a mere repaint.
    QString size = ExplorerFormatting::size(node, app_.metric(), app_.unitStyle(), model_.scanStopped());
    double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
    painter->setFont(sizeFont);
    painter->setPen(Foreground::secondary());
    // The box is one unit wider than the measured text, which leaves room for rounding.
    painter->drawText(QRectF(right - sizeWidth, rect.top(), sizeWidth + 1, rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, size);
    right -= sizeWidth + minimumGap;

    painter->setFont(nameFont);
    painter->setPen(node.flags.contains(NodeFlags::hidden) ? Foreground::secondary() : Foreground::primary());
    // Shortening in the middle keeps both the start of the name and its extension readable. In a
    // very narrow row `right` can fall left of `x`; the width is then held at 0.
    QString name = QFontMetricsF(nameFont).elidedText(QString::fromStdString(node.displayName),
                                                      Qt::ElideMiddle, std::max(0.0, right - x));
    painter->drawText(QRectF(x, rect.top(), std::max(0.0, right - x), rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

// The same for each row, as setUniformItemSizes(true) demands: the view measures one item and uses
// its size for the others.
QSize BrowserColumnDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {BrowserColumnView::columnWidth, static_cast<int>(rowHeight)};
}

// MARK: - BrowserColumnView

BrowserColumnView::BrowserColumnView(AppModel& app, ExplorerModel& explorer, size_t columnIndex,
                                     QWidget* parent)
    : QListView(parent)
    , app_(app)
    , explorer_(explorer)
    , model_(new BrowserColumnModel(app, explorer, columnIndex, this)) {
    // setModel() also creates the selection model, so the connection to selectionModel() further
    // down has to come after it.
    setModel(model_);
    setItemDelegate(new BrowserColumnDelegate(app, *model_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(columnWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAccessibleName(QStringLiteral("Contents of ") +
                      QString::fromStdString(model_->column().parent.displayName));

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &BrowserColumnView::userSelected);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // There is no menu over the paging row or the empty space below the rows.
        if (QMenu* menu = contextMenu(position)) {
            // popup() returns at once while the menu stays open, so the menu deletes itself when
            // it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(viewport()->mapToGlobal(position));
        }
    });
    // Comes after the connection to userSelected(), yet does not trigger a choice, because
    // refreshHighlight() sets applying_ around its changes.
    refreshHighlight();
}

QMenu* BrowserColumnView::contextMenu(const QPoint& position) {
    QModelIndex index = indexAt(position);
    const BrowserColumn& column = model_->column();
    // The paging row's number equals the number of loaded rows, so this test excludes it as well.
    if (!index.isValid() || index.row() >= static_cast<int>(column.rows.size()))
        return nullptr;
    return NodeContextMenu::make(app_, explorer_, {column.rows[static_cast<size_t>(index.row())]}, this);
}

// Column i lists the folder at trail[i], so its highlight is the next folder of the trail. With a
// trail of 1, 5, 9, column 0 highlights 5 and column 1 highlights 9. Column 2 has no next folder
// and takes the first selected item found among its loaded rows; a column further on has no
// highlight.
std::optional<int64_t> BrowserColumnView::highlightedID() const {
    std::vector<FileNode> trail = explorer_.trail();
    size_t next = model_->columnIndex() + 1;
    if (next < trail.size())
        return trail[next].id;
    if (next == trail.size())
        for (int64_t id : explorer_.selection())
            if (model_->rowOf(id))
                return id;
    return std::nullopt;
}

// For a column whose folder is still at the same index in the explorer; syncColumns() calls it for
// those alone, so model_->column() exists here.
void BrowserColumnView::sync() {
    // Removing or resetting rows can change Qt's selection by itself. The flag keeps
    // userSelected() from passing that on as the user's choice.
    applying_ = true;
    model_->sync();
    applying_ = false;
    setAccessibleName(QStringLiteral("Contents of ") +
                      QString::fromStdString(model_->column().parent.displayName));
    refreshHighlight();
}

// Makes Qt's selection follow highlightedID(). If the item is on a page not loaded yet, the
// selection is cleared, and the sync() that brings in its page calls this again and finds the row.
void BrowserColumnView::refreshHighlight() {
    std::optional<int64_t> id = highlightedID();
    std::optional<int> row = id ? model_->rowOf(*id) : std::nullopt;
    QModelIndexList shown = selectionModel()->selectedIndexes();
    // Making a row current scrolls to it: only when the highlight moves, never when a
    // page or a new listing leaves it on the same row.
    if (row && shown.size() == 1 && shown.front().row() == *row)
        return viewport()->update();
    applying_ = true;
    // Sets the current row together with the selection, so the arrow keys go on from the
    // highlighted row.
    if (row)
        selectionModel()->setCurrentIndex(model_->index(*row), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    applying_ = false;
    viewport()->update();
}

// Over empty space indexAt() gives an invalid index, whose data is an empty value and so reads as
// false.
bool BrowserColumnView::isMoreRow(const QPoint& position) const {
    return indexAt(position).data(BrowserColumnModel::moreRole).toBool();
}

// A press on the paging row ends here, before QListView can act on it; the next page is asked for
// on release. Right presses end here too, so opening a menu leaves the selection as it was.
void BrowserColumnView::mousePressEvent(QMouseEvent* event) {
    // The menu comes with the context-menu event that follows.
    if (event->button() == Qt::RightButton || isMoreRow(event->position().toPoint())) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void BrowserColumnView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (isMoreRow(event->position().toPoint())) {
        // The call returns nothing to this view: new rows arrive through the explorer's
        // columnsChanged signal and sync(), which inserts them above the paging row.
        if (event->button() == Qt::LeftButton)
            explorer_.loadNextColumnPage(model_->column());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press of a double-click, so it needs the same exceptions as
// mousePressEvent().
void BrowserColumnView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton || isMoreRow(event->position().toPoint())) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

// Passes a choice made by mouse or keyboard to the explorer, with this column's index so that it
// knows where in the trail the choice was made. Changes made under applying_ and an emptied
// selection are not passed on.
void BrowserColumnView::userSelected() {
    if (applying_)
        return;
    QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty())
        return;
    const BrowserColumn& column = model_->column();
    int row = chosen.front().row();
    if (row < 0 || row >= static_cast<int>(column.rows.size()))
        return;
    explorer_.selectInColumn(static_cast<int64_t>(model_->columnIndex()),
                             column.rows[static_cast<size_t>(row)]);
}

void BrowserColumnView::keyPressEvent(QKeyEvent* event) {
    // On macOS arrow keys carry the keypad modifier, so it is ignored here; otherwise Left would
    // not count as a plain key.
    bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Taken before QListView sees it, which has its own use for Space in selecting and in keyboard
    // search.
    if (plain && event->key() == Qt::Key_Space) {
        explorer_.toggleQuickLook();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Left) {
        // The first column has nothing to its left: the key goes on to whoever is around it.
        if (model_->columnIndex() == 0) {
            event->ignore();
            return;
        }
        explorer_.goUp();
        event->accept();
        return;
    }
    // Up and Down are left to QListView: it moves the current row, and the changed selection
    // reaches the explorer through userSelected().
    QListView::keyPressEvent(event);
}

void BrowserColumnView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // The count includes the paging row, so a column with nothing loaded but more to come is not
    // called empty.
    if (model_->rowCount() > 0)
        return;
    // This painter may start because the one used by QListView::paintEvent() has already ended;
    // two cannot be active on one viewport.
    QPainter painter(viewport());
    painter.setFont(Typography::font(TextStyle::body));
    painter.setPen(Foreground::secondary());
    painter.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Empty"));
}

// MARK: - NodeInfoColumn

NodeInfoColumn::NodeInfoColumn(AppModel& app, ExplorerModel& explorer, QWidget* parent)
    : QScrollArea(parent)
    , app_(app)
    , explorer_(explorer) {
    setObjectName(QStringLiteral("info"));
    setFixedWidth(columnWidth);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addSpacing(16);
    symbol_ = new SymbolImage("doc", Icons::edge(Typography::font(36, QFont::Normal)), TextColor::secondary(),
                              content);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    name_ = new SelectableText(Typography::font(TextStyle::headline), TextColor::primary(), Qt::AlignHCenter,
                               content);
    layout->addWidget(name_);
    layout->addWidget(new Divider(Qt::Horizontal, content));
    allocated_ = new StatRow(QStringLiteral("Allocated"), {}, std::nullopt, content);
    logical_ = new StatRow(QStringLiteral("Logical"), {}, std::nullopt, content);
    modified_ = new StatRow(QStringLiteral("Modified"), {}, std::nullopt, content);
    hardLinks_ = new StatRow(QStringLiteral("Hard links"), {}, std::nullopt, content);
    for (StatRow* row : {allocated_, logical_, modified_, hardLinks_})
        layout->addWidget(row);
    badges_ = new QVBoxLayout();
    badges_->setContentsMargins(0, 0, 0, 0);
    badges_->setSpacing(10);
    layout->addLayout(badges_);
    pathLabel_ = new SelectableText(monospacedCaption(), TextColor::secondary(), Qt::AlignLeft, content);
    // Stays hidden until lookUpPath() has an answer, so no blank line takes up room.
    pathLabel_->hide();
    layout->addWidget(pathLabel_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    reveal_ = new StyledButton(QStringLiteral("Reveal"), SecondaryButtonStyle{true}, content);
    // A string view need not end in a null character, so its length is passed along.
    std::string_view preview = ExplorerModelInterface::previewTitle.shown();
    quickLook_ = new StyledButton(QString::fromUtf8(preview.data(), static_cast<qsizetype>(preview.size())),
                                  SecondaryButtonStyle{true}, content);
    buttons->addWidget(reveal_);
    buttons->addWidget(quickLook_);
    layout->addLayout(buttons);
    layout->addStretch();
    setWidget(content);
    // The viewport and the content use the same palette role as the strip of columns, so the
    // details lie on one surface with the lists.
    viewport()->setBackgroundRole(QPalette::Base);
    content->setBackgroundRole(QPalette::Base);

    // Reads node_ at the time of the click, so the connection made once serves whatever node is
    // shown later.
    connect(reveal_, &QAbstractButton::clicked, this, [this] { explorer_.reveal({node_}); });
    connect(quickLook_, &QAbstractButton::clicked, this, [this] { explorer_.toggleQuickLook(); });
    connect(&app_, &AppModel::unitStyleChanged, this, &NodeInfoColumn::refresh);
}

// Refreshes the values even for the same node, since a running scan can change its sizes, but
// looks up the path only for another node or scan, or when none was looked up before. The
// comparison has to come before node_ is overwritten.
void NodeInfoColumn::setNode(const FileNode& node) {
    bool another = node.id != node_.id || node.scanID != node_.scanID || !pathKey_;
    node_ = node;
    refresh();
    if (another)
        lookUpPath();
}

// The path arrives later, through a callback. pathKey_ names the latest request: if node 7 is
// followed by node 9 before the first answer, the answer for 7 finds 9 in pathKey_ and is dropped.
void NodeInfoColumn::lookUpPath() {
    int64_t key = node_.id;
    pathKey_ = key;
    whenReady(explorer_.path(node_), this, [this, key](std::optional<RawPath> found) {
        // A later node's task owns the path line now.
        if (pathKey_ != key)
            return;
        // Without a path the line is emptied and hidden, and pathChanged() is emitted in that case
        // as well.
        path_ = found ? std::optional<QString>(QString::fromStdString(found->displayString())) : std::nullopt;
        pathLabel_->setText(path_.value_or(QString()));
        pathLabel_->setVisible(path_.has_value());
        emit pathChanged();
    });
}

// Fills the widgets from node_ alone, so it also serves as the answer to a changed unit style.
// Rows without a value are hidden, not left blank.
void NodeInfoColumn::refresh() {
    ByteUnitStyle style = app_.unitStyle();
    symbol_->setSymbol(std::string(symbolName(node_)));
    name_->setText(QString::fromStdString(node_.displayName));
    allocated_->setValue(ExplorerFormatting::bytes(node_.measurement.allocatedBytes, style));
    logical_->setValue(ExplorerFormatting::bytes(node_.measurement.logicalBytes, style));
    modified_->setVisible(node_.modificationTime.has_value());
    if (node_.modificationTime)
        modified_->setValue(DateFormatting::dateTime(*node_.modificationTime));
    // A single link is the ordinary case and is not mentioned; the row appears from 2 links on.
    hardLinks_->setVisible(node_.linkCount >= 2);
    hardLinks_->setValue(ExplorerFormatting::count(node_.linkCount));
    // The layout gives up ownership with takeAt(), and deleting an item does not delete its
    // widget, so both are deleted. Without this, the badges of the previous node would stay.
    while (QLayoutItem* item = badges_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const NodeBadge& badge : badges(node_))
        badges_->addWidget(
            new WrappedText(badge.help, Typography::font(TextStyle::caption), TextColor::secondary()));
    quickLook_->setEnabled(node_.flags.isDisjoint({NodeFlags::dataless, NodeFlags::unreadable}));
}

// Asks isHidden() and not isVisible(), so the answer holds even while the column itself is not on
// the screen.
std::vector<StatRow*> NodeInfoColumn::shownRows() const {
    std::vector<StatRow*> rows;
    for (StatRow* row : {allocated_, logical_, modified_, hardLinks_})
        if (!row->isHidden())
            rows.push_back(row);
    return rows;
}

QStringList NodeInfoColumn::badgeLines() const {
    QStringList lines;
    for (int i = 0; i < badges_->count(); ++i)
        if (auto* line = qobject_cast<WrappedText*>(badges_->itemAt(i)->widget()))
            lines.push_back(line->text());
    return lines;
}

// MARK: - ColumnBrowserView

ColumnBrowserView::ColumnBrowserView(AppModel& app, QWidget* parent)
    : QScrollArea(parent)
    , app_(app)
    , explorer_(explorerOf(app))
    , strip_(new QWidget(this))
    , layout_(new QHBoxLayout(strip_)) {
    setObjectName(QStringLiteral("explorer.columns"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // One surface under the lists, the details and the room after them.
    strip_->setBackgroundRole(QPalette::Base);
    strip_->setAutoFillBackground(true);
    info_ = new NodeInfoColumn(app_, explorer_, strip_);
    info_->hide();
    // The details and the stretch stay at the end of the layout; syncColumns() inserts the lists
    // before them by position.
    layout_->addWidget(info_);
    layout_->addStretch();
    setWidget(strip_);

    // The columns come first, so that the details are placed after the lists that now exist.
    connect(&explorer_, &ExplorerModel::columnsChanged, this, [this] {
        syncColumns();
        syncInfo();
    });
    connect(&explorer_, &ExplorerModel::trailChanged, this, [this] {
        for (BrowserColumnView* column : columns_)
            column->refreshHighlight();
    });
    connect(&explorer_, &ExplorerModel::selectionChanged, this, [this] {
        for (BrowserColumnView* column : columns_)
            column->refreshHighlight();
        syncInfo();
        // Without animation, since the details are to be in view at once after a selection.
        if (!info_->isHidden())
            scrollToTrailingEdge(info_, false);
    });
    // Row heights and ids do not depend on these settings, so painting again is enough. The
    // details column listens for the unit style itself.
    for (auto signal : {&AppModel::metricChanged, &AppModel::unitStyleChanged})
        connect(&app_, signal, this, [this] {
            for (BrowserColumnView* column : columns_)
                column->viewport()->update();
        });
    syncColumns();
    syncInfo();
    // Set after the first syncColumns(), which therefore does not scroll.
    started_ = true;
}

NodeInfoColumn* ColumnBrowserView::infoColumn() const {
    return info_->isHidden() ? nullptr : info_;
}

// Looks at the first selected node. Gives nothing for an empty selection or a readable folder, and
// the details column is then hidden.
std::optional<FileNode> ColumnBrowserView::infoNode() const {
    std::vector<FileNode> selected = explorer_.selectedNodes();
    if (selected.empty())
        return std::nullopt;
    const FileNode& first = selected.front();
    // A folder that can be read has a column of its own.
    if (first.kind == NodeKind::directory && !first.flags.contains(NodeFlags::unreadable))
        return std::nullopt;
    return first;
}

// Keeps the columns from the left whose folders are unchanged, so their scroll positions survive.
// Going from folders 1, 5, 9 to 1, 5, 12 gives a `keep` of 2: the column of 9 is deleted, those of
// 1 and 5 are synced, and one for 12 is made. columns_ and dividers_ stay equally long and in the
// same order.
void ColumnBrowserView::syncColumns() {
    const std::vector<BrowserColumn>& shown = explorer_.columns();
    size_t keep = 0;
    while (keep < columns_.size() && keep < shown.size() && columns_[keep]->folderID() == shown[keep].id())
        ++keep;
    // Columns from the first different folder on are made again.
    while (columns_.size() > keep) {
        // Deleting a widget also takes it out of the layout, so the positions computed below stay
        // right.
        delete columns_.back();
        delete dividers_.back();
        columns_.pop_back();
        dividers_.pop_back();
    }
    for (size_t i = 0; i < keep; ++i)
        columns_[i]->sync();
    for (size_t i = keep; i < shown.size(); ++i) {
        auto* column = new BrowserColumnView(app_, explorer_, i, strip_);
        auto* divider = new Divider(Qt::Vertical, strip_);
        // List i lies at position 2i and its divider at 2i + 1: the third list goes to 4 and 5,
        // ahead of the details and the stretch.
        layout_->insertWidget(static_cast<int>(2 * i), column);
        layout_->insertWidget(static_cast<int>(2 * i + 1), divider);
        // Shown now, not on the next turn of the event loop, so the strip's width counts them.
        column->show();
        divider->show();
        columns_.push_back(column);
        dividers_.push_back(divider);
    }

    // Scrolling depends on the id of the last folder: a new page or changed rows in the same
    // folder leave the view where the user put it.
    std::optional<int64_t> last = shown.empty() ? std::nullopt : std::optional<int64_t>(shown.back().id());
    // The columns the view starts with stay where they are.
    if (last && last != lastColumnID_ && started_)
        scrollToTrailingEdge(columns_.back(), true);
    lastColumnID_ = last;
}

void ColumnBrowserView::syncInfo() {
    std::optional<FileNode> node = infoNode();
    // Filled before it is shown, so that it does not appear with the previous node's values.
    if (node)
        info_->setNode(*node);
    info_->setVisible(node.has_value());
}

// Scrolls until the widget's right edge meets the viewport's. The geometry is worked out here,
// because Qt would otherwise update it later, after the target was computed from old widths.
void ColumnBrowserView::scrollToTrailingEdge(QWidget* widget, bool animated) {
    // The strip takes its new width now, so that the scroll range covers the new column.
    layout_->activate();
    strip_->resize(std::max(strip_->sizeHint().width(), viewport()->width()), viewport()->height());
    QScrollBar* bar = horizontalScrollBar();
    // Set by hand for the same reason: with the old range, the target would be cut off at the old
    // maximum.
    bar->setRange(0, std::max(0, strip_->width() - viewport()->width()));
    // QRect::right() is the last pixel inside, hence the + 1. With a viewport of 800, a strip of
    // 1000 and a right() of 899, the target is 100, within 0 to 200. A widget ending before the
    // viewport's width gives a negative number, held at 0.
    int target =
        std::clamp(widget->geometry().right() + 1 - viewport()->width(), bar->minimum(), bar->maximum());
    // A running animation would go on setting the bar and work against the new target, even when
    // the new move is a direct jump.
    if (animation_)
        animation_->stop();
    if (!animated || !Motion::allowed() || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(scrollMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    animation_ = animation;
    // The animation deletes itself when it ends or is stopped by a later call.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace brevanto
