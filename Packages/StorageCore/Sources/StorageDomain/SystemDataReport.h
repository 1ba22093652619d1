#pragma once
// The result of one System Data inspection pass, everything gathered to explain the
// space the system labels "System Data", and the System Settings figure the user
// recorded beside it.

#include "StorageDomain/Date.h"
#include "StorageDomain/DiscoveryModels.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/StorageCoverageGap.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/UnlinkedOpenFile.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// One observation of the "System Data" figure System Settings showed.
struct AppleStorageObservation {
    std::int64_t systemDataBytes = 0;
    Date observedAt{};
    /// A figure the user typed in carries `manualEntry`.
    MeasurementSource source = MeasurementSource::manualEntry;

    bool operator==(const AppleStorageObservation&) const = default;
};

void to_json(Json& j, const AppleStorageObservation& observation);
void from_json(const Json& j, AppleStorageObservation& observation);

/// Preferences keys under which the System Data page keeps observations: the latest one
/// as an object, and the most recent ones as a list, oldest first.
inline constexpr std::string_view appleObservationPreferencesKey = "systemData.appleObservation";
inline constexpr std::string_view appleObservationsPreferencesKey = "systemData.appleObservations";
inline constexpr std::size_t maximumStoredAppleObservations = 50;

/// One inspection pass. Compared and hashed as a whole, its `id` included.
struct SystemDataReport {
    /// The layout version every new report is written with. A decoded report keeps the
    /// version it was stored with, newer ones included.
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    Uuid id{};
    Date createdAt{};
    std::optional<std::int64_t> scanID{};
    std::optional<Date> scanStartedAt{};
    std::optional<Date> scanFinishedAt{};
    /// False when the pass used no scan.
    bool isScanComplete = false;
    /// "granted", "denied" or "unknown".
    std::string fullDiskAccess = "unknown";
    std::vector<PhysicalLedger> ledgers{};
    std::vector<VolumeUsageMeasurement> volumeUsage{};
    std::vector<SystemDataItem> groups{};
    std::vector<StorageCoverageGap> coverageGaps{};
    /// Further coverage gaps left out of `coverageGaps`.
    std::int64_t droppedCoverageGaps = 0;
    std::vector<SnapshotMeasurement> snapshots{};
    std::optional<SwapUsage> swap{};
    std::optional<CapacityEstimate> capacity{};
    std::optional<UnlinkedOpenFileReport> unlinkedFiles{};
    std::optional<AppleStorageObservation> appleObservation{};
    std::optional<ExtentAnalysisSummary> extentAnalysis{};
    /// Of the container that holds the startup data volume, when the layout names both.
    std::optional<std::int64_t> containerOverheadBytes{};
    /// Those of the storage layout first, then the inspector's own.
    std::vector<std::string> problems{};
    std::optional<CoverageComparison> coverageComparison{};
    std::optional<std::int64_t> scannedPurgeableBytes{};
    std::optional<std::int64_t> scannedPurgeableFiles{};
    DynamicDiscoveryReport discovery{};
    std::vector<RecoveryOpportunity> opportunities{};

    /// The first ledger of the startup data volume; no fallback to another ledger.
    std::optional<PhysicalLedger> dataLedger() const;
    /// The allocated bytes of the top-level items that count as System Data (hint
    /// `systemData`, in a group of removable kinds other than application data), less
    /// their parts that the storage bar shows in another segment (children whose id
    /// begins with `countedElsewherePrefix`); absent when none has a figure.
    std::optional<std::int64_t> identifiedSystemDataBytes() const;
    /// The first item with this identifier, in depth-first pre-order over `groups`.
    std::optional<SystemDataItem> item(std::string_view id) const;
    /// Every item of the group tree in pre-order, each with its own children.
    std::vector<SystemDataItem> allItems() const;

    bool operator==(const SystemDataReport&) const = default;
};

void to_json(Json& j, const SystemDataReport& report);
void from_json(const Json& j, SystemDataReport& report);

} // namespace brevanto

template <>
struct std::hash<brevanto::AppleStorageObservation> {
    size_t operator()(const brevanto::AppleStorageObservation& o) const noexcept {
        return brevanto::hashValues(o.systemDataBytes, o.observedAt, o.source);
    }
};
template <>
struct std::hash<brevanto::SystemDataReport> {
    size_t operator()(const brevanto::SystemDataReport& r) const noexcept {
        return brevanto::hashValues(
            r.schemaVersion, r.id, r.createdAt, r.scanID, r.scanStartedAt, r.scanFinishedAt, r.isScanComplete,
            r.fullDiskAccess, r.ledgers, r.volumeUsage, r.groups, r.coverageGaps, r.droppedCoverageGaps,
            r.snapshots, r.swap, r.capacity, r.unlinkedFiles, r.appleObservation, r.extentAnalysis,
            r.containerOverheadBytes, r.problems, r.coverageComparison, r.scannedPurgeableBytes,
            r.scannedPurgeableFiles, r.discovery, r.opportunities);
    }
};
