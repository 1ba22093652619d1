// The System Data pass on this machine: the stored scan through the index the
// application opened, the inspector over the running platform (the sysfs layout reader
// on Linux), the user's processes from /proc, the scanner for sizes from disk, the
// cleanup detector, the managed-storage providers and the temporary folders.

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/RunningApplications.h"
#include "Scanner/BoundedStatistics.h"
#include "Scanner/MountTable.h"
#include "StorageIndex/StorageIndex.h"
#include "SystemData/SystemDataSystem.h"
#include "SystemDataInspector/ManagedStorageProviderRegistry.h"
#include "SystemDataInspector/ProviderBoundedMeasurement.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "SystemDataInspector/SystemDataIndexSource.h"

#include <algorithm>
#include <unistd.h>

namespace brevanto {

namespace {

/// Footprint scans of one measurement from disk at once.
constexpr int diskScans = 3;
/// Entries the temporary-folder listing keeps of each folder.
constexpr std::int64_t temporaryEntries = 200;

/// The mounts holding `path`, or holding or lying in `folder`, whose file system may hang
/// and does not answer now: their mount paths.
std::set<RawPath> silentMountsFor(const RawPath& folder) {
    const MountTable table = MountTable::current(FirmlinkMap::empty());
    std::vector<RawPath> paths{folder};
    for (const MountEntry& entry : table.entries())
        if (folder.isPrefix(entry.mountPath))
            paths.push_back(entry.mountPath);
    return silentMounts(table, paths, VolumePlatform::system());
}

bool onAny(const std::set<RawPath>& mounts, const RawPath& path) {
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const RawPath& mount) { return mount.isPrefix(path); });
}

bool belowAny(const std::set<RawPath>& mounts, const RawPath& path) {
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const RawPath& mount) { return mount != path && mount.isPrefix(path); });
}

/// The stored scan through the index itself, which it keeps alive.
class IndexScanSource final : public SystemDataScanSource {
public:
    IndexScanSource(std::shared_ptr<StorageIndex> index, ScanSession scan)
        : index_(std::move(index))
        , source_(*index_, std::move(scan)) {}

    std::expected<std::optional<SystemDataInspector::ScanBasis>, std::string>
    basis(const std::vector<Volume>& volumes, const std::optional<RawPath>& home) const override {
        auto basis = source_.basis(volumes, home);
        if (!basis)
            return std::unexpected(std::string("the scan index could not be read"));
        return std::move(*basis);
    }
    std::optional<LocationMeasurement> measure(const RawPath& path) const override {
        return source_.measure(path);
    }

private:
    std::shared_ptr<StorageIndex> index_;
    SystemDataIndexSource source_;
};

class LiveSystemDataSystem final : public SystemDataSystem {
public:
    explicit LiveSystemDataSystem(CoreIndex coreIndex)
        : coreIndex_(std::move(coreIndex)) {}

    std::shared_ptr<const SystemDataScanSource>
    scanSource(const std::shared_ptr<StorageIndexInterface>& index, const ScanSession& scan) override {
        std::shared_ptr<StorageIndex> core = coreIndex_ ? coreIndex_(index) : nullptr;
        if (!core)
            return nullptr;
        return std::make_shared<IndexScanSource>(std::move(core), scan);
    }
    SystemDataReport inspect(const RawPath& home, const std::optional<SystemDataInspector::ScanBasis>& basis,
                             const SystemDataInspector::Options& options,
                             const SystemDataInspector::Measure& measure) override {
        SystemDataInspector::Inspector inspector{.home = home};
        return inspector.collect(basis, options, nullptr, measure);
    }
    std::set<std::string> runningIdentifiers() override {
        return runningExecutableNames(RawPath("/proc"), getuid()).value_or(std::set<std::string>());
    }
    std::map<RawPath, ItemMeasurement> measureFromDisk(const std::vector<RawPath>& paths) override {
        return measureWithScanner(paths, diskScans);
    }
    std::vector<CleanupRuleResult> detect(const RawPath& home, const std::vector<CleanupRule>& rules,
                                          const std::set<std::string>& running,
                                          ItemMeasure measure) override {
        CleanupDetector detector(home, AuthorizedRoot::Kind::home, ProtectedPathPolicy(), Date::now(),
                                 CleanupDetector::standardMaxSearchedFolders,
                                 CleanupDetector::standardMaxSearchDepth, std::move(measure),
                                 [running] { return std::optional<std::set<std::string>>(running); },
                                 {{"com.apple.dt.Xcode", "Xcode"}});
        return detector.detect(rules);
    }
    std::vector<RawPath> providerCandidatePaths(const RawPath& home) override {
        return ProviderPaths::candidatePaths(home);
    }
    std::optional<std::int64_t> boundedMeasure(const RawPath& path) override {
        // A walk of a mount that does not answer would wait on its server beyond any
        // time limit: its size stays unknown.
        if (onAny(silentMountsFor(path), path))
            return std::nullopt;
        return ProviderBoundedMeasurement().measure(path);
    }
    std::vector<ProviderStorageReport> providers(const ProviderEnvironment& environment) override {
        return ManagedStorageProviderRegistry(environment).reports();
    }
    ProviderEnvironment providerEnvironment(const RawPath& home, const std::set<std::string>& running,
                                            Date now) override {
        ProviderEnvironment environment;
        environment.home = home;
        environment.runner = std::make_shared<ProviderProcessRunner>();
        environment.runningBundleIDs = running;
        environment.dockerExecutable = ProviderEnvironment::defaultDockerExecutable();
#ifdef __linux__
        // The simulator tool exists only beside the other platform's developer tools.
        environment.xcrunExecutable.clear();
#endif
        environment.now = now;
        // Nothing on a mount of the home that does not answer is listed, and nothing below
        // its mount point looked at; the mount point itself is seen from the folder that
        // holds it.
        if (std::set<RawPath> silent = silentMountsFor(home); !silent.empty()) {
            environment.exists = [silent, exists = environment.exists](const RawPath& path) {
                return !belowAny(silent, path) && exists(path);
            };
            environment.list = [silent, list = environment.list](const RawPath& folder) {
                return onAny(silent, folder) ? std::nullopt : list(folder);
            };
        }
        return environment;
    }
    TemporaryStorageInspector::Report temporary(Date now) override {
        return TemporaryStorageInspector::inspect(
            TemporaryStorageInspector::deduplicate(TemporaryStorageInspector::currentUserTemporaryRoots()),
            now, temporaryEntries, {}, [](const RawPath&) { return std::optional<std::int64_t>(); });
    }

private:
    CoreIndex coreIndex_;
};

} // namespace

std::shared_ptr<SystemDataSystem> SystemDataSystem::live(CoreIndex coreIndex) {
    return std::make_shared<LiveSystemDataSystem>(std::move(coreIndex));
}

} // namespace brevanto
