/*
 * Lays out the All locations page: a toolbar, a header of figures, a section bar above a list, and
 * a detail pane for the selected item. State such as the report, section, filter and sort order
 * lives in the page model; controls write to it, its change signals call the refresh methods, and
 * those read everything again and redraw. The list pane shows one of several lists, chosen by the
 * section, and a selection in the outline fills the detail pane. The page itself holds little more
 * than its widgets, its sheets and the item being inspected. Cleanup actions pass paths or
 * opportunities on for review and remove nothing here.
 */
#include "SystemData/SystemDataLocationsView.h"

#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/PageBar.h"
#include "Design/SheetPresentation.h"
#include "Design/SortMenu.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "Model/CleanupModelInterface.h"
#include "StorageAccounting/PlatformText.h"
#include "SystemData/BatchReviewSheet.h"
#include "SystemData/DescendantBrowser.h"
#include "SystemData/ExplainedRules.h"
#include "SystemData/LocationsHeader.h"
#include "SystemData/LocationsLists.h"
#include "SystemData/LocationsOutline.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/ProviderReportsSheet.h"
#include "SystemData/SmallControl.h"
#include "SystemData/SystemDataCoverageSheet.h"
#include "SystemData/SystemDataDetail.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevanto {

namespace {

using Section = SystemDataModel::RecoverySection;
using SortKey = SystemDataModel::SortKey;

// These are positions in the stacked widget. A new value needs its widget inserted at the same
// place in makeListPane, or refreshList would bring up the wrong list.
enum ListPage { readingPage, outlinePage, opportunitiesPage, temporaryPage, snapshotsPage };

// Xcode exists on macOS only: Linux has no provider of it to inspect.
constexpr PlatformText providersHelp{
    "Read-only inspection of Docker, Xcode, local models, package managers, creative apps and browsers",
    "Read-only inspection of Docker, local models, package managers, creative apps and browsers"};

StyledButton* toolbarButton(const QString& title, std::string symbol, const QString& help) {
    auto* button = new StyledButton(title, std::move(symbol), SecondaryButtonStyle{});
    button->setToolTip(help);
    return button;
}

} // namespace

QString SystemDataLocationsView::sortTitle(SortKey key) {
    switch (key) {
    case SortKey::size:
        return QStringLiteral("Size");
    case SortKey::disposition:
        return QStringLiteral("Guidance");
    case SortKey::owner:
        return QStringLiteral("Owner");
    case SortKey::modified:
        return QStringLiteral("Last modified");
    }
    return {};
}

// False for the sections that refreshList draws with lists of their own, which do not use the
// chosen sort key. The sort menu is hidden for them.
bool SystemDataLocationsView::sortsSection(Section section) {
    return section != Section::cleanupOpportunities && section != Section::temporaryFiles &&
           section != Section::snapshots;
}

// An absent result means that the section keeps every category, unlike an empty set, which would
// keep none. Categories may belong to more than one section: AI models count under both
// application and developer storage, restricted items under both protected and unidentified
// storage.
std::optional<std::set<SystemDataCategory>> SystemDataLocationsView::sectionCategories(Section section) {
    using C = SystemDataCategory;
    switch (section) {
    case Section::applicationStorage:
        return std::set<C>{C::applicationData, C::appLeftovers, C::aiModels, C::virtualMachines, C::caches};
    case Section::developerStorage:
        return std::set<C>{C::developer, C::aiModels};
    case Section::uninstalledAppData:
        return std::set<C>{C::appLeftovers};
    case Section::protectedStorage:
        return std::set<C>{C::protectedVolumes, C::virtualMemory, C::snapshots, C::restricted};
    case Section::unidentifiedStorage:
        return std::set<C>{C::unidentified, C::restricted, C::unlinkedOpenFiles};
    default:
        return std::nullopt;
    }
}

// Narrows the searched and sorted groups to those of the current section, keeping their order.
std::vector<SystemDataItem> SystemDataLocationsView::filteredGroups(const SystemDataModel& model,
                                                                    const SystemDataReport& report) {
    std::vector<SystemDataItem> groups = model.visibleGroups(report);
    const std::optional<std::set<SystemDataCategory>> kept = sectionCategories(model.section());
    if (!kept)
        return groups;
    // Only the top-level group's category is tested. Items nested in a kept group stay, whatever
    // their own category.
    std::erase_if(groups, [&kept](const SystemDataItem& item) { return !kept->contains(item.category); });
    return groups;
}

// Builds all widgets first, then the sheets, then the connections, and draws last. The order
// matters: the refresh methods use the widgets without checking them, and connecting the review
// button needs the section bar to exist.
SystemDataLocationsView::SystemDataLocationsView(AppModel& app, SystemDataModel& model, RawPath home,
                                                 DisksTool disks, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , model_(model)
    , home_(std::move(home))
    , disks_(std::move(disks)) {
    setObjectName(QStringLiteral("systemData.locations"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    bar_ = new PageBar(QStringLiteral("System Data Recovery"));
    refresh_ =
        toolbarButton(QStringLiteral("Refresh"), "arrow.clockwise",
                      QStringLiteral("Read volume figures, snapshots and open files again, and re-read the "
                                     "latest scan"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { app_.refreshSystemData(); });
    coverage_ =
        toolbarButton(QStringLiteral("Scan Coverage"), "list.bullet.rectangle.portrait",
                      QStringLiteral("Unreadable folders by reason, and how coverage changed since the "
                                     "previous scan"));
    connect(coverage_, &QAbstractButton::clicked, this, [this] { model_.setShowingCoverage(true); });
    providers_ = toolbarButton(QStringLiteral("App-Managed Storage"), "shippingbox",
                               LocationsTexts::text(providersHelp.shown()));
    for (StyledButton* button : {refresh_, coverage_, providers_})
        bar_->addControl(button);
    page->addWidget(bar_);
    page->addWidget(new Divider);

    // The figures span both columns: in the left column alone they took most of its
    // height in a small window, leaving a row or two of the list.
    header_ = new LocationsHeader;
    header_->onScan = [this](const Volume& volume) {
        // The Explained mode's scan of the startup disk: the page stays on screen and
        // fills when the scan ends. What follows the selection hangs on the application
        // model, which outlives this page and the mode it belongs to.
        AppModel* app = &app_;
        // The scan is requested only once the selection has finished, so it works on the volume
        // just chosen. The inner function captures the application model alone and not the page.
        whenReady(app_.select(ScanTarget::volume(volume), Page::systemData), app,
                  [app] { app->requestScan(); });
    };
    // Goes through the model's flag, as the toolbar's coverage button does, instead of presenting
    // the sheet directly.
    header_->onCompare = [this] { model_.setShowingCoverage(true); };
    page->addWidget(header_);
    page->addWidget(new Divider);

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    left_ = new QWidget;
    auto* leftColumn = new QVBoxLayout(left_);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addWidget(makeSectionBar());
    leftColumn->addWidget(new Divider);
    leftColumn->addWidget(makeListPane(), 1);
    panes->addWidget(left_, 1);
    panes->addWidget(new Divider(Qt::Vertical));

    // This column gets no stretch; resizeEvent fixes its width and the list column takes what is
    // left.
    detailColumn_ = new QWidget;
    detailColumn_->setAutoFillBackground(true);
    auto* detailLayout = new QVBoxLayout(detailColumn_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detail_ = new SystemDataDetail;
    detailLayout->addWidget(detail_);
    panes->addWidget(detailColumn_);
    page->addLayout(panes, 1);

    // Must come after the widgets and before the first draw. The coverage sheet may be presented
    // from in here if the model already asks for it.
    makeSheets();
    connect(providers_, &QAbstractButton::clicked, this, [this] { providersSheet_->setPresented(true); });
    connect(reviewEligible_, &QAbstractButton::clicked, this,
            [this] { batchReviewSheet_->setPresented(true); });

    // The detail pane knows neither model; what its buttons do is given to it here as functions.
    SystemDataDetail::Actions actions;
    actions.inspect = [this](const SystemDataItem& item) { inspect(item); };
    actions.openInExplorer = [this](const SystemDataItem& item) { model_.openInExplorer(item, app_); };
    actions.reveal = [this](const RawPath& path) { model_.reveal(path); };
    actions.openOwner = [this](const SystemDataItem& item) { model_.openOwningApplication(item); };
    // Left unset when the disks tool is not available, so the pane can tell that there is nothing
    // to open.
    if (disks_.isAvailable())
        actions.openDisks = [this] { disks_.open(); };
    actions.showCleanup = [this] {
        if (app_.page() != Page::cleanup)
            app_.setPage(Page::cleanup);
    };
    // The paths go to the cleanup model for review; this page moves nothing itself.
    actions.reviewMovingToTrash = [this](std::vector<RawPath> paths) {
        app_.cleanup().reviewManualSelection(std::move(paths));
    };
    actions.showHistory = [this] {
        if (app_.page() != Page::history)
            app_.setPage(Page::history);
    };
    detail_->setActions(std::move(actions));
    detail_->setHome(home_);

    opportunities_->onReview = [this](std::vector<RecoveryOpportunity> chosen) {
        model_.reviewOpportunities(chosen);
    };
    opportunities_->onInsights = [this] {
        if (app_.page() != Page::cleanup)
            app_.setPage(Page::cleanup);
    };

    // A new report or section can change the toolbar, the counts, the list and the detail, so
    // everything is drawn again.
    connect(&model_, &SystemDataModel::reportChanged, this, &SystemDataLocationsView::refreshAll);
    connect(&model_, &SystemDataModel::sectionChanged, this, &SystemDataLocationsView::refreshAll);
    // Typing in the filter redraws the list alone. The eligible and total counts are taken from
    // the whole report and do not depend on the filter.
    connect(&model_, &SystemDataModel::filterChanged, this, &SystemDataLocationsView::refreshList);
    // A sort change needs more than the list, because the sort menu also has to show the new key
    // and direction.
    connect(&model_, &SystemDataModel::sortChanged, this, &SystemDataLocationsView::refreshAll);
    connect(&model_, &SystemDataModel::sortAscendingChanged, this, &SystemDataLocationsView::refreshAll);
    connect(&model_, &SystemDataModel::temporaryChanged, this, &SystemDataLocationsView::refreshList);
    connect(&model_, &SystemDataModel::isLoadingChanged, this, &SystemDataLocationsView::refreshToolbar);
    // Rules and running applications decide which items are eligible, and the basis decides
    // whether the report belongs to the open scan, so each can change both the counts and the
    // detail.
    for (auto signal : {&SystemDataModel::rulesChanged, &SystemDataModel::runningBundleIDsChanged,
                        &SystemDataModel::basisChanged})
        connect(&model_, signal, this, &SystemDataLocationsView::refreshAll);
    for (auto signal :
         {&AppModel::unitStyleChanged, &AppModel::sessionChanged, &AppModel::recommendationsChanged})
        connect(&app_, signal, this, &SystemDataLocationsView::refreshAll);
    // Volumes and activity reach only the header, which is told whether the application is idle.
    connect(&app_, &AppModel::volumesChanged, this, &SystemDataLocationsView::refreshHeader);
    connect(&app_, &AppModel::activityChanged, this, &SystemDataLocationsView::refreshHeader);
    // The detail pane is told whether any cleanup receipts exist, so the first receipt can change
    // what it shows.
    connect(&app_.cleanup(), &CleanupModelInterface::receiptsChanged, this,
            &SystemDataLocationsView::refreshDetail);
    // Completes the owner lookup that refreshDetail starts: the answer arrives later and the pane
    // is drawn again with it.
    connect(&model_, &SystemDataModel::ownerApplicationsChanged, this,
            &SystemDataLocationsView::refreshDetail);
    // The models may have been filled before this page existed, and no signal would tell of that.
    refreshAll();
}

SystemDataLocationsView::~SystemDataLocationsView() = default;

// Each sheet is given as a function that builds its dialog when called, so the dialog takes what
// the models hold at that moment and not when the page was made.
void SystemDataLocationsView::makeSheets() {
    providersSheet_ = new SheetPresentation(
        this, [this](QWidget* presenter) { return new ProviderReportsSheet(app_, model_, presenter); });
    coverageSheet_ = new SheetPresentation(
        this, [this](QWidget* presenter) { return new SystemDataCoverageSheet(app_, model_, presenter); });
    // Other parts of the page open the coverage sheet too: it follows the page model's flag.
    connect(&model_, &SystemDataModel::showingCoverageChanged, this,
            [this] { coverageSheet_->setPresented(model_.showingCoverage()); });
    // The link runs both ways. Closing the sheet clears the flag, so the model does not go on
    // saying that coverage is shown.
    connect(coverageSheet_, &SheetPresentation::presentedChanged, this, [this](bool presented) {
        if (!presented)
            model_.setShowingCoverage(false);
    });
    descendantsSheet_ = new SheetPresentation(this, [this](QWidget* presenter) -> QDialog* {
        // The item is held in an optional; without one there is nothing to browse and no dialog is
        // made.
        if (!inspectingItem_)
            return nullptr;
        return new DescendantBrowser(app_, model_, *inspectingItem_, presenter);
    });
    // The inspected item lives only as long as its sheet. inspect() depends on this order of
    // events and sets the new item after closing.
    connect(descendantsSheet_, &SheetPresentation::presentedChanged, this, [this](bool presented) {
        if (!presented)
            inspectingItem_.reset();
    });
    batchReviewSheet_ = new SheetPresentation(this, [this](QWidget* presenter) {
        // The eligible items are worked out when the sheet is built, so they reflect the rules and
        // running applications of that moment.
        return new BatchReviewSheet(
            app_, model_.offerableItems(home_),
            [this](std::vector<SystemDataItem> chosen) {
                // The paths are copied out of the chosen items before the sheet is closed, and
                // only then given to the cleanup model.
                std::vector<RawPath> paths;
                for (const SystemDataItem& item : chosen)
                    if (item.path)
                        paths.push_back(*item.path);
                batchReviewSheet_->setPresented(false);
                app_.cleanup().reviewManualSelection(std::move(paths));
            },
            presenter);
    });
    // The connection above hears only later changes. A flag set before this page was built has to
    // be acted on here.
    if (model_.showingCoverage())
        coverageSheet_->setPresented(true);
}

// Closes any open browser first. The handler for closing resets the inspected item, so storing the
// new item before that call would lose it, and the sheet would have nothing to show.
void SystemDataLocationsView::inspect(const SystemDataItem& item) {
    descendantsSheet_->setPresented(false);
    inspectingItem_ = item;
    descendantsSheet_->setPresented(true);
}

// Creates the controls without their state: texts, counts and visibility are filled in by
// refreshSectionBar.
QWidget* SystemDataLocationsView::makeSectionBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    sectionPicker_ = new QComboBox;
    sectionPicker_->setObjectName(QStringLiteral("systemData.section"));
    sectionPicker_->setAccessibleName(QStringLiteral("Section"));
    sectionPicker_->setToolTip(QStringLiteral("Choose the System Data Recovery section"));
    sectionPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    makeSmall(*sectionPicker_);
    sectionPicker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Entries are added in the order of `allSections`, so an entry's index is also the section's
    // position there. The handler below and refreshSectionBar both count on that.
    for (Section section : SystemDataModel::allSections)
        sectionPicker_->addItem(SystemDataModel::title(section), static_cast<int>(section));
    // The `activated` signal comes only from a choice by the user. When refreshSectionBar sets the
    // index from the model, nothing is written back.
    connect(sectionPicker_, &QComboBox::activated, this, [this](int index) {
        model_.setSection(SystemDataModel::allSections.at(static_cast<size_t>(index)));
    });
    row->addWidget(sectionPicker_);

    // The menu holds no sort state of its own; both bindings read from the page model and write to
    // it.
    std::vector<SortKey> keys(SystemDataModel::allSortKeys.begin(), SystemDataModel::allSortKeys.end());
    sortMenu_ = new SortMenu<SortKey>(
        keys, [](const SortKey& key) { return sortTitle(key); },
        Binding<SortKey>{[this] { return model_.sort(); },
                         [this](SortKey key) {
                             // Guidance and owner begin ascending, from A to Z; size and last
                             // modified begin descending, largest or newest first. Choosing Size
                             // while Owner is ascending therefore turns the direction round, and
                             // the user can still flip it afterwards.
                             model_.setSort(key);
                             // Choosing a key, even the current one, starts it in its own direction.
                             model_.setSortAscending(key == SortKey::disposition || key == SortKey::owner);
                         }},
        Binding<bool>{[this] { return model_.sortAscending(); },
                      [this](bool ascending) { model_.setSortAscending(ascending); }});
    row->addWidget(sortMenu_);
    row->addStretch(1);

    reviewEligible_ = new QPushButton;
    makeSmall(*reviewEligible_);
    reviewEligible_->setToolTip(
        QStringLiteral("Choose eligible items to review in one cleanup review. Nothing moves "
                       "until you confirm there."));
    row->addWidget(reviewEligible_);
    // Drawn in the secondary colour of the appearance on screen when it paints, so that it
    // follows a switch while the page is open.
    total_ = new WrappedText(QString(), Typography::font(TextStyle::caption, true), TextColor::secondary());
    total_->setMaximumLines(1);
    total_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(total_, 0, Qt::AlignVCenter);
    return bar;
}

// The widgets go in by rising index, because inserting beyond the end of a stacked widget simply
// appends and the positions would no longer agree with the enum.
QWidget* SystemDataLocationsView::makeListPane() {
    listPane_ = new QStackedWidget;
    reading_ = new EmptyState(
        "internaldrive", QStringLiteral("Reading System Data"),
        QStringLiteral("Brevanto reads volume figures, snapshots, swap and your processes' open "
                       "files. Nothing is changed."));
    listPane_->insertWidget(readingPage, reading_);

    outline_ = new LocationsOutline;
    // The outline is the only list whose selection drives the detail pane; the other lists have no
    // such connection.
    connect(outline_, &LocationsOutline::selectionChanged, this, &SystemDataLocationsView::refreshDetail);
    listPane_->insertWidget(outlinePage, outline_);

    opportunities_ = new OpportunitiesList;
    listPane_->insertWidget(opportunitiesPage, opportunities_);
    temporary_ = new TemporaryList;
    listPane_->insertWidget(temporaryPage, temporary_);
    snapshots_ = new SnapshotList;
    listPane_->insertWidget(snapshotsPage, snapshots_);
    return listPane_;
}

QString SystemDataLocationsView::subtitle() const {
    return LocationsTexts::subtitle(model_.report() ? &*model_.report() : nullptr);
}

// The detail width is worked out from the whole page's width, so it is set again on each resize.
void SystemDataLocationsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    detailColumn_->setFixedWidth(LocationsTexts::detailWidth(event->size().width()));
}

// Safe to call in any state, with or without a report: every part reads the models afresh and
// nothing is carried over from the last draw.
void SystemDataLocationsView::refreshAll() {
    bar_->subtitleText()->setText(subtitle());
    refreshToolbar();
    refreshSectionBar();
    refreshHeader();
    refreshList();
    refreshDetail();
}

// All three buttons are off while a report is loading and come back with the next change of
// `isLoading`.
void SystemDataLocationsView::refreshToolbar() {
    const bool enabled = !model_.isLoading();
    refresh_->setEnabled(enabled);
    coverage_->setEnabled(enabled);
    providers_->setEnabled(enabled);
}

void SystemDataLocationsView::refreshSectionBar() {
    const auto& sections = SystemDataModel::allSections;
    const auto at = std::find(sections.begin(), sections.end(), model_.section());
    // The distance from the start of `allSections` is the picker's index, as the entries were
    // added in that order.
    sectionPicker_->setCurrentIndex(static_cast<int>(at - sections.begin()));
    sortMenu_->setVisible(sortsSection(model_.section()));
    sortMenu_->refresh();
    const std::optional<SystemDataReport>& report = model_.report();
    // The count comes from the same call that fills the batch sheet. It is worked out on each
    // refresh because a rule or a program starting or stopping can change it.
    const std::size_t eligible = report ? model_.offerableItems(home_).size() : 0;
    reviewEligible_->setText(QStringLiteral("Review Eligible (%1)…").arg(eligible));
    // With nothing eligible the button disappears, so a count of 0 is not shown.
    reviewEligible_->setVisible(report && eligible > 0);
    // This total covers the report's full list of items, not the rows left by the section or
    // filter.
    total_->setVisible(report.has_value());
    if (report)
        total_->setText(QStringLiteral("%1 total").arg(report->allItems().size()));
}

// Without a report the header is given null and still gets the volumes, from which a scan can be
// offered. The last argument is true only when no other activity is running.
void SystemDataLocationsView::refreshHeader() {
    const std::optional<SystemDataReport>& report = model_.report();
    header_->show(report ? &*report : nullptr, app_.unitStyle(), app_.volumes(),
                  app_.activity() == AppModel::Activity::idle);
}

void SystemDataLocationsView::refreshList() {
    const std::optional<SystemDataReport>& report = model_.report();
    // Until the first report arrives the reading message takes the place of every section's list.
    if (!report) {
        listPane_->setCurrentIndex(readingPage);
        return;
    }
    switch (model_.section()) {
    case Section::cleanupOpportunities: {
        // Recommendations belong to the scan that is open now. They are counted only when the
        // report was built on that same scan; otherwise the list is told 0, not a number from some
        // other scan.
        opportunities_->show(&*report, model_.groupedOpportunities(), app_.unitStyle(),
                             isBasisShown() ? static_cast<std::int64_t>(app_.recommendations().size()) : 0);
        listPane_->setCurrentIndex(opportunitiesPage);
        break;
    }
    case Section::temporaryFiles:
        temporary_->show(model_.temporary(), app_.unitStyle());
        listPane_->setCurrentIndex(temporaryPage);
        break;
    case Section::snapshots:
        // An empty function tells the list that there is no disks tool to open.
        snapshots_->show(report->snapshots, app_.unitStyle(),
                         disks_.isAvailable() ? std::function<void()>([this] { disks_.open(); })
                                              : std::function<void()>());
        listPane_->setCurrentIndex(snapshotsPage);
        break;
    // The remaining sections share the outline and differ only in the categories that
    // filteredGroups keeps. Each list is filled before its page is brought to the front.
    default:
        refreshOutline();
        listPane_->setCurrentIndex(outlinePage);
        break;
    }
}

void SystemDataLocationsView::refreshOutline() {
    const std::optional<SystemDataReport>& report = model_.report();
    outline_->show(report ? filteredGroups(model_, *report) : std::vector<SystemDataItem>{}, model_.filter(),
                   app_.unitStyle());
}

// The detail pane is drawn here directly, so it agrees with the selection whether or not the
// outline reports a change made from code.
void SystemDataLocationsView::select(const std::optional<std::string>& id) {
    outline_->select(id);
    refreshDetail();
}

const std::optional<std::string>& SystemDataLocationsView::selectedID() const {
    return outline_->selectedID();
}

// Tells whether the report was built on the scan that is now open. If only one of the two is
// present the answer is no; if both are, their identifiers decide. The presence test comes first,
// so the identifiers are read only when both exist.
bool SystemDataLocationsView::isBasisShown() const {
    // Two absent scans count as the same.
    const auto& session = app_.session();
    const auto& basis = model_.basis();
    return session.has_value() == basis.has_value() && (!session || session->id == basis->id);
}

// Collects what the pane needs to judge the selected item, then hands over context and item
// together. Both are rebuilt in full on each call, so nothing of the previous item remains.
void SystemDataLocationsView::refreshDetail() {
    SystemDataDetail::Context context;
    context.unitStyle = app_.unitStyle();
    context.rules = model_.rules();
    context.runningBundleIDs = model_.runningBundleIDs();
    context.isBasisShown = isBasisShown();
    context.hasReceipts = !app_.cleanup().receipts().empty();
    const std::optional<SystemDataReport>& report = model_.report();
    const std::optional<std::string>& id = outline_->selectedID();
    // A selection can outlive its report. If the new report lacks the identifier, the item is
    // absent and the pane is emptied.
    std::optional<SystemDataItem> shown = report && id ? report->item(*id) : std::nullopt;
    if (shown) {
        // Asked once per owner; the pane is drawn again when the answer comes.
        std::optional<bool> application = model_.ownerIsApplication(*shown);
        // An absent answer starts the search, whose result leads back to this method. The answer
        // is then known, so the second pass starts no further search.
        if (!application)
            model_.findOwnerApplication(*shown);
        // While the search is running the owner is treated as not being an application.
        context.ownerIsApplication = application.value_or(false);
    }
    // A folder holding places another group counts says so: its size is the folder's,
    // its group's figure leaves them out.
    if (shown && shown->path)
        for (const SystemDataItem& inside :
             ExplainedRules::placesInside(*shown, shown->category, model_.places())) {
            // The group that counts the place is found by category. For example, a 10 GB
            // application data folder may hold a 3 GB cache counted under caches: the pane then
            // gets the cache's title, its 3 GB and the name of the caches group. A place whose
            // category has no group in the report is left out.
            auto group = std::ranges::find(report->groups, inside.category, &SystemDataItem::category);
            if (group != report->groups.end())
                context.countedElsewhere.push_back({inside.title, *inside.allocatedBytes, group->title});
        }
    // The context goes in before the item it was worked out for, so the new item does not meet the
    // previous one's owner answer or list of places.
    detail_->setContext(std::move(context));
    detail_->setItem(std::move(shown));
}

} // namespace brevanto
