/*
 * Stacks the explorer's bars around one exchangeable content widget and keeps them in step with
 * the explorer model. User actions go to the models, whose change signals call the refresh
 * methods; these read the current state again instead of relying on signal arguments. The content
 * is rebuilt only when its kind or pane mode changes, and it shares its row with an inspector that
 * gives way when the width runs short. The banner and the preview window are made on demand and
 * follow the model's message and preview URL.
 */
#include "Explorer/ExplorerView.h"

#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/WrappedText.h"
#include "Explorer/Centered.h"
#include "Explorer/ColumnBrowserView.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFooter.h"
#include "Explorer/ExplorerNavigationBar.h"
#include "Explorer/FilePreview.h"
#include "Explorer/ItemInspector.h"
#include "Explorer/NodeTable.h"
#include "Explorer/SearchCriteriaBar.h"
#include "Model/AppModel.h"
#include "Model/CleanupModelInterface.h"
#include "Model/Page.h"
#include "Model/SmartCleanupModelInterface.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace brevanto {

namespace {

// The length is passed along because a string view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace

// A search overrides the mode, so results appear in the table even from a picture mode. A mode not
// named here counts as a pane.
ExplorerView::Content ExplorerView::contentOf(ExplorerModel::Mode mode, bool searching) {
    if (searching)
        return Content::table;
    switch (mode) {
    case ExplorerModel::Mode::list:
    case ExplorerModel::Mode::largestFiles:
        return Content::table;
    case ExplorerModel::Mode::columns:
        return Content::columns;
    default:
        return Content::pane;
    }
}

QString ExplorerView::contentIdentifier(ExplorerModel::Mode mode) {
    switch (mode) {
    case ExplorerModel::Mode::columns:
        return QStringLiteral("explorer.columns");
    case ExplorerModel::Mode::treemap:
        return QStringLiteral("explorer.treemap");
    case ExplorerModel::Mode::sunburst:
        return QStringLiteral("explorer.sunburst");
    case ExplorerModel::Mode::cards:
        return QStringLiteral("explorer.cards");
    case ExplorerModel::Mode::bubbles:
        return QStringLiteral("explorer.bubbles");
    case ExplorerModel::Mode::mindMap:
        return QStringLiteral("explorer.mindMap");
    case ExplorerModel::Mode::topSizes:
        return QStringLiteral("explorer.topSizes");
    case ExplorerModel::Mode::ageMap:
        return QStringLiteral("explorer.ageMap");
    default:
        return {};
    }
}

// A node without a parent is a root, and one root in the selection disables the bar for all of it.
// An empty list passes this test; `refreshActionBar` hides the bar when nothing is selected.
bool ExplorerView::actionBarEnabled(bool planning, bool loading, const std::vector<FileNode>& selected) {
    if (planning || loading)
        return false;
    return std::none_of(selected.begin(), selected.end(),
                        [](const FileNode& node) { return !node.parentID; });
}

QString ExplorerView::reviewListText(int64_t count) {
    return QStringLiteral("Review List (") + QString::number(count) + QStringLiteral(")");
}

// The 1 is room for the divider between content and inspector. With a content minimum of 400, the
// view must be at least 401 plus the panel width.
bool ExplorerView::inspectorFits(int width, int content) {
    return width >= content + 1 + ItemInspector::panelWidth;
}

// Builds the fixed parts once and leaves the content to the first `refresh()`. A null
// `previewReader` is replaced by a `FilePreviewReader`, while `makePane` may stay empty.
ExplorerView::ExplorerView(AppModel& app, std::shared_ptr<PreviewReading> previewReader, QWidget* parent,
                           PaneMaker makePane)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorerOf(app))
    , previewReader_(previewReader ? std::move(previewReader) : std::make_shared<FilePreviewReader>())
    , makePane_(std::move(makePane)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    navigation_ = new ExplorerNavigationBar(app_, this);
    column_->addWidget(navigation_);
    criteria_ = new SearchCriteriaBar(app_, this);
    column_->addWidget(criteria_);
    column_->addWidget(new Divider(Qt::Horizontal, this));
    bannerSlot_ = new QVBoxLayout;
    bannerSlot_->setContentsMargins(8, 8, 8, 8);
    column_->addLayout(bannerSlot_);

    main_ = new QHBoxLayout;
    main_->setContentsMargins(0, 0, 0, 0);
    main_->setSpacing(0);
    inspectorDivider_ = new Divider(Qt::Vertical, this);
    inspector_ = new ItemInspector(app_, this);
    inspector_->setObjectName(QStringLiteral("explorer.inspector"));
    // The divider and inspector go in first; `refreshContent` later inserts the content at index
    // 0, to their left.
    main_->addWidget(inspectorDivider_);
    main_->addWidget(inspector_);
    // The stretch of 1 gives this row the spare height, so the bars above and below keep their
    // own.
    column_->addLayout(main_, 1);

    actionDivider_ = new Divider(Qt::Horizontal, this);
    column_->addWidget(actionDivider_);
    actionBar_ = new QWidget(this);
    auto* actions = new QHBoxLayout(actionBar_);
    actions->setContentsMargins(12, 7, 12, 7);
    add_ = new QPushButton(QStringLiteral("Add to Cleanup List"), actionBar_);
    connect(add_, &QPushButton::clicked, this, [this] { explorer_.stageSelection(); });
    actions->addWidget(add_);
    reviewList_ = new QPushButton(actionBar_);
    connect(reviewList_, &QPushButton::clicked, this, [this] { app_.setPage(Page::cleanup); });
    actions->addWidget(reviewList_);
    actions->addStretch(1);
    trash_ = new QPushButton(QStringLiteral("Move to Trash\u2026"), actionBar_);
    trash_->setIcon(Icons::icon("trash", 16, TextColor::primary()));
    trash_->setToolTip(QStringLiteral("Review paths, sizes and any blocked items before confirming"));
    trash_->setObjectName(QStringLiteral("explorer.reviewTrash"));
    connect(trash_, &QPushButton::clicked, this, [this] { explorer_.reviewSelection(); });
    actions->addWidget(trash_);
    column_->addWidget(actionBar_);

    column_->addWidget(new Divider(Qt::Horizontal, this));
    footer_ = new ExplorerFooter(app_, this);
    column_->addWidget(footer_);

    // A braced list has one element type, so signals declared in different classes need separate
    // loops.
    for (auto signal : {&ExplorerModelInterface::modeChanged, &ExplorerModelInterface::searchTextChanged,
                        &ExplorerModelInterface::selectionChanged})
        connect(&explorer_, signal, this, &ExplorerView::refresh);
    for (auto signal : {&ExplorerModel::findFilterChanged, &ExplorerModel::showsInspectorChanged,
                        &ExplorerModel::isLoadingChanged})
        connect(&explorer_, signal, this, &ExplorerView::refresh);
    connect(&explorer_, &ExplorerModel::selectedNodesChanged, this, &ExplorerView::refreshActionBar);
    connect(&explorer_, &ExplorerModel::messageChanged, this, &ExplorerView::refreshBanner);
    connect(&explorer_, &ExplorerModel::quickLookURLChanged, this, &ExplorerView::refreshPreview);
    connect(&app_.cleanup(), &CleanupModelInterface::isPlanningChanged, this,
            &ExplorerView::refreshActionBar);
    connect(&app_.smartCleanup(), &SmartCleanupModelInterface::stagedChanged, this,
            &ExplorerView::refreshActionBar);
    // The connections report only later changes, so the state the model already has is applied
    // here.
    refresh();
    refreshBanner();
    refreshPreview();
}

// The preview window is created without a parent, so Qt's parent ownership does not delete it
// along with this view.
ExplorerView::~ExplorerView() {
    delete preview_;
}

// The cast relies on `refreshContent` setting `contentKind_` and `content_` together: the table
// kind always goes with a `NodeTable`.
NodeTable* ExplorerView::table() const {
    return contentKind_ == Content::table ? static_cast<NodeTable*>(content_) : nullptr;
}

// `isHidden` reports the widget's own setting, so the answer holds even while the window around it
// is not on screen; `isVisible` would be false then.
bool ExplorerView::inspectorShown() const {
    return !inspector_->isHidden();
}

void ExplorerView::refresh() {
    bool searching = explorer_.isSearching();
    ExplorerModel::Mode mode = explorer_.mode();
    criteria_->setVisible(showsCriteriaBar(mode, searching));
    // Content comes before the inspector, because whether the inspector fits depends on the
    // minimum width of the content now in place.
    refreshContent();
    refreshInspector();
    refreshActionBar();
}

int ExplorerView::contentMinimum() const {
    if (!content_)
        return 0;
    // A widget without a layout or hint of its own reports -1 here, while `minimumWidth()` is at
    // least 0, so the result is never negative.
    return std::max(content_->minimumSizeHint().width(), content_->minimumWidth());
}

// The inspector needs both the model's wish and enough width. A narrow view hides it without
// changing the model's setting, so it returns once there is room.
void ExplorerView::refreshInspector() {
    bool inspector = showsInspector(explorer_.showsInspector(), explorer_.mode(), explorer_.isSearching()) &&
                     inspectorFits(width(), contentMinimum());
    // Changing visibility causes a layout request, which leads back here through `event`. Stopping
    // when nothing changes ends that cycle.
    if (inspector == !inspector_->isHidden())
        return;
    inspectorDivider_->setVisible(inspector);
    inspector_->setVisible(inspector);
}

// Leaves the inspector out of the minimum width. If it counted, a shown inspector would hold the
// view wide and never get the chance to give way. With content needing 300 and the widest bar 420,
// the result is 420.
QSize ExplorerView::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    int width = contentMinimum();
    for (int i = 0; i < column_->count(); ++i) {
        QLayoutItem* item = column_->itemAt(i);
        // The main row is skipped because it contains the inspector; its content is already
        // counted by `contentMinimum()`. Hidden bars are empty items and add nothing.
        if (item->layout() != main_ && !item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    return {width, hint.height()};
}

bool ExplorerView::event(QEvent* event) {
    bool handled = QWidget::event(event);
    // A new width, or content that needs another: the inspector comes back or gives way.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        refreshInspector();
    return handled;
}

void ExplorerView::refreshContent() {
    ExplorerModel::Mode mode = explorer_.mode();
    Content kind = contentOf(mode, explorer_.isSearching());
    // The mode is remembered only for panes. Going from list to largest files thus keeps the same
    // table, while going from treemap to sunburst builds a new pane.
    std::optional<ExplorerModel::Mode> pane = kind == Content::pane ? std::optional(mode) : std::nullopt;
    if (content_ && kind == contentKind_ && pane == paneMode_)
        return;
    if (content_) {
        // Deletion waits for the event loop, since the change may have started in a handler of
        // this very widget. Hiding takes it off the screen at once.
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    contentKind_ = kind;
    paneMode_ = pane;
    switch (kind) {
    case Content::table:
        content_ = new NodeTable(app_, this);
        break;
    case Content::columns:
        content_ = new ColumnBrowserView(app_, this);
        break;
    case Content::pane:
        if (makePane_)
            content_ = makePane_(app_, explorer_, mode, this);
        // `content_` was null before the maker ran, so a value here means it delivered a pane.
        if (content_)
            break;
        // Without a pane for the mode (or a maker), the view says what would be here.
        content_ = new Centered(
            new EmptyState(std::string(symbol(mode)), text(ExplorerModel::title(mode)), text(caption(mode))),
            this);
        break;
    }
    content_->setObjectName(contentIdentifier(mode));
    main_->insertWidget(0, content_, 1);
}

// A banner already showing the current text is kept; a different text replaces it, and no message
// removes it.
void ExplorerView::refreshBanner() {
    const std::optional<QString>& message = explorer_.message();
    if (banner_ && (!message || banner_->textView()->text() != *message)) {
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    }
    if (message && !banner_) {
        // The button's callback can end in this method removing the banner it belongs to, which is
        // why removal uses `deleteLater`.
        banner_ = new Banner(
            Banner::Kind::info, *message, std::nullopt, [this] { explorer_.dismissMessage(); }, this);
        bannerSlot_->addWidget(banner_);
    }
    // Without a message the margins go too, so the empty slot leaves no gap.
    bannerSlot_->setContentsMargins(message ? QMargins(8, 8, 8, 8) : QMargins());
}

// The selection decides whether the bar shows, and the selected nodes whether it is enabled. The
// review button also needs a staged count above zero: 3 gives "Review List (3)".
void ExplorerView::refreshActionBar() {
    bool selected = !explorer_.selection().empty();
    actionDivider_->setVisible(selected);
    actionBar_->setVisible(selected);
    int64_t staged = app_.smartCleanup().stagedCount();
    reviewList_->setVisible(staged > 0);
    reviewList_->setText(reviewListText(staged));
    actionBar_->setEnabled(
        actionBarEnabled(app_.cleanup().isPlanning(), explorer_.isLoading(), explorer_.selectedNodes()));
}

void ExplorerView::refreshPreview() {
    const std::optional<QUrl>& url = explorer_.quickLookURL();
    if (!url) {
        // The visibility test skips a window that is already closed, as when its own `closed`
        // signal cleared the URL.
        if (preview_ && preview_->isVisible())
            preview_->close();
        return;
    }
    if (!preview_) {
        // Made at the first preview and reused afterwards. Closing it clears the model's URL, so
        // asking for the same file again counts as a change.
        preview_ = new FilePreview(previewReader_, app_.unitStyle(), nullptr);
        connect(preview_, &FilePreview::closed, this, [this] { explorer_.setQuickLookURL(std::nullopt); });
    }
    // A file already loaded is not loaded again; its window is only shown and brought to the
    // front.
    if (preview_->url() != url)
        preview_->preview(*url);
    preview_->show();
    preview_->raise();
}

} // namespace brevanto
