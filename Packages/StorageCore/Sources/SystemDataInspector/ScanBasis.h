#pragma once
// What one stored scan contributes to a System Data pass: what it measured, where it fell
// short and how the scan before it did, the large folders and files it found in the
// user's tool and data folders, and what the pass adds to it later (measurements of
// leftovers, recovery candidates).

#include "StorageAccounting/MeasuredScan.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"
#include "SystemDataInspector/LocationMeasurement.h"
#include "SystemDataInspector/RecoveryEstimator.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace brevanto::SystemDataInspector {

struct ScanBasis {
    std::int64_t scanID = 0;
    std::optional<Date> startedAt{};
    MeasuredScan measured{};
    /// The scan's coverage issues as stored, of every kind, up to the fetch limit.
    std::vector<CoverageIssue> issues{};
    /// Coverage gaps the scan counted that are not among `issues`.
    std::int64_t droppedIssues = 0;
    std::optional<std::int64_t> previousScanID{};
    std::optional<Date> previousFinishedAt{};
    std::int64_t previousGapCount = 0;
    std::int64_t previousDroppedIssues = 0;
    std::vector<CoverageIssue> previousIssues{};
    /// The other form of the home folder the discovery lists were looked for under (where
    /// a linked home leads); the pass compares and measures the home's paths in both.
    std::optional<RawPath> homeTwin{};
    std::vector<DynamicStorageDiscovery::Candidate> discoveredDirectories{};
    std::vector<DynamicStorageDiscovery::Candidate> discoveredFiles{};
    std::map<RawPath, LocationMeasurement> leftoverMeasurements{};
    std::vector<RecoveryEstimator::Candidate> recoveryCandidates{};

    bool operator==(const ScanBasis&) const = default;
};

} // namespace brevanto::SystemDataInspector
