/*
 * Builds the application's model from the services it is given, connects the page models with each
 * other and holds the state that the pages observe. The constructor creates the page models, then
 * reads the launch keys and the preferences, and installs the callbacks last. A finished cleanup
 * later comes back through cleanupFinished, which refreshes what it may have changed, and through
 * announce, which shows a toast that can undo it. The setters share assignObserved; a few of them
 * also save a preference, rebuild the session's results or pass the value on to the explorer.
 */
#include "Model/AppModel.h"

#include "Model/IndexFilesAside.h"
#include "Model/IniPreferences.h"
#include "Model/ModelTexts.h"
#include "Model/Observed.h"
#include "Model/Processors.h"
#include "Model/UserFolders.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/VolumeInventory.h"
#include "StorageDomain/Json.h"

#include <QPointer>
#include <algorithm>

namespace brevanto {

std::shared_ptr<Preferences> AppModel::openPreferences(const LaunchKeys& launchKeys) {
    auto configHome = UserFolders::configHome();
    // Without a configuration folder there is no path to build a file name from; the caller still
    // gets a store, so it needs no test for null.
    if (!configHome)
        return std::make_shared<MemoryPreferences>();
    auto suite = launchKeys.text(LaunchKeys::defaultsSuite);
    return std::make_shared<IniPreferences>(
        IniPreferences::fileFor(*configHome, suite ? std::optional<std::string_view>(*suite) : std::nullopt));
}

// Most services left empty are replaced here by a default, each on its own. The default access
// probe reads home_, the member, because services.home has been moved from by then; home_
// therefore has to be declared before accessProbe_ in the class, as members are initialized in the
// order of their declaration.
AppModel::AppModel(AppServices services, QObject* parent)
    : QObject(parent)
    , launchKeys_(std::move(services.launchKeys))
    , clock_(std::move(services.clock))
    , work_(services.work)
    , indexOpener_(std::move(services.indexOpener))
    , historyOpener_(std::move(services.historyOpener))
    , home_(std::move(services.home))
    , accessProbe_(services.accessProbe ? std::move(services.accessProbe) : systemAccessProbe(home_))
    , spacePolicy_(IndexSpacePolicy::standard())
    , objectEstimate_(services.objectEstimate ? std::move(services.objectEstimate)
                                              : ObjectEstimator([](const std::vector<ScanRoot>& roots) {
                                                    return ObjectCountEstimate::forRoots(roots);
                                                })) {
    // Only this one member of the standard policy is replaced; its other values stay in force.
    if (services.availableBytes)
        spacePolicy_.availableBytes = std::move(services.availableBytes);
    processorCount_ = services.processorCount ? std::move(services.processorCount) : activeProcessorCount;
    firmlinkFile_ = services.firmlinkFile;
    panels_ = std::move(services.panels);
    moveIndexAside_ = services.moveIndexAside ? std::move(services.moveIndexAside) : &IndexFilesAside::move;
    // The page factory has no default and must be given: it is used for almost every page model
    // below.
    PageModelFactory& pages = *services.pages;
    // Every observed field has its initial value from its declaration; the session is
    // absent without the derived-results rebuild.
    OverviewSources system = OverviewSources::system();
    OverviewSources& given = services.overviewSources;
    // The three sources are chosen one by one, so a caller may give only readLayout and still get
    // the system's versions of the other two.
    overview_ = std::make_unique<OverviewModel>(
        *work_, clock_,
        OverviewSources{given.readLayout ? std::move(given.readLayout) : std::move(system.readLayout),
                        given.inspectOpenFiles ? std::move(given.inspectOpenFiles)
                                               : std::move(system.inspectOpenFiles),
                        given.build ? std::move(given.build) : std::move(system.build)});
    explorer_ = pages.makeExplorer();
    space_ = pages.makeSpace();
    // The preferences must be in place before the page models that are handed them: system data
    // next, then cleanup, smart cleanup and tracking further down.
    defaults_ =
        services.preferences ? std::move(services.preferences) : std::make_shared<MemoryPreferences>();
    systemData_ = pages.makeSystemData(defaults_);
    applications_ = pages.makeApplications();
    updater_ = pages.makeUpdater();
    history_ = std::make_unique<HistoryModel>(historyOpener_, clock_);
    toasts_ = std::make_unique<ToastCenter>(clock_);
    monitor_ = pages.makeMonitor();
    // The resolver and the inventory each read the firmlink list of their own.
    resolver_ = ScanScopeResolver(FirmlinkMap::startupDisk(services.firmlinkFile));
    inventory_ =
        services.inventory
            ? std::move(services.inventory)
            : std::make_shared<VolumeInventory>(FirmlinkMap::startupDisk(services.firmlinkFile), true);
    // Comes before smart cleanup, which is given a reference to this model and so depends on it
    // staying in place.
    cleanup_ = pages.makeCleanup(defaults_);
    smartCleanup_ = pages.makeSmartCleanup(*cleanup_, defaults_);
    // Without a launch folder or a home folder, change tracking has no default folder.
    RawPath defaultFolder = folderOverride().value_or(home_.value_or(RawPath()));
    tracking_ = pages.makeTracking(defaults_, std::move(defaultFolder));

    // Needs the explorer to exist, as a launch key may set its mode, and has to come before
    // setIncludeHidden, which uses the preference read here. The callbacks follow last, so that no
    // page can call into the model before it is complete.
    readLaunchKeysAndPreferences();
    explorer_->setIncludeHidden(showHiddenByDefault_);
    installCallbacks();
}

AppModel::~AppModel() {
    // Quitting abandons the running scans: they are told to stop, so that the threads
    // that wait for them end soon.
    if (cancellation_)
        cancellation_->cancel();
    if (backgroundCancellation_)
        backgroundCancellation_->cancel();
}

// MARK: Launch keys and preferences

void AppModel::readLaunchKeysAndPreferences() {
    // A word that names no page is ignored and page_ keeps its initial value. Here and below the
    // fields are mostly set directly, without their signals: this runs in the constructor, when
    // nobody can be connected yet.
    if (auto word = launchKeys_.text(LaunchKeys::openPage))
        if (auto page = pageForLaunchWord(*word))
            page_ = *page;
    if (auto title = launchKeys_.text(LaunchKeys::explorerMode))
        if (auto mode = ExplorerModelInterface::modeForLaunchTitle(*title))
            explorer_->setMode(*mode);

    // Set directly and not through setUnitStyle, which would write the value straight back to the
    // store. Any text other than "binary", or none, means decimal.
    auto style = defaults_->text(unitStyleKey);
    unitStyle_ = style == QLatin1String("binary") ? ByteUnitStyle::binary : ByteUnitStyle::decimal;
    showHiddenByDefault_ = defaults_->boolean(showHiddenItemsKey).value_or(true);
    exclusions_ = readExclusions();

    bool completed = defaults_->boolean(onboardingCompletedKey).value_or(false);
    // The launch key on the command line comes before the one kept in the store.
    auto skip = launchKeys_.boolean(LaunchKeys::skipOnboarding);
    // Asks whether the launch key was given, not whether it is true: an explicit false on the
    // command line also keeps the stored key from being read.
    if (!skip)
        skip = defaults_->boolean(QString::fromLatin1(LaunchKeys::skipOnboarding));
    // A completed onboarding stays hidden whatever the key says; one not completed is shown unless
    // the key is true.
    showOnboarding_ = !completed && !skip.value_or(false);

    std::vector<RawPath> targets;
    // Folder targets that are absent or do not decode leave the list empty without a notice,
    // unlike the exclusions.
    if (auto data = defaults_->data(folderTargetsKey))
        if (auto decoded = decodeJson<std::vector<RawPath>>(data->toStdString()))
            targets = std::move(*decoded);
    setFolderTargets(std::move(targets));
}

ExclusionList AppModel::readExclusions() {
    // The raw value is read first to tell "nothing stored", which gives an empty list without a
    // notice, from "stored but unreadable", which leads to the backup copy below.
    QVariant stored = defaults_->value(exclusionsKey);
    if (!stored.isValid())
        return {};
    if (auto data = defaults_->data(exclusionsKey))
        if (auto decoded = decodeJson<ExclusionList>(data->toStdString()))
            return std::move(*decoded);
    // The list cannot be read, so none of the user's exclusions protects anything, and
    // the next change would write over it: a copy is kept where no write of the list
    // goes, and the user is told.
    if (defaults_->value(exclusionsBackupKey) != stored)
        defaults_->setValue(exclusionsBackupKey, stored);
    noticeMessage_ =
        QStringLiteral("The saved exclusions could not be read; none are applied. A copy is kept.");
    return {};
}

// setExclusions changes only the list in memory, so a change that is meant to last has to be
// followed by this call, as in exclude.
void AppModel::persistExclusions() {
    defaults_->setValue(exclusionsKey, QByteArray::fromStdString(encodeJson(exclusions_)));
}

void AppModel::resetPreferences() {
    // The stored keys go first, then the setters bring the state in memory to the defaults. Two of
    // the setters save, so the unit style and the hidden-items keys exist again afterwards with
    // their default values, while the exclusions and the folder targets stay removed. The
    // onboarding flag and the backup of unreadable exclusions are not in this list and survive a
    // reset.
    for (const QString& key : {unitStyleKey, showHiddenItemsKey, exclusionsKey, folderTargetsKey})
        defaults_->remove(key);
    setUnitStyle(ByteUnitStyle::decimal);
    setShowHiddenByDefault(true);
    setExclusions(ExclusionList());
    setFolderTargets({});
    launchOnlyFolder_.reset();
}

// MARK: Callbacks

void AppModel::installCallbacks() {
    // The page models keep these callbacks, so they hold a guarded pointer that turns null once
    // the model is gone. A late call then does nothing, and where a future is expected it gets one
    // that is already finished.
    QPointer<AppModel> model(this);
    explorer_->setOnExclude([model](const RawPath& path) {
        if (model)
            model->exclude(path);
    });
    explorer_->setOnStageSelection([model]() -> QFuture<void> {
        if (!model)
            return readyFuture();
        return model->stageExplorerSelection();
    });
    explorer_->setOnReviewSelection([model]() -> QFuture<void> {
        if (!model)
            return readyFuture();
        return model->reviewExplorerSelection();
    });
    cleanup_->setOnFinished([model](const CleanupReceiptSummary& receipt) {
        if (model)
            model->cleanupFinished(receipt);
    });
    cleanup_->setOnCompleted([model](const CleanupReceiptSummary& receipt) {
        if (model)
            model->announce(receipt);
    });
    // The history stays owned here, and cleanup and tracking get a plain pointer to it, so the
    // object must not be replaced while they use it.
    cleanup_->setHistory(history_.get());
    // Manual paths go straight to the cleanup model's own review, while the requests of the second
    // callback pass through reviewSystemDataRequests, which adds the title and the guidance.
    systemData_->setOnManual([model](std::vector<RawPath> paths) -> QFuture<void> {
        if (!model)
            return readyFuture();
        return model->cleanup_->reviewManualSelection(std::move(paths));
    });
    systemData_->setOnReview([model](CleanupRequestList requests) {
        if (model)
            model->reviewSystemDataRequests(std::move(requests));
    });
    tracking_->setHistory(history_.get());
    // Change tracking does not scan by itself: it asks this model for a background scan of the
    // folder and may get back no session.
    tracking_->setRescan([model](RawPath folder) -> QFuture<std::optional<ScanSession>> {
        if (!model)
            return readyFuture(std::optional<ScanSession>());
        return model->backgroundRescan(folder);
    });
    tracking_->setStartupVolume([model]() -> std::optional<Volume> {
        if (!model)
            return std::nullopt;
        return model->startupDataVolume();
    });
}

void AppModel::reviewSystemDataRequests(CleanupRequestList requests) {
    // The title has to be made before the review call, because the list it counts is moved away
    // there.
    QString title = QStringLiteral("Clean up ") + counted(static_cast<std::int64_t>(requests.size()), "item");
    QStringList guidance{
        QStringLiteral(
            "Every item listed here goes to the Trash, not straight to deletion. Untick anything you "
            "want to keep."),
        QStringLiteral(
            "Caches and build data are rebuilt when needed; quit an app before cleaning the data it uses."),
    };
    cleanup_->review(title, std::move(requests), {}, guidance, false);
}

void AppModel::exclude(const RawPath& path) {
    Exclusion exclusion{Uuid::random(), path, clock_->now(), true, true};
    // There are three outcomes, tested in this order: refused, already covered by an existing
    // exclusion, or added. Only the last one reaches persistExclusions, so the first two leave the
    // store as it was.
    auto result = exclusions_.add(exclusion);
    // Observers hear of the list whether or not it changed.
    emit exclusionsChanged();
    if (result.refusedBecause) {
        setNoticeMessage(qtText(*result.refusedBecause));
        return;
    }
    if (result.alreadyCoveredBy) {
        setNoticeMessage(QStringLiteral("Already excluded through ") +
                         qtText(result.alreadyCoveredBy->displayString()) + QLatin1Char('.'));
        return;
    }
    persistExclusions();
    setNoticeMessage(
        QStringLiteral("\u201C") + qtText(DisplayName::render(path.lastComponent())) +
        QStringLiteral("\u201D will be skipped from the next scan. Current results are unchanged. "
                       "Manage exclusions in Settings."));
}

void AppModel::cleanupFinished(const CleanupReceiptSummary& receipt) {
    // The volumes are refreshed and smart cleanup is told even when nothing was moved; everything
    // after the test for moved paths depends on a real change.
    refreshVolumes();
    smartCleanup_->cleanupFinished(receipt);
    std::vector<RawPath> moved = receipt.movedPaths();
    if (moved.empty())
        return;
    // One entry that was not picked by hand is enough to refresh the applications. After a purely
    // manual cleanup they are refreshed only if their page is on screen.
    bool fromOtherPages = std::any_of(receipt.entries.begin(), receipt.entries.end(),
                                      [](const auto& entry) { return !entry.isManualSelection; });
    if (fromOtherPages || page_ == Page::applications)
        applications_->refresh();
    if (!session_)
        return;
    // Searches for a moved path inside a root of the scan on screen. The first hit settles the
    // matter and returns from both loops, so ten files moved out of one scanned folder lead to a
    // single rescan or notice, not ten.
    for (const ScanRoot& root : session_->roots) {
        for (const RawPath& path : moved) {
            if (!root.path.isPrefix(path))
                continue;
            // Only a selected folder is scanned again without asking, and only if a scan can start
            // now. In all other cases the old results stay and the user is told that they predate
            // the cleanup.
            if (selection_ && selection_->isFolder() && canScan())
                requestScan();
            else
                setNoticeMessage(QStringLiteral(
                    "The scan on screen was made before the cleanup. Scan again to see the change."));
            return;
        }
    }
}

void AppModel::announce(const CleanupReceiptSummary& receipt) {
    // With nothing moved there is nothing to undo, so this toast gets no action and points to the
    // review instead.
    if (receipt.movedCount < 1) {
        Toast toast;
        toast.kind = Toast::Kind::warning;
        toast.title = QStringLiteral("Nothing was moved");
        toast.detail = QStringLiteral("See the review for what happened to each item.");
        toasts_->show(std::move(toast), 7);
        return;
    }
    static constexpr std::string_view uninstall = "Uninstall ";
    Toast toast;
    // The plan's title is the only sign here that the cleanup was an uninstall, so the prefix has
    // to match the wording of those titles, including its trailing space. "Uninstall Notes"
    // becomes "Notes uninstalled".
    toast.title = receipt.planTitle.starts_with(uninstall)
                      ? qtText(receipt.planTitle.substr(uninstall.size())) + QStringLiteral(" uninstalled")
                      : QStringLiteral("Moved to the Trash");
    QString detail = counted(receipt.movedCount, "item") + QStringLiteral(", ") +
                     qtText(ByteFormatting::string(receipt.bytesMovedToTrash, unitStyle_)) +
                     QStringLiteral(" moved to the Trash");
    std::int64_t notMoved = receipt.notMovedCount();
    if (notMoved > 0)
        detail += QStringLiteral(" \u00B7 ") + grouped(notMoved) + QStringLiteral(" not moved");
    toast.detail = detail;
    // A single item left behind turns the toast into a warning even if all others were moved. The
    // undo is offered either way, since at least one item went to the Trash.
    toast.kind = notMoved > 0 ? Toast::Kind::warning : Toast::Kind::success;
    toast.actionTitle = QStringLiteral("Undo");
    // The receipt is only lent for this call while the action runs when the user clicks, so the
    // job's id is copied into it.
    toast.action = [model = QPointer<AppModel>(this), job = receipt.id] {
        if (model)
            model->undoCleanup(job);
    };
    toasts_->show(std::move(toast), 10);
}

void AppModel::undoCleanup(const Uuid& job) {
    // The toast is built when the restore's future is ready, so the history message is read at
    // that moment and not when the user clicked.
    whenReady(cleanup_->restore(job, std::nullopt), this, [this] {
        Toast toast;
        toast.kind = Toast::Kind::info;
        toast.title = QStringLiteral("Restored from the Trash");
        toast.detail = cleanup_->historyMessage();
        toasts_->show(std::move(toast), 7);
    });
}

void AppModel::dismissError() {
    setErrorMessage(std::nullopt);
}

void AppModel::dismissNotice() {
    setNoticeMessage(std::nullopt);
}

// MARK: Setters

void AppModel::setPage(Page page) {
    // The setters hand assignObserved the field, the new value and the signal that belongs to it.
    // Code that writes a field directly has to emit the signal itself if observers are to hear of
    // it, as exclude does.
    assignObserved(this, page_, page, &AppModel::pageChanged);
}

void AppModel::setShowFind(bool show) {
    assignObserved(this, showFind_, show, &AppModel::showFindChanged);
}

void AppModel::setShowWorkspaces(bool show) {
    assignObserved(this, showWorkspaces_, show, &AppModel::showWorkspacesChanged);
}

void AppModel::setVolumes(std::vector<Volume> volumes) {
    assignObserved(this, volumes_, std::move(volumes), &AppModel::volumesChanged);
}

void AppModel::setAllVolumes(std::vector<Volume> volumes) {
    assignObserved(this, allVolumes_, std::move(volumes), &AppModel::allVolumesChanged);
}

void AppModel::setFolderTargets(std::vector<RawPath> targets) {
    // Does not write to the store, which lets start-up and reset use it without saving the list
    // again.
    assignObserved(this, folderTargets_, std::move(targets), &AppModel::folderTargetsChanged);
}

void AppModel::setSelection(std::optional<ScanTarget> selection) {
    assignObserved(this, selection_, std::move(selection), &AppModel::selectionChanged);
}

void AppModel::setActivity(Activity activity) {
    assignObserved(this, activity_, activity, &AppModel::activityChanged);
}

void AppModel::setProgress(std::optional<ScanProgress> progress) {
    assignObserved(this, progress_, std::move(progress), &AppModel::progressChanged);
}

void AppModel::setSession(std::optional<ScanSession> session) {
    assignObserved(this, session_, std::move(session), &AppModel::sessionChanged);
    // Comes after the assignment because the results are derived from the session now in place. It
    // runs on every call, so clearing the session updates them too.
    rebuildSessionResults();
}

void AppModel::setRecommendations(std::vector<ScanRecommendation> recommendations) {
    assignObserved(this, recommendations_, std::move(recommendations), &AppModel::recommendationsChanged);
}

void AppModel::setQuickWins(std::vector<QuickWin> quickWins) {
    assignObserved(this, quickWins_, std::move(quickWins), &AppModel::quickWinsChanged);
}

void AppModel::setFileTypes(std::vector<FileTypeTotal> fileTypes) {
    assignObserved(this, fileTypes_, std::move(fileTypes), &AppModel::fileTypesChanged);
}

void AppModel::setRecommendationError(std::optional<QString> error) {
    assignObserved(this, recommendationError_, std::move(error), &AppModel::recommendationErrorChanged);
}

void AppModel::setCoverage(std::optional<ScanCoverage> coverage) {
    assignObserved(this, coverage_, std::move(coverage), &AppModel::coverageChanged);
}

void AppModel::setErrorMessage(std::optional<QString> message) {
    assignObserved(this, errorMessage_, std::move(message), &AppModel::errorMessageChanged);
}

void AppModel::setNoticeMessage(std::optional<QString> message) {
    assignObserved(this, noticeMessage_, std::move(message), &AppModel::noticeMessageChanged);
}

void AppModel::setIndex(std::shared_ptr<StorageIndexInterface> index) {
    assignObserved(this, index_, std::move(index), &AppModel::indexChanged);
}

void AppModel::setIndexAttempted(bool attempted) {
    assignObserved(this, indexAttempted_, attempted, &AppModel::indexAttemptedChanged);
}

void AppModel::setLatestScanByVolume(std::map<std::string, ScanSession> scans) {
    assignObserved(this, latestScanByVolume_, std::move(scans), &AppModel::latestScanByVolumeChanged);
}

void AppModel::setFullDiskAccess(FullDiskAccessStatus status) {
    assignObserved(this, fullDiskAccess_, status, &AppModel::fullDiskAccessChanged);
}

void AppModel::setExclusions(ExclusionList exclusions) {
    assignObserved(this, exclusions_, std::move(exclusions), &AppModel::exclusionsChanged);
}

void AppModel::setSpaceConfirmation(std::optional<SpaceConfirmation> confirmation) {
    assignObserved(this, spaceConfirmation_, std::move(confirmation), &AppModel::spaceConfirmationChanged);
}

void AppModel::setShowOnboarding(bool show) {
    assignObserved(this, showOnboarding_, show, &AppModel::showOnboardingChanged);
}

void AppModel::setMetric(SizeMetric metric) {
    assignObserved(this, metric_, metric, &AppModel::metricChanged);
    // The explorer is told separately, so a change of metric_ that bypassed this setter would
    // leave it on the old metric.
    explorer_->setMetric(metric);
}

void AppModel::setUnitStyle(ByteUnitStyle style) {
    assignObserved(this, unitStyle_, style, &AppModel::unitStyleChanged);
    // The word "binary" is what start-up compares with, so the two places have to change together.
    // The value is saved on every call, even if the style is the same as before.
    defaults_->setValue(unitStyleKey, style == ByteUnitStyle::binary ? QStringLiteral("binary")
                                                                     : QStringLiteral("decimal"));
}

void AppModel::setShowHiddenByDefault(bool show) {
    assignObserved(this, showHiddenByDefault_, show, &AppModel::showHiddenByDefaultChanged);
    // Saves the default but, unlike setMetric, does not pass it to the explorer, which is given
    // this value in the constructor.
    defaults_->setValue(showHiddenItemsKey, show);
}

void AppModel::setSettingsTab(SettingsTab tab) {
    assignObserved(this, settingsTab_, tab, &AppModel::settingsTabChanged);
}

void AppModel::setIsBackgroundScanning(bool scanning) {
    assignObserved(this, isBackgroundScanning_, scanning, &AppModel::isBackgroundScanningChanged);
}

} // namespace brevanto
