#include "StorageIndex/FindStatement.h"

#include "StorageIndex/FindScope.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/Schema.h"

#include <algorithm>
#include <sqlite3.h>
#include <type_traits>
#include <vector>

namespace brevanto::FindStatement {

bool isAllFilesListing(bool includeHidden, const std::string& query, const FindFilter& filter) {
    FindFilter filesOnly;
    filesOnly.kind = NodeKind::file;
    return includeHidden && query.empty() && filter == filesOnly;
}

std::string allFilesCount() {
    return "SELECT count(*) FROM nodes WHERE scan_id=? AND kind=1";
}

namespace {

/// The term that keeps out the nodes left out and the children of the folders among them
/// (every folder below a left-out path is one of them).
std::string leftOutTerm(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i == 0 ? "?" : ",?") + std::to_string(leftOutFirstParameter + static_cast<int>(i));
    return "(id NOT IN (" + list + ") AND (parent_id IS NULL OR parent_id NOT IN (" + list + ")))";
}

/// The terms of the query and the filter in use (every row of a pass goes through them).
std::vector<std::string> matchTerms(const FindFilter& filter, std::string_view key, std::size_t leftOut) {
    std::vector<std::string> terms;
    if (!filter.path && !key.empty())
        terms.emplace_back("instr(search_key,?2)>0");
    if (!filter.suffix.empty())
        terms.emplace_back("(?3='' OR (kind=1 AND substr(search_key,-length(?3))=?3))");
    if (filter.kind)
        terms.emplace_back("kind=?4");
    if (filter.minimum)
        terms.emplace_back("allocated_bytes>=?5");
    if (filter.maximum)
        terms.emplace_back("allocated_bytes<=?6");
    if (filter.since)
        terms.emplace_back("mtime>=?7");
    if (filter.until)
        terms.emplace_back("mtime<?8");
    if (leftOut > 0)
        terms.push_back(leftOutTerm(leftOut));
    return terms;
}

/// The terms joined by AND ("1" for none).
std::string joined(const std::vector<std::string>& terms) {
    std::string text;
    for (const std::string& term : terms)
        text += (text.empty() ? "" : "\nAND ") + term;
    return text.empty() ? "1" : text;
}

/// The general pass: the walk's common table (or nothing) to come ahead of the SELECT,
/// and the source and WHERE clause to come after its columns.
struct Pass {
    std::string ahead;
    std::string body;
};

/// `continuing` is the condition a match has to meet too (empty for none), ahead of the
/// scope's test.
Pass generalPass(bool includeHidden, const FindFilter& filter, std::string_view key, bool walksFolder,
                 const std::string& continuing, std::size_t leftOut) {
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
    std::vector<std::string> terms = matchTerms(filter, key, leftOut);
    if (!continuing.empty())
        terms.push_back(continuing);
    const std::string match = joined(terms);
    const std::string scope = std::string(FindScope::function) + "(id,parent_id,flags," +
                              (filter.path ? "search_key" : "NULL") + ",kind=2,";
    // CASE puts a row to the scope only when it matches everything else (the scope then
    // counts exactly the rows the statement returns before its limit), and every other
    // folder as well when the rows' place in the tree matters.
    return {text,
            " FROM " + source + " WHERE scan_id=?1\nAND CASE WHEN " + match + "\nTHEN " + scope + "1)" +
                (walksTree(includeHidden, filter) ? " WHEN kind=2 THEN " + scope + "0)" : std::string()) +
                " ELSE 0 END"};
}

} // namespace

std::string allFilesPage(const ChildOrder& order, bool continues) {
    // A page after a row is one pass and a sort, never a read down the files' size index
    // (see `sortedMatches`): there the largest files come first, but a later page falls
    // in a run of equal sizes that is read whole.
    return "SELECT " + std::string(Schema::nodeColumns) + " FROM nodes WHERE scan_id=?1 AND " +
           (continues ? "kind+0=1 AND " + order.afterSql(4) : std::string("kind=1")) + " ORDER BY " +
           order.sql() + " LIMIT ?2 OFFSET ?3";
}

bool walksTree(bool includeHidden, const FindFilter& filter) {
    return !includeHidden || filter.path || filter.folderID.has_value();
}

std::string general(bool includeHidden, const FindFilter& filter, std::string_view key,
                    const ChildOrder& order, bool walksFolder, bool continues, std::size_t leftOut) {
    Pass pass = generalPass(includeHidden, filter, key, walksFolder,
                            continues ? order.afterSql(12) : std::string(), leftOut);
    return pass.ahead + "SELECT " + std::string(Schema::nodeColumns) + pass.body + "\nORDER BY " +
           order.sql() + " LIMIT ?9 OFFSET ?10";
}

bool checksScopeAfterSort(bool includeHidden, const FindFilter& filter) {
    return !includeHidden && !filter.path && !filter.folderID;
}

std::string sortedMatches(const FindFilter& filter, std::string_view key, const ChildOrder& order,
                          std::size_t leftOut) {
    std::vector<std::string> terms = matchTerms(filter, key, leftOut);
    // Files alone, but written so that the files' size index cannot serve: a run of equal
    // sizes there (empty files, one block each) is read whole, a look-up a row, to sort
    // it by name.
    std::replace(terms.begin(), terms.end(), std::string("kind=?4"), std::string("kind+0=?4"));
    // A hidden row is never in scope, unless it is a root.
    terms.emplace_back("((flags & 1024) = 0 OR parent_id IS NULL)");
    terms.push_back(order.afterSql(12));
    return "SELECT " + std::string(Schema::nodeColumns) + " FROM nodes WHERE scan_id=?1\nAND " +
           joined(terms) + "\nORDER BY " + order.sql() + " LIMIT ?9 OFFSET ?10";
}

void bindGeneral(SQLiteStatement& statement, int64_t scan, std::string_view key, const FindFilter& filter,
                 int64_t limit, int64_t offset) {
    // A statement without the page's terms (a count) holds fewer parameters.
    const int held = sqlite3_bind_parameter_count(statement.handle());
    auto bind = [&](int index, auto value) {
        if (index <= held) {
            if constexpr (std::is_same_v<decltype(value), std::string_view>)
                statement.bindText(index, value);
            else if constexpr (std::is_same_v<decltype(value), std::optional<double>>)
                statement.bindDouble(index, value);
            else
                statement.bindInt64(index, value);
        }
    };
    bind(1, scan);
    bind(2, key);
    bind(3, std::string_view(NodeQueryText::normalisedSuffix(filter.suffix)));
    bind(4, filter.kind ? std::optional(static_cast<int64_t>(rawValue(*filter.kind))) : std::nullopt);
    bind(5, filter.minimum);
    bind(6, filter.maximum);
    bind(7, filter.since ? std::optional(filter.since->secondsSince1970) : std::nullopt);
    bind(8, filter.until ? std::optional(filter.until->secondsSince1970) : std::nullopt);
    bind(9, limit);
    bind(10, offset);
}

void bindLeftOut(SQLiteStatement& statement, std::span<const int64_t> leftOut) {
    for (std::size_t i = 0; i < leftOut.size(); ++i)
        statement.bindInt64(leftOutFirstParameter + static_cast<int>(i), leftOut[i]);
}

} // namespace brevanto::FindStatement
