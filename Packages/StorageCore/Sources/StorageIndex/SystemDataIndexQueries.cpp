/*
 * Builds one SELECT per call, binds its values in the order of the placeholders and hands the
 * statement to collect, which gives the nodes. Two of the reads are plain pages ordered by SQL.
 * The third turns paths into node identifiers first, then walks down from them in a recursive
 * query that can be cancelled, so its errors pass through queryFailure together with the
 * cancellation.
 */
#include "StorageIndex/SystemDataIndexQueries.h"

#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/Schema.h"

#include <algorithm>

namespace brevanto {

auto SystemDataIndexQueries::largestDirectories(int64_t scan, int64_t limit, int64_t offset) const
    -> std::expected<NodeList, SQLiteError> {
    // SQLite reads a negative LIMIT as no limit at all, so without this check such a call would
    // return every folder.
    if (limit <= 0)
        return NodeList{};
    auto statement =
        connection_.prepare("SELECT " + std::string(Schema::nodeColumns) +
                            " FROM nodes\nWHERE scan_id = ? AND kind = 2 AND parent_id IS NOT NULL\n"
                            "ORDER BY allocated_bytes DESC, id ASC LIMIT ? OFFSET ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, limit);
    statement->bindInt64(3, offset);
    return collect(*statement);
}

auto SystemDataIndexQueries::largestChildrenPage(int64_t scan, int64_t parent, bool includeHidden,
                                                 int64_t limit, int64_t offset) const
    -> std::expected<NodeList, SQLiteError> {
    // INDEXED BY makes prepare fail, not fall back to another plan, when nodes_parent cannot be
    // used. The bindings below keep the same numbers with or without the hidden filter, so its
    // text must hold no placeholder.
    auto statement =
        connection_.prepare("SELECT " + std::string(Schema::nodeColumns) +
                            " FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id = ?\n" +
                            (includeHidden ? std::string() : std::string(NodeQueryText::hiddenFilter)) +
                            "\nORDER BY " + ChildOrder::largestFirst().sql() + " LIMIT ? OFFSET ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, parent);
    statement->bindInt64(3, limit);
    statement->bindInt64(4, offset);
    return collect(*statement);
}

auto SystemDataIndexQueries::descendants(int64_t scan, std::span<const RawPath> roots, NodeKind kind,
                                         int64_t limit, const QueryCancellation& cancellation) const
    -> std::expected<NodeList, IndexQueryError> {
    if (limit <= 0)
        return NodeList{};
    IndexTreeQueries tree(connection_);
    std::vector<int64_t> seeds;
    for (const auto& root : roots) {
        auto found = tree.node(scan, root);
        if (!found)
            return std::unexpected(IndexQueryError(found.error()));
        // A root with no node in this scan is skipped without an error, and one given twice is
        // seeded once.
        if (*found && std::find(seeds.begin(), seeds.end(), (*found)->id) == seeds.end())
            seeds.push_back((*found)->id);
    }
    // A VALUES list with no rows is a syntax error in SQL, so the query below needs at least one
    // seed.
    if (seeds.empty())
        return NodeList{};
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    // Declared before the statement and alive until the return, so it spans both prepare and the
    // reading of rows.
    SQLiteCancellationScope interruptible(connection_, cancellation);

    std::string values;
    for (size_t i = 0; i < seeds.size(); ++i)
        values += i == 0 ? "(?)" : ",(?)";
    // UNION keeps each folder once, so the walk ends even where a damaged file links
    // parents in a cycle.
    std::string text =
        "WITH RECURSIVE seeds(nid) AS (VALUES " + values +
        "),\ndirs(nid) AS (\n  SELECT nid FROM seeds UNION\n"
        "  SELECT n.id FROM dirs CROSS JOIN nodes n INDEXED BY nodes_parent ON n.scan_id = ? AND "
        "n.parent_id = dirs.nid WHERE n.kind = 2\n)\nSELECT " +
        std::string(Schema::nodeColumns) +
        " FROM dirs CROSS JOIN nodes INDEXED BY nodes_parent ON scan_id = ? AND parent_id = dirs.nid\n"
        "WHERE kind = ? AND id NOT IN (SELECT nid FROM seeds)\n"
        "ORDER BY allocated_bytes DESC, id ASC LIMIT ?";
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(queryFailure(statement.error(), cancellation));
    // Placeholders count from 1. With two seeds they take 1 and 2, the scan 3 and 4, the kind 5
    // and the limit 6.
    int index = 1;
    for (int64_t seed : seeds)
        statement->bindInt64(index++, seed);
    statement->bindInt64(index++, scan);
    statement->bindInt64(index++, scan);
    statement->bindInt64(index++, static_cast<int64_t>(rawValue(kind)));
    statement->bindInt64(index, limit);
    auto rows = collect(*statement);
    if (!rows)
        return std::unexpected(queryFailure(rows.error(), cancellation));
    return std::move(*rows);
}

} // namespace brevanto
