#include "StorageIndex/FindQuery.h"

#include "StorageIndex/FindScope.h"
#include "StorageIndex/FindStatement.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"

namespace brevanto {

namespace {

/// What a row met by walking a folder's subtree costs, in rows read by the pass.
constexpr int64_t walkedRowCost = 10;

} // namespace

std::expected<FindPage, IndexQueryError> FindQuery::find(int64_t scan, std::string_view query,
                                                         const FindFilter& filter, bool includeHidden,
                                                         const ChildOrder& order, int64_t limit,
                                                         int64_t offset,
                                                         const QueryCancellation& cancellation) const {
    if (limit < 1 || offset < 0)
        return FindPage{};
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    SQLiteCancellationScope interruptible(connection_, cancellation);
    auto failed = [&](const SQLiteError& error) {
        return std::unexpected(queryFailure(error, cancellation));
    };

    const std::string queryText(query);
    if (FindStatement::isAllFilesListing(includeHidden, queryText, filter)) {
        auto count = connection_.prepare(FindStatement::allFilesCount());
        if (!count)
            return failed(count.error());
        count->bindInt64(1, scan);
        auto counted = count->step();
        if (!counted)
            return failed(counted.error());
        FindPage page;
        page.count = *counted ? count->columnInt64(0) : 0;
        auto statement = connection_.prepare(FindStatement::allFilesPage(order));
        if (!statement)
            return failed(statement.error());
        statement->bindInt64(1, scan);
        statement->bindInt64(2, limit);
        statement->bindInt64(3, offset);
        auto rows = collect(*statement);
        if (!rows)
            return failed(rows.error());
        page.nodes = std::move(*rows);
        return page;
    }

    const std::string key = DisplayName::searchKey(query);
    // Only a name search with hidden items included may start at the folder itself;
    // the other walks start at the roots and mark the folder's subtree, so that hidden
    // folders above it are honoured.
    FindScope::Anchor anchor = !FindStatement::walksTree(includeHidden, filter) ? FindScope::Anchor::none
                               : includeHidden && !filter.path                  ? FindScope::Anchor::folder
                                                                                : FindScope::Anchor::roots;
    FindScope scope(connection_, scan, anchor, includeHidden, filter.folderID, filter.path, key);
    if (auto installed = scope.install(); !installed)
        return failed(installed.error());
    // A folder's subtree is walked rather than the whole scan read when it holds a small
    // part of the scan: a row met by the walk costs about ten read in the pass.
    bool walksFolder = false;
    if (filter.folderID) {
        auto sizes = connection_.prepare(
            "SELECT parent_id IS NOT NULL, descendant_count, (SELECT coalesce(sum(descendant_count + 1), 0) "
            "FROM nodes INDEXED BY nodes_parent WHERE scan_id=?1 AND parent_id IS NULL) FROM nodes WHERE "
            "scan_id=?1 AND id=?2");
        if (!sizes)
            return failed(sizes.error());
        sizes->bindInt64(1, scan);
        sizes->bindInt64(2, *filter.folderID);
        auto found = sizes->step();
        if (!found)
            return failed(found.error());
        walksFolder = !*found || (sizes->columnInt64(0) != 0 &&
                                  sizes->columnInt64(1) < sizes->columnInt64(2) / walkedRowCost);
    }
    auto statement = connection_.prepare(FindStatement::general(includeHidden, filter, order, walksFolder));
    if (!statement)
        return failed(statement.error());
    FindStatement::bindGeneral(*statement, scan, key, filter, limit, offset);
    if (walksFolder)
        statement->bindInt64(11, filter.folderID);

    FindPage page;
    while (true) {
        auto row = statement->step();
        if (!row) {
            // A look-up inside the pass failed first; the step only reports its code.
            if (scope.failure() && !cancellation.isCancelled())
                return failed(*scope.failure());
            return failed(row.error());
        }
        if (!*row)
            break;
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        page.nodes.push_back(nodeFromRow(*statement));
    }
    // The pass is over once the last row is out: every match has been put to the scope.
    // A page past the last match counts none, as the count arrives with the rows.
    page.count = page.nodes.empty() ? 0 : scope.taken();
    return page;
}

std::unordered_map<int64_t, std::string>
FindQuery::parentLocations(int64_t scan, std::span<const FileNode> rows,
                           const QueryCancellation& cancellation) const {
    IndexTreeQueries tree(connection_);
    std::unordered_map<int64_t, std::string> cache;
    std::unordered_map<int64_t, std::string> result;
    for (const auto& row : rows) {
        if (cancellation.isCancelled())
            break;
        if (!row.parentID)
            continue;
        auto cached = cache.find(*row.parentID);
        if (cached == cache.end()) {
            if (auto path = tree.path(scan, *row.parentID); path && *path)
                cached = cache.emplace(*row.parentID, (*path)->displayString()).first;
        }
        if (cached != cache.end())
            result[row.id] = cached->second;
        else
            result.erase(row.id);
    }
    return result;
}

} // namespace brevanto
