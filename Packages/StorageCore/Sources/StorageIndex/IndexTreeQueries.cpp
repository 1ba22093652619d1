/*
 * Answers questions about one scan's node tree from the SQLite index: children by page, ancestors,
 * look-up by id or path, totals, largest files and name search. The queries share the column list
 * of selectNodes and return failures as values. Path look-up starts from the root nodes and steps
 * down by name, while path building climbs through the ancestors and joins their names. Largest
 * files and search share one paging routine, which filters out hidden nodes through a cached climb
 * of their parents. The queries that can be cancelled check before they start and keep a
 * cancellation scope on the connection while their statements run.
 */
#include "StorageIndex/IndexTreeQueries.h"

#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/Schema.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace brevanto {

namespace {

using NodeList = IndexTreeQueries::NodeList;

// The text ends right after the columns, so what a caller appends has to begin with a space before
// its FROM. It is built once and kept for the life of the process.
const std::string& selectNodes() {
    static const std::string text = "SELECT " + std::string(Schema::nodeColumns);
    return text;
}

/// Whether folders are visible (no hidden flag on them or on a folder above them, the
/// root's own flag never looked at), answered with one look-up per folder and call.
class HiddenAncestry {
public:
    // Prepares the look-up once; each later climb reuses that statement with new bindings, so a
    // failure to prepare shows here and not in the middle of a page.
    static std::expected<HiddenAncestry, SQLiteError> make(const SQLiteConnection& connection, int64_t scan) {
        auto statement =
            connection.prepare("SELECT parent_id, flags FROM nodes WHERE scan_id = ? AND id = ?");
        if (!statement)
            return std::unexpected(statement.error());
        return HiddenAncestry(scan, std::move(*statement));
    }

    // Climbs from `folder` towards the root until a cached answer, a hidden folder, a root or a
    // missing row ends it. Only a hidden folder or a cached "not visible" makes the answer false;
    // a parent missing from the index counts as visible.
    std::expected<bool, SQLiteError> isFolderVisible(int64_t folder) {
        std::vector<int64_t> visited;
        int64_t current = folder;
        bool visible = true;
        while (true) {
            if (auto known = cache_.find(current); known != cache_.end()) {
                visible = known->second;
                break;
            }
            // A damaged file can link parents in a cycle; seen again, or deeper than any
            // real tree, the climb ends without having met a hidden folder.
            if (static_cast<int64_t>(visited.size()) >= NodeQueryText::maxTreeDepth ||
                std::find(visited.begin(), visited.end(), current) != visited.end())
                break;
            // Scoped to one turn of the loop: SQLite refuses new bindings on a statement that has
            // been stepped and not reset, so the reset must come before the next parent is bound.
            auto reset = lookup_.resetOnExit();
            lookup_.bindInt64(1, scan_);
            lookup_.bindInt64(2, current);
            auto row = lookup_.step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            visited.push_back(current);
            // Tested before the flags: a node without a parent is a root, and leaving here is what
            // keeps its own flag out of the answer.
            auto parent = lookup_.columnOptionalInt64(0);
            if (!parent)
                break;
            if (NodeFlags(static_cast<uint32_t>(lookup_.columnInt64(1))).contains(NodeFlags::hidden)) {
                visible = false;
                break;
            }
            current = *parent;
        }
        // One answer fits every folder passed on the way, since each lies at or below the point
        // where the climb ended. If 9 has parent 7 and 7 has the hidden parent 4, all three are
        // stored as not visible, and a later question about a child folder of 7 ends after one
        // look-up.
        for (int64_t id : visited)
            cache_[id] = visible;
        return visible;
    }

private:
    HiddenAncestry(int64_t scan, SQLiteStatement lookup)
        : scan_(scan)
        , lookup_(std::move(lookup)) {}

    int64_t scan_;
    SQLiteStatement lookup_;
    std::unordered_map<int64_t, bool> cache_;
};

/// `value * factor`, or `value` itself when that would not fit.
int64_t grown(int64_t value, int64_t factor) {
    // The division tests for overflow before multiplying. With a factor of 4, a value above
    // 2305843009213693951 comes back unchanged. `factor` must be above zero.
    return value > std::numeric_limits<int64_t>::max() / factor ? value : value * factor;
}

} // namespace

auto IndexTreeQueries::rootNodes(int64_t scan) const -> Result<NodeList> {
    // INDEXED BY makes the prepare fail if nodes_parent is missing or cannot serve the query,
    // rather than fall back to reading the whole table. A scan may have several roots, so a list
    // is returned.
    auto statement = connection_.prepare(
        selectNodes() +
        " FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id IS NULL ORDER BY id");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    return collect(*statement);
}

auto IndexTreeQueries::node(int64_t scan, int64_t id) const -> Result<std::optional<FileNode>> {
    auto statement = connection_.prepare(selectNodes() + " FROM nodes WHERE scan_id = ? AND id = ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, id);
    // No row is not an error: an unknown id gives an empty optional, and only a database failure
    // gives an error.
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::nullopt;
    return nodeFromRow(*statement);
}

// The plain form for callers that neither hide nodes nor cancel: it asks the full form below for
// hidden children too.
auto IndexTreeQueries::children(int64_t scan, int64_t parent, SizeMetric metric, int64_t limit,
                                int64_t offset) const -> Result<NodeList> {
    // Without a cancellation the only failure is the database's.
    auto page = children(scan, parent, ChildOrder{ChildOrder::Key::size(metric), false}, true, limit, offset);
    if (!page)
        return std::unexpected(page.error().sqlite);
    return std::move(*page);
}

auto IndexTreeQueries::children(int64_t scan, int64_t parent, const ChildOrder& order, bool includeHidden,
                                int64_t limit, int64_t offset, const QueryCancellation& cancellation) const
    -> CancellableResult<NodeList> {
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    // A page deep into a huge folder sorts every child before its first row.
    SQLiteCancellationScope interruptible(connection_, cancellation);
    const std::string hidden = includeHidden ? std::string() : std::string(NodeQueryText::hiddenFilter);
    // A page past the middle of a large folder is the first page of the reversed order
    // turned round: the sort then keeps the rows from the far end to the page, not every
    // row before it.
    bool reversed = false;
    int64_t pageLimit = limit, pageOffset = offset;
    if (offset >= reverseFromOffset && limit > 0) {
        // Counted with the same hidden filter as the page, because the reversed offset is worked
        // out from this count; a count of other rows would shift the page.
        auto count = childCount(scan, parent, includeHidden);
        if (!count)
            return std::unexpected(queryFailure(count.error(), cancellation));
        // Past the last child there is nothing to sort for. Leaving here also keeps the
        // subtractions below from going negative.
        if (offset >= *count)
            return NodeList{};
        // Compares the rows before the page with those after it. With 100000 children, offset
        // 90000 and limit 200, 9800 rows follow the page, so the reversed query skips 9800 instead
        // of 90000. At offset 99900 only 100 rows are left: the limit is cut to 100 and the offset
        // becomes 0, as a limit of 200 would bring in 100 rows from before the page.
        if (offset > *count - offset - std::min(limit, *count - offset)) {
            reversed = true;
            pageLimit = std::min(limit, *count - offset);
            pageOffset = *count - offset - pageLimit;
        }
    }
    std::string text = selectNodes() +
                       " FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id = ?\n" + hidden +
                       "\nORDER BY " + (reversed ? order.reversedSql() : order.sql()) + " LIMIT ? OFFSET ?";
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, parent);
    statement->bindInt64(3, pageLimit);
    statement->bindInt64(4, pageOffset);
    auto rows = collect(*statement);
    if (!rows)
        return std::unexpected(queryFailure(rows.error(), cancellation));
    // Puts the page back in the order asked for. This holds only while reversedSql is the exact
    // opposite of sql, ties included; otherwise pages on either side of the switch could repeat or
    // miss rows.
    if (reversed)
        std::reverse(rows->begin(), rows->end());
    return rows;
}

auto IndexTreeQueries::childCount(int64_t scan, int64_t parent, bool includeHidden) const -> Result<int64_t> {
    std::string text =
        "SELECT count(*) FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id = ?\n" +
        (includeHidden ? std::string() : std::string(NodeQueryText::hiddenFilter));
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, parent);
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    // count(*) yields a row even when nothing matches, so a folder without children, or an unknown
    // parent, gives 0.
    return *row ? statement->columnInt64(0) : 0;
}

// Ranks the children inside each parent and keeps the first `limitPerParent`. A parent with no
// matching child has no entry in the map, so callers must not expect a key for every id they
// passed; a limit of 0 or less gives an empty map, as ranks start at 1.
auto IndexTreeQueries::largestChildren(int64_t scan, std::span<const int64_t> parents, SizeMetric metric,
                                       bool includeHidden, int64_t limitPerParent) const
    -> Result<std::unordered_map<int64_t, NodeList>> {
    std::unordered_map<int64_t, NodeList> result;
    // A parent named twice would otherwise be asked for in two chunks and get its
    // children twice, beyond the limit; the first mention keeps its place.
    std::vector<int64_t> distinct;
    distinct.reserve(parents.size());
    std::unordered_set<int64_t> seen;
    for (int64_t parent : parents)
        if (seen.insert(parent).second)
            distinct.push_back(parent);
    const std::span<const int64_t> asked(distinct);
    // Each parent takes one placeholder and SQLite limits how many a statement may have, so long
    // lists are split. The chunk size must be above zero for the loop to advance.
    for (size_t start = 0; start < asked.size(); start += largestChildrenChunk) {
        auto chunk = asked.subspan(start, std::min(largestChildrenChunk, asked.size() - start));
        std::string placeholders;
        for (size_t i = 0; i < chunk.size(); ++i)
            placeholders += i == 0 ? "?" : ",?";
        // The hidden filter sits inside the subquery, so hidden rows are gone before ranks are
        // given and do not use up a parent's limit. The rank is tested outside because SQL does
        // not allow a window function in WHERE.
        std::string text = selectNodes() +
                           " FROM (\n    SELECT *, ROW_NUMBER() OVER (PARTITION BY parent_id ORDER BY " +
                           std::string(sizeColumn(metric)) +
                           " DESC, name ASC, id ASC) AS rank\n"
                           "    FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id IN (" +
                           placeholders + ")\n    " +
                           (includeHidden ? std::string() : std::string(NodeQueryText::hiddenFilter)) +
                           "\n) WHERE rank <= ? ORDER BY parent_id, rank";
        auto statement = connection_.prepare(text);
        if (!statement)
            return std::unexpected(statement.error());
        // Bindings follow the order of the question marks: for three parents, the scan is 1, the
        // parents are 2 to 4 and the limit is 5.
        int index = 1;
        statement->bindInt64(index++, scan);
        for (int64_t parent : chunk)
            statement->bindInt64(index++, parent);
        statement->bindInt64(index, limitPerParent);
        auto rows = collect(*statement);
        if (!rows)
            return std::unexpected(rows.error());
        for (auto& row : *rows) {
            // Rows arrive sorted by parent and rank, so appending keeps each list largest first. A
            // row matched by IN has a parent, which leaves 0 as a mere fallback.
            int64_t parent = row.parentID.value_or(0);
            result[parent].push_back(std::move(row));
        }
    }
    return result;
}

// Carries the allocated bytes of each node with flag bit 65536 up to its ancestor at depth 1 and
// sums them there. Two such files of 4096 bytes at depth 3 under the same top folder give that
// folder 8192. UNION ALL matters: UNION would merge files of equal size once they reach the same
// folder. Top folders with nothing to add are absent from the map.
auto IndexTreeQueries::cloneDuplicateBytes(int64_t scan) const
    -> Result<std::unordered_map<int64_t, int64_t>> {
    // `steps` bounds the climb: parent links that form a cycle in a damaged file would
    // otherwise never reach depth 1.
    const std::string text =
        "WITH RECURSIVE climb(id, parent_id, depth, bytes, steps) AS (\n"
        "    SELECT id, parent_id, depth, allocated_bytes, 0 FROM nodes\n"
        "    WHERE scan_id = ?1 AND (flags & 65536) != 0 AND parent_id IS NOT NULL\n"
        "    UNION ALL\n"
        "    SELECT n.id, n.parent_id, n.depth, climb.bytes, climb.steps + 1 FROM climb\n"
        "    JOIN nodes n ON n.scan_id = ?1 AND n.id = climb.parent_id\n"
        "    WHERE climb.depth > 1 AND climb.steps < " +
        std::to_string(NodeQueryText::maxTreeDepth) +
        "\n)\n"
        "SELECT id, sum(bytes) FROM climb WHERE depth = 1 GROUP BY id";
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    std::unordered_map<int64_t, int64_t> result;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return result;
        result[statement->columnInt64(0)] = statement->columnInt64(1);
    }
}

auto IndexTreeQueries::hiddenChildrenTotal(int64_t scan, int64_t parent) const
    -> Result<HiddenChildrenTotal> {
    // An aggregate without GROUP BY returns one row even for no matches, but its sums are then
    // NULL; coalesce turns them into 0.
    auto statement = connection_.prepare(
        "SELECT count(*), coalesce(sum(logical_bytes), 0), coalesce(sum(allocated_bytes), 0),\n"
        "    coalesce(sum(descendant_count), 0), coalesce(sum(file_count), 0)\n"
        "FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND parent_id = ? AND (flags & 1024) != 0");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, parent);
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    HiddenChildrenTotal total;
    if (*row) {
        total.count = statement->columnInt64(0);
        // Filled by position, so the order of the sums in the SELECT must stay that of the
        // measurement's fields.
        total.measurement = {statement->columnInt64(1), statement->columnInt64(2), statement->columnInt64(3),
                             statement->columnInt64(4)};
    }
    return total;
}

// Returns the chain from the root down to the node itself, sorted by depth: for node 9 under 4
// under root 1, the list is 1, 4, 9. An unknown id finds no row in the final join and gives an
// empty list. `path` relies on this order.
auto IndexTreeQueries::ancestors(int64_t scan, int64_t id) const -> Result<NodeList> {
    // The climb stops at the depth bound and each node is returned once, so parent links
    // that form a cycle in a damaged file end the chain instead of looping; such a chain
    // does not start at a root.
    const std::string text =
        "WITH RECURSIVE chain(nid, steps) AS (\n"
        "    SELECT ?2, 0\n"
        "    UNION ALL\n"
        "    SELECT n.parent_id, c.steps + 1 FROM nodes n JOIN chain c ON n.scan_id = ?1 AND "
        "n.id = c.nid\n"
        "    WHERE n.parent_id IS NOT NULL AND c.steps < " +
        std::to_string(NodeQueryText::maxTreeDepth) + "\n)\nSELECT " + NodeQueryText::aliasedColumns() +
        "\nFROM (SELECT DISTINCT nid FROM chain) chain JOIN nodes n ON n.scan_id = ?1 AND n.id = "
        "chain.nid\nORDER BY n.depth ASC";
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, id);
    return collect(*statement);
}

auto IndexTreeQueries::node(int64_t scan, const RawPath& path) const -> Result<std::optional<FileNode>> {
    auto roots = rootNodes(scan);
    if (!roots)
        return std::unexpected(roots.error());
    const FileNode* best = nullptr;
    for (const auto& root : *roots) {
        if (!RawPath(root.name).isPrefix(path))
            continue;
        // Roots can lie inside one another, so the longest matching name wins: with roots "/" and
        // "/home", the path "/home/docs" is looked up under "/home". `best` points into `roots`,
        // which must stay unchanged until it has been copied.
        if (best == nullptr || root.name.size() > best->name.size())
            best = &root;
    }
    if (best == nullptr)
        return std::nullopt;
    auto below = RawPath(best->name).relativeComponents(path);
    FileNode current = *best;
    // Nothing below the root means that the path is the root itself.
    if (!below || below->empty())
        return current;
    auto statement =
        connection_.prepare(selectNodes() + " FROM nodes INDEXED BY nodes_parent WHERE scan_id = ? AND "
                                            "parent_id = ? AND name = ? LIMIT 1");
    if (!statement)
        return std::unexpected(statement.error());
    // Goes down one level per component, each found by name under the node found before it. A
    // component that is missing ends the search with an empty optional, not with the nearest
    // folder.
    for (std::string_view component : *below) {
        auto reset = statement->resetOnExit();
        statement->bindInt64(1, scan);
        statement->bindInt64(2, current.id);
        // The binding type matters: SQLite never treats a blob and a text value as equal, so
        // bindText would miss names stored as blobs.
        statement->bindBlob(3, component);
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return std::nullopt;
        current = nodeFromRow(*statement);
    }
    return current;
}

auto IndexTreeQueries::path(int64_t scan, int64_t id) const -> Result<std::optional<RawPath>> {
    auto chain = ancestors(scan, id);
    if (!chain)
        return std::unexpected(chain.error());
    // An empty chain is an unknown id. A first node that still has a parent means the chain never
    // reached a root, and no path is given rather than one that lacks its beginning.
    if (chain->empty() || chain->front().parentID)
        return std::nullopt;
    // A root's name is a whole path, while every other name is one component: "/home", "docs" and
    // "a.txt" become "/home/docs/a.txt".
    RawPath path(chain->front().name);
    for (size_t i = 1; i < chain->size(); ++i)
        path = path.appending((*chain)[i].name);
    return path;
}

auto IndexTreeQueries::largestFiles(int64_t scan, SizeMetric metric, bool includeHidden, int64_t limit,
                                    const QueryCancellation& cancellation) const
    -> CancellableResult<NodeList> {
    return orderedNodes(scan, "kind = 1", {}, sizeColumn(metric), includeHidden, limit, cancellation);
}

auto IndexTreeQueries::search(int64_t scan, std::string_view query, bool includeHidden, int64_t limit,
                              const QueryCancellation& cancellation) const -> CancellableResult<NodeList> {
    std::string pattern = NodeQueryText::containsPattern(query);
    // With no pattern to look for, the answer is an empty list and no query is run.
    if (pattern.empty())
        return NodeList{};
    return orderedNodes(scan, "search_key LIKE ? ESCAPE '\\'", {pattern}, "allocated_bytes", includeHidden,
                        limit, cancellation);
}

// Returns up to `limit` nodes that pass `filter`, largest `orderColumn` first. `filter` and
// `orderColumn` go into the SQL as written, so they must be fixed text from this class; values
// from a caller belong in `bindings`, one for each question mark in the filter and in the same
// order.
auto IndexTreeQueries::orderedNodes(int64_t scan, std::string_view filter,
                                    const std::vector<std::string>& bindings, std::string_view orderColumn,
                                    bool includeHidden, int64_t limit,
                                    const QueryCancellation& cancellation) const
    -> CancellableResult<NodeList> {
    // SQLite reads a negative LIMIT as no limit, so such a value must not reach the statement.
    if (limit < 1)
        return NodeList{};
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    // Without an index for the order, the first step reads and sorts every row that
    // matches; the progress handler lets a cancellation end it there.
    SQLiteCancellationScope interruptible(connection_, cancellation);
    // A query stopped by the progress handler comes back from SQLite as an error like any other,
    // so the cancellation is passed along with it.
    auto failed = [&](const SQLiteError& error) {
        return std::unexpected(queryFailure(error, cancellation));
    };
    // The id breaks ties, which gives rows of equal size a fixed order; without it, successive
    // pages could repeat or skip some of them.
    std::string text = selectNodes() + " FROM nodes WHERE scan_id = ? AND " + std::string(filter) +
                       "\nORDER BY " + std::string(orderColumn) + " DESC, id ASC LIMIT ? OFFSET ?";
    auto statement = connection_.prepare(text);
    if (!statement)
        return failed(statement.error());
    auto bind = [&](int64_t pageSize, int64_t offset) {
        int index = 1;
        statement->bindInt64(index++, scan);
        for (const auto& binding : bindings)
            statement->bindText(index++, std::string_view(binding));
        statement->bindInt64(index++, pageSize);
        statement->bindInt64(index, offset);
    };
    if (includeHidden) {
        bind(limit, 0);
        auto rows = collect(*statement);
        if (!rows)
            return failed(rows.error());
        return rows;
    }

    // Whether a node is hidden also depends on the folders above it, which this SQL does not test.
    // Rows are therefore read in pages and filtered here until enough are kept.
    auto ancestry = HiddenAncestry::make(connection_, scan);
    if (!ancestry)
        return failed(ancestry.error());
    NodeList result;
    // Starts at twice the limit and grows fourfold, so that few sorts are repeated when many rows
    // are hidden. For a limit of 100 the pages are 200 rows from 0, 800 from 200 and 3200 from
    // 1000.
    int64_t pageSize = grown(limit, 2);
    int64_t offset = 0;
    while (true) {
        statement->reset();
        bind(pageSize, offset);
        auto page = collect(*statement);
        if (!page)
            return failed(page.error());
        for (auto& row : *page) {
            if (static_cast<int64_t>(result.size()) >= limit)
                break;
            bool take;
            // A root is taken whatever its flags, in line with HiddenAncestry. The node's own flag
            // comes next, as it is at hand and saves the climb.
            if (!row.parentID) {
                take = true;
            } else if (row.flags.contains(NodeFlags::hidden)) {
                take = false;
            } else {
                auto visible = ancestry->isFolderVisible(*row.parentID);
                if (!visible)
                    return failed(visible.error());
                take = *visible;
            }
            if (take)
                result.push_back(std::move(row));
        }
        // A page shorter than asked for was the last one, so the result may hold fewer than
        // `limit` nodes.
        if (static_cast<int64_t>(page->size()) < pageSize)
            break;
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        // Advances by the rows read, not by those kept, since OFFSET counts hidden rows as well.
        offset += static_cast<int64_t>(page->size());
        pageSize = grown(pageSize, 4);
        if (static_cast<int64_t>(result.size()) >= limit)
            break;
    }
    statement->reset();
    return result;
}

} // namespace brevanto
