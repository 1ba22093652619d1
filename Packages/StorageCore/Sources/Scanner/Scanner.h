#pragma once
// The entry points of scanning: a whole scan of a set of roots, and measuring again
// one folder that a scan could not measure.

#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto::Scanner {

/// Workers for an interactive scan: the processors this process may use, kept
/// within 2...8.
int defaultWorkerCount();

/// Scans the options' roots with a reader of the options' kind on a coordinator
/// thread of its own and `options.maxConcurrency` workers, streaming to `sink`.
/// Blocks until the scan has ended; cancel it by cancelling `cancellation` from any
/// thread. `progress` is called on the coordinator thread about every 0.2 seconds and
/// once more at the end. Never fails: trouble is in the summary.
ScanSummary scan(const ScanOptions& options, std::shared_ptr<ScanSink> sink, const MountTable& mountTable,
                 const FirmlinkMap& firmlinks, std::shared_ptr<ScanCancellation> cancellation,
                 std::function<void(const ScanProgress&)> progress = {});

/// Makes the reader of a retry's scan.
using RetryReaderFactory = std::function<std::shared_ptr<const DirectoryReading>()>;

/// Measures again the folder of one coverage issue and tells whether it can be
/// measured now; the nodes are thrown away. None when the issue does not qualify, the
/// folder still cannot be opened, or `cancellation` is set before the scan starts.
/// `makeReader` is called once the folder has been opened, just before its scan; the
/// bulk reader when absent.
std::optional<ScanSummary> retryFolder(const CoverageIssue& issue, const std::vector<RawPath>& exclusions,
                                       std::shared_ptr<ScanCancellation> cancellation = {},
                                       RetryReaderFactory makeReader = {});

} // namespace brevanto::Scanner
