#include "SystemData/SystemDataSystem.h"

namespace brevanto {

namespace {

// Not built yet: answers as a machine with nothing to report.
class LiveSystemDataSystem final : public SystemDataSystem {
public:
    explicit LiveSystemDataSystem(CoreIndex coreIndex)
        : coreIndex_(std::move(coreIndex)) {}

    std::shared_ptr<const SystemDataScanSource> scanSource(const std::shared_ptr<StorageIndexInterface>&,
                                                           const ScanSession&) override {
        return nullptr;
    }
    SystemDataReport inspect(const RawPath&, const std::optional<SystemDataInspector::ScanBasis>&,
                             const SystemDataInspector::Options&,
                             const SystemDataInspector::Measure&) override {
        return {};
    }
    std::set<std::string> runningIdentifiers() override { return {}; }
    std::map<RawPath, ItemMeasurement> measureFromDisk(const std::vector<RawPath>&) override { return {}; }
    std::vector<CleanupRuleResult> detect(const RawPath&, const std::vector<CleanupRule>&,
                                          const std::set<std::string>&, ItemMeasure) override {
        return {};
    }
    std::vector<RawPath> providerCandidatePaths(const RawPath&) override { return {}; }
    std::optional<std::int64_t> boundedMeasure(const RawPath&) override { return std::nullopt; }
    std::vector<ProviderStorageReport> providers(const ProviderEnvironment&) override { return {}; }
    ProviderEnvironment providerEnvironment(const RawPath& home, const std::set<std::string>& running,
                                            Date now) override {
        ProviderEnvironment environment;
        environment.home = home;
        environment.runningBundleIDs = running;
        environment.now = now;
        return environment;
    }
    TemporaryStorageInspector::Report temporary(Date now) override { return {.observedAt = now}; }

private:
    CoreIndex coreIndex_;
};

} // namespace

std::shared_ptr<SystemDataSystem> SystemDataSystem::live(CoreIndex coreIndex) {
    return std::make_shared<LiveSystemDataSystem>(std::move(coreIndex));
}

} // namespace brevanto
