#pragma once
// The reads of the System Data explanation and the largest-items view: the largest
// folders of a scan, a page of a folder's children largest first, and the largest nodes
// of one kind anywhere below a set of folders (cancellable, as it can be long).

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace brevanto {

class SystemDataIndexQueries {
public:
    using NodeList = std::vector<FileNode>;

    explicit SystemDataIndexQueries(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// Folders other than the scan's roots, largest allocated first, ties by identifier.
    std::expected<NodeList, SQLiteError> largestDirectories(int64_t scan, int64_t limit,
                                                            int64_t offset) const;
    /// One page of the parent's children in the largest-first child order.
    std::expected<NodeList, SQLiteError> largestChildrenPage(int64_t scan, int64_t parent, bool includeHidden,
                                                             int64_t limit, int64_t offset) const;
    /// Nodes of `kind` anywhere below the folders at `roots` (the roots themselves left
    /// out), largest allocated first, at most `limit`.
    std::expected<NodeList, IndexQueryError> descendants(int64_t scan, std::span<const RawPath> roots,
                                                         NodeKind kind, int64_t limit,
                                                         const QueryCancellation& cancellation = {}) const;

private:
    const SQLiteConnection& connection_;
};

} // namespace brevanto
