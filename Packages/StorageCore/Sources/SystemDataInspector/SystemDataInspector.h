#pragma once
// One System Data pass: every fact the explanation of System Data needs, gathered in a
// fixed order through the platform's facilities and the stored scan, then built into
// one report. Only reads; what cannot be read becomes an absent figure or a problem
// text. A cancelled pass still returns a whole report of what it gathered.

#include "Scanner/PhysicalExtentProbe.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataInspector/ScanBasis.h"
#include "SystemDataInspector/SystemDataInputs.h"
#include "SystemDataInspector/SystemDataPlatform.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto::SystemDataInspector {

/// Leftovers of removed applications measured per pass, the first in snapshot order.
inline constexpr std::size_t leftoverMeasureLimit = 500;
/// Items discovery may add beyond the catalogue.
inline constexpr std::int64_t discoveryLimit = 60;
/// The block size extents are counted in until a file's own is known.
inline constexpr std::int64_t extentBlockSize = 4096;

inline constexpr std::string_view swapProblem = "Swap usage could not be read.";

struct Options {
    /// Adds the lsof listing and the extent analysis.
    bool advanced = false;
    /// Files whose physical extents an advanced pass maps, in this order.
    std::vector<RawPath> extentCandidates{};
    PhysicalExtentProbe::Limits extentLimits{};
    /// What the caller knows to run (on Linux lower-case executable names).
    std::optional<std::set<std::string>> runningBundleIdentifiers{};
    std::optional<AppleStorageObservation> appleObservation{};
    bool includeApplicationInventory = true;
    bool includeProtectedVolumeContents = true;
    /// Leaves out the protected-volume walk and the ownership read, whatever the two
    /// switches above say.
    bool quick = false;
    std::vector<CleanupRule> cleanupRules{};
    /// The caller's evaluation of the cleanup rules; its findings become extra candidates.
    std::function<std::vector<CleanupRuleResult>()> evaluateRules{};
};

/// The stored scan's measurement of one path; absent when the scan does not hold it.
using Measure = std::function<std::optional<LocationMeasurement>(const RawPath&)>;

/// The blocks each file holds on its own and all of them together, each block once.
/// Stops before the next file once the token is cancelled.
ExtentAnalysisSummary extentAnalysis(const std::vector<RawPath>& candidates,
                                     const PhysicalExtentProbe::Limits& limits,
                                     const ScanCancellation* cancellation);
/// The same through another way of measuring one file (a fake mapper in tests).
using ExtentMeasurer = std::function<ExtentMeasurement(const RawPath&, const PhysicalExtentProbe::Limits&,
                                                       const ScanCancellation*)>;
ExtentAnalysisSummary extentAnalysis(const std::vector<RawPath>& candidates,
                                     const PhysicalExtentProbe::Limits& limits,
                                     const ScanCancellation* cancellation, const ExtentMeasurer& measurer);

/// The gap paths of a list of issues: the places a scan meant to measure and could not.
std::vector<RawPath> gapPaths(const std::vector<CoverageIssue>& issues);

/// One pass's inspector: made, used once and dropped; it keeps nothing between passes.
struct Inspector {
    RawPath home;
    std::shared_ptr<const SystemDataPlatform> platform = SystemDataPlatform::current();

    /// Every fact of the pass, in the order it gathers them. `measure` is asked one path
    /// at a time, and only with a basis.
    SystemDataInputs inputs(const std::optional<ScanBasis>& basis, const Options& options,
                            const ScanCancellation* cancellation, const Measure& measure) const;
    /// The report of `inputs`.
    SystemDataReport collect(const std::optional<ScanBasis>& basis, const Options& options,
                             const ScanCancellation* cancellation, const Measure& measure) const;
};

} // namespace brevanto::SystemDataInspector
