#include "StorageIndex/FindQuery.h"

#include "StorageIndex/FindScope.h"
#include "StorageIndex/FindStatement.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"

#include <algorithm>
#include <climits>
#include <sqlite3.h>

namespace brevanto {

namespace {

/// What a row met by walking a folder's subtree costs, in rows read by the pass.
constexpr int64_t walkedRowCost = 10;

/// How many rows in order a page after a row reads for each it returns, before their
/// scope is checked; when fewer than the page are in scope, the page is read in a pass.
constexpr int64_t sortedRowsPerRow = 4;

} // namespace

/// The sort terms of one row, copied out of the statement that read them (no statement
/// may be running while the find installs its scope).
struct FindQuery::RowTerms {
    std::vector<sqlite3_value*> values;

    RowTerms() = default;
    RowTerms(const RowTerms&) = delete;
    RowTerms& operator=(const RowTerms&) = delete;
    ~RowTerms() {
        for (sqlite3_value* value : values)
            sqlite3_value_free(value);
    }
};

std::expected<FindPage, IndexQueryError> FindQuery::find(int64_t scan, std::string_view query,
                                                         const FindFilter& filter, bool includeHidden,
                                                         const ChildOrder& order, int64_t limit,
                                                         int64_t offset,
                                                         const QueryCancellation& cancellation) const {
    return read(scan, query, filter, includeHidden, order, limit, offset, nullptr, cancellation);
}

std::expected<std::vector<FileNode>, IndexQueryError>
FindQuery::findAfter(int64_t scan, std::string_view query, const FindFilter& filter, bool includeHidden,
                     const ChildOrder& order, int64_t limit, int64_t after, int64_t offset,
                     const QueryCancellation& cancellation) const {
    if (limit < 1 || offset < 0)
        return std::vector<FileNode>{};
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    // The row's sort terms, read once and bound to the page's statement as they are.
    auto terms = connection_.prepare("SELECT " + order.termsSql() + " FROM nodes WHERE scan_id=?1 AND id=?2");
    if (!terms)
        return std::unexpected(queryFailure(terms.error(), cancellation));
    terms->bindInt64(1, scan);
    terms->bindInt64(2, after);
    auto found = terms->step();
    if (!found)
        return std::unexpected(queryFailure(found.error(), cancellation));
    RowTerms row;
    if (*found)
        for (int column = 0; column < sqlite3_column_count(terms->handle()); ++column) {
            row.values.push_back(sqlite3_value_dup(sqlite3_column_value(terms->handle(), column)));
            if (!row.values.back())
                return std::unexpected(IndexQueryError(SQLiteError{SQLITE_NOMEM, "out of memory"}));
        }
    terms->reset();
    // Gone since its page was read: only its place is left.
    auto page = read(scan, query, filter, includeHidden, order, limit, *found ? 0 : offset,
                     *found ? &row : nullptr, cancellation);
    if (!page)
        return std::unexpected(page.error());
    return std::move(page->nodes);
}

std::expected<FindPage, IndexQueryError> FindQuery::read(int64_t scan, std::string_view query,
                                                         const FindFilter& filter, bool includeHidden,
                                                         const ChildOrder& order, int64_t limit,
                                                         int64_t offset, const RowTerms* after,
                                                         const QueryCancellation& cancellation) const {
    if (limit < 1 || offset < 0)
        return FindPage{};
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    SQLiteCancellationScope interruptible(connection_, cancellation);
    auto failed = [&](const SQLiteError& error) {
        return std::unexpected(queryFailure(error, cancellation));
    };
    // The sort terms of the row a page comes after, from parameter `first` on.
    auto bindAfter = [&](SQLiteStatement& statement, int first) {
        if (after)
            for (size_t term = 0; term < after->values.size(); ++term)
                statement.bindValue(first + static_cast<int>(term), after->values[term]);
    };

    const std::string queryText(query);
    if (FindStatement::isAllFilesListing(includeHidden, queryText, filter)) {
        FindPage page;
        if (!after) {
            auto count = connection_.prepare(FindStatement::allFilesCount());
            if (!count)
                return failed(count.error());
            count->bindInt64(1, scan);
            auto counted = count->step();
            if (!counted)
                return failed(counted.error());
            page.count = *counted ? count->columnInt64(0) : 0;
        }
        auto statement = connection_.prepare(FindStatement::allFilesPage(order, after != nullptr));
        if (!statement)
            return failed(statement.error());
        statement->bindInt64(1, scan);
        statement->bindInt64(2, limit);
        statement->bindInt64(3, offset);
        bindAfter(*statement, 4);
        auto rows = collect(*statement);
        if (!rows)
            return failed(rows.error());
        page.nodes = std::move(*rows);
        return page;
    }

    std::vector<int64_t> leftOut;
    if (!filter.leftOut.empty()) {
        auto nodes = leftOutNodes(scan, filter.leftOut);
        if (!nodes)
            return failed(nodes.error());
        leftOut = std::move(*nodes);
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
    if (after && FindStatement::checksScopeAfterSort(includeHidden, filter)) {
        // Most rows after the last one only meet the sort; the scope settles the folders
        // of the few that come first, by looking them up.
        auto sorted = connection_.prepare(FindStatement::sortedMatches(filter, key, order, leftOut.size()));
        if (!sorted)
            return failed(sorted.error());
        const int64_t wanted = limit > INT64_MAX / sortedRowsPerRow ? limit : limit * sortedRowsPerRow;
        FindStatement::bindGeneral(*sorted, scan, key, filter, wanted, 0);
        FindStatement::bindLeftOut(*sorted, leftOut);
        bindAfter(*sorted, 12);
        auto rows = collect(*sorted);
        if (!rows)
            return failed(rows.error());
        scope.climbOnly();
        FindPage page;
        for (FileNode& row : *rows) {
            if (static_cast<int64_t>(page.nodes.size()) == limit)
                break;
            if (cancellation.isCancelled())
                return std::unexpected(IndexQueryError::cancelled());
            auto taken = scope.take(row.id, row.parentID, row.flags.rawValue, {},
                                    row.kind == NodeKind::directory, true);
            if (!taken)
                return failed(taken.error());
            if (*taken)
                page.nodes.push_back(std::move(row));
        }
        // Full, or every match after the row was among those read.
        if (static_cast<int64_t>(page.nodes.size()) == limit || static_cast<int64_t>(rows->size()) < wanted)
            return page;
    }
    auto statement = connection_.prepare(FindStatement::general(
        includeHidden, filter, key, order, walksFolder, after != nullptr, leftOut.size()));
    if (!statement)
        return failed(statement.error());
    FindStatement::bindGeneral(*statement, scan, key, filter, limit, offset);
    FindStatement::bindLeftOut(*statement, leftOut);
    if (walksFolder)
        statement->bindInt64(11, filter.folderID);
    bindAfter(*statement, 12);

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
    // A page past the last match counts none, as the count arrives with the rows. A page
    // after a row is not counted.
    page.count = page.nodes.empty() || after ? 0 : scope.taken();
    return page;
}

std::expected<std::vector<int64_t>, SQLiteError>
FindQuery::leftOutNodes(int64_t scan, const std::vector<RawPath>& paths) const {
    IndexTreeQueries tree(connection_);
    std::vector<int64_t> ids;
    for (const RawPath& path : paths) {
        auto found = tree.node(scan, path);
        if (!found)
            return std::unexpected(found.error());
        if (!*found)
            continue;
        if ((*found)->kind != NodeKind::directory) {
            ids.push_back((*found)->id);
            continue;
        }
        // The folder and the folders below it: the parents of everything left out.
        auto folders =
            connection_.prepare("WITH RECURSIVE below(id) AS (\n"
                                "    SELECT ?2\n"
                                "    UNION\n"
                                "    SELECT n.id FROM nodes n INDEXED BY nodes_parent JOIN below b ON "
                                "n.scan_id = ?1 AND n.parent_id = b.id AND n.kind = 2\n"
                                ")\n"
                                "SELECT id FROM below");
        if (!folders)
            return std::unexpected(folders.error());
        folders->bindInt64(1, scan);
        folders->bindInt64(2, (*found)->id);
        while (true) {
            auto row = folders->step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            ids.push_back(folders->columnInt64(0));
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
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
