#pragma once
// The statement text of a find: the all-files listing and the general search, whose
// shape (plain table or a walk of the tree, name or path match, hidden rows left out
// or not) follows from the include-hidden switch and the filter.

#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/FindFilter.h"
#include "StorageIndex/SQLiteStatement.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brevanto::FindStatement {

/// Whether a find is the plain listing of every file of the scan, answered by two
/// simple statements instead of the general one.
bool isAllFilesListing(bool includeHidden, const std::string& query, const FindFilter& filter);

/// "SELECT count(*) ..." of the all-files listing; ?1 the scan.
std::string allFilesCount();
/// The page of the all-files listing; ?1 the scan, ?2 the limit, ?3 the offset, and
/// with `continues` from ?4 on the sort terms of the row the page comes after.
std::string allFilesPage(const ChildOrder& order, bool continues);

/// Whether the general find decides its rows by their place in the tree (a folder
/// bound, a path search or hidden items left out), not by their own columns alone.
bool walksTree(bool includeHidden, const FindFilter& filter);

/// The first parameter of the nodes a find leaves out (`FindFilter::leftOut`, resolved
/// to the identifiers of those nodes and of every folder below them): one parameter
/// each, after every other parameter a statement may hold.
inline constexpr int leftOutFirstParameter = 100;

/// The general statement: one pass over the scan's rows (or, with `walksFolder`, over
/// the subtree of the folder ?11), in which every row that matches the query and the
/// filter is put to the find's scope (`FindScope::function`) as the last test.
/// Parameters ?1 scan, ?2 folded query (name searches; a path search matches it in
/// the scope), ?3 suffix, ?4 kind, ?5/?6 size bounds, ?7/?8 date bounds, ?9 limit,
/// ?10 offset, ?11 the folder when it walks one, and with `continues` from ?12 on the
/// sort terms (`ChildOrder::termsSql`) of the row the page comes after. The statement
/// holds only the filter's terms in use, the name match only when `key` is not empty,
/// and the term that leaves nodes out only when `leftOut` (their number) is above 0.
std::string general(bool includeHidden, const FindFilter& filter, std::string_view key,
                    const ChildOrder& order, bool walksFolder, bool continues, std::size_t leftOut = 0);
/// Whether a page after a row may be read as the first rows in order that match the
/// query and the filter, each then put to the find's scope (which leaves out only
/// hidden items and what lies in hidden folders): most rows of the scan then meet only
/// the sort, not the scope.
bool checksScopeAfterSort(bool includeHidden, const FindFilter& filter);
/// Those rows: the parameters of `general` with `continues`, ?9 how many.
std::string sortedMatches(const FindFilter& filter, std::string_view key, const ChildOrder& order,
                          std::size_t leftOut = 0);

/// Binds ?1 to ?10 of the general statement, those it holds: the scan, the folded
/// query `key`, the filter's bounds, the limit and the offset.
void bindGeneral(SQLiteStatement& statement, int64_t scan, std::string_view key, const FindFilter& filter,
                 int64_t limit, int64_t offset);
/// Binds the identifiers of the nodes left out, from `leftOutFirstParameter` on.
void bindLeftOut(SQLiteStatement& statement, std::span<const int64_t> leftOut);

} // namespace brevanto::FindStatement
