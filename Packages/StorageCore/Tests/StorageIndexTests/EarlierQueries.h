/*
 * Builds each answer as one SQL statement over the nodes table and returns either the rows or the
 * SQLite error. Find works in two steps: one function writes the text, another binds its values
 * and reads the page, and both must agree on whether the tree is walked. The child and candidate
 * queries prepare, bind and collect in one go. Every statement selects the shared node columns
 * first, which the row reader relies on.
 */
#pragma once
// The plain statements that find, the duplicate candidates and deep pages of children
// were answered with before they were made fast: the reference their answers are
// compared with (tests) and timed against (benchmarks).

#include "StorageIndex/FindQuery.h"
#include "StorageIndex/FindStatement.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/Schema.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace brevanto::earlier {

/// The find statement that walked the tree from its anchors before matching.
inline std::string walkingFind(bool includeHidden, const FindFilter& filter, const ChildOrder& order) {
    const bool tree = FindStatement::walksTree(includeHidden, filter);
    std::string text;
    if (tree) {
        // The walk may start at the folder itself only if nothing above it matters. A path filter
        // needs the names of all ancestors, and leaving out hidden rows needs the walk from the
        // root, because a hidden ancestor cuts off everything below it.
        const bool fromFolder = includeHidden && !filter.path;
        const std::string anchor = fromFolder ? "id=?11" : "parent_id IS NULL";
        // The root's trailing slash is trimmed, so "/" becomes an empty string and its child
        // "home" becomes "/home", not "//home".
        const std::string full = filter.path ? "tree.full || '/' || n.search_key" : "''";
        const std::string hiddenClause = includeHidden ? "" : "AND (n.flags & 1024) = 0 ";
        // Keeps a parent loop in the data from reaching the starting folder again; the level limit
        // ends any other loop.
        const std::string noReentry = fromFolder ? "AND n.id!=?11 " : "";
        // The inside column is true everywhere when ?11 is null. Otherwise it turns true at that
        // folder and passes down to its descendants, so rows walked only to get there are dropped
        // by the join below.
        text =
            "WITH RECURSIVE tree(nid,full,inside,level) AS (\n"
            "    SELECT id, rtrim(search_key,'/'), ?11 IS NULL OR id=?11, 0 FROM nodes WHERE scan_id=?1 "
            "AND " +
            anchor + "\n    UNION ALL SELECT n.id, " + full +
            ", tree.inside OR n.id=?11, tree.level+1 FROM tree CROSS JOIN nodes n INDEXED BY nodes_parent\n"
            "    ON n.parent_id=tree.nid AND n.scan_id=?1 " +
            hiddenClause + noReentry + "WHERE tree.level<" + std::to_string(NodeQueryText::maxTreeDepth) +
            "\n)";
    }
    const std::string source = tree ? "tree CROSS JOIN nodes ON id=tree.nid AND tree.inside" : "nodes";
    const std::string target = filter.path ? "tree.full" : "search_key";
    // The window count is taken before LIMIT, so every row carries the number of all matches. Size
    // bounds include both ends, while the date range includes its start and excludes its end.
    return text + "\nSELECT " + std::string(Schema::nodeColumns) + ",count(*) OVER () FROM " + source +
           " WHERE scan_id=?1\nAND instr(" + target +
           ",?2)>0 AND (?3='' OR (kind=1 AND substr(search_key,-length(?3))=?3))\n"
           "AND (?4 IS NULL OR kind=?4)\n"
           "AND (?5 IS NULL OR allocated_bytes>=?5) AND (?6 IS NULL OR allocated_bytes<=?6)\n"
           "AND (?7 IS NULL OR mtime>=?7) AND (?8 IS NULL OR mtime<?8)\n"
           "ORDER BY " +
           order.sql() + " LIMIT ?9 OFFSET ?10";
}

/// A find page by the walking statement; the listing of every file is not covered.
inline std::expected<FindPage, SQLiteError> find(const SQLiteConnection& connection, int64_t scan,
                                                 std::string_view query, const FindFilter& filter,
                                                 bool includeHidden, const ChildOrder& order, int64_t limit,
                                                 int64_t offset) {
    auto statement = connection.prepare(walkingFind(includeHidden, filter, order));
    if (!statement)
        return std::unexpected(statement.error());
    FindStatement::bindGeneral(*statement, scan, DisplayName::searchKey(query), filter, limit, offset);
    // Parameter 11 occurs only in the walking text, so it is bound under the same condition that
    // produced that text.
    if (FindStatement::walksTree(includeHidden, filter))
        statement->bindInt64(11, filter.folderID);
    FindPage page;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return page;
        // Columns count from zero, so 16 is the one right after the sixteen node columns; a column
        // added to that list moves it. A page past the last match has no row and leaves the count
        // unset.
        page.count = statement->columnInt64(16);
        page.nodes.push_back(nodeFromRow(*statement));
    }
}

/// A page of children read from the near end, every row before it sorted.
inline std::expected<std::vector<FileNode>, SQLiteError> children(const SQLiteConnection& connection,
                                                                  int64_t scan, int64_t parent,
                                                                  const ChildOrder& order, bool includeHidden,
                                                                  int64_t limit, int64_t offset) {
    // Plain question marks are numbered as they appear: scan, parent, limit, offset. A parameter
    // added to the hidden filter would shift the last two.
    auto statement =
        connection.prepare("SELECT " + std::string(Schema::nodeColumns) +
                           " FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id = ?\n" +
                           (includeHidden ? "" : std::string(NodeQueryText::hiddenFilter)) + "\nORDER BY " +
                           order.sql() + " LIMIT ? OFFSET ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, parent);
    statement->bindInt64(3, limit);
    statement->bindInt64(4, offset);
    return collect(*statement);
}

/// Every duplicate candidate in order, grouped by the library.
inline std::expected<std::vector<FileNode>, SQLiteError>
duplicateCandidates(const SQLiteConnection& connection, int64_t scan) {
    // The inner query finds the sizes that at least two singly linked files share: from 9, 9, 7, 0
    // and 0 it keeps only 9. The outer query repeats the kind and link tests, since a folder or a
    // linked file can have such a size too.
    auto statement = connection.prepare(
        "SELECT " + std::string(Schema::nodeColumns) +
        " FROM nodes\nWHERE scan_id=?1 AND kind=1 AND link_count=1 AND logical_bytes IN (\n"
        "  SELECT logical_bytes FROM nodes WHERE scan_id=?1 AND kind=1 AND link_count=1 AND "
        "logical_bytes>0\n  GROUP BY logical_bytes HAVING count(*)>1\n) ORDER BY logical_bytes DESC,id");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    return collect(*statement);
}

} // namespace brevanto::earlier
