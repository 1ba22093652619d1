#pragma once
// What a System Data pass asks of the machine and of the stored scan, as one seam: the
// stored scan's basis and sizes, the inspection itself, the running programs, sizes
// measured from disk, the managed-storage providers and the temporary folders. Every
// call blocks and runs off the GUI thread. The application's implementation reads the
// real machine (`SystemDataSystem::live`); tests give a fake that answers what they set.

#include "CleanupEngine/ItemMeasurer.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SystemDataReport.h"
#include "StorageDomain/Volume.h"
#include "SystemDataInspector/LocationMeasurement.h"
#include "SystemDataInspector/ProviderEnvironment.h"
#include "SystemDataInspector/ScanBasis.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

class StorageIndex;
class StorageIndexInterface;

/// What one stored scan tells a pass; shared by the tasks of one refresh.
class SystemDataScanSource {
public:
    virtual ~SystemDataScanSource() = default;

    /// The scan's basis; absent when the scan is not usable, a failure text when the
    /// index could not be read.
    virtual std::expected<std::optional<SystemDataInspector::ScanBasis>, std::string>
    basis(const std::vector<Volume>& volumes, const std::optional<RawPath>& home) const = 0;
    /// The stored measurement of one path; absent when the scan does not hold it.
    virtual std::optional<LocationMeasurement> measure(const RawPath& path) const = 0;
};

class SystemDataSystem {
public:
    virtual ~SystemDataSystem() = default;

    /// The real machine; `coreIndex` finds the index behind an interface the
    /// application opened (null for any other).
    using CoreIndex =
        std::function<std::shared_ptr<StorageIndex>(const std::shared_ptr<StorageIndexInterface>&)>;
    static std::shared_ptr<SystemDataSystem> live(CoreIndex coreIndex);

    /// The source of `scan` of `index`; null when the scan cannot be read through it.
    virtual std::shared_ptr<const SystemDataScanSource>
    scanSource(const std::shared_ptr<StorageIndexInterface>& index, const ScanSession& scan) = 0;
    /// One inspection pass.
    virtual SystemDataReport inspect(const RawPath& home,
                                     const std::optional<SystemDataInspector::ScanBasis>& basis,
                                     const SystemDataInspector::Options& options,
                                     const SystemDataInspector::Measure& measure) = 0;
    /// The identifiers of the programs the user runs (on Linux lower-case executable
    /// names); empty when they cannot be listed.
    virtual std::set<std::string> runningIdentifiers() = 0;
    /// Measures paths from disk, a few at a time; a path that cannot be measured is
    /// missing from the map.
    virtual std::map<RawPath, ItemMeasurement> measureFromDisk(const std::vector<RawPath>& paths) = 0;
    /// The cleanup rules' findings in `home`, measured through `measure`.
    virtual std::vector<CleanupRuleResult> detect(const RawPath& home, const std::vector<CleanupRule>& rules,
                                                  const std::set<std::string>& running,
                                                  ItemMeasure measure) = 0;
    /// The paths the managed-storage providers may report, for a size lookup first.
    virtual std::vector<RawPath> providerCandidatePaths(const RawPath& home) = 0;
    /// The allocated bytes of one path by a bounded walk from disk.
    virtual std::optional<std::int64_t> boundedMeasure(const RawPath& path) = 0;
    /// The managed-storage reports, in registry order.
    virtual std::vector<ProviderStorageReport> providers(const ProviderEnvironment& environment) = 0;
    /// The environment the providers read; `measure` is set by the caller.
    virtual ProviderEnvironment providerEnvironment(const RawPath& home, const std::set<std::string>& running,
                                                    Date now) = 0;
    /// The user's temporary folders.
    virtual TemporaryStorageInspector::Report temporary(Date now) = 0;
};

} // namespace brevanto
