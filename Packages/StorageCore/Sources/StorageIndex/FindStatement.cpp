#include "StorageIndex/FindStatement.h"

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

std::string general(bool includeHidden, const FindFilter& filter, const ChildOrder& order) {
    const bool tree = walksTree(includeHidden, filter);
    std::string text;
    if (tree) {
        // Only a name search over everything, hidden rows included, may start at the
        // folder itself; the other shapes start at the roots and mark the folder's
        // subtree through `inside`, so that hidden folders above it are honoured.
        const bool fromFolder = includeHidden && !filter.path;
        const std::string anchor = fromFolder ? "id=?11" : "parent_id IS NULL";
        const std::string full = filter.path ? "tree.full || '/' || n.search_key" : "''";
        const std::string hidden = includeHidden ? "" : "AND (n.flags & 1024) = 0 ";
        // `level` stops the walk at the depth bound; leaving out the starting folder
        // keeps a damaged parent cycle through it from being walked again. Roots have
        // no parent, so a walk from the roots can never enter a cycle.
        const std::string noReentry = fromFolder ? "AND n.id!=?11 " : "";
        text =
            "WITH RECURSIVE tree(nid,full,inside,level) AS (\n"
            "    SELECT id, rtrim(search_key,'/'), ?11 IS NULL OR id=?11, 0 FROM nodes WHERE scan_id=?1 "
            "AND " +
            anchor + "\n    UNION ALL SELECT n.id, " + full +
            ", tree.inside OR n.id=?11, tree.level+1 FROM tree CROSS JOIN nodes n INDEXED BY nodes_parent\n"
            "    ON n.parent_id=tree.nid AND n.scan_id=?1 " +
            hidden + noReentry + "WHERE tree.level<" + std::to_string(NodeQueryText::maxTreeDepth) + "\n)";
    }
    const std::string source = tree ? "tree CROSS JOIN nodes ON id=tree.nid AND tree.inside" : "nodes";
    const std::string target = filter.path ? "tree.full" : "search_key";
    text += "\nSELECT " + std::string(Schema::nodeColumns) + ",count(*) OVER () FROM " + source +
            " WHERE scan_id=?1\nAND instr(" + target +
            ",?2)>0 AND (?3='' OR (kind=1 AND substr(search_key,-length(?3))=?3))\n"
            "AND (?4 IS NULL OR kind=?4)\n"
            "AND (?5 IS NULL OR allocated_bytes>=?5) AND (?6 IS NULL OR allocated_bytes<=?6)\n"
            "AND (?7 IS NULL OR mtime>=?7) AND (?8 IS NULL OR mtime<?8)\n"
            "ORDER BY " +
            order.sql() + " LIMIT ?9 OFFSET ?10";
    return text;
}

} // namespace brevanto::FindStatement
