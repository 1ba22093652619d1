/*
 * Shows the host's rows as a wrapping grid of cards. A change of rows, figures or colouring runs
 * `rebuild`, which makes every `Card` afresh with its texts already formatted, matches surfaces to
 * item ids and hands the cards to the list model; the delegate then only lays out and draws.
 * Selection belongs to the host: a click is held back, sent to the host, and shown once the host
 * signals the change. Hover is the pane's own and is tracked through events of the view's
 * viewport. Surfaces are keyed by item id rather than row, so they survive a reload.
 */
#include "Visualization/FolderCardsPane.h"

#include "Design/IconTile.h"
#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/SizeBar.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/ModelTexts.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/Date.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/FolderCardSurface.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

constexpr PlatformText fileToolTip{"Double-click to show in Finder",
                                   "Double-click to show in the file manager"};

// A string view need not end in a null character, so its length is passed along.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QColor resolve(ExploreColor color) {
    switch (color.role) {
    case ExploreColor::Role::series:
        return Theme::seriesColor(color.seriesIndex).color();
    case ExploreColor::Role::accent:
        return Theme::accent.color(color.opacity);
    case ExploreColor::Role::other:
        break;
    }
    return Theme::other.color();
}

QFont shareFont() {
    return Typography::font(TextStyle::caption, true);
}
QFont nameFont() {
    return Typography::font(TextStyle::callout, QFont::Medium);
}
QFont sizeFont() {
    return Typography::font(TextStyle::title3, QFont::DemiBold, true);
}
QFont countFont() {
    return Typography::font(TextStyle::caption);
}

// Rounded up to a whole pixel. `cardHeight` and the delegate's `paint` both build on this height,
// which keeps the rows they reckon with the same.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

/// The symbol tile of a card, as `IconTile` draws it: the symbol at 0.45 of the edge on
/// a 14 % wash of its colour.
void paintIconTile(QPainter& painter, const QRectF& box, std::string_view symbol, const QColor& color) {
    const double size = box.width();
    QColor wash = color;
    // The wash scales the colour's own alpha instead of replacing it, so a translucent accent, as
    // used for older items, gets a fainter wash too.
    wash.setAlphaF(static_cast<float>(color.alphaF() * IconTile::washOpacity));
    Shapes::fill(painter, box, IconTile::cornerRadius(size), wash);
    const double edge = Icons::edge(Typography::font(IconTile::symbolPointSize(size), QFont::Medium));
    Icons::paint(painter, QRectF(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge),
                 symbol, color);
}

/// The share bar of a card, as `SizeBar` draws it.
void paintSizeBar(QPainter& painter, const QRectF& bar, double fraction, const QColor& color) {
    const double radius = bar.height() / 2;
    Shapes::fill(painter, bar, radius, Theme::track.color());
    // `fillWidth` may give no width, and then the bar shows its track alone.
    if (auto fill = SizeBar::fillWidth(bar.width(), bar.height(), fraction))
        Shapes::fill(painter, QRectF(bar.left(), bar.top(), *fill, bar.height()), radius, color);
}

} // namespace

/// The cards as a list model: one row per card, its name for display, its tooltip, and
/// the card itself for the delegate.
class FolderCardsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<FolderCardsPane::Card> cards) {
        // The reset tells the view that its indexes and selection no longer hold, so the caller
        // has to set the view's selection again afterwards, as `rebuild` does through
        // `showSelection`.
        beginResetModel();
        cards_ = std::move(cards);
        endResetModel();
    }
    const std::vector<FolderCardsPane::Card>& cards() const { return cards_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: a valid parent is a card, and a card has no children.
        return parent.isValid() ? 0 : static_cast<int>(cards_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const FolderCardsPane::Card& card = cards_[static_cast<size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(card.node.displayName);
        case Qt::AccessibleTextRole:
            // One element speaks for the whole card.
            return FolderCardsPane::accessibleText(card);
        case Qt::ToolTipRole:
            return card.toolTip;
        default:
            return {};
        }
    }

private:
    std::vector<FolderCardsPane::Card> cards_;
};

namespace {

// Draws a card straight from the pane's list and holds nothing but the current card width. The
// pane works that width out and must lay the view out again after changing it, since `setWidth`
// tells nobody.
class FolderCardDelegate final : public QStyledItemDelegate {
public:
    explicit FolderCardDelegate(FolderCardsPane& pane)
        : QStyledItemDelegate(&pane)
        , pane_(pane) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width is rounded down so that a row of cards still fits: three cards of 203.3 with
        // four gaps of 10 fill 650 pixels, but at 204 each they would need 652 and the last would
        // wrap. The height is rounded up so that the bottom row is not cut short.
        return {static_cast<int>(std::floor(width_)), static_cast<int>(std::ceil(pane_.cardHeight()))};
    }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto& cards = pane_.cards();
        // The row is checked against the pane's cards because they, not the index, supply the data
        // drawn here.
        if (index.row() < 0 || static_cast<size_t>(index.row()) >= cards.size())
            return;
        const FolderCardsPane::Card& card = cards[static_cast<size_t>(index.row())];
        // The view uses one painter for many items, so pen, font and render hints are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect);
        // A card whose id has no surface is still drawn, in the settled look at rest.
        if (FolderCardSurface* surface = pane_.surface(card.node.id))
            surface->paint(*painter, box);
        else
            FolderCardSurface::paint(*painter, box, FolderCardSurface::look(0, 0));

        const QColor color = resolve(card.color);
        const double pad = FolderCardsPane::cardPadding;
        // From here down each row starts at the bottom of the one before plus `gap`. `cardHeight`
        // adds up the same parts, so a row added or resized here has to be changed there as well.
        const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
        const double gap = FolderCardsPane::rowSpacing;

        // Header: the tile, then the share at the trailing edge.
        const QRectF tile(inner.left(), inner.top(), FolderCardsPane::iconSize, FolderCardsPane::iconSize);
        paintIconTile(*painter, tile, card.symbol, color);
        painter->setFont(shareFont());
        painter->setPen(Foreground::secondary());
        painter->drawText(
            QRectF(tile.right() + gap, tile.top(), inner.right() - tile.right() - gap, tile.height()),
            Qt::AlignRight | Qt::AlignVCenter, card.share);

        // Name, on one line, shortened in the middle.
        const QFont name = nameFont();
        const QRectF nameRow(inner.left(), tile.bottom() + gap, inner.width(), lineHeight(name));
        painter->setFont(name);
        painter->setPen(Foreground::primary());
        painter->drawText(nameRow, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(name).elidedText(QString::fromStdString(card.node.displayName),
                                                         Qt::ElideMiddle, nameRow.width()));

        // Figures: the size and, for a folder, its item count at the trailing edge.
        const QFont size = sizeFont();
        // The size and the count share one row, as tall as the taller of their fonts.
        const QRectF figures(inner.left(), nameRow.bottom() + gap, inner.width(),
                             std::max(lineHeight(size), lineHeight(countFont())));
        double countWidth = 0;
        if (card.itemCount) {
            const QFont count = countFont();
            countWidth = QFontMetricsF(count).horizontalAdvance(*card.itemCount);
            painter->setFont(count);
            painter->setPen(Foreground::secondary());
            painter->drawText(figures, Qt::AlignRight | Qt::AlignVCenter, *card.itemCount);
        }
        painter->setFont(size);
        painter->setPen(Foreground::primary());
        // The size gives way to the count: in a row 200 wide, a count of 60 and a gap of 8 leave
        // 132, and a longer size text is cut with an ellipsis. Without a count it has the whole
        // row.
        const QRectF sizeRow = figures.adjusted(0, 0, card.itemCount ? -(countWidth + gap) : 0, 0);
        painter->drawText(sizeRow, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(size).elidedText(card.size, Qt::ElideRight, sizeRow.width()));

        paintSizeBar(*painter,
                     QRectF(inner.left(), figures.bottom() + gap, inner.width(), FolderCardsPane::barHeight),
                     card.fraction, color);
        painter->restore();
    }

private:
    FolderCardsPane& pane_;
    double width_ = FolderCardsPane::minimumCardWidth;
};

} // namespace

// Builds everything the delegate needs to draw one item. `total` must be at least 1, as
// `denominator` ensures, because both the share and the bar fraction divide by it.
FolderCardsPane::Card FolderCardsPane::card(const FileNode& node, ExploreColor color, std::int64_t total,
                                            SizeMetric metric, ByteUnitStyle style, bool scanStopped) {
    const std::int64_t bytes = node.size(metric);
    const bool folder = node.kind == NodeKind::directory;
    Card result;
    result.node = node;
    result.color = color;
    result.share = share(bytes, total);
    result.size = ExplorerFormatting::size(node, metric, style, scanStopped);
    // Only a folder that counts as measured gets an item count. Elsewhere it stays unset, and both
    // the drawing and the accessible text leave that part out.
    if (folder && !ExplorerFormatting::notMeasured(node, scanStopped))
        result.itemCount = ExplorerFormatting::count(node.measurement.descendantCount) +
                           byCount(node.measurement.descendantCount, " item", " items");
    result.fraction = static_cast<double>(bytes) / static_cast<double>(total);
    result.symbol = folder ? "folder.fill" : "doc.fill";
    result.toolTip = toolTip(node);
    return result;
}

QString FolderCardsPane::share(std::int64_t bytes, std::int64_t total) {
    if (bytes == 0)
        return QStringLiteral("0%");
    const double ratio = static_cast<double>(bytes) / static_cast<double>(total);
    if (ratio < 0.001)
        return QStringLiteral("< 0.1%");
    return ExplorerFormatting::percent(ratio, ratio < 0.1 ? 1 : 0);
}

std::int64_t FolderCardsPane::denominator(const std::vector<FileNode>& trail, SizeMetric metric) {
    // An empty trail and a folder of size zero both end up as 1, which keeps the divisions in
    // `card` and `share` defined.
    const std::int64_t size = trail.empty() ? 1 : trail.back().size(metric);
    return std::max<std::int64_t>(size, 1);
}

QString FolderCardsPane::accessibleText(const Card& card) {
    QStringList parts{QString::fromStdString(card.node.displayName), card.size, card.share};
    if (card.itemCount)
        parts << *card.itemCount;
    return parts.join(QStringLiteral(", "));
}

QString FolderCardsPane::toolTip(const FileNode& node) {
    return node.kind == NodeKind::directory ? QStringLiteral("Double-click to open")
                                            : text(fileToolTip.shown());
}

// Fits as many cards of the minimum width as it can, then shares out what is left. There is one
// more gap than there are columns, hence the gap taken off first. With a minimum of 200 and gaps
// of 10, a width of 650 leaves 640; 640 / 210 gives 3 columns, and 640 / 3 - 10 makes each about
// 203.3 before the clamp. A pane too narrow for one card still counts one column, so nothing
// divides by zero.
double FolderCardsPane::cardWidth(double width) {
    const double room = width - spacing;
    const double columns = std::max(1.0, std::floor(room / (minimumCardWidth + spacing)));
    const double shared = room / columns - spacing;
    return std::clamp(shared, minimumCardWidth, maximumCardWidth);
}

FolderCardsPane::FolderCardsPane(VisualPaneHost& host, QWidget* parent)
    : QWidget(parent)
    , host_(host) {
    setObjectName(QStringLiteral("explorer.cards"));
    setAccessibleName(QStringLiteral("Cards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->setSpacing(0);
    picker_ = new ColorByPicker(colorBy_, bar);
    barRow->addWidget(picker_);
    barRow->addStretch(1);
    column->addWidget(bar);

    model_ = new FolderCardsModel(this);
    // The delegate, the model and the viewport's event filter are in place before `updateCardSize`
    // and `rebuild` run at the end, because those two and the filter use them unchecked.
    auto* delegate = new FolderCardDelegate(*this);
    view_ = new QListView(this);
    view_->setViewMode(QListView::IconMode);
    view_->setFlow(QListView::LeftToRight);
    view_->setWrapping(true);
    view_->setResizeMode(QListView::Adjust);
    view_->setMovement(QListView::Static);
    view_->setSpacing(static_cast<int>(spacing));
    // Clicks must not select in the view itself. `showSelection` still can, as it goes through the
    // selection model directly.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, mouse moves would arrive only while a button is held, and hover would not
    // follow the pointer.
    view_->setMouseTracking(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setItemDelegate(delegate);
    view_->setModel(model_);
    view_->viewport()->setAutoFillBackground(false);
    view_->viewport()->installEventFilter(this);
    column->addWidget(view_, 1);

    clickTimer_.setSingleShot(true);
    // A single click waits as long as a double click may take, so opening an item does not first
    // select it.
    clickTimer_.setInterval(QApplication::doubleClickInterval());
    connect(&clickTimer_, &QTimer::timeout, this, &FolderCardsPane::deliverPendingClick);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < 0 || static_cast<size_t>(index.row()) >= cards().size())
            return;
        // The id is kept rather than the row, since a rebuild before the timer fires may put
        // another item in that row.
        clicked_ = cards()[static_cast<size_t>(index.row())].node.id;
        clickTimer_.start();
    });
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // The double click wins over the single click it began with.
        clickTimer_.stop();
        clicked_.reset();
        if (index.row() >= 0 && static_cast<size_t>(index.row()) < cards().size())
            host_.activate(cards()[static_cast<size_t>(index.row())].node);
    });
    connect(view_, &QListView::customContextMenuRequested, this, &FolderCardsPane::showMenu);

    connect(picker_, &ColorByPicker::selectionChanged, this, [this](ColorBy by) {
        colorBy_ = by;
        rebuild();
    });
    connect(&host_, &VisualPaneHost::rowsChanged, this, &FolderCardsPane::rebuild);
    connect(&host_, &VisualPaneHost::figuresChanged, this, &FolderCardsPane::rebuild);
    connect(&host_, &VisualPaneHost::selectionChanged, this, &FolderCardsPane::showSelection);
    updateCardSize();
    rebuild();
}

FolderCardsPane::~FolderCardsPane() {
    // The surfaces repaint the viewport as they ease, so they go before it does.
    for (auto& [id, surface] : surfaces_)
        delete surface;
}

const std::vector<FolderCardsPane::Card>& FolderCardsPane::cards() const {
    return model_->cards();
}

FolderCardSurface* FolderCardsPane::surface(std::int64_t id) const {
    auto found = surfaces_.find(id);
    return found == surfaces_.end() ? nullptr : found->second;
}

// The height depends only on fonts and constants, so it is the same for every card.
double FolderCardsPane::cardHeight() const {
    return 2 * cardPadding + iconSize + rowSpacing + lineHeight(nameFont()) + rowSpacing +
           std::max(lineHeight(sizeFont()), lineHeight(countFont())) + rowSpacing + barHeight;
}

// Makes the cards again from the host's present state. The order matters: surfaces are matched to
// the new cards first, then the model takes the cards, and `showSelection` comes last because it
// reads the new rows and the reset has emptied the view's selection.
void FolderCardsPane::rebuild() {
    const std::vector<FileNode>& rows = host_.rows();
    const SizeMetric metric = host_.metric();
    const ByteUnitStyle style = host_.unitStyle();
    const bool stopped = host_.scanStopped();
    const std::int64_t total = denominator(host_.trail(), metric);
    // Read once, so the ages of all cards are counted from the same moment.
    const Date now = Date::now();
    // Rows beyond `maximumCards` get no card.
    const size_t count = std::min(rows.size(), static_cast<size_t>(maximumCards));
    std::vector<Card> built;
    built.reserve(count);
    for (size_t i = 0; i < count; ++i)
        built.push_back(card(rows[i], ExploreColors::color(rows[i], static_cast<int>(i), colorBy_, now),
                             total, metric, style, stopped));

    // A card's surface lives as long as its item has a card, so reloading the same rows
    // keeps each card's hover and selection where they were.
    const std::set<std::int64_t> selection = host_.selection();
    std::unordered_map<std::int64_t, FolderCardSurface*> kept;
    for (const Card& card : built) {
        const std::int64_t id = card.node.id;
        // Rows with the same id share one surface. Without this check the second would find the
        // first's already moved out of `surfaces_` and create another that the map refuses to
        // take.
        if (kept.contains(id))
            continue;
        if (auto found = surfaces_.find(id); found != surfaces_.end()) {
            kept.emplace(id, found->second);
            surfaces_.erase(found);
        } else {
            // A new surface starts settled in its selection state, so a card that appears already
            // selected does not ease into it.
            kept.emplace(id, new FolderCardSurface(selection.contains(id), this,
                                                   [viewport = view_->viewport()] { viewport->update(); }));
        }
    }
    // What is still in the old map had no card in the new list. Its pointers are dead after this
    // loop until the map is replaced.
    for (auto& [id, surface] : surfaces_)
        delete surface;
    surfaces_ = std::move(kept);
    // The hovered item's surface is already gone, so the id is simply forgotten; `setHovered` has
    // nothing to ease back.
    if (hovered_ && !surfaces_.contains(*hovered_))
        hovered_.reset();
    model_->setCards(std::move(built));
    showSelection();
}

// Brings the surfaces and the view's selection into line with the host. Ids without a card are
// ignored, and an empty selection clears the view's.
void FolderCardsPane::showSelection() {
    const std::set<std::int64_t> selection = host_.selection();
    for (auto& [id, surface] : surfaces_)
        surface->setSelected(selection.contains(id));
    // The view's own selection only tells assistive technologies which cards are
    // selected; the user changes the explorer's.
    QItemSelection selected;
    for (size_t row = 0; row < cards().size(); ++row)
        if (selection.contains(cards()[row].node.id)) {
            const QModelIndex index = model_->index(static_cast<int>(row), 0);
            selected.select(index, index);
        }
    view_->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    view_->viewport()->update();
}

void FolderCardsPane::setHovered(std::optional<std::int64_t> id) {
    // Mouse moves within one card arrive here with the same id and end at once.
    if (id == hovered_)
        return;
    if (hovered_)
        if (FolderCardSurface* old = surface(*hovered_))
            old->setHovered(false);
    hovered_ = id;
    if (hovered_)
        if (FolderCardSurface* now = surface(*hovered_))
            now->setHovered(true);
}

void FolderCardsPane::updateCardSize() {
    // The cast relies on the constructor having installed this delegate.
    auto* delegate = static_cast<FolderCardDelegate*>(view_->itemDelegate());
    // While its scroll bar is hidden the list view keeps room for it when it lays the
    // cards out, so the grid is as wide as the viewport less that room.
    int room = view_->viewport()->width();
    if (!view_->verticalScrollBar()->isVisibleTo(view_))
        room -= view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar());
    const double width = cardWidth(room - 1);
    // The layout may show or hide the scroll bar and so resize the viewport, which leads back here
    // through the event filter. Stopping at an unchanged width ends that round and spares needless
    // layouts.
    if (width == delegate->width())
        return;
    delegate->setWidth(width);
    view_->doItemsLayout();
}

// The pointer leads into the model's list and holds only until the next `rebuild`. A point between
// cards gives null.
const FolderCardsPane::Card* FolderCardsPane::cardAt(QPoint viewportPoint) const {
    const QModelIndex index = view_->indexAt(viewportPoint);
    if (!index.isValid() || static_cast<size_t>(index.row()) >= cards().size())
        return nullptr;
    return &cards()[static_cast<size_t>(index.row())];
}

void FolderCardsPane::showMenu(QPoint viewportPoint) {
    const Card* card = cardAt(viewportPoint);
    if (!card)
        return;
    // The menu is for this card alone, whatever else is selected.
    QMenu* menu = host_.contextMenu({card->node}, this);
    if (!menu)
        return;
    // `popup` returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_ = menu;
    menu->popup(view_->viewport()->mapToGlobal(viewportPoint));
}

// Sends the held click to the host, replacing the whole selection with that one item. Stopping the
// timer lets this also run ahead of the timeout without a second delivery.
void FolderCardsPane::deliverPendingClick() {
    clickTimer_.stop();
    // The id is cleared before the host is called, so whatever the host's signals set off finds no
    // click waiting.
    if (auto id = std::exchange(clicked_, std::nullopt))
        host_.setSelection({*id});
}

bool FolderCardsPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const Card* card = cardAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            setHovered(card ? std::optional(card->node.id) : std::nullopt);
            break;
        }
        // No move follows once the pointer has left or the viewport is hidden, so the hover must
        // be cleared here or the card would stay lit.
        case QEvent::Leave:
        case QEvent::Hide:
            setHovered(std::nullopt);
            break;
        case QEvent::Resize:
            updateCardSize();
            break;
        default:
            break;
        }
    }
    // The events are only watched, and the base class's answer lets the view handle them as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace brevanto
