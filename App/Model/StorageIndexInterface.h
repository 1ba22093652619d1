#pragma once
// The scan index as the application reaches it: every call the models make of it, each
// answered by a future that is finished on the GUI thread (StorageIndexAdapter runs the
// index's blocking calls on the application's pool). Tests put a fake in its place that
// fails a call or holds it until the test lets it go.

#include "Scanner/ScanCancellation.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/IndexError.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/OverviewRecords.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteError.h"
#include "StorageIndex/ScanRecommendations.h"
#include "StorageIndex/StorageIndex.h"

#include <QFuture>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// The sink that stores one scan, and the failure that stopped it.
class ScanWriter : public ScanSink {
public:
    /// The text of the failure that stopped the writer, after every batch given before
    /// the call; absent when none did.
    virtual std::optional<std::string> writeFailure() = 0;
};

class StorageIndexInterface {
public:
    template <class T>
    using Result = std::expected<T, SQLiteError>;
    template <class T>
    using QueryResult = std::expected<T, IndexQueryError>;
    using NodeList = std::vector<FileNode>;
    /// Polled by the long reads; shared with whoever may cancel them.
    using Cancellation = std::shared_ptr<const ScanCancellation>;

    virtual ~StorageIndexInterface() = default;

    /// Where the index file was opened.
    virtual RawPath url() const = 0;

    virtual QFuture<Result<int64_t>> beginScan(const ScanOptions& options,
                                               const std::optional<Volume>& volume) = 0;
    /// One page of a node's stored children, hidden ones included: at most `limit`,
    /// after the first `offset`, largest first by `metric` with the index's tie-breaks.
    virtual QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, SizeMetric metric,
                                               int64_t limit, int64_t offset) = 0;
    /// The bytes of clone duplicates, summed onto their depth-1 ancestors.
    virtual QFuture<Result<std::unordered_map<int64_t, int64_t>>> cloneDuplicateBytes(int64_t scanID) = 0;
    virtual QFuture<std::expected<ScanCoverage, IndexFailure>> coverage(int64_t scanID,
                                                                        int64_t sampleLimit) = 0;
    virtual QFuture<QueryResult<std::vector<FileTypeTotal>>>
    fileTypeTotals(int64_t scanID, Cancellation cancellation = {}) = 0;
    virtual QFuture<Result<std::vector<CoverageIssue>>>
    issues(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit) = 0;
    virtual QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) = 0;
    virtual QFuture<Result<std::optional<ScanSession>>> latestScan(std::vector<ScanRoot> roots) = 0;
    virtual QFuture<Result<std::optional<StorageSnapshot>>> makeSnapshot(int64_t scanID, std::string title,
                                                                         StorageSnapshot::Source source,
                                                                         int maxDepth,
                                                                         int64_t maxEntries) = 0;
    /// Synchronous and callable from any thread: a writer on a connection of its own.
    virtual Result<std::shared_ptr<ScanWriter>>
    makeWriter(int64_t scanID, IndexSpacePolicy space, std::function<void(const std::string&)> onFailure) = 0;
    virtual QFuture<Result<int64_t>> markInterruptedScans() = 0;
    virtual QFuture<Result<std::optional<FileNode>>> node(int64_t scanID, RawPath path) = 0;
    virtual QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) = 0;
    /// The paths of many nodes in one call, in the order of `nodeIDs`; absent for a node
    /// that is gone or has lost an ancestor.
    virtual QFuture<Result<std::vector<std::optional<RawPath>>>> paths(int64_t scanID,
                                                                       std::vector<int64_t> nodeIDs) = 0;
    virtual QFuture<Result<IndexMaintenance>> pruneScans(int64_t keepingLatest) = 0;
    /// Files at or below a path of `leftOut` are never large files.
    virtual QFuture<Result<std::vector<QuickWin>>>
    quickWins(int64_t scanID, RawPath home, int64_t largeFileBytes, std::vector<RawPath> leftOut) = 0;
    virtual QFuture<QueryResult<std::vector<ScanRecommendation>>>
    recommendations(int64_t scanID, RawPath home, Cancellation cancellation = {}) = 0;
    virtual QFuture<Result<IndexMaintenance>> resetIndex() = 0;
    virtual QFuture<Result<NodeList>> rootNodes(int64_t scanID) = 0;
    virtual QFuture<Result<std::optional<ScanSession>>> scan(int64_t scanID) = 0;
    /// The newest stored scans, at most `limit`.
    virtual QFuture<Result<std::vector<ScanSession>>> scans(int64_t limit) = 0;
};

/// Opens the scan index: the seam of start-up.
class StorageIndexOpener {
public:
    using Opened = std::expected<std::shared_ptr<StorageIndexInterface>, IndexFailure>;

    virtual ~StorageIndexOpener() = default;

    /// "$XDG_DATA_HOME/Brevanto/Index/index.sqlite".
    virtual std::expected<RawPath, IndexError> defaultURL() const = 0;
    /// Creates the folder, opens and migrates the index at `url`.
    virtual QFuture<Opened> open(RawPath url) = 0;
};

} // namespace brevanto
