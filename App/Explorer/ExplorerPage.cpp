/*
 * Shows one of four faces in a stack, chosen by faceOf from the app's selection, activity and
 * session. The app's signals lead to refreshFace, which rebuilds the face only when what it shows
 * has changed, and to separate refreshes of the title, the scan button and the toolbar. The title
 * depends on the face, so the face has to be brought up to date first. A folder that is not
 * scanned gets a plain face at once, which an asynchronous lookup may replace with one that offers
 * an earlier scan.
 */
#include "Explorer/ExplorerPage.h"

#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/PageTitle.h"
#include "Design/ScanToolbarButton.h"
#include "Design/StyledButton.h"
#include "Explorer/Centered.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/ScanStatusBar.h"
#include "Explorer/SymbolButton.h"
#include "Model/AppModel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// Passes the length explicitly, since a string_view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace

// The order of the tests is the priority: a running scan hides the session of an earlier one.
// refreshFace relies on the result when it dereferences: notScanned means there is a selection,
// and explorer means there is a session.
ExplorerPage::Face ExplorerPage::faceOf(const AppModel& app) {
    if (!app.selection())
        return Face::noTarget;
    if (app.activity() != AppModel::Activity::idle)
        return Face::liveScan;
    if (!app.session())
        return Face::notScanned;
    return Face::explorer;
}

// A target is either a volume or a folder: when volumeValue is null, folderPath is dereferenced
// without a test. Only the last component of a folder's path is used, rendered for display.
QString ExplorerPage::targetName(const ScanTarget& target) {
    if (const Volume* volume = target.volumeValue())
        return QString::fromStdString(volume->name);
    return QString::fromStdString(DisplayName::render(target.folderPath()->lastComponent()));
}

QString ExplorerPage::targetPath(const ScanTarget& target) {
    if (const Volume* volume = target.volumeValue())
        return QString::fromStdString(volume->mountPath.displayString());
    return QString::fromStdString(target.folderPath()->displayString());
}

QString ExplorerPage::title(const std::optional<ScanTarget>& target) {
    return target ? targetName(*target) : noTargetTitle;
}

QString ExplorerPage::subtitle(const std::optional<ScanTarget>& target) {
    return target ? targetPath(*target) : QString();
}

// With fewer than two entries no folder below the root is open, so the target's own name is used.
// Otherwise the title is the name of the folder last entered.
QString ExplorerPage::title(const std::optional<ScanTarget>& target, const std::vector<FileNode>& trail) {
    if (trail.size() < 2)
        return title(target);
    return QString::fromStdString(trail.back().displayName);
}

// With the root alone, or no trail at all, this is the target's path. Otherwise the path is put
// together from the names in the trail.
QString ExplorerPage::subtitle(const std::optional<ScanTarget>& target, const std::vector<FileNode>& trail) {
    if (trail.size() < 2)
        return subtitle(target);
    // A root is named by its whole path; each folder below it by its own name.
    QString path = QString::fromStdString(trail.front().displayName);
    for (size_t i = 1; i < trail.size(); ++i) {
        // Keeps a root that already ends in a slash from getting a second one: "/" and "Users"
        // give "/Users", while "/data" and "old" give "/data/old".
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += QString::fromStdString(trail[i].displayName);
    }
    return path;
}

QString ExplorerPage::pageTitle() const {
    return title(selection(), shownTrail());
}

QString ExplorerPage::pageSubtitle() const {
    return subtitle(selection(), shownTrail());
}

// The explorer can still hold a trail while another face is on screen. Returning an empty one then
// makes the title and subtitle fall back to the target.
std::vector<FileNode> ExplorerPage::shownTrail() const {
    return face_ == Face::explorer ? app_.explorer().trail() : std::vector<FileNode>{};
}

// Compares with what the page shows now, so titleChanged is emitted only for a real change. That
// lets refreshFace and the signal handlers call it freely, even twice for one event.
void ExplorerPage::refreshTitle() {
    QString title = pageTitle();
    QString subtitle = pageSubtitle();
    if (title == windowTitle() && subtitle == PageTitle::subtitle(*this))
        return;
    PageTitle::set(*this, title, subtitle);
    emit titleChanged();
}

QString ExplorerPage::notScannedText(const ScanTarget& target) {
    return QStringLiteral("Scan ") + targetName(target) + text(notScannedEnding.shown());
}

// Describes a folder's size as found in a scan of something else, named after that scan's first
// root. The size follows the metric and unit style passed in. Only a count of exactly 1 takes the
// singular, so an empty folder reads "0 files".
QString ExplorerPage::heldText(const ScanTarget& target, const ScanSession& scan, const FileNode& node,
                               SizeMetric metric, ByteUnitStyle style) {
    QString name = targetName(target);
    QString scanName =
        scan.roots.empty()
            ? QString()
            : QString::fromStdString(DisplayName::render(scan.roots.front().path.lastComponent()));
    std::int64_t files = node.measurement.fileCount;
    return QStringLiteral("The scan of ") + scanName + QStringLiteral(" from ") +
           DateFormatting::date(scan.startedAt) + QStringLiteral(" holds ") + name + QStringLiteral(": ") +
           ExplorerFormatting::size(node, metric, style) + QStringLiteral(" in ") +
           ExplorerFormatting::count(files) +
           (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) + QStringLiteral(". Scan ") +
           name + QStringLiteral(" to measure it on its own.");
}

QString ExplorerPage::metricLabel(SizeMetric metric) {
    return metric == SizeMetric::logical ? QStringLiteral("File size") : QStringLiteral("Size on disk");
}

// Connects the signals and builds the first face. The toolbar items are not made here: until
// addToolbarItems runs, refreshToolbar finds its pointers null and does nothing.
ExplorerPage::ExplorerPage(AppModel& app, Services services, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , services_(std::move(services))
    , faces_(new QStackedWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(faces_);

    // The title is refreshed separately because refreshFace returns early when the face stays the
    // same, for example when the selection changes during a live scan. It comes second since the
    // title depends on face_.
    connect(&app_, &AppModel::selectionChanged, this, [this] {
        refreshFace();
        refreshTitle();
    });
    // The title names the folder shown, as the explorer goes into and out of folders.
    connect(&app_.explorer(), &ExplorerModelInterface::trailChanged, this, &ExplorerPage::refreshTitle);
    connect(&app_, &AppModel::activityChanged, this, &ExplorerPage::refreshFace);
    connect(&app_, &AppModel::sessionChanged, this, &ExplorerPage::refreshFace);
    connect(&app_, &AppModel::sessionChanged, this, &ExplorerPage::refreshToolbar);
    connect(&app_, &AppModel::metricChanged, this, &ExplorerPage::refreshToolbar);
    // The three signals have the same type, so they fit in one list. The scan button is enabled
    // apart from the face, as canScan can change while the face stays.
    for (auto signal : {&AppModel::selectionChanged, &AppModel::indexChanged, &AppModel::activityChanged})
        connect(&app_, signal, this, &ExplorerPage::refreshScanButton);
    // Sets the title directly, without emitting titleChanged. The call after it builds the first
    // face and refreshes the title to match.
    PageTitle::set(*this, pageTitle(), pageSubtitle());
    refreshFace();
}

// The items are children of the toolbar, so either side may go first. If the toolbar was destroyed
// before the page, the QPointers are null and deleting them does nothing.
ExplorerPage::~ExplorerPage() {
    // The toolbar items live in the window's toolbar; they go with the page.
    for (const QPointer<QWidget>& item : toolbarItems_)
        delete item.data();
}

const std::optional<ScanTarget>& ExplorerPage::selection() const {
    return app_.selection();
}

// Ends in one of three ways: nothing to do, a new status bar in the present explorer face, or a
// full rebuild. The early return matters because several app signals lead here, and a rebuild
// would throw away the state of the explorer view.
void ExplorerPage::refreshFace() {
    Face face = faceOf(app_);
    // Tells by the status bar's session whether the explorer face was built for the scan the app
    // holds now.
    bool newScan = face == Face::explorer && statusBar_ && statusBar_->session() != *app_.session();
    // The not-scanned face names its target: another unscanned target needs its own.
    bool otherTarget = face == Face::notScanned && faceTarget_ != app_.selection();
    if (built_ && face == face_ && !newScan && !otherTarget)
        return;
    if (built_ && face == face_ && newScan) {
        // Another copy of the scan on screen: only the status bar shows it.
        auto* layout = static_cast<QVBoxLayout*>(faceWidget_->layout());
        // The new bar takes the old one's place in the layout, and the explorer view below it is
        // left untouched.
        auto* bar = new ScanStatusBar(app_, *app_.session(), services_.showCoverage, faceWidget_);
        // replaceWidget hands back the layout item of the old widget, which the caller then owns.
        // Deleting it does not delete the widget; the next line sees to that.
        delete layout->replaceWidget(statusBar_, bar);
        statusBar_->deleteLater();
        statusBar_ = bar;
        return;
    }
    // Until the first build face_ says nothing about what is on screen. built_ keeps the tests
    // above from taking its initial value for a face already shown.
    built_ = true;
    face_ = face;
    faceTarget_ = app_.selection();
    // Taking a widget out of the stack does not delete it. Deletion is deferred because this can
    // run inside a click on a button of that same face, such as Scan.
    if (faceWidget_) {
        faces_->removeWidget(faceWidget_);
        faceWidget_->deleteLater();
    }
    // These point into the face just given up. They are cleared before the switch, which sets only
    // those the new face has; refreshScanButton relies on null meaning that there is no button.
    statusBar_ = nullptr;
    explorerView_ = nullptr;
    scanButton_ = nullptr;
    showHeldButton_ = nullptr;

    switch (face) {
    case Face::noTarget:
        faceWidget_ =
            new Centered(new EmptyState("internaldrive", QStringLiteral("Choose a volume or folder"),
                                        QStringLiteral("Brevanto measures what uses space. Scanning reads "
                                                       "file metadata only and changes nothing.")),
                         faces_);
        break;
    case Face::liveScan:
        // The live view comes from an optional factory in the services; without one, a plain
        // placeholder stands in.
        faceWidget_ =
            services_.makeLiveView
                ? services_.makeLiveView(faces_)
                : new Centered(new EmptyState("arrow.clockwise", QStringLiteral("Scanning"), QString()),
                               faces_);
        break;
    case Face::notScanned:
        // The plain face is shown without waiting. The lookup started next replaces it if an
        // earlier scan turns out to hold the folder.
        faceWidget_ = notScannedFace(std::nullopt);
        lookForHoldingScan();
        break;
    case Face::explorer: {
        faceWidget_ = new QWidget(faces_);
        auto* column = new QVBoxLayout(faceWidget_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        statusBar_ = new ScanStatusBar(app_, *app_.session(), services_.showCoverage, faceWidget_);
        column->addWidget(statusBar_);
        column->addWidget(new Divider(Qt::Horizontal, faceWidget_));
        // A full rebuild creates a new explorer view, while a mere change of session, handled
        // above, keeps the one on screen.
        explorerView_ = new ExplorerView(app_, services_.previewReader, faceWidget_, services_.makePane);
        column->addWidget(explorerView_, 1);
        break;
    }
    }
    faces_->addWidget(faceWidget_);
    faces_->setCurrentWidget(faceWidget_);
    // face_ has changed by now, so shownTrail may give a different trail and with it another
    // title.
    refreshTitle();
}

// Builds both forms of the face: the plain one, and with held the one that offers the earlier
// scan. The caller must make sure a selection exists, and must put the returned widget into
// faceWidget_ and the stack. scanButton_ and, with held, showHeldButton_ are set here.
QWidget* ExplorerPage::notScannedFace(const std::optional<AppModel::HeldInScan>& held) {
    const ScanTarget& target = *app_.selection();
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    if (held) {
        // The folder was measured as part of another scan: that is shown on request, and
        // a scan of its own stays one click away.
        showHeldButton_ =
            new StyledButton(QStringLiteral("Show in That Scan"), PrimaryButtonStyle{}, actions);
        // The scan is copied into the lambda, because held is a reference that ends long before
        // the click.
        connect(showHeldButton_, &StyledButton::clicked, this,
                [this, found = *held] { app_.showHeld(found); });
        row->addWidget(showHeldButton_);
    }
    // Only one button is primary: Scan when it stands alone, otherwise the one that shows the
    // earlier scan.
    scanButton_ =
        new StyledButton(QStringLiteral("Scan"),
                         held ? StyledButton::Style(SecondaryButtonStyle{}) : PrimaryButtonStyle{}, actions);
    connect(scanButton_, &StyledButton::clicked, this, [this] { app_.requestScan(); });
    row->addWidget(scanButton_);
    auto* face = new Centered(
        held ? new EmptyState("chart.bar.doc.horizontal", QStringLiteral("Measured in an earlier scan"),
                              heldText(target, held->scan, held->node, app_.metric(), app_.unitStyle()),
                              actions)
             : new EmptyState("chart.bar.doc.horizontal", QStringLiteral("Not scanned yet"),
                              notScannedText(target), actions),
        faces_);
    // A new button starts out enabled, so it has to be matched to canScan now and not at the next
    // signal.
    refreshScanButton();
    return face;
}

// Only folders are looked up: for a volume folderPath is null and the plain face stays.
void ExplorerPage::lookForHoldingScan() {
    const RawPath* folder = app_.selection() ? app_.selection()->folderPath() : nullptr;
    if (!folder)
        return;
    // The target is kept by value so the answer can be compared with the target shown when it
    // arrives. If another folder was picked meanwhile, the answer is dropped.
    std::optional<ScanTarget> asked = app_.selection();
    whenReady(app_.scanHolding(*folder), this, [this, asked](std::optional<AppModel::HeldInScan> held) {
        // The face may have moved on to another target, or a scan of this one.
        if (!held || face_ != Face::notScanned || faceTarget_ != asked)
            return;
        // The new face is added and made current before the old one leaves the stack, so no other
        // page shows in between. Building it also points scanButton_ at the new button before the
        // old one is deleted.
        QWidget* old = faceWidget_;
        showHeldButton_ = nullptr;
        faceWidget_ = notScannedFace(held);
        faces_->addWidget(faceWidget_);
        faces_->setCurrentWidget(faceWidget_);
        faces_->removeWidget(old);
        old->deleteLater();
    });
}

// The live view, the explorer and the face without a target have no such button, so the pointer
// may be null here.
void ExplorerPage::refreshScanButton() {
    if (scanButton_)
        scanButton_->setEnabled(app_.canScan());
}

// Puts the page's controls into a toolbar owned by the window, and gives the toolbar a horizontal
// layout if it has none. The items become children of the toolbar, but the page keeps track of
// them and deletes them when it goes.
void ExplorerPage::addToolbarItems(QWidget* toolbar) {
    auto* layout = qobject_cast<QBoxLayout*>(toolbar->layout());
    if (!layout)
        layout = new QHBoxLayout(toolbar);

    auto* scan = new ScanToolbarButton(app_, toolbar);
    layout->addWidget(scan);

    metric_ = new SymbolButton("ruler", TextColor::secondary(), toolbar);
    metric_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    metric_->setPopupMode(QToolButton::InstantPopup);
    metric_->setToolTip(metricHelp);
    metric_->setObjectName(QStringLiteral("explorer.metric"));
    metricMenu_ = new QMenu(metric_);
    auto* sizes = new QActionGroup(metricMenu_);
    sizes->setExclusive(true);
    for (SizeMetric metric : {SizeMetric::allocated, SizeMetric::logical}) {
        QAction* action = metricMenu_->addAction(metricLabel(metric));
        action->setCheckable(true);
        // Read back by refreshToolbar to find the action that matches the app's metric.
        action->setData(static_cast<int>(metric));
        sizes->addAction(action);
        // Only sets the metric. The label and the check mark follow through metricChanged, and
        // since setChecked does not emit triggered, that update does not come back here.
        connect(action, &QAction::triggered, this, [this, metric] { app_.setMetric(metric); });
    }
    metric_->setMenu(metricMenu_);
    layout->addWidget(metric_);

    coverage_ = new SymbolButton("info.circle", TextColor::secondary(), toolbar);
    coverage_->setText(QStringLiteral("Coverage"));
    coverage_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    coverage_->setToolTip(QStringLiteral("What this scan could and could not measure"));
    // A click flips the shared binding, so the page keeps no open or closed state of its own.
    connect(coverage_, &QToolButton::clicked, this,
            [this] { services_.showCoverage.set(!services_.showCoverage.get()); });
    layout->addWidget(coverage_);

    // Recorded for the destructor. The metric menu is not listed because it is a child of its
    // button and goes with it.
    toolbarItems_ = {scan, metric_.data(), coverage_.data()};
    // The new controls have no label, check mark or enabled state from the app yet, and the next
    // signal may be a long way off.
    refreshToolbar();
}

// Runs on signals that can come before the toolbar items exist, hence the tests. The menu needs
// none of its own, as it is created with metric_ and owned by it.
void ExplorerPage::refreshToolbar() {
    if (metric_) {
        metric_->setText(metricLabel(app_.metric()));
        for (QAction* action : metricMenu_->actions())
            action->setChecked(action->data().toInt() == static_cast<int>(app_.metric()));
    }
    // Coverage describes a finished session, so without one the button is disabled but stays in
    // its place.
    if (coverage_)
        coverage_->setEnabled(app_.session().has_value());
}

} // namespace brevanto
