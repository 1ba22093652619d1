#pragma once
// Find over one stored scan: by name or by path, narrowed by a FindFilter, optionally
// without hidden items, in a child order, one page at a time with the count of all
// matches, or read on from the last row of the page before without counting; and the
// parent folders of a page of results for a flat list.

#include "StorageDomain/FileNode.h"
#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/FindFilter.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// One page of find results and the number of all matches.
struct FindPage {
    std::vector<FileNode> nodes;
    int64_t count = 0;

    bool operator==(const FindPage&) const = default;
};

class FindQuery {
public:
    explicit FindQuery(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// An empty query matches everything. A limit below 1 or a negative offset gives an
    /// empty page without touching the database.
    std::expected<FindPage, IndexQueryError> find(int64_t scan, std::string_view query,
                                                  const FindFilter& filter, bool includeHidden,
                                                  const ChildOrder& order, int64_t limit, int64_t offset,
                                                  const QueryCancellation& cancellation = {}) const;

    /// The page of matches that follow the match `after` (the last row of the page before)
    /// in `order`, read without the matches before it and without counting; when the
    /// scan no longer holds that row, the page `offset` matches in. A limit below 1 or a
    /// negative offset gives an empty page without touching the database.
    std::expected<std::vector<FileNode>, IndexQueryError>
    findAfter(int64_t scan, std::string_view query, const FindFilter& filter, bool includeHidden,
              const ChildOrder& order, int64_t limit, int64_t after, int64_t offset,
              const QueryCancellation& cancellation = {}) const;

    /// The display text of each row's parent folder path, by row id. Rows without a
    /// parent, or whose parent path cannot be read, have no entry; a cancellation cuts
    /// the result short. Never fails.
    std::unordered_map<int64_t, std::string>
    parentLocations(int64_t scan, std::span<const FileNode> rows,
                    const QueryCancellation& cancellation = {}) const;

private:
    struct RowTerms;
    /// A page `offset` matches in, counted, or right after the row of the sort terms
    /// `after`, not counted.
    std::expected<FindPage, IndexQueryError> read(int64_t scan, std::string_view query,
                                                  const FindFilter& filter, bool includeHidden,
                                                  const ChildOrder& order, int64_t limit, int64_t offset,
                                                  const RowTerms* after,
                                                  const QueryCancellation& cancellation) const;

    /// The identifiers of the nodes at `paths` and of every folder below them.
    std::expected<std::vector<int64_t>, SQLiteError> leftOutNodes(int64_t scan,
                                                                  const std::vector<RawPath>& paths) const;

    const SQLiteConnection& connection_;
};

} // namespace brevanto
