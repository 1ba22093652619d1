#pragma once
// Reading one stored scan as a tree: its roots, a node by identifier or by path, the
// children of a folder in any child order and page, child counts, the largest children
// of many folders at once, hidden-children totals, ancestors and paths, the largest
// files and name search. Every operation only reads, on the index's connection, and is
// run by the index one call at a time. The operations that can read a large part of a
// scan (a page of a huge folder, the largest files, search) take a cancellation, so that
// a request that is no longer wanted gives the connection back at once.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// The hidden children of one folder: how many, and their measurements summed.
struct HiddenChildrenTotal {
    int64_t count = 0;
    StorageMeasurement measurement;

    bool operator==(const HiddenChildrenTotal&) const = default;
};

class IndexTreeQueries {
public:
    template <class T>
    using Result = std::expected<T, SQLiteError>;
    /// The result of an operation that can be cancelled.
    template <class T>
    using CancellableResult = std::expected<T, IndexQueryError>;
    using NodeList = std::vector<FileNode>;

    /// How many parents one `largestChildren` statement asks for at most.
    static constexpr size_t largestChildrenChunk = 500;
    /// From this offset on a page of children counts the folder first, and a page past
    /// its middle is read from the far end.
    static constexpr int64_t reverseFromOffset = 1'000;

    explicit IndexTreeQueries(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// The nodes without a parent, by identifier.
    Result<NodeList> rootNodes(int64_t scan) const;
    Result<std::optional<FileNode>> node(int64_t scan, int64_t id) const;
    /// One page of children, largest first by `metric`, hidden ones included.
    Result<NodeList> children(int64_t scan, int64_t parent, SizeMetric metric, int64_t limit,
                              int64_t offset) const;
    /// One page of children in `order`; without `includeHidden` only the children's own
    /// hidden flag is looked at.
    CancellableResult<NodeList> children(int64_t scan, int64_t parent, const ChildOrder& order,
                                         bool includeHidden, int64_t limit, int64_t offset,
                                         const QueryCancellation& cancellation = {}) const;
    Result<int64_t> childCount(int64_t scan, int64_t parent, bool includeHidden) const;
    /// For each parent with (visible) children, at most `limitPerParent` of them, largest
    /// first, then by raw name and identifier.
    Result<std::unordered_map<int64_t, NodeList>> largestChildren(int64_t scan,
                                                                  std::span<const int64_t> parents,
                                                                  SizeMetric metric, bool includeHidden,
                                                                  int64_t limitPerParent) const;
    /// For each depth-1 node, the allocated bytes of the clone duplicates in its subtree.
    Result<std::unordered_map<int64_t, int64_t>> cloneDuplicateBytes(int64_t scan) const;
    Result<HiddenChildrenTotal> hiddenChildrenTotal(int64_t scan, int64_t parent) const;
    /// The nodes from the root down to the node itself; empty when the node is missing.
    Result<NodeList> ancestors(int64_t scan, int64_t id) const;
    /// The node at a full raw path, found below the innermost root that holds the path.
    Result<std::optional<FileNode>> node(int64_t scan, const RawPath& path) const;
    /// The node's full raw path; absent when the node or one of its ancestors is missing.
    Result<std::optional<RawPath>> path(int64_t scan, int64_t id) const;
    CancellableResult<NodeList> largestFiles(int64_t scan, SizeMetric metric, bool includeHidden,
                                             int64_t limit, const QueryCancellation& cancellation = {}) const;
    /// Nodes whose search key contains the folded query (taken literally), largest
    /// allocated first.
    CancellableResult<NodeList> search(int64_t scan, std::string_view query, bool includeHidden,
                                       int64_t limit, const QueryCancellation& cancellation = {}) const;
    /// Nodes matching `filter` (a fixed SQL condition with `bindings` as its text
    /// parameters), largest first by `orderColumn`. Without `includeHidden`, nodes with a
    /// hidden flag on themselves or on a folder between them and their root are left out.
    CancellableResult<NodeList> orderedNodes(int64_t scan, std::string_view filter,
                                             const std::vector<std::string>& bindings,
                                             std::string_view orderColumn, bool includeHidden, int64_t limit,
                                             const QueryCancellation& cancellation = {}) const;

private:
    const SQLiteConnection& connection_;
};

} // namespace brevanto
