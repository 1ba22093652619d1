#pragma once
// The one root model of the application, created once by the application entry and
// living on the GUI thread for the whole run. It holds what more than one page needs:
// the page on screen, the scan targets and the selected one, the running scan's
// lifecycle, the scan on screen and what is derived from it, the open index, the
// preferences as live values, the banner messages, and one instance of every page
// model, which it wires to itself through callbacks.
//
// Every observed field has a getter, a setter that tells observers only when the value
// really changes, and a signal of its own. Two setters act on every assignment, equal
// or not: `setMetric` forwards the metric to the explorer, and `setSession` rebuilds
// the results derived from the scan on screen.

#include "Model/AccessProbe.h"
#include "Model/AsyncWork.h"
#include "Model/CleanupReceiptSummary.h"
#include "Model/Clock.h"
#include "Model/HistoryModel.h"
#include "Model/HistoryStoreInterface.h"
#include "Model/LaunchKeys.h"
#include "Model/OpenPanel.h"
#include "Model/OverviewModel.h"
#include "Model/OverviewSources.h"
#include "Model/Page.h"
#include "Model/PageModelFactory.h"
#include "Model/Preferences.h"
#include "Model/ScanTarget.h"
#include "Model/SettingsTab.h"
#include "Model/SpaceConfirmation.h"
#include "Model/SpaceLocations.h"
#include "Model/StorageIndexInterface.h"
#include "Model/Task.h"
#include "Model/ToastCenter.h"
#include "Scanner/ObjectCountEstimate.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/ScanScopeResolver.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/OverviewRecords.h"
#include "StorageIndex/ScanRecommendations.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

/// The object count of a scan of some roots; blocking, called off the GUI thread.
using ObjectEstimator = std::function<std::optional<ObjectCountEstimate>(const std::vector<ScanRoot>&)>;

/// What the application model is built from: the run's launch keys and preferences
/// store, the clock, the pool, the maker of page models, and the seams to the index,
/// the history store, the volume list and the system's probes.
struct AppServices {
    LaunchKeys launchKeys;
    /// The store chosen for this run (`AppModel::openPreferences`).
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<Clock> clock;
    /// The application's pool; it outlives the model.
    AsyncWork* work = nullptr;
    std::shared_ptr<PageModelFactory> pages;
    std::shared_ptr<StorageIndexOpener> indexOpener;
    std::shared_ptr<HistoryStoreOpener> historyOpener;
    /// The volume lister; absent: the system's, over the startup disk's firmlinks.
    std::shared_ptr<VolumeInventoryProviding> inventory;
    std::string firmlinkFile = "/usr/share/firmlinks";
    /// The user's home folder (`UserFolders::home()`); absent when none is known.
    std::optional<RawPath> home;
    /// The access check; absent: the running system's (`systemAccessProbe`).
    AccessProbe accessProbe;
    /// The free bytes of the file system that holds a location, as the index's space
    /// policy reads them before and during every scan; absent: `statvfs`.
    AvailableBytesProbe availableBytes;
    /// Absent: `ObjectCountEstimate::forRoots`.
    ObjectEstimator objectEstimate;
    /// The processors a scan may use; absent: `activeProcessorCount`.
    std::function<int()> processorCount;
    /// What the overview reads besides the index; each absent one: the system's.
    OverviewSources overviewSources;
    /// The file chooser; absent: every choice is cancelled.
    std::shared_ptr<OpenPanel> panels;
    /// Puts the files of an index that cannot be opened aside; blocking, called off the
    /// GUI thread. Absent: `IndexFilesAside::move`.
    std::function<std::expected<RawPath, IndexError>(const RawPath& database, Date now)> moveIndexAside;
};

class AppModel : public QObject {
    Q_OBJECT

public:
    /// The lifecycle of the foreground scan.
    enum class Activity { idle, scanning, cancelling };
    using FullDiskAccessStatus = brevanto::FullDiskAccessStatus;

    /// The rows the explorer loads of a folder it is sent to.
    static constexpr int64_t explorerPageLimit = 1000;
    /// The size from which a file of the scan is a large file, a quick win of its own.
    static constexpr int64_t largeFileBytes = 1'000'000'000;

    /// The preference keys of this model.
    static inline const QString unitStyleKey = QStringLiteral("UnitStyle");
    static inline const QString showHiddenItemsKey = QStringLiteral("ShowHiddenItems");
    static inline const QString exclusionsKey = QStringLiteral("Exclusions");
    static inline const QString exclusionsBackupKey = QStringLiteral("ExclusionsBackup");
    static inline const QString folderTargetsKey = QStringLiteral("FolderTargets");
    static inline const QString onboardingCompletedKey = QStringLiteral("OnboardingCompleted");

    /// The preferences store of this run: the INI file of the suite that
    /// `BrevantoDefaultsSuite` names, else the standard one; in memory only when no
    /// configuration folder is known.
    static std::shared_ptr<Preferences> openPreferences(const LaunchKeys& launchKeys);

    /// Builds every page model, reads the launch keys and preferences and installs the
    /// page models' callbacks. Reads no file but the firmlink list and the preferences.
    explicit AppModel(AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    // Observed fields, in declaration order.
    Page page() const { return page_; }
    void setPage(Page page);
    bool showFind() const { return showFind_; }
    void setShowFind(bool show);
    bool showWorkspaces() const { return showWorkspaces_; }
    void setShowWorkspaces(bool show);
    const std::vector<Volume>& volumes() const { return volumes_; }
    void setVolumes(std::vector<Volume> volumes);
    const std::vector<Volume>& allVolumes() const { return allVolumes_; }
    void setAllVolumes(std::vector<Volume> volumes);
    const std::vector<RawPath>& folderTargets() const { return folderTargets_; }
    /// Stores only: the operations that change the targets persist them.
    void setFolderTargets(std::vector<RawPath> targets);
    const std::optional<ScanTarget>& selection() const { return selection_; }
    void setSelection(std::optional<ScanTarget> selection);
    Activity activity() const { return activity_; }
    void setActivity(Activity activity);
    const std::optional<ScanProgress>& progress() const { return progress_; }
    void setProgress(std::optional<ScanProgress> progress);
    const std::optional<ScanSession>& session() const { return session_; }
    /// Stores the scan on screen and, on every assignment, rebuilds what is derived
    /// from it.
    void setSession(std::optional<ScanSession> session);
    const std::vector<ScanRecommendation>& recommendations() const { return recommendations_; }
    void setRecommendations(std::vector<ScanRecommendation> recommendations);
    const std::vector<QuickWin>& quickWins() const { return quickWins_; }
    void setQuickWins(std::vector<QuickWin> quickWins);
    const std::vector<FileTypeTotal>& fileTypes() const { return fileTypes_; }
    void setFileTypes(std::vector<FileTypeTotal> fileTypes);
    const std::optional<QString>& recommendationError() const { return recommendationError_; }
    void setRecommendationError(std::optional<QString> error);
    const std::optional<ScanCoverage>& coverage() const { return coverage_; }
    void setCoverage(std::optional<ScanCoverage> coverage);
    OverviewModel& overview() const { return *overview_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<QString>& noticeMessage() const { return noticeMessage_; }
    void setNoticeMessage(std::optional<QString> message);
    const std::shared_ptr<StorageIndexInterface>& index() const { return index_; }
    void setIndex(std::shared_ptr<StorageIndexInterface> index);
    bool indexAttempted() const { return indexAttempted_; }
    void setIndexAttempted(bool attempted);
    /// A refresh of the System Data report is asked for and not over: from the call on,
    /// before the page's own model starts its pass (the volumes are listed first).
    bool isRefreshingSystemData() const { return systemDataRefreshes_ > 0; }
    const std::map<std::string, ScanSession>& latestScanByVolume() const { return latestScanByVolume_; }
    void setLatestScanByVolume(std::map<std::string, ScanSession> scans);
    FullDiskAccessStatus fullDiskAccess() const { return fullDiskAccess_; }
    void setFullDiskAccess(FullDiskAccessStatus status);
    const ExclusionList& exclusions() const { return exclusions_; }
    /// Stores only: the operations that change the list persist it.
    void setExclusions(ExclusionList exclusions);
    const std::optional<SpaceConfirmation>& spaceConfirmation() const { return spaceConfirmation_; }
    void setSpaceConfirmation(std::optional<SpaceConfirmation> confirmation);
    bool showOnboarding() const { return showOnboarding_; }
    void setShowOnboarding(bool show);
    SizeMetric metric() const { return metric_; }
    /// Stores the metric and hands it to the explorer on every assignment.
    void setMetric(SizeMetric metric);
    ByteUnitStyle unitStyle() const { return unitStyle_; }
    /// Stores the style and writes it to the preferences.
    void setUnitStyle(ByteUnitStyle style);
    bool showHiddenByDefault() const { return showHiddenByDefault_; }
    /// Stores the value and writes it to the preferences; the explorer's current
    /// setting stays as it is.
    void setShowHiddenByDefault(bool show);
    ExplorerModelInterface& explorer() const { return *explorer_; }
    SpaceModelInterface& space() const { return *space_; }
    SystemDataModelInterface& systemData() const { return *systemData_; }
    ApplicationsModelInterface& applications() const { return *applications_; }
    UpdaterModelInterface& updater() const { return *updater_; }
    CleanupModelInterface& cleanup() const { return *cleanup_; }
    SmartCleanupModelInterface& smartCleanup() const { return *smartCleanup_; }
    HistoryModel& history() const { return *history_; }
    ToastCenter& toasts() const { return *toasts_; }
    SettingsTab settingsTab() const { return settingsTab_; }
    void setSettingsTab(SettingsTab tab);
    TrackingModelInterface& tracking() const { return *tracking_; }
    MonitorModelInterface& monitor() const { return *monitor_; }
    bool isBackgroundScanning() const { return isBackgroundScanning_; }
    void setIsBackgroundScanning(bool scanning);
    const ScanScopeResolver& resolver() const { return resolver_; }
    VolumeInventoryProviding& inventory() const { return *inventory_; }
    Preferences& defaults() const { return *defaults_; }
    /// The application's pool, for views that start blocking work of their own.
    AsyncWork& work() const { return *work_; }
    /// The application's clock, for views that repeat something of their own.
    Clock& clock() const { return *clock_; }

    /// The user's home folder, as the sidebar's Home button adds it; absent when none is
    /// known.
    const std::optional<RawPath>& home() const { return home_; }

    /// The index file `BrevantoIndexPath` names, read on each use.
    std::optional<RawPath> indexOverride() const { return launchKeys_.indexOverride(); }
    /// The folder `BrevantoSelectFolder` names, read on each use.
    std::optional<RawPath> folderOverride() const { return launchKeys_.folderOverride(); }

    /// The policy every scan's index space is judged by, with this run's free-space
    /// probe.
    const IndexSpacePolicy& spacePolicy() const { return spacePolicy_; }

    // Start-up and the refreshes it uses.

    /// Fills the model when the main window is first shown: opens the index, lists the
    /// volumes, checks access, picks the first target, reads the latest scan of each
    /// drive and starts the other models' services, each step after the one before.
    /// It runs once per process: a later call only refreshes the volumes and access.
    QFuture<void> start();
    /// Lists the mounted volumes again, off the GUI thread; a listing overtaken by a
    /// newer one is dropped.
    QFuture<void> refreshVolumes();
    /// Checks Full Disk Access again, off the GUI thread.
    QFuture<void> refreshPermissions();
    /// Reads the latest stored scan of each scannable volume.
    QFuture<void> refreshDriveScans();

    // The scan request.

    /// A target is selected, the index is open and no foreground scan runs.
    bool canScan() const;
    /// Resolves the selected target, estimates what its scan stores and asks the space
    /// policy; starts the scan, or parks it in `spaceConfirmation`. Does nothing unless
    /// `canScan` holds, both when asked and when the answer comes.
    QFuture<void> requestScan();
    /// Clears the confirmation; starts its scan unless the space is insufficient.
    void confirmScan(const SpaceConfirmation& confirmation);
    /// Selects the startup volume (the page stays, or becomes `stayOn`) and requests a
    /// scan of it.
    QFuture<void> scanMac(std::optional<Page> stayOn);

    // Targets.

    /// Switches to `page` when given, and, unless a scan runs, selects `target`.
    QFuture<void> select(ScanTarget target, std::optional<Page> page);
    /// The startup disk as the sidebar and the overview show it: the volume of the
    /// system, else the first scannable volume.
    std::optional<Volume> startupVolume() const;

    // The scan run.

    /// Loads a stored scan, its coverage and the explorer; an unknown identifier clears
    /// the scan on screen.
    QFuture<void> show(int64_t scanID);
    /// Asks the running foreground scan to stop; it is then stored, shown and recorded
    /// like any other.
    void cancelScan();
    /// Quitting: asks the foreground scan and the background rescan to stop. Once their
    /// threads are done, `activity` is idle and `isBackgroundScanning` false.
    void stopScans();
    /// The workers of a foreground scan: the processors, within 2...8.
    int foregroundWorkers() const;
    /// The running foreground scan; finished once it is shown and recorded.
    QFuture<void> scanTask() const { return scanTask_; }

    // The figures of the Overview, Space and System Data pages.

    /// On the Overview page with a scan shown: the overview figures again.
    void refreshOverview();
    /// The Space page's figures of the newest scan of the startup disk, else of the scan
    /// on screen, then the overview's.
    QFuture<void> refreshSpace();
    /// One System Data pass, and one more for every request that came during it.
    QFuture<void> refreshSystemData();
    /// The locations of a space category, with their nodes in the Space page's scan.
    QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory category);
    /// The first `limit` places of a category that the Space page's scan could not read.
    QFuture<UnreadableLocations> unreadableLocations(SpaceCategory category, int64_t limit);

    // Targets and hand-offs.

    /// Adds a folder target unless it is one already, and saves the list.
    void addFolderTarget(const RawPath& path);
    /// Removes a folder target and saves the list, unless a scan runs; a removed
    /// selection goes to the first scannable volume.
    void removeFolderTarget(const RawPath& path);
    /// Lets the user pick a folder to measure, adds it and selects it in the Explorer.
    QFuture<void> chooseFolder();
    /// Opens a node of the Space page's scan in the Explorer.
    QFuture<void> showInExplorer(int64_t nodeID);
    /// Opens a quick win in the Explorer.
    QFuture<void> openQuickWin(QuickWin win);
    /// A folder that a stored scan of an enclosing folder or volume measured: that scan
    /// and its node of the folder.
    struct HeldInScan {
        ScanSession scan;
        FileNode node;
        bool operator==(const HeldInScan&) const = default;
    };
    /// How many stored scans, newest first, are looked through for one holding a folder.
    static constexpr int64_t heldScanLimit = 50;
    /// The newest stored scan (not running) that holds `folder` below one of its roots,
    /// and what it measured of it; none without an index, or when none did.
    QFuture<std::optional<HeldInScan>> scanHolding(RawPath folder);
    /// Shows `held` in the Explorer: selects the target that scan is the newest of (its
    /// volume, else its one root as a folder target) and goes to the folder's node.
    QFuture<void> showHeld(HeldInScan held);
    /// Hands the Explorer's selection to the review of moving it to the Trash.
    QFuture<void> reviewExplorerSelection();
    /// Stages the Explorer's selection on the Cleanup page.
    QFuture<void> stageExplorerSelection();

    // Exclusions and the index.

    /// Lets the user pick folders and files to skip in later scans, and excludes each.
    QFuture<void> addExclusionWithPanel();
    /// Removes the exclusion with this identifier and saves the list.
    void removeExclusion(const Uuid& id);
    /// Empties the index and clears what was shown of it; without an open index, moves
    /// the index's files aside and opens a fresh one. Does nothing while a scan runs.
    QFuture<void> resetIndex();

    /// Keeps `path` out of later scans and cleanups, and says so on the notice banner.
    void exclude(const RawPath& path);
    void dismissError();
    void dismissNotice();
    /// Puts the unit style, the hidden-items default, the exclusions and the folder
    /// targets back to their defaults.
    void resetPreferences();

signals:
    void pageChanged();
    void showFindChanged();
    void showWorkspacesChanged();
    void volumesChanged();
    void allVolumesChanged();
    void folderTargetsChanged();
    void selectionChanged();
    void activityChanged();
    void progressChanged();
    void sessionChanged();
    void recommendationsChanged();
    void quickWinsChanged();
    void fileTypesChanged();
    void recommendationErrorChanged();
    void coverageChanged();
    void errorMessageChanged();
    void noticeMessageChanged();
    void indexChanged();
    void indexAttemptedChanged();
    void refreshingSystemDataChanged();
    void latestScanByVolumeChanged();
    void fullDiskAccessChanged();
    void exclusionsChanged();
    void spaceConfirmationChanged();
    void showOnboardingChanged();
    void metricChanged();
    void unitStyleChanged();
    void showHiddenByDefaultChanged();
    void settingsTabChanged();
    void isBackgroundScanningChanged();

private:
    void readLaunchKeysAndPreferences();
    ExclusionList readExclusions();
    void installCallbacks();

    void persistExclusions();
    void cleanupFinished(const CleanupReceiptSummary& receipt);
    void announce(const CleanupReceiptSummary& receipt);
    void undoCleanup(const Uuid& job);
    void reviewSystemDataRequests(CleanupRequestList requests);
    /// Throws away the results derived from the previous scan on screen.
    void rebuildSessionResults();
    /// Rescans a tracked folder quietly: the stored scan, or absent when none was made.
    QFuture<std::optional<ScanSession>> backgroundRescan(RawPath folder);
    /// The volume whose free space is sampled: the startup data volume, else the first
    /// scannable volume.
    std::optional<Volume> startupDataVolume() const;

    Task<void> runStart();
    Task<void> listVolumes();
    Task<void> checkAccess();
    Task<void> readDriveScans();
    Task<void> preflightScan();
    Task<void> scanStartupVolume(std::optional<Page> stayOn);
    /// The selections of start-up leave its index message on the banner.
    Task<void> selectTarget(ScanTarget target, std::optional<Page> page, bool clearsError);
    void startScan(std::vector<ScanRoot> roots, std::optional<Volume> volume);
    /// Finished when the running background rescan has ended (at once without one).
    QFuture<void> rescanEnded();
    /// Deletes the old scans beyond the two newest of each target. Deleting a large one
    /// holds the index for seconds: a scan that starts meanwhile waits (`pruneEnded`)
    /// before it writes, so that stopping it is not held up. `announced`: the caller
    /// counted it in `prunesDue_` already.
    Task<void> pruneOldScans(bool announced = false);
    /// Finished when no pruning is due or running any more (at once without one).
    QFuture<void> pruneEnded();
    Task<void> runScan(ScanOptions options, std::optional<Volume> volume,
                       std::shared_ptr<ScanCancellation> cancellation, std::string title,
                       QFuture<void> rescanToEnd, QFuture<void> pruneToEnd);
    Task<void> finishScan(int64_t scanID, std::string title);
    /// Shows a stored scan; with `forTarget`, only while that target is still selected
    /// when the index answers. `justMade`: the scan has just been made, and when it is of
    /// the startup disk the System Data report is measured again.
    Task<void> showScan(int64_t scanID, std::optional<ScanTarget> forTarget = std::nullopt,
                        bool justMade = false);
    /// Takes the explorer, which has just opened scan `scanID`, to the deepest folder of
    /// `trail` (where it stood in an earlier scan of the same roots) that the scan holds.
    Task<void> returnTo(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                        std::vector<FileNode> trail);
    /// Writes the scan's size snapshot to the history store, when it is open.
    Task<void> recordSnapshot(int64_t scanID, std::string title, StorageSnapshot::Source source);
    Task<void> rebuildDerivedResults(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                                     RawPath home, std::shared_ptr<ScanCancellation> cancellation);
    Task<std::optional<ScanSession>> rescanFolder(RawPath folder);
    Task<std::optional<ScanSession>> rescanWork(std::shared_ptr<StorageIndexInterface> index, RawPath folder,
                                                std::vector<RawPath> exclusions,
                                                std::shared_ptr<ScanCancellation> cancellation);
    Task<void> loadLatestResult(ScanTarget target);
    /// Clears the scan on screen and everything shown of it.
    void clearShownScan();
    void persistFolders();
    Task<void> measureSpace();
    Task<void> passSystemData();
    Task<std::vector<CategoryLocation>> locate(SpaceCategory category);
    Task<UnreadableLocations> findUnreadable(SpaceCategory category, int64_t limit);
    Task<void> pickFolder();
    Task<void> showNode(int64_t nodeID);
    Task<std::optional<HeldInScan>> findHolding(RawPath folder);
    Task<void> showHeldNode(HeldInScan held);
    Task<void> openWin(QuickWin win);
    using StagedPaths = std::vector<SmartCleanupModelInterface::StagedPath>;
    /// The Explorer's selection with paths and sizes; absent when it cannot be handed on.
    Task<std::optional<StagedPaths>> selectedItems();
    Task<void> reviewSelection();
    Task<void> stageSelection();
    /// The chosen paths that exist, as raw bytes; a missing one sets the banner.
    Task<std::vector<RawPath>> existingChoices(QStringList chosen);
    Task<void> pickExclusions();
    Task<void> runReset();
    Task<void> resetWithoutIndex();
    /// Refreshes the overview figures of the scan on screen.
    void rebuildUsage(bool forceLayout);

    const LaunchKeys launchKeys_;
    std::shared_ptr<Clock> clock_;
    AsyncWork* work_;
    std::shared_ptr<StorageIndexOpener> indexOpener_;
    std::shared_ptr<HistoryStoreOpener> historyOpener_;
    std::optional<RawPath> home_;
    AccessProbe accessProbe_;
    IndexSpacePolicy spacePolicy_;
    ObjectEstimator objectEstimate_;
    bool started_ = false;
    /// Start-up has opened the index and selected what the window shows first. The page
    /// on screen asks for its figures before then.
    bool launchScanKnown_ = false;
    // Each listing and each access check counts; only the newest one publishes.
    uint64_t volumeListings_ = 0;
    uint64_t accessChecks_ = 0;
    std::function<int()> processorCount_;
    std::string firmlinkFile_;
    std::shared_ptr<OpenPanel> panels_;
    std::function<std::expected<RawPath, IndexError>(const RawPath& database, Date now)> moveIndexAside_;
    /// Where start-up looked for the index, and what it said when it could not open it.
    std::optional<RawPath> indexURL_;
    std::optional<QString> indexMessage_;
    std::vector<std::shared_ptr<QPromise<void>>> rescanEndWaiters_;
    /// Prunings due or running: each scan that ends announces one before it is shown.
    int prunesDue_ = 0;
    std::vector<std::shared_ptr<QPromise<void>>> pruneEndWaiters_;
    /// The launch folder while it is a target for this run only: kept out of the saved
    /// list until the user adds it.
    std::optional<RawPath> launchOnlyFolder_;

    Page page_ = Page::overview;
    bool showFind_ = false;
    bool showWorkspaces_ = false;
    std::vector<Volume> volumes_;
    std::vector<Volume> allVolumes_;
    std::vector<RawPath> folderTargets_;
    std::optional<ScanTarget> selection_;
    Activity activity_ = Activity::idle;
    std::optional<ScanProgress> progress_;
    std::optional<ScanSession> session_;
    QFuture<void> recommendationTask_;
    std::shared_ptr<ScanCancellation> recommendationCancellation_;
    std::vector<ScanRecommendation> recommendations_;
    std::vector<QuickWin> quickWins_;
    /// Brevanto's own records as the cleanup model last named them: never a quick win.
    std::vector<RawPath> ownRecords_;
    std::vector<FileTypeTotal> fileTypes_;
    std::optional<QString> recommendationError_;
    std::optional<ScanCoverage> coverage_;
    std::unique_ptr<OverviewModel> overview_;
    std::optional<QString> errorMessage_;
    std::optional<QString> noticeMessage_;
    std::shared_ptr<StorageIndexInterface> index_;
    bool indexAttempted_ = false;
    int systemDataRefreshes_ = 0;
    std::map<std::string, ScanSession> latestScanByVolume_;
    FullDiskAccessStatus fullDiskAccess_ = FullDiskAccessStatus::unknown;
    ExclusionList exclusions_;
    std::optional<SpaceConfirmation> spaceConfirmation_;
    bool showOnboarding_ = false;
    SizeMetric metric_ = SizeMetric::allocated;
    ByteUnitStyle unitStyle_ = ByteUnitStyle::decimal;
    bool showHiddenByDefault_ = true;
    std::unique_ptr<ExplorerModelInterface> explorer_;
    std::unique_ptr<SpaceModelInterface> space_;
    std::unique_ptr<SystemDataModelInterface> systemData_;
    std::unique_ptr<ApplicationsModelInterface> applications_;
    std::unique_ptr<UpdaterModelInterface> updater_;
    std::unique_ptr<HistoryModel> history_;
    std::unique_ptr<ToastCenter> toasts_;
    SettingsTab settingsTab_ = SettingsTab::general;
    std::unique_ptr<MonitorModelInterface> monitor_;
    bool isBackgroundScanning_ = false;
    QFuture<std::optional<ScanSession>> backgroundTask_;
    std::shared_ptr<ScanCancellation> backgroundCancellation_;
    ScanScopeResolver resolver_;
    std::shared_ptr<VolumeInventoryProviding> inventory_;
    std::shared_ptr<Preferences> defaults_;
    QFuture<void> scanTask_;
    std::shared_ptr<ScanCancellation> cancellation_;
    std::unique_ptr<CleanupModelInterface> cleanup_;
    std::unique_ptr<SmartCleanupModelInterface> smartCleanup_;
    std::unique_ptr<TrackingModelInterface> tracking_;
};

} // namespace brevanto
