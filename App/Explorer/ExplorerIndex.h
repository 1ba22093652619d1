#pragma once
// The reads the explorer makes of the scan index, each answered by a future that is
// finished on the GUI thread. The application's implementation (StorageExplorerIndex)
// runs each read as a job on the application's pool over the index's own connection;
// tests use a fake that holds, reorders and fails answers.
//
// The reads that can take long (a page of a huge folder, a search, the parent folders of
// a page of results, the largest files, the age histogram) take a cancellation: once it
// is set, the job gives the index up at its next check and its answer is not wanted.

#include "Scanner/ScanCancellation.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/FindFilter.h"
#include "StorageIndex/FindQuery.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/OverviewRecords.h"
#include "StorageIndex/QueryCancellation.h"

#include <QFuture>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

class ExplorerIndex {
public:
    template <class T>
    using Result = std::expected<T, IndexQueryError>;
    using NodeList = std::vector<FileNode>;
    using Cancellation = std::shared_ptr<const ScanCancellation>;

    virtual ~ExplorerIndex() = default;

    /// The nodes without a parent, by identifier.
    virtual QFuture<Result<NodeList>> rootNodes(int64_t scanID) = 0;
    /// From the root down to the node itself; empty when the node is not in the scan.
    virtual QFuture<Result<NodeList>> ancestors(int64_t scanID, int64_t nodeID) = 0;
    /// The node's absolute path; absent when the node or its chain is missing.
    virtual QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) = 0;
    virtual QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, ChildOrder order,
                                               bool includeHidden, int64_t limit, int64_t offset,
                                               Cancellation cancellation) = 0;
    virtual QFuture<Result<int64_t>> childCount(int64_t scanID, int64_t parentID, bool includeHidden) = 0;
    virtual QFuture<Result<HiddenChildrenTotal>> hiddenChildrenTotal(int64_t scanID, int64_t parentID) = 0;
    /// For each parent with children, its largest ones by `metric`.
    virtual QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) = 0;
    virtual QFuture<Result<FindPage>> find(int64_t scanID, std::string query, FindFilter filter,
                                           bool includeHidden, ChildOrder order, int64_t limit,
                                           int64_t offset, Cancellation cancellation) = 0;
    /// The page of matches that follow the match `after` (the last row of the page before),
    /// uncounted; the page `offset` matches in when the scan no longer holds that row.
    virtual QFuture<Result<NodeList>> findAfter(int64_t scanID, std::string query, FindFilter filter,
                                                bool includeHidden, ChildOrder order, int64_t limit,
                                                int64_t after, int64_t offset, Cancellation cancellation) = 0;
    /// The display path of each row's parent folder, by row id; never fails.
    virtual QFuture<std::unordered_map<int64_t, std::string>> parentLocations(int64_t scanID, NodeList rows,
                                                                              Cancellation cancellation) = 0;
    virtual QFuture<Result<NodeList>> largestFiles(int64_t scanID, SizeMetric metric, bool includeHidden,
                                                   int64_t limit, Cancellation cancellation) = 0;
    /// Folders other than the roots, largest allocated first.
    virtual QFuture<Result<NodeList>> largestDirectories(int64_t scanID, int64_t limit, int64_t offset) = 0;
    /// Of the whole scan when `under` is absent, else of that folder's subtree.
    virtual QFuture<Result<AgeHistogram>> ageHistogram(int64_t scanID, std::optional<int64_t> under, Date now,
                                                       AgeHistogram::Calendar calendar,
                                                       Cancellation cancellation) = 0;
    virtual QFuture<Result<NodeList>> largeUntouchedFiles(int64_t scanID, Date olderThan,
                                                          int64_t minimumBytes, int64_t limit) = 0;
};

} // namespace brevanto
