#pragma once
// Every fact one System Data pass gathers, in one value handed to the report builder,
// which reads nothing else.

#include "Scanner/FullDiskAccessProbe.h"
#include "Scanner/ProtectedVolumeContentReader.h"
#include "Scanner/ProtectedVolumeReader.h"
#include "StorageAccounting/MeasuredScan.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/DiscoveryModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/StorageCoverageGap.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/SystemDataReport.h"
#include "StorageDomain/UnlinkedOpenFile.h"
#include "SystemDataInspector/AppOwnershipSnapshot.h"
#include "SystemDataInspector/LocationMeasurement.h"
#include "SystemDataInspector/RecoveryEstimator.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct SystemDataInputs {
    Date createdAt{};
    StorageLayout layout{};
    /// The volume identifier of the startup data volume.
    std::optional<std::string> startupDataVolume{};
    /// The volumes whose records the pass made from the file system's own figures (on
    /// Linux "/" and a separate /home): their scanned usage joins the startup data
    /// volume's in the file groups, and their containers report no overhead.
    std::vector<std::string> startupGroup{};
    std::vector<VolumeUsageMeasurement> volumeUsage{};
    std::optional<MeasuredScan> scan{};
    std::optional<std::int64_t> scanID{};
    std::optional<Date> scanStartedAt{};
    /// Catalogue locations that exist. An absent value: the location exists but the scan
    /// has no figure for it; a missing key: the location does not exist.
    std::map<RawPath, std::optional<LocationMeasurement>> locations{};
    /// Catalogue locations at the root of a mount that did not answer (a network or FUSE
    /// file system whose server is not responding): each is in `locations` as unreadable.
    std::set<RawPath> unansweredLocations{};
    RawPath home{};
    std::vector<StorageCoverageGap> coverageGaps{};
    /// Gaps counted but not recorded one by one.
    std::int64_t droppedCoverageGaps = 0;
    FullDiskAccessStatus fullDiskAccess = FullDiskAccessStatus::unknown;
    std::vector<ProtectedVolumeUsage> protectedVolumes{};
    std::vector<SnapshotMeasurement> snapshots{};
    std::optional<SwapUsage> swap{};
    std::optional<CapacityEstimate> capacity{};
    std::optional<UnlinkedOpenFileReport> unlinked{};
    std::optional<ExtentAnalysisSummary> extentAnalysis{};
    std::optional<AppleStorageObservation> appleObservation{};
    /// Absent when the running applications could not be read.
    std::optional<std::set<std::string>> runningBundleIdentifiers{};
    std::vector<std::string> problems{};
    std::optional<AppOwnershipSnapshot> appOwnership{};
    std::optional<CoverageComparison> coverageComparison{};
    std::optional<std::int64_t> scannedPurgeableBytes{};
    std::optional<std::int64_t> scannedPurgeableFiles{};
    /// Keyed by volume identifier.
    std::map<std::string, ProtectedVolumeContent> protectedVolumeContent{};
    DynamicDiscoveryReport discovery{};
    std::map<RawPath, LocationMeasurement> leftoverMeasurements{};
    std::vector<RecoveryEstimator::Candidate> recoveryCandidates{};
    /// Carried for the pass's later steps; the builder does not read them.
    std::set<std::string> activeBundleIdentifiers{};
    std::map<std::string, std::string> applicationNames{};
    std::vector<RecoveryOpportunity> opportunities{};

    bool operator==(const SystemDataInputs&) const = default;
};

} // namespace brevanto
