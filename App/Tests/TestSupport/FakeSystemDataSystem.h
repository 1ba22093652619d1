#pragma once
// A machine and stored scan for the System Data page's model that answer what a test
// sets: a scan source with a basis and stored sizes (or none, or a failing basis), an
// inspector that records its options and can be held until the test lets it go, running
// programs, sizes from disk, rule findings, provider and temporary-folder reports. Every
// call may come from another thread; each records the name and niceness of its thread.

#include "SystemData/SystemDataSystem.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace brevanto::test {

class FakeScanSource final : public SystemDataScanSource {
public:
    std::expected<std::optional<SystemDataInspector::ScanBasis>, std::string> basisAnswer;
    std::map<RawPath, LocationMeasurement> stored;

    std::expected<std::optional<SystemDataInspector::ScanBasis>, std::string>
    basis(const std::vector<Volume>&, const std::optional<RawPath>&) const override {
        return basisAnswer;
    }
    std::optional<LocationMeasurement> measure(const RawPath& path) const override {
        auto found = stored.find(path);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    }
};

class FakeSystemDataSystem final : public SystemDataSystem {
public:
    /// Where a call ran.
    struct Thread {
        std::string name;
        int nice = 0;
    };

    // Set before the model uses the system.
    std::shared_ptr<FakeScanSource> source;
    std::set<std::string> running;
    std::map<RawPath, std::int64_t> bounded;
    std::vector<RawPath> candidates;
    std::vector<ProviderStorageReport> providerReports;
    std::vector<CleanupRuleResult> findings;
    std::function<std::map<RawPath, ItemMeasurement>(const std::vector<RawPath>&)> disk;
    /// What every inspection starts its report from.
    SystemDataReport shape;

    /// Holds every inspection (or only full ones) until `release`.
    void hold(bool onlyFull = false) {
        std::lock_guard lock(mutex_);
        holding_ = true;
        onlyFull_ = onlyFull;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    /// The options of each inspection, in order.
    std::vector<SystemDataInspector::Options> inspections() const {
        std::lock_guard lock(mutex_);
        return inspections_;
    }
    /// The threads of the candidate sizes, provider and temporary-folder calls.
    std::vector<Thread> backgroundThreads() const {
        std::lock_guard lock(mutex_);
        return background_;
    }
    std::vector<ProviderEnvironment> environments() const {
        std::lock_guard lock(mutex_);
        return environments_;
    }
    /// The paths asked of the bounded walk.
    std::vector<RawPath> walked() const {
        std::lock_guard lock(mutex_);
        return walked_;
    }

    std::shared_ptr<const SystemDataScanSource> scanSource(const std::shared_ptr<StorageIndexInterface>&,
                                                           const ScanSession&) override {
        return source;
    }
    SystemDataReport inspect(const RawPath&, const std::optional<SystemDataInspector::ScanBasis>& basis,
                             const SystemDataInspector::Options& options,
                             const SystemDataInspector::Measure&) override {
        std::unique_lock lock(mutex_);
        // Kept without the rule callback, which holds the system itself; only whether
        // there was one.
        SystemDataInspector::Options kept = options;
        if (kept.evaluateRules)
            kept.evaluateRules = [] { return std::vector<CleanupRuleResult>(); };
        inspections_.push_back(std::move(kept));
        released_.wait(lock, [this, &options] { return !holding_ || (onlyFull_ && options.quick); });
        SystemDataReport report = shape;
        report.scanID = basis ? std::optional(basis->scanID) : std::nullopt;
        report.appleObservation = options.appleObservation;
        // The rule findings reach the report only through the full pass's callback.
        if (options.evaluateRules)
            for (const CleanupRuleResult& result : options.evaluateRules())
                report.problems.push_back("rule " + result.id());
        report.problems.push_back(options.quick ? "quick" : "full");
        return report;
    }
    std::set<std::string> runningIdentifiers() override { return running; }
    std::map<RawPath, ItemMeasurement> measureFromDisk(const std::vector<RawPath>& paths) override {
        return disk ? disk(paths) : std::map<RawPath, ItemMeasurement>();
    }
    std::vector<CleanupRuleResult> detect(const RawPath&, const std::vector<CleanupRule>&,
                                          const std::set<std::string>&, ItemMeasure) override {
        return findings;
    }
    std::vector<RawPath> providerCandidatePaths(const RawPath&) override {
        note();
        return candidates;
    }
    std::optional<std::int64_t> boundedMeasure(const RawPath& path) override {
        std::lock_guard lock(mutex_);
        walked_.push_back(path);
        auto found = bounded.find(path);
        return found == bounded.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<ProviderStorageReport> providers(const ProviderEnvironment& environment) override {
        note();
        std::lock_guard lock(mutex_);
        environments_.push_back(environment);
        return providerReports;
    }
    ProviderEnvironment providerEnvironment(const RawPath& home, const std::set<std::string>& runningNow,
                                            Date now) override {
        ProviderEnvironment environment;
        environment.home = home;
        environment.runningBundleIDs = runningNow;
        environment.now = now;
        return environment;
    }
    TemporaryStorageInspector::Report temporary(Date now) override {
        note();
        return {.roots = {}, .observedAt = now, .notes = {"listed"}};
    }

private:
    void note() {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(mutex_);
        background_.push_back({name, getpriority(PRIO_PROCESS, 0)});
    }

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    bool onlyFull_ = false;
    std::vector<SystemDataInspector::Options> inspections_;
    std::vector<Thread> background_;
    std::vector<ProviderEnvironment> environments_;
    std::vector<RawPath> walked_;
};

} // namespace brevanto::test
