#pragma once
// The state behind the System Data page: the report it shows and the scan that report
// was built on, the managed-storage and temporary-folder reports, the cleanup rules, the
// System Settings figure the user recorded (with its history), and the page's own
// choices (mode, section, sort, filter). One instance lives as long as the application
// model, which drives its inspections.
//
// A refresh runs up to five tasks in turn, each off the GUI thread: a quick inspection
// (only when no report is shown, or the shown one belongs to another scan), the full
// inspection, the sizes of tool folders, the managed-storage reports and the temporary
// folders. The last three run on a thread of their own at background priority. Only the
// GUI thread writes the model, and no refresh is ever cancelled: a request that comes
// while one runs marks one more pass, which the owner's loop runs afterwards.
//
// Nothing here changes a file: cleanup leaves only through `onReview` and `onManual`,
// which open the cleanup review, where nothing moves before the user confirms.

#include "CleanupEngine/ApplicationRegistry.h"
#include "Model/AsyncWork.h"
#include "Model/CleanupRequestList.h"
#include "Model/Clock.h"
#include "Model/DesktopServices.h"
#include "Model/Preferences.h"
#include "Model/StorageIndexInterface.h"
#include "Model/SystemDataModelInterface.h"
#include "Model/SystemDataSummarySource.h"
#include "Model/Task.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemData/SystemDataSystem.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <QFuture>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class AppModel;
class SystemDataModel;

/// What the model reads and starts beyond its preferences store.
struct SystemDataServices {
    /// The pool and threads the tasks run on; outlives the model.
    AsyncWork* work = nullptr;
    std::shared_ptr<SystemDataSystem> system;
    std::shared_ptr<DesktopServices> desktop;
    std::shared_ptr<Clock> clock;
    /// The user's home folder, for the attribution of indexed children; absent when none
    /// is known.
    std::optional<RawPath> home;
    /// The cleanup-rule catalogue; a failure leaves the model without rules.
    std::function<std::optional<std::vector<CleanupRule>>()> loadRules;
    /// The folders desktop entries are looked for in, most important first (the
    /// "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS).
    std::function<std::vector<RawPath>()> applicationFolders;
    /// Starts the application of a desktop entry file (`gio launch <entry>`).
    std::function<void(const RawPath& entry)> launchEntry;
    /// Where applications are found by identifier, for "must not run" of a cleanup.
    std::shared_ptr<const ApplicationRegistry> applications = ApplicationRegistry::live();
};

/// The System Data card's source on the Overview; the model keeps one and tells it when
/// the report, the recorded figure or the loading state changes.
class SystemDataCardSource final : public SystemDataSummarySource {
    Q_OBJECT

public:
    explicit SystemDataCardSource(const SystemDataModel& model);

    std::optional<SystemDataSummary> summary() const override;
    bool isLoading() const override;
    bool hasReport() const override;

private:
    const SystemDataModel& model_;
};

class SystemDataModel final : public SystemDataModelInterface {
    Q_OBJECT

public:
    /// The two modes of the page.
    enum class Mode {
        explained,
        locations,
    };
    /// The sort keys of the location outline.
    enum class SortKey {
        size,
        disposition,
        owner,
        modified,
    };
    /// The sections of the All locations browser.
    enum class RecoverySection {
        overview,
        cleanupOpportunities,
        allSystemData,
        applicationStorage,
        developerStorage,
        uninstalledAppData,
        temporaryFiles,
        snapshots,
        protectedStorage,
        unidentifiedStorage,
    };

    static constexpr std::array<Mode, 2> allModes{Mode::explained, Mode::locations};
    static constexpr std::array<SortKey, 4> allSortKeys{SortKey::size, SortKey::disposition, SortKey::owner,
                                                        SortKey::modified};
    static constexpr std::array<RecoverySection, 10> allSections{
        RecoverySection::overview,         RecoverySection::cleanupOpportunities,
        RecoverySection::allSystemData,    RecoverySection::applicationStorage,
        RecoverySection::developerStorage, RecoverySection::uninstalledAppData,
        RecoverySection::temporaryFiles,   RecoverySection::snapshots,
        RecoverySection::protectedStorage, RecoverySection::unidentifiedStorage,
    };

    /// "Explained", "All locations".
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRawValue(const QString& text);
    /// "size", "disposition", "owner", "modified"; exactly these are accepted back.
    static QString rawValue(SortKey key);
    static std::optional<SortKey> sortKeyFromRawValue(const QString& text);
    /// The case name ("cleanupOpportunities"): also the section's stable identifier.
    static QString rawValue(RecoverySection section);
    static std::optional<RecoverySection> sectionFromRawValue(const QString& text);
    /// "Overview", "Cleanup Opportunities", ...
    static QString title(RecoverySection section);
    /// The guidance label the `disposition` sort key orders by ("Usually rebuildable").
    static QString dispositionLabel(CleanupDisposition disposition);

    /// An opportunity heading with its opportunities, largest first.
    struct OpportunityGroup {
        RecoveryOpportunityGroup group;
        std::vector<RecoveryOpportunity> opportunities;

        bool operator==(const OpportunityGroup&) const = default;
    };

    /// Restores the recorded figure and its history from `defaults` and loads the rules.
    SystemDataModel(std::shared_ptr<Preferences> defaults, SystemDataServices services,
                    QObject* parent = nullptr);
    ~SystemDataModel() override;

    // The page's state; each has a signal below that is emitted only on a real change.
    bool isLoading() const { return isLoading_; }
    const std::optional<SystemDataReport>& report() const { return report_; }
    /// The scan the shown report was built on; absent when built without a basis.
    const std::optional<ScanSession>& basis() const { return basis_; }
    const std::optional<AppleStorageObservation>& appleObservation() const { return appleObservation_; }
    const std::vector<CleanupRule>& rules() const { return rules_; }
    const std::vector<ProviderStorageReport>& providers() const { return providers_; }
    const std::optional<TemporaryStorageInspector::Report>& temporary() const { return temporary_; }
    /// On Linux the lower-case executable names of the user's programs.
    const std::set<std::string>& runningBundleIDs() const { return runningBundleIDs_; }
    /// Oldest first.
    const std::vector<AppleStorageObservation>& appleObservations() const { return appleObservations_; }
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    RecoverySection section() const { return section_; }
    void setSection(RecoverySection section);
    SortKey sort() const { return sort_; }
    void setSort(SortKey key);
    bool sortAscending() const { return sortAscending_; }
    void setSortAscending(bool ascending);
    bool showingCoverage() const { return showingCoverage_; }
    void setShowingCoverage(bool showing);
    QString filter() const override { return filter_; }
    void setFilter(const QString& text) override;
    const std::shared_ptr<Preferences>& defaults() const { return defaults_; }
    /// The user's home folder the model was given; absent when none is known.
    const std::optional<RawPath>& home() const { return services_.home; }

    /// Opens the cleanup review of the requests; installed by the application model.
    const std::function<void(CleanupRequestList)>& onReview() const { return onReview_; }
    void setOnReview(std::function<void(CleanupRequestList)> onReview) override;
    /// Opens the cleanup review of a manual selection; installed by the application model.
    const std::function<QFuture<void>(std::vector<RawPath>)>& onManual() const { return onManual_; }
    void setOnManual(std::function<QFuture<void>(std::vector<RawPath>)> onManual) override;
    /// Hands `paths` to `onManual`; finished at once when none is installed or `paths` is
    /// empty.
    QFuture<void> reviewManual(std::vector<RawPath> paths);

    QFuture<bool> refresh(std::shared_ptr<StorageIndexInterface> index, std::vector<ScanRoot> startupRoots,
                          std::vector<Volume> volumes, RawPath home) override;
    bool rerunRequested() const override { return rerunRequested_; }
    void setRerunRequested(bool requested) override { rerunRequested_ = requested; }
    bool searchesLocations() const override;

    // The recorded System Settings figure and the page summary.

    /// Records `bytes` (0 included) as the figure System Settings shows; absent or
    /// negative clears it. The shown report and the summary follow at once.
    void recordAppleSystemData(std::optional<std::int64_t> bytes);
    /// The summary of the shown report with the recorded figure; absent without a report.
    std::optional<SystemDataSummary> summary() const;
    /// What the Overview's System Data card reads.
    SystemDataSummarySource& cardSource() { return *cardSource_; }

    // Children of a location read from the scan index, a page at a time.

    /// Every child loaded so far for `parent`, reading the next `limit` when `more` and
    /// more may follow, or on the first call; absent when children cannot be read for it
    /// (no node, no path, or `scanID` is not the shown scan's).
    QFuture<std::optional<std::vector<SystemDataItem>>>
    loadChildren(SystemDataItem parent, std::shared_ptr<StorageIndexInterface> index, std::int64_t scanID,
                 std::int64_t limit, bool more);
    /// The items whose last page of children was full, so that more may follow; emptied
    /// with the cache at every publication of a report.
    const std::set<std::string>& remaining() const { return remaining_; }

    // Opportunities, locations and hand-offs; none changes the model.

    /// The report's opportunities with these identifiers, in report order.
    std::vector<RecoveryOpportunity> opportunities(const std::vector<std::string>& ids) const;
    /// The report's opportunities under their headings, in heading order; empty headings
    /// are left out.
    std::vector<OpportunityGroup> groupedOpportunities() const;
    /// Hands the opportunities that name a known rule to `onReview`, one request a path.
    void reviewOpportunities(const std::vector<RecoveryOpportunity>& chosen);
    std::optional<std::string> ruleTitle(std::string_view ruleID) const;
    /// The top-level group with this identifier.
    std::optional<SystemDataItem> group(std::string_view id) const;
    /// Every item of the report's group tree that has a path, each without its children;
    /// empty without a report.
    std::vector<SystemDataItem> places() const;
    /// The items a batch review may offer, largest first, one per path.
    std::vector<SystemDataItem> offerableItems(const RawPath& home) const;
    /// The report's groups that match `filter`, each with its matching children, sorted
    /// by `sort` and `sortAscending` at every level.
    std::vector<SystemDataItem> visibleGroups(const SystemDataReport& report) const;
    /// True when `first` sorts before `second` under the current sort.
    bool compare(const SystemDataItem& first, const SystemDataItem& second) const;
    /// Opens the item's folder in the explorer when it is in the scan the application
    /// shows and no scan runs; otherwise reveals its path.
    QFuture<void> openInExplorer(const SystemDataItem& item, AppModel& model);
    /// Starts the application that owns the item (its desktop entry), else reveals its
    /// path.
    void openOwningApplication(const SystemDataItem& item);
    /// Whether the item's owner is an application, one with a desktop entry to start (an
    /// owner such as "Linux" or "systemd" is none): absent until `findOwnerApplication`
    /// has answered for that owner.
    std::optional<bool> ownerIsApplication(const SystemDataItem& item) const;
    /// Looks for the owner's desktop entry on the pool, once per owner;
    /// `ownerApplicationsChanged` tells when an answer has come.
    void findOwnerApplication(const SystemDataItem& item);
    /// Shows the path selected in the file manager.
    void reveal(const RawPath& path);

signals:
    void isLoadingChanged();
    void reportChanged();
    void basisChanged();
    void appleObservationChanged();
    void rulesChanged();
    void providersChanged();
    void temporaryChanged();
    void runningBundleIDsChanged();
    void appleObservationsChanged();
    void modeChanged();
    void sectionChanged();
    void sortChanged();
    void sortAscendingChanged();
    void showingCoverageChanged();
    void ownerApplicationsChanged();
    /// On every assignment.
    void onReviewChanged();
    void onManualChanged();

private:
    Task<bool> pass(std::shared_ptr<StorageIndexInterface> index, std::vector<ScanRoot> startupRoots,
                    std::vector<Volume> volumes, RawPath home);
    void setIsLoading(bool loading);
    void restoreFigure();
    Task<void> openOwner(SystemDataItem item);
    Date now() const;
    void publish(std::optional<ScanSession> basis, SystemDataReport report);
    Task<std::optional<std::vector<SystemDataItem>>>
    readChildren(SystemDataItem parent, std::shared_ptr<StorageIndexInterface> index, std::int64_t scanID,
                 std::int64_t limit);
    /// The item of one indexed child of `parent`.
    static SystemDataItem childItem(const FileNode& node, const SystemDataItem& parent,
                                    const std::optional<RawPath>& home,
                                    const std::vector<CleanupRule>& rules);

    std::shared_ptr<Preferences> defaults_;
    SystemDataServices services_;
    bool isLoading_ = false;
    std::optional<SystemDataReport> report_;
    std::optional<ScanSession> basis_;
    std::optional<AppleStorageObservation> appleObservation_;
    std::vector<CleanupRule> rules_;
    std::vector<ProviderStorageReport> providers_;
    std::optional<TemporaryStorageInspector::Report> temporary_;
    std::set<std::string> runningBundleIDs_;
    std::vector<AppleStorageObservation> appleObservations_;
    Mode mode_ = Mode::explained;
    RecoverySection section_ = RecoverySection::overview;
    SortKey sort_ = SortKey::size;
    bool sortAscending_ = false;
    bool showingCoverage_ = false;
    QString filter_;
    bool rerunRequested_ = false;
    std::map<std::string, std::vector<SystemDataItem>> expandedChildren_;
    /// Per owner (identifier, name): whether it has a desktop entry; absent while asked.
    using Owner = std::pair<std::optional<std::string>, std::optional<std::string>>;
    std::map<Owner, std::optional<bool>> ownerApplications_;
    std::set<std::string> remaining_;
    std::function<void(CleanupRequestList)> onReview_;
    std::function<QFuture<void>(std::vector<RawPath>)> onManual_;
    std::unique_ptr<SystemDataCardSource> cardSource_;
};

} // namespace brevanto
