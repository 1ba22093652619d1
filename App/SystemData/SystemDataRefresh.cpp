// One refresh of the System Data page: the quick and full inspections on the pool, then
// the tool-folder sizes, the managed-storage reports and the temporary folders, each on
// a thread of its own at background priority. Only the GUI thread writes the model.

#include "Model/Observed.h"
#include "Model/ThreadPriority.h"
#include "SystemData/SystemDataMeasurement.h"
#include "SystemData/SystemDataModel.h"

#include <chrono>
#include <utility>

namespace brevanto {

namespace {

/// Limits the pass hands on although it maps no extents (`advanced` is off).
constexpr std::int64_t extentLimit = 200'000;
constexpr std::chrono::seconds extentTime{3};
/// The name of the threads the background tasks run on.
constexpr const char* backgroundThread = "brv-sysdata";

/// A home folder that is not known arrives empty; it never stands for "/".
std::optional<RawPath> knownHome(const RawPath& home) {
    // Turning the empty path into an absent one lets the rule search and the tool-folder sizing
    // below skip their work with a plain test.
    if (home.bytes().empty())
        return std::nullopt;
    return home;
}

} // namespace

// The future tells whether this call ran a pass. A call during a running pass gets false at once,
// and its arguments are dropped: only the request for one more pass is kept, however many such
// calls come. The flag is set before the pass begins, so a call made while the pass is suspended
// finds it.
QFuture<bool> SystemDataModel::refresh(std::shared_ptr<StorageIndexInterface> index,
                                       std::vector<ScanRoot> startupRoots, std::vector<Volume> volumes,
                                       RawPath home) {
    if (isLoading_) {
        rerunRequested_ = true;
        return readyFuture(false);
    }
    setIsLoading(true);
    return pass(std::move(index), std::move(startupRoots), std::move(volumes), std::move(home));
}

void SystemDataModel::setIsLoading(bool loading) {
    assignObserved(this, isLoading_, loading, &SystemDataModel::isLoadingChanged);
}

// The basis is assigned before the report, so whoever reacts to reportChanged already reads the
// scan that belongs to the new report.
void SystemDataModel::publish(std::optional<ScanSession> basis, SystemDataReport report) {
    assignObserved(this, basis_, std::move(basis), &SystemDataModel::basisChanged);
    assignObserved(this, report_, std::optional(std::move(report)), &SystemDataModel::reportChanged);
    // The children loaded so far belong to the scan of the report before: whatever
    // report is published now, quick or full, they are read again.
    expandedChildren_.clear();
    remaining_.clear();
}

// A coroutine that leaves the GUI thread free at every co_await, which is why it takes its
// parameters by value. The jobs it starts capture copies and shared pointers, never the model
// itself; their results are assigned to members here, between the awaits.
Task<bool> SystemDataModel::pass(std::shared_ptr<StorageIndexInterface> index,
                                 std::vector<ScanRoot> startupRoots, std::vector<Volume> volumes,
                                 RawPath home) {
    AsyncWork& work = *services_.work;
    std::shared_ptr<SystemDataSystem> system = services_.system;
    std::optional<RawPath> knownHomeFolder = knownHome(home);

    std::optional<ScanSession> latest;
    if (index) {
        QFuture<StorageIndexInterface::Result<std::optional<ScanSession>>> finding =
            index->latestScan(startupRoots);
        auto found = co_await finding;
        // Two levels: the lookup may fail, or succeed without finding a scan. Either way the pass
        // goes on without an index.
        if (found && *found)
            latest = **found;
    }
    // Null without a scan. The steps below then have no basis, no indexed sizes, and measure tool
    // folders directly.
    std::shared_ptr<const SystemDataScanSource> source =
        latest && index ? system->scanSource(index, *latest) : nullptr;

    QFuture<std::optional<SystemDataInspector::ScanBasis>> reading =
        work.run([source, volumes, knownHomeFolder]() -> std::optional<SystemDataInspector::ScanBasis> {
            if (!source)
                return std::nullopt;
            auto basis = source->basis(volumes, knownHomeFolder);
            // A basis that failed to load and one that is absent are treated alike.
            return basis ? *basis : std::nullopt;
        });
    std::optional<SystemDataInspector::ScanBasis> basis = co_await reading;
    // When the basis could not be read, the found scan is not published either, as the report was
    // not built on it.
    std::optional<ScanSession> basisScan = basis ? latest : std::nullopt;

    QFuture<std::set<std::string>> listing = work.run([system] { return system->runningIdentifiers(); });
    std::set<std::string> running = co_await listing;
    assignObserved(this, runningBundleIDs_, running, &SystemDataModel::runningBundleIDsChanged);

    SystemDataInspector::Options options;
    options.advanced = false;
    options.extentLimits.maxExtents = extentLimit;
    options.extentLimits.timeLimit = extentTime;
    options.runningBundleIdentifiers = running;
    options.appleObservation = appleObservation_;
    options.includeApplicationInventory = true;
    options.includeProtectedVolumeContents = true;
    options.quick = false;
    options.cleanupRules = rules_;
    SystemDataInspector::Measure measure =
        [source](const RawPath& path) -> std::optional<LocationMeasurement> {
        return source ? source->measure(path) : std::nullopt;
    };
    // Captures copies of the rules and the running programs, since it is handed to an inspection
    // that runs on the pool, away from the model's members.
    options.evaluateRules = [system, source, knownHomeFolder, running, rules = rules_] {
        // Without a home folder there is nothing the rules may offer.
        if (!knownHomeFolder)
            return std::vector<CleanupRuleResult>();
        // Offers two ways to size paths: the scan index, left empty when there is no source, and a
        // measurement from disk.
        ItemMeasure measureItems = [system, source](const std::vector<RawPath>& paths) {
            return SystemDataMeasurement::measureItems(
                paths,
                source ? SystemDataMeasurement::IndexMeasure(
                             [source](const RawPath& path) { return source->measure(path); })
                       : SystemDataMeasurement::IndexMeasure(),
                [system](const std::vector<RawPath>& missing) { return system->measureFromDisk(missing); });
        };
        return system->detect(*knownHomeFolder, rules, running, std::move(measureItems));
    };

    // A quick report first when none is shown or the shown one is of another scan.
    std::optional<std::int64_t> basisID = basis ? std::optional(basis->scanID) : std::nullopt;
    // Both sides are optional, and two absent ids count as equal. With a report of scan 7 shown, a
    // basis of scan 8 brings a quick report first; a basis of scan 7 leaves the shown report in
    // place until the full one is ready.
    if (!report_ || report_->scanID != basisID) {
        SystemDataInspector::Options quick = options;
        quick.quick = true;
        // The quick inspection gets no rule evaluation; that is left to the full one.
        quick.evaluateRules = {};
        QFuture<SystemDataReport> inspecting = work.run(
            [system, home, basis, quick, measure] { return system->inspect(home, basis, quick, measure); });
        SystemDataReport report = co_await inspecting;
        publish(basisScan, std::move(report));
    }

    QFuture<SystemDataReport> inspecting = work.run(
        [system, home, basis, options, measure] { return system->inspect(home, basis, options, measure); });
    SystemDataReport full = co_await inspecting;
    // Replaces the quick report, if there was one, and empties the child cache again.
    publish(basisScan, std::move(full));

    Date started = now();
    QFuture<std::map<RawPath, std::int64_t>> sizing =
        work.runOnThread(backgroundThread, [system, source, knownHomeFolder] {
            lowerThisThreadForBackgroundWork();
            std::map<RawPath, std::int64_t> sizes;
            if (!knownHomeFolder)
                return sizes;
            std::vector<RawPath> paths = system->providerCandidatePaths(*knownHomeFolder);
            // Indexed sizes come first; the second loop measures only paths still without an
            // entry. A folder the index sized at 0 bytes has an entry and is not measured again,
            // and one that neither way can size stays out of the map.
            if (source)
                for (const RawPath& path : paths)
                    if (auto stored = source->measure(path))
                        sizes[path] = stored->allocatedBytes;
            for (const RawPath& path : paths)
                if (!sizes.contains(path))
                    if (auto bytes = system->boundedMeasure(path))
                        sizes[path] = *bytes;
            return sizes;
        });
    std::map<RawPath, std::int64_t> sizes = co_await sizing;

    ProviderEnvironment environment = system->providerEnvironment(home, running, started);
    // The provider reports look sizes up in the finished map, so the map has to be complete before
    // the environment is handed over.
    environment.measure = ProviderEnvironment::lookup(std::move(sizes));
    QFuture<std::vector<ProviderStorageReport>> reporting =
        work.runOnThread(backgroundThread, [system, environment] {
            lowerThisThreadForBackgroundWork();
            return system->providers(environment);
        });
    std::vector<ProviderStorageReport> providers = co_await reporting;
    assignObserved(this, providers_, std::move(providers), &SystemDataModel::providersChanged);

    // The clock is read again because the steps since the last reading may have taken long.
    Date listedAt = now();
    QFuture<TemporaryStorageInspector::Report> listingTemporary =
        work.runOnThread(backgroundThread, [system, listedAt] {
            lowerThisThreadForBackgroundWork();
            return system->temporary(listedAt);
        });
    TemporaryStorageInspector::Report temporary = co_await listingTemporary;
    assignObserved(this, temporary_, std::optional(std::move(temporary)), &SystemDataModel::temporaryChanged);

    // Comes last: cleared any earlier, a new refresh could start a second pass while this one
    // still assigns results. A rerun request is left standing here for the owner's loop to read.
    setIsLoading(false);
    co_return true;
}

} // namespace brevanto
