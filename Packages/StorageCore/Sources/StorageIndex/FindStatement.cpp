#include "StorageIndex/FindStatement.h"

#include "StorageIndex/FindScope.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/Schema.h"

namespace brevanto::FindStatement {

bool isAllFilesListing(bool includeHidden, const std::string& query, const FindFilter& filter) {
    FindFilter filesOnly;
    filesOnly.kind = NodeKind::file;
    return includeHidden && query.empty() && filter == filesOnly;
}

std::string allFilesCount() {
    return "SELECT count(*) FROM nodes WHERE scan_id=? AND kind=1";
}

std::string allFilesPage(const ChildOrder& order) {
    return "SELECT " + std::string(Schema::nodeColumns) + " FROM nodes WHERE scan_id=? AND kind=1 ORDER BY " +
           order.sql() + " LIMIT ? OFFSET ?";
}

bool walksTree(bool includeHidden, const FindFilter& filter) {
    return !includeHidden || filter.path || filter.folderID.has_value();
}

std::string general(bool includeHidden, const FindFilter& filter, const ChildOrder& order, bool walksFolder) {
    std::string text;
    std::string source = "nodes";
    if (walksFolder) {
        // Only the folder's subtree can hold a match; a hidden node below it never does
        // when hidden items are left out, nor anything below that.
        text = "WITH RECURSIVE subtree(nid,level) AS (\n"
               "    SELECT id, 0 FROM nodes WHERE scan_id=?1 AND id=?11\n"
               "    UNION ALL SELECT n.id, subtree.level+1 FROM subtree CROSS JOIN nodes n INDEXED BY "
               "nodes_parent\n"
               "    ON n.parent_id=subtree.nid AND n.scan_id=?1 " +
               std::string(includeHidden ? "" : "AND (n.flags & 1024) = 0 ") +
               "AND n.id!=?11 WHERE subtree.level<" + std::to_string(NodeQueryText::maxTreeDepth) + "\n)\n";
        source = "subtree CROSS JOIN nodes ON scan_id=?1 AND id=subtree.nid";
    }
    const std::string match =
        std::string(filter.path ? "" : "instr(search_key,?2)>0 AND ") +
        "(?3='' OR (kind=1 AND substr(search_key,-length(?3))=?3))\n"
        "AND (?4 IS NULL OR kind=?4)\n"
        "AND (?5 IS NULL OR allocated_bytes>=?5) AND (?6 IS NULL OR allocated_bytes<=?6)\n"
        "AND (?7 IS NULL OR mtime>=?7) AND (?8 IS NULL OR mtime<?8)";
    const std::string scope = std::string(FindScope::function) + "(id,parent_id,flags," +
                              (filter.path ? "search_key" : "NULL") + ",kind=2,";
    // CASE puts a row to the scope only when it matches everything else (the scope then
    // counts exactly the rows the statement returns before its limit), and every other
    // folder as well when the rows' place in the tree matters.
    text += "SELECT " + std::string(Schema::nodeColumns) + " FROM " + source +
            " WHERE scan_id=?1\nAND CASE WHEN " + match + "\nTHEN " + scope + "1)" +
            (walksTree(includeHidden, filter) ? " WHEN kind=2 THEN " + scope + "0)" : std::string()) +
            " ELSE 0 END\nORDER BY " + order.sql() + " LIMIT ?9 OFFSET ?10";
    return text;
}

void bindGeneral(SQLiteStatement& statement, int64_t scan, std::string_view key, const FindFilter& filter,
                 int64_t limit, int64_t offset) {
    statement.bindInt64(1, scan);
    statement.bindText(2, key);
    statement.bindText(3, NodeQueryText::normalisedSuffix(filter.suffix));
    if (filter.kind)
        statement.bindInt64(4, static_cast<int64_t>(rawValue(*filter.kind)));
    else
        statement.bindNull(4);
    statement.bindInt64(5, filter.minimum);
    statement.bindInt64(6, filter.maximum);
    statement.bindDouble(7, filter.since ? std::optional(filter.since->secondsSince1970) : std::nullopt);
    statement.bindDouble(8, filter.until ? std::optional(filter.until->secondsSince1970) : std::nullopt);
    statement.bindInt64(9, limit);
    statement.bindInt64(10, offset);
}

} // namespace brevanto::FindStatement
