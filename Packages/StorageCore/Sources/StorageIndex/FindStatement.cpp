#include "StorageIndex/FindStatement.h"

#include "StorageIndex/FindScope.h"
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

std::string general(const FindFilter& filter, const ChildOrder& order) {
    // CASE tests the scope only for rows that match everything else, in this order, so
    // the scope counts exactly the rows the statement returns before its limit.
    return "SELECT " + std::string(Schema::nodeColumns) + " FROM nodes WHERE scan_id=?1\nAND CASE WHEN " +
           (filter.path ? "" : "instr(search_key,?2)>0 AND ") +
           "(?3='' OR (kind=1 AND substr(search_key,-length(?3))=?3))\n"
           "AND (?4 IS NULL OR kind=?4)\n"
           "AND (?5 IS NULL OR allocated_bytes>=?5) AND (?6 IS NULL OR allocated_bytes<=?6)\n"
           "AND (?7 IS NULL OR mtime>=?7) AND (?8 IS NULL OR mtime<?8)\nTHEN " +
           std::string(FindScope::function) + "(id,parent_id,flags," + (filter.path ? "search_key" : "NULL") +
           ") ELSE 0 END\nORDER BY " + order.sql() + " LIMIT ?9 OFFSET ?10";
}

} // namespace brevanto::FindStatement
