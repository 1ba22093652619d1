/*
 * Builds a page of bar, header, line tree and detail pane, and keeps it in step with the
 * application and Space models. Signals from the two models lead to refreshHeader(),
 * breakdownChanged() or refreshDetail(), which read the current state afresh instead of carrying
 * values along. The selection and the open rows live in selectedID_ and expanded_, keyed by line
 * id, because a reset of the tree's model loses what the view itself remembers. restoreTree() puts
 * them back, and while restoring_ is set the tree's own signals are not recorded as the user's
 * choices. Clicks go out through the shared requests object or as calls on the application model.
 */
#include "Space/SpaceView.h"

#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/Metric.h"
#include "Design/PageBar.h"
#include "Design/SheetPresentation.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/Task.h"
#include "OpenFiles/UnlinkedFilesSheet.h"
#include "Overview/ActivitySpinner.h"
#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceGuidanceBar.h"
#include "Space/SpaceLineDetail.h"
#include "Space/SpaceLineRow.h"
#include "Space/SpacePageRules.h"
#include "Space/SpaceRequests.h"
#include "Space/SpaceTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevanto {

namespace {

/// The roots of the scan the breakdown rests on, which name what a folder scan measured.
std::vector<ScanRoot> basisRoots(const std::optional<ScanSession>& basis) {
    return basis ? basis->roots : std::vector<ScanRoot>{};
}

using SpaceTexts::shown;

// Selects the volume with the Overview as page, then asks for its scan. It belongs to
// the application model, not to the page: the page is gone once the Overview shows.
Task<void> scanVolume(AppModel& model, Volume volume) {
    // The volume is a by-value parameter, so the coroutine keeps its own copy. That matters
    // because scan() passes a reference that may point into the model's volume list, which can
    // change while the task is suspended. The model is held by reference and has to outlive the
    // task.
    auto selecting = model.select(ScanTarget::volume(std::move(volume)), Page::overview);
    co_await selecting;
    // Made after the selection has finished, so the scan is requested with the new target already
    // in place.
    auto requesting = model.requestScan();
    co_await requesting;
}

// The one-pixel line between the tree and the detail pane.
QWidget* verticalDivider() {
    auto* divider = new Divider();
    divider->setMinimumHeight(0);
    // QWIDGETSIZE_MAX is Qt's value for "no maximum": the height may grow with the layout while
    // the width stays at one pixel.
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    divider->setFixedWidth(1);
    divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return divider;
}

// The tree of lines: section headings head their rows and stay open, so they draw no
// disclosure control.
class LineTree final : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override {
        // The cast gives null for any other model, and then the branch is drawn in the usual way.
        if (auto* lines = qobject_cast<const SpaceBreakdownModel*>(model());
            lines && lines->rowKind(index) == SpaceBreakdownModel::RowKind::section)
            return;
        QTreeView::drawBranches(painter, rect, index);
    }
    // A row's height follows its width (a title wraps where it does not fit): the rows
    // are measured again when the width changes.
    void resizeEvent(QResizeEvent* event) override {
        QTreeView::resizeEvent(event);
        // A change of height alone alters no wrapping and needs no new measuring. The layout is
        // scheduled, not run at once, so several resizes in a row can share one pass.
        if (event->oldSize().width() != event->size().width())
            scheduleDelayedItemsLayout();
    }
};

} // namespace

// The widgets are all made before the first connection and the first refresh, because
// refreshHeader() reaches into the bar, the header, the tree and the detail pane without checking
// most of them for null. A new part that it touches has to be created above the connections too.
SpaceView::SpaceView(AppModel& model, SpaceModel& space, std::shared_ptr<SpaceRequests> requests,
                     QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , space_(space)
    , requests_(std::move(requests)) {
    // Set before makeBar(), which takes the bar's title from windowTitle().
    setWindowTitle(shown(SpaceTexts::title));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeBar());
    column->addWidget(new Divider());

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(makeHeader());
    left->addWidget(new Divider());
    left->addWidget(makeTree(), 1);
    body->addLayout(left, 1);
    detailDivider_ = verticalDivider();
    body->addWidget(detailDivider_);
    detail_ = new SpaceLineDetail(*requests_);
    // A starting width; resizeEvent() computes it again from the page's real width.
    detail_->setFixedWidth(SpacePageRules::detailWidth(width()));
    body->addWidget(detail_);
    column->addLayout(body, 1);

    // Recorded here so that the first breakdownChanged() compares with what the page was built on.
    // The constructor opens no default lines itself: if a breakdown is already present,
    // expandDefaults() has to be called for that.
    topLevelIDs_ = SpacePageRules::topLevelIDs(space_.breakdown());
    connect(&space_, &SpaceModel::breakdownChanged, this, &SpaceView::breakdownChanged);
    // The loop variable takes one type from the list, so the signals named in it must share the
    // same class and signature.
    for (auto signal : {&SpaceModel::isLoadingChanged, &SpaceModel::layoutChanged, &SpaceModel::basisChanged,
                        &SpaceModel::startupVolumeChanged})
        connect(&space_, signal, this, &SpaceView::refreshHeader);
    for (auto signal :
         {&AppModel::volumesChanged, &AppModel::activityChanged, &AppModel::fullDiskAccessChanged})
        connect(&model_, signal, this, &SpaceView::refreshHeader);
    // The lines and the header format their sizes separately, so both are told. refreshHeader()
    // passes the unit on to the detail pane through refreshDetail().
    connect(&model_, &AppModel::unitStyleChanged, this, [this] {
        lines_->setUnitStyle(model_.unitStyle());
        refreshHeader();
    });
    connect(&model_, &AppModel::sessionChanged, this, &SpaceView::refreshDetail);
    // Serves a widget that is already visible when the page changes, for which no show event
    // comes. requestRefresh() then checks that the new page is this one.
    connect(&model_, &AppModel::pageChanged, this, [this] {
        if (isVisible())
            requestRefresh();
    });

    // Signals report later changes only, so the present state is pulled in once by hand.
    lines_->setUnitStyle(model_.unitStyle());
    lines_->setBreakdown(space_.breakdown(), basisRoots(space_.basis()));
    refreshHeader();
}

SpaceView::~SpaceView() = default;

QWidget* SpaceView::makeBar() {
    auto* bar = new PageBar(windowTitle());
    subtitle_ = bar->subtitleText();

    refresh_ = new StyledButton(shown(SpaceTexts::refresh), "arrow.clockwise", SecondaryButtonStyle{});
    refresh_->setToolTip(shown(SpaceTexts::refreshHelp));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { requests_->refreshSpace(); });
    bar->addControl(refresh_);

    openFiles_ = new StyledButton(shown(SpaceTexts::openFiles), "doc.badge.clock", SecondaryButtonStyle{});
    openFiles_->setObjectName(QStringLiteral("space.openFiles"));
    openFiles_->setToolTip(shown(SpaceTexts::openFilesHelp));
    connect(openFiles_, &QAbstractButton::clicked, this, [this] { setShowingOpenFiles(true); });
    bar->addControl(openFiles_);
    // Takes a function that makes the sheet, not a finished sheet; the presenter it is called with
    // becomes the argument for the sheet's parent.
    openFilesSheet_ = new SheetPresentation(
        this, [this](QWidget* presenter) { return new UnlinkedFilesSheet(model_, presenter); });
    return bar;
}

// Creates the header's parts once, several with empty text. Which of them show, and with what
// values, is decided in refreshHeader().
QWidget* SpaceView::makeHeader() {
    auto* header = new QWidget();
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(headerHorizontalInset, headerVerticalInset, headerHorizontalInset,
                               headerVerticalInset);
    column->setSpacing(headerSpacing);

    // 1. The startup volume's figures.
    figures_ = new QWidget();
    auto* figures = new QHBoxLayout(figures_);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(figureSpacing);
    // The order is a contract with SpacePageRules::figures(): refreshHeader() gives figure 0 to
    // the first view, figure 1 to the second and so on, by position and not by title. Reordering
    // one side alone would put values under the wrong titles.
    for (const PlatformText* title : {&SpaceTexts::disk, &SpaceTexts::used, &SpaceTexts::reserved,
                                      &SpaceTexts::free, &SpaceTexts::available}) {
        auto* metric = new Metric(shown(*title), QString());
        figureViews_.push_back(metric);
        figures->addWidget(metric, 0, Qt::AlignTop);
    }
    figures->addStretch(1);
    column->addWidget(figures_);

    // 2. What the figures rest on.
    reading_ = new QWidget();
    auto* reading = new QHBoxLayout(reading_);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(noteSpacing);
    spinner_ = new ActivitySpinner();
    reading->addWidget(spinner_, 0, Qt::AlignVCenter);
    reading->addWidget(new WrappedText(shown(SpaceTexts::readingLayout), Typography::font(TextStyle::callout),
                                       TextColor::secondary()),
                       1);
    column->addWidget(reading_);
    earlierVersion_ = new Banner(Banner::Kind::info, shown(SpaceTexts::earlierVersion));
    column->addWidget(earlierVersion_);
    noScan_ = new QWidget();
    auto* noScan = new QVBoxLayout(noScan_);
    noScan->setContentsMargins(0, 0, 0, 0);
    noScan->setSpacing(noteSpacing);
    noScanBanner_ = new Banner(Banner::Kind::info, shown(SpaceTexts::noScan));
    noScan->addWidget(noScanBanner_);
    scanButton_ = new StyledButton(QString(), SecondaryButtonStyle{});
    connect(scanButton_, &QAbstractButton::clicked, this, [this] {
        // The list is read at the time of the click, and front() on an empty one would be
        // undefined. refreshHeader() names the same first volume on the button.
        if (!model_.volumes().empty())
            scan(model_.volumes().front());
    });
    noScan->addWidget(scanButton_, 0, Qt::AlignLeft);
    column->addWidget(noScan_);

    // 3. What the scan could not read.
    permissionGap_ = new QWidget();
    permissionGap_->setObjectName(QStringLiteral("space.permissionGap"));
    auto* gap = new QVBoxLayout(permissionGap_);
    gap->setContentsMargins(0, 0, 0, 0);
    gap->setSpacing(gapNoteSpacing);
    gapText_ = new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary());
    gap->addWidget(gapText_);
    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    // Where the constant is false neither button is made, and fullDiskAccessButton() and
    // checkAgainButton() return null.
    if constexpr (SpaceTexts::hasFullDiskAccess) {
        // The permission's settings pane exists only on the other platform: nothing on
        // this one opens it.
        fullDiskAccess_ = new StyledButton(shown(SpaceTexts::fullDiskAccess), SecondaryButtonStyle{});
        checkAgain_ = new StyledButton(shown(SpaceTexts::checkAgain), SecondaryButtonStyle{});
        connect(checkAgain_, &QAbstractButton::clicked, this, [this] { model_.refreshPermissions(); });
        controls->addWidget(fullDiskAccess_);
        controls->addWidget(checkAgain_);
    }
    rescan_ = new StyledButton(shown(SpaceTexts::rescanStartupDisk), SecondaryButtonStyle{});
    connect(rescan_, &QAbstractButton::clicked, this, [this] {
        // Asked again at the click, since the button's enabled state is only as recent as the last
        // refreshControls().
        if (model_.activity() != AppModel::Activity::idle)
            return;
        // Looked up now and not remembered, as the volume list may have changed since the button
        // was shown.
        if (std::optional<Volume> startup = startupScanTarget())
            scan(*startup);
    });
    controls->addWidget(rescan_);
    controls->addStretch(1);
    gap->addLayout(controls);
    column->addWidget(permissionGap_);

    // 4. The guidance filter and the totals by guidance.
    guidanceBar_ = new SpaceGuidanceBar();
    // The filter's value is held by the bar, and this is the one place where the lines receive it.
    // Ids of rows the filter hides stay in expanded_, so those rows open again when the filter
    // lets them back.
    connect(guidanceBar_, &SpaceGuidanceBar::guidanceChanged, this, [this] {
        lines_->setGuidance(guidanceBar_->guidance());
        restoreTree();
    });
    column->addWidget(guidanceBar_);

    // 5. The parts of the layout that could not be read: the banner is made for its text.
    problemsSlot_ = new QWidget();
    auto* problems = new QVBoxLayout(problemsSlot_);
    problems->setContentsMargins(0, 0, 0, 0);
    column->addWidget(problemsSlot_);

    // 6. How to read the tree.
    caption_ = new WrappedText(shown(SpaceTexts::caption), Typography::font(TextStyle::caption),
                               TextColor::secondary());
    caption_->setMaximumLines(captionLines);
    column->addWidget(caption_);
    return header;
}

// Fills a stack of two pages, the empty state and the tree; refreshHeader() picks one by whether
// there is a breakdown.
QWidget* SpaceView::makeTree() {
    treeStack_ = new QStackedWidget();
    empty_ =
        new EmptyState("internaldrive", shown(SpaceTexts::emptyTitle), shown(SpaceTexts::emptyDescription));
    treeStack_->addWidget(empty_);

    lines_ = new SpaceBreakdownModel(this);
    tree_ = new LineTree();
    tree_->setObjectName(QStringLiteral("space.tree"));
    tree_->setModel(lines_);
    tree_->setItemDelegate(new SpaceLineRow(tree_));
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform heights would give all rows the height of one, which fails where a title wraps.
    tree_->setUniformRowHeights(false);
    // Without tracking, the mouse is reported only while a button is held, and the rows could not
    // follow the hover.
    tree_->setMouseTracking(true);
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setAutoFillBackground(false);
    tree_->viewport()->setAutoFillBackground(false);
    // The rows draw their own selection and hover, as list rows do everywhere.
    QPalette palette = tree_->palette();
    // Makes the style's own selection invisible and keeps selected text in the normal colour, so
    // nothing shows through beneath what the delegate draws.
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    tree_->setPalette(palette);
    treeStack_->addWidget(tree_);

    // A reset (new lines, another filter or unit) closes every row: the view state opens
    // and selects them again.
    connect(lines_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { restoring_ = true; });
    // Connected after setModel(), which matters because Qt runs slots in the order of connection:
    // the view has dealt with the reset before restoreTree() starts opening rows.
    connect(lines_, &QAbstractItemModel::modelReset, this, &SpaceView::restoreTree);
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // A row without a line, for which line() gives null, has no id to remember.
        if (!restoring_)
            if (const SpaceLine* line = lines_->line(index))
                expanded_.insert(line->id);
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // Sections are reopened at once, even during a restore, so a double click or a key cannot
        // close them. Returning here also keeps the close out of expanded_.
        if (lines_->rowKind(index) == SpaceBreakdownModel::RowKind::section) {
            tree_->expand(index);
            return;
        }
        if (!restoring_)
            if (const SpaceLine* line = lines_->line(index))
                expanded_.erase(line->id);
    });
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // Setting another model later would leave it attached to the old one.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (restoring_)
            return;
        QModelIndexList picked = tree_->selectionModel()->selectedRows();
        std::optional<std::string> id;
        if (!picked.isEmpty())
            if (const SpaceLine* line = lines_->line(picked.front()))
                id = line->id;
        // Selecting the same line again leaves the detail pane as it is.
        if (id == selectedID_)
            return;
        selectedID_ = id;
        refreshDetail();
    });
    return treeStack_;
}

// Adding a button to the other layout also changes its parent, so the toolbar owns it from then on
// and may delete it before the page goes. That is why the two are QPointers, which turn null, and
// are tested before use. Without a toolbar or a layout the buttons stay where they are.
void SpaceView::placeToolbarItems(QWidget* toolbar) {
    if (!toolbar || !toolbar->layout())
        return;
    for (StyledButton* item : {refresh_.data(), openFiles_.data()})
        if (item)
            toolbar->layout()->addWidget(item);
}

bool SpaceView::showingOpenFiles() const {
    return openFilesSheet_->isPresented();
}

void SpaceView::setShowingOpenFiles(bool showing) {
    openFilesSheet_->setPresented(showing);
}

QString SpaceView::windowSubtitle() const {
    return SpacePageRules::basisDescription(space_.basis());
}

// An id with no matching row is kept all the same. restoreTree() selects with restoring_ set, so
// the selection handler stays silent and the detail pane has to be refreshed here.
void SpaceView::setSelectedID(std::optional<std::string> id) {
    selectedID_ = std::move(id);
    restoreTree();
    refreshDetail();
}

// Replaces the whole set: rows left out of it close. Ids not in the tree at present are kept and
// take effect if their lines appear.
void SpaceView::setExpanded(std::set<std::string> expanded) {
    expanded_ = std::move(expanded);
    restoreTree();
}

std::optional<SpaceCategoryPolicy> SpaceView::guidance() const {
    return guidanceBar_->guidance();
}

void SpaceView::setGuidance(std::optional<SpaceCategoryPolicy> guidance) {
    guidanceBar_->setGuidance(guidance);
}

void SpaceView::expandDefaults() {
    // Without a breakdown the set of open lines stays as it was.
    if (!space_.breakdown())
        return;
    setExpanded(SpacePageRules::defaultExpansion(*space_.breakdown()));
}

// Gives a copy of the first match, so the result stays valid if the model's list changes.
std::optional<Volume> SpaceView::startupScanTarget() const {
    for (const Volume& volume : model_.volumes())
        if (SpaceModel::isStartupVolume(volume))
            return volume;
    return std::nullopt;
}

void SpaceView::requestRefresh() {
    // The widget can be visible or shown while the application is on another page; then nothing is
    // asked for.
    if (model_.page() == Page::space)
        requests_->refreshSpace();
}

void SpaceView::scan(const Volume& volume) {
    scanVolume(model_, volume);
}

// Decides between keeping the open rows and starting over. With top-level ids a, b before and a, b
// after, the rows the user opened stay open, whatever changed further down. With a, b, c after, or
// b, a in another order, the two lists differ and the default expansion replaces them.
void SpaceView::breakdownChanged() {
    lines_->setBreakdown(space_.breakdown(), basisRoots(space_.basis()));
    std::vector<std::string> top = SpacePageRules::topLevelIDs(space_.breakdown());
    // Compared before the next line moves the new list away.
    bool changed = top != topLevelIDs_;
    topLevelIDs_ = std::move(top);
    if (changed)
        expandDefaults();
    else
        restoreTree();
    refreshHeader();
}

// Brings the tree in line with expanded_ and selectedID_ and changes neither. It can be run at any
// time and repeated without harm.
void SpaceView::restoreTree() {
    restoring_ = true;
    // The set runs in the order of ids, not of the tree, so a child may come before its parent.
    // The view remembers the child as open and shows it so once the parent opens.
    for (const std::string& id : expanded_) {
        QModelIndex index = lines_->indexOf(id);
        if (index.isValid())
            tree_->expand(index);
    }
    // Lines that were open and are no longer in the set close.
    std::function<void(const QModelIndex&)> close = [&](const QModelIndex& parent) {
        for (int row = 0; row < lines_->rowCount(parent); ++row) {
            QModelIndex index = lines_->index(row, 0, parent);
            // A row without a line is not closed, but the walk still goes down into it. Rows
            // beneath closed parents are visited too; otherwise one left open there would reappear
            // open later.
            if (const SpaceLine* line = lines_->line(index); line && !expanded_.contains(line->id))
                tree_->collapse(index);
            close(index);
        }
    };
    close({});
    // Section headings are always open: their rows are what they head.
    for (int row = 0; row < lines_->rowCount(); ++row) {
        QModelIndex index = lines_->index(row, 0);
        if (lines_->rowKind(index) == SpaceBreakdownModel::RowKind::section)
            tree_->expand(index);
    }
    // If the selected line is not among the rows, nothing is selected, yet selectedID_ stays, so
    // the line is picked again when it returns.
    tree_->selectionModel()->clearSelection();
    if (selectedID_) {
        QModelIndex index = lines_->indexOf(*selectedID_);
        if (index.isValid()) {
            tree_->selectionModel()->select(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Moves the current row, from which the arrow keys go on, without touching the
            // selection just made.
            tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    // A plain flag and not a count. An early return added above would leave it set, and later
    // clicks in the tree would go unrecorded.
    restoring_ = false;
}

// Works everything out again from the models, whichever signal led here, so no caller has to say
// what changed. It ends with the controls and the detail pane, which therefore need no call of
// their own after it.
void SpaceView::refreshHeader() {
    ByteUnitStyle style = model_.unitStyle();
    const std::optional<SpaceBreakdown>& breakdown = space_.breakdown();
    std::optional<ScanSession> basis = space_.basis();

    subtitle_->setText(windowSubtitle());
    // Sent on each refresh, even if the text is the same; a listener reads the text from
    // windowSubtitle().
    emit windowSubtitleChanged();

    std::vector<SpacePageRules::Figure> figures =
        SpacePageRules::figures(breakdown, space_.layout(), space_.startupVolume(), style);
    figures_->setVisible(!figures.empty());
    // Bounded by both lists, so a differing number of figures and views cannot read past either
    // end.
    for (size_t i = 0; i < figures.size() && i < figureViews_.size(); ++i) {
        Metric* metric = figureViews_[i];
        metric->setValue(figures[i].value);
        metric->setToolTip(figures[i].help);
        metric->setVisible(figures[i].isShown);
    }

    // The note is a single value, so at most one of the three widgets below is visible at a time.
    SpacePageRules::BasisNote note =
        SpacePageRules::basisNote(space_.isLoading(), breakdown.has_value(), basis);
    reading_->setVisible(note == SpacePageRules::BasisNote::reading);
    earlierVersion_->setVisible(note == SpacePageRules::BasisNote::earlierVersion);
    noScan_->setVisible(note == SpacePageRules::BasisNote::noScan);
    // The button sits inside noScan_, so it appears when that note applies and there is also a
    // volume to scan.
    scanButton_->setVisible(!model_.volumes().empty());
    if (!model_.volumes().empty())
        scanButton_->setText(shown(SpaceTexts::scanPrefix) +
                             QString::fromStdString(model_.volumes().front().name));

    std::int64_t unreadable = SpacePageRules::unreadableItems(basis);
    permissionGap_->setVisible(unreadable > 0);
    gapText_->setText(SpacePageRules::permissionGapText(unreadable, model_.fullDiskAccess()));
    // Inside permissionGap_ as well: with nothing unreadable the button is hidden along with the
    // group, whether or not there is a startup volume.
    rescan_->setVisible(startupScanTarget().has_value());

    auto totals = breakdown ? breakdown->guidanceTotals()
                            : std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>{};
    // Has to come before the next line, which moves the totals away.
    guidanceBar_->setVisible(!totals.empty());
    guidanceBar_->setTotals(std::move(totals), style);

    std::optional<QString> problems = SpacePageRules::problemsText(space_.layout());
    // The banner is rebuilt only when the text differs from the one last shown. From none to a
    // text it is made, from a text to the same text it stays, and from a text to none it is
    // deleted and problems_ is null again.
    if (problems != problemsShown_) {
        // Deleting a widget also takes it out of its layout and parent, and deleting null does
        // nothing, which covers the first time.
        delete problems_;
        problems_ = nullptr;
        if (problems) {
            problems_ = new Banner(Banner::Kind::warning, *problems);
            problemsSlot_->layout()->addWidget(problems_);
        }
        problemsShown_ = problems;
    }
    problemsSlot_->setVisible(problems_ != nullptr);

    // The cast gives both branches one pointer type, which the conditional operator needs here.
    treeStack_->setCurrentWidget(breakdown ? static_cast<QWidget*>(tree_) : empty_);
    refreshControls();
    refreshDetail();
}

// Two separate conditions: Refresh waits for the Space model's own loading, while the scan buttons
// wait for the whole application to be idle. refresh_ is tested because it may have gone with the
// toolbar.
void SpaceView::refreshControls() {
    bool idle = model_.activity() == AppModel::Activity::idle;
    if (refresh_)
        refresh_->setEnabled(!space_.isLoading());
    scanButton_->setEnabled(idle);
    rescan_->setEnabled(idle);
}

void SpaceView::refreshDetail() {
    detail_->setUnitStyle(model_.unitStyle());
    detail_->setScans(space_.basis(), model_.session());
    // Looked up in the whole breakdown, not among the filtered rows, so a selected line can keep
    // its detail while the filter hides its row.
    detail_->setLine(SpacePageRules::selectedLine(space_.breakdown(), selectedID_));
}

void SpaceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again, not merely uncovered: the layout and the scan may have changed.
    if (!event->spontaneous())
        requestRefresh();
}

void SpaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pane has a fixed width derived from the page's, and the tree, with the stretch factor in
    // the layout, takes what is left.
    detail_->setFixedWidth(SpacePageRules::detailWidth(width()));
}

void SpaceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The canvas goes first and the sidebar colour over it, behind the detail pane. The tree does
    // not fill its own background, so this canvas shows through between its rows.
    painter.fillRect(rect(), Theme::canvas.color());
    painter.fillRect(detail_->geometry(), Theme::sidebar.color());
}

} // namespace brevanto
