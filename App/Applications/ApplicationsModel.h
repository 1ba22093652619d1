#pragma once
// The Applications page's model: one inventory snapshot of the installed applications
// and the leftovers of removed ones, the sizes measured so far, the page's section,
// scope, filter and selections, and the background work that fills them: reading the
// inventory, looking up when each application was last used, measuring every bundle in
// chunks, and measuring the items a view asks for. Lives on the GUI thread.
//
// Every refresh starts a generation: what a lookup or measurement begun earlier delivers
// afterwards is dropped, so a re-read after a cleanup never shows a size from before it.

#include "Applications/ApplicationsSource.h"
#include "Model/ApplicationsModelInterface.h"
#include "Model/Clock.h"

#include <QFuture>
#include <QIcon>
#include <QImage>
#include <QPromise>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

class ApplicationsModel final : public ApplicationsModelInterface {
    Q_OBJECT

public:
    /// `system` holds the applications the system protects.
    enum class Scope { all, installed, system };

    struct Progress {
        int done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };

    /// What a row of the application table reads often, computed once per change of the
    /// snapshot or the measurements.
    struct Facts {
        bool running = false;
        int supportCount = 0;
        std::optional<std::int64_t> supportBytes; // absent while a support item is unmeasured
    };

    /// The image of one application, asked once a bundle; read off the GUI thread, a null
    /// image when it has none.
    using IconLookup = std::function<QFuture<QImage>(const InstalledApplication&)>;

    /// Bundles measured in one step; sizes and progress are published after each.
    static constexpr int bundleChunk = 6;

    /// `selectApp`: the name of an application to select after a read that leaves none
    /// selected (the run's `BrevantoSelectApp`).
    ApplicationsModel(std::shared_ptr<ApplicationsSource> source, std::shared_ptr<Clock> clock,
                      std::optional<std::string> selectApp, IconLookup icons, QObject* parent = nullptr);
    ~ApplicationsModel() override;

    // ApplicationsModelInterface
    QString filterText() const override { return filterText_; }
    void setFilterText(const QString& text) override;
    /// Unless a read runs, reads the inventory again and measures every bundle; the future
    /// finishes when the last-used dates are published (at once when a read runs).
    QFuture<void> refresh() override;

    /// Measures the paths that are neither measured nor being measured.
    QFuture<void> measure(const std::vector<RawPath>& paths);

    const std::optional<InventorySnapshot>& snapshot() const { return snapshot_; }
    bool isLoading() const { return loading_; }
    const std::map<RawPath, ItemMeasurement>& measurements() const { return measurements_; }
    const std::set<RawPath>& measuring() const { return measuring_; }
    std::optional<Progress> bundleProgress() const { return bundleProgress_; }
    const std::map<RawPath, Date>& lastUsed() const { return lastUsed_; }
    Date now() const { return clock_->now(); }

    Section section() const override { return section_; }
    void setSection(Section section) override;
    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    const std::optional<RawPath>& selectedApp() const { return selectedApp_; }
    void setSelectedApp(std::optional<RawPath> path);
    const std::optional<RawPath>& selectedLeftover() const { return selectedLeftover_; }
    void setSelectedLeftover(std::optional<RawPath> path);

    // Lookups, from the current state.
    /// The snapshot's applications in its order that the scope and the filter keep.
    std::vector<InstalledApplication> applications() const;
    /// The snapshot's leftovers in its order that the filter keeps.
    std::vector<OrphanCandidate> leftovers() const;
    /// The application with exactly this bundle path, whatever the scope and filter.
    std::optional<InstalledApplication> application(const std::optional<RawPath>& path) const;
    /// The other installations sharing the application's bundle identifier.
    std::vector<InstalledApplication> duplicates(const InstalledApplication& app) const;
    std::optional<UninstallPlan> plan(const InstalledApplication& app) const;
    std::vector<std::pair<PackageReceipt, EvidenceStrength>> receipts(const InstalledApplication& app) const;
    /// Cached by bundle path for the life of the model: the placeholder until the lookup
    /// delivers the application's own image (`iconsChanged` then).
    QIcon icon(const InstalledApplication& app);
    ApplicationFootprint footprint(const InstalledApplication& app) const;
    /// The footprint's items that are neither the bundle nor shared.
    std::vector<FootprintItem> supportItems(const InstalledApplication& app) const;
    std::optional<std::int64_t> supportBytes(const InstalledApplication& app) const;
    /// The row facts of a bundle path; all false and empty for one the snapshot lacks.
    Facts facts(const RawPath& bundle) const;

signals:
    void snapshotChanged();
    void loadingChanged();
    void measurementsChanged();
    void measuringChanged();
    void bundleProgressChanged();
    void lastUsedChanged();
    void scopeChanged();
    void selectedAppChanged();
    void selectedLeftoverChanged();
    void iconsChanged();

private:
    void finishRead(InventorySnapshot snapshot, std::shared_ptr<QPromise<void>> done);
    void measureBundles();
    void measureChunk(std::vector<RawPath> paths, std::size_t from, std::uint64_t pass);
    void setBundleProgress(std::optional<Progress> progress);
    /// All facts, and which applications each footprint path belongs to.
    void rebuildFacts();
    /// The facts of the applications whose footprints hold `changed`.
    void updateFacts(const std::vector<RawPath>& changed);
    Facts computeFacts(const RawPath& bundle) const;
    std::optional<std::int64_t> supportBytesOf(const ApplicationFootprint& footprint,
                                               const RawPath& bundle) const;
    bool matches(const std::string& text) const;

    std::shared_ptr<ApplicationsSource> source_;
    std::shared_ptr<Clock> clock_;
    std::optional<std::string> selectApp_;
    IconLookup iconLookup_;

    std::optional<InventorySnapshot> snapshot_;
    bool loading_ = false;
    std::map<RawPath, ItemMeasurement> measurements_;
    std::set<RawPath> measuring_;
    std::optional<Progress> bundleProgress_;
    std::map<RawPath, Date> lastUsed_;
    Section section_ = Section::applications;
    Scope scope_ = Scope::all;
    QString filterText_;
    std::optional<RawPath> selectedApp_;
    std::optional<RawPath> selectedLeftover_;
    std::map<RawPath, QIcon> icons_;
    std::vector<std::pair<RawPath, QImage>> arrivedIcons_; // images not yet in `icons_`
    std::map<RawPath, Facts> facts_;
    std::map<RawPath, std::vector<RawPath>> ownersByItem_;

    std::uint64_t generation_ = 0; // one per refresh
    std::uint64_t pass_ = 0;       // one per bundle-measuring pass
    std::shared_ptr<ScanCancellation> bundleCancellation_;
};

} // namespace brevanto
