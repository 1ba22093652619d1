/*
 * Checks the read queries over the nodes of a scan: child lists and counts, largest children and
 * files, ancestors, paths, search and clone totals. Each test fills a fixture database with
 * hand-made rows, runs IndexTreeQueries on the fixture's connection and compares what comes back,
 * often as identifiers in order, so that sorting is tested along with content. Row builders supply
 * the shared trees, among them one with parent cycles and one large enough for a query to be
 * cancelled midway. The last two tests stop running queries through a token and then check that
 * the connection still works.
 */
#include "QueryFixture.h"
#include "StorageIndex/IndexTreeQueries.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

using test::ids;
using test::NodeRow;
using Key = ChildOrder::Key;

constexpr uint32_t hidden = 0x400;
constexpr uint32_t cloneDuplicate = 0x10000;
constexpr auto folder = NodeKind::directory;

/// A root "/r" with five children of mixed kinds, sizes, counts and times.
std::vector<NodeRow> mixedChildren() {
    // The root's totals are the sums over its children: 100 + 300 + 100 + 50 + 20 = 570 allocated,
    // and five children plus 5 + 5 below them make 15 descendants. The ties are deliberate, since
    // the order tests need them: 2 and 4 share an allocated size, 3 and 5 a logical size, and 3
    // and 6 an item count.
    return {
        {.id = 1, .name = "/r", .kind = folder, .allocated = 570, .logical = 690, .descendants = 15},
        {.id = 2, .parent = 1, .name = "b.pdf", .allocated = 100, .logical = 90, .mtime = 50, .depth = 1},
        {.id = 3,
         .parent = 1,
         .name = "A",
         .kind = folder,
         .allocated = 300,
         .logical = 50,
         .descendants = 5,
         .depth = 1},
        {.id = 4, .parent = 1, .name = "c.PDF", .allocated = 100, .logical = 200, .mtime = 10, .depth = 1},
        {.id = 5, .parent = 1, .name = "readme", .allocated = 50, .logical = 50, .depth = 1},
        {.id = 6,
         .parent = 1,
         .name = "d",
         .kind = folder,
         .allocated = 20,
         .logical = 300,
         .descendants = 5,
         .mtime = 30,
         .depth = 1},
    };
}

TEST(IndexTreeQueries, ChildOrdersInBothDirections) {
    test::QueryFixture fixture;
    fixture.insert(1, mixedChildren());
    IndexTreeQueries queries(fixture.connection());
    struct Case {
        Key key;
        bool ascending;
        std::vector<int64_t> order;
    };
    // Equal sizes fall to the raw name, equal counts to the larger size, equal kinds to
    // the search key ascending in both directions; nodes without a time come last.
    const Case cases[] = {
        {Key::size(SizeMetric::allocated), false, {3, 2, 4, 5, 6}},
        {Key::size(SizeMetric::allocated), true, {6, 5, 2, 4, 3}},
        {Key::size(SizeMetric::logical), false, {6, 4, 2, 3, 5}},
        {Key::size(SizeMetric::logical), true, {3, 5, 2, 4, 6}},
        {Key::name(), true, {3, 2, 4, 6, 5}},
        {Key::name(), false, {5, 6, 4, 2, 3}},
        {Key::itemCount(), false, {3, 6, 2, 4, 5}},
        {Key::itemCount(), true, {2, 4, 5, 3, 6}},
        {Key::kind(), true, {5, 3, 6, 2, 4}},
        {Key::kind(), false, {2, 4, 3, 6, 5}},
        {Key::modified(), true, {4, 6, 2, 3, 5}},
        {Key::modified(), false, {2, 6, 4, 3, 5}},
    };
    // A tie keeps its order when the direction turns. By allocated size 2 and 4 both have 100, and
    // b.pdf stands before c.PDF in either list; by item count 3 and 6 both have 5, and 3 leads
    // with 300 bytes against 20. Names compare without regard to case, or c.PDF and A could not
    // fall where they do among kinds and names. Modified lists end with 3 and 5 both ways, as
    // those two have no time.
    for (const auto& c : cases) {
        ChildOrder order{c.key, c.ascending};
        SCOPED_TRACE(order.sql());
        auto page = queries.children(1, 1, order, true, 10, 0);
        ASSERT_TRUE(page.has_value()) << page.error().text();
        EXPECT_EQ(ids(*page), c.order);
    }
}

TEST(IndexTreeQueries, ChildrenPagesCountsAndHiddenTotals) {
    test::QueryFixture fixture;
    auto rows = mixedChildren();
    // The index is the position in the list, not the identifier: position 4 holds node 5 and
    // position 5 holds node 6.
    rows[4].flags = hidden; // readme
    rows[5].flags = hidden; // d
    fixture.insert(1, rows);
    IndexTreeQueries queries(fixture.connection());

    // The full order is 3, 2, 4, 5, 6; skipping one and taking two leaves 2 and 4.
    EXPECT_EQ(ids(*queries.children(1, 1, SizeMetric::allocated, 2, 1)), (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(ids(*queries.children(1, 1, SizeMetric::logical, 10, 0)),
              (std::vector<int64_t>{6, 4, 2, 3, 5}));
    // Node 2 is a file and has no children, and in the next line the offset equals the child
    // count. Both give an empty page, not an error.
    EXPECT_TRUE(queries.children(1, 2, SizeMetric::allocated, 10, 0)->empty());
    EXPECT_TRUE(queries.children(1, 1, SizeMetric::allocated, 10, 5)->empty());
    EXPECT_EQ(ids(*queries.children(1, 1, ChildOrder::largestFirst(), false, 10, 0)),
              (std::vector<int64_t>{3, 2, 4}));

    EXPECT_EQ(*queries.childCount(1, 1, true), 5);
    EXPECT_EQ(*queries.childCount(1, 1, false), 3);
    EXPECT_EQ(*queries.childCount(1, 2, true), 0);

    auto total = queries.hiddenChildrenTotal(1, 1);
    ASSERT_TRUE(total.has_value());
    // Nodes 5 and 6 are the two hidden ones: logical 50 + 300 = 350, allocated 50 + 20 = 70, and 0
    // + 5 descendants.
    EXPECT_EQ(*total, (HiddenChildrenTotal{2, {350, 70, 5, 0}}));
    EXPECT_EQ(*queries.hiddenChildrenTotal(1, 3), (HiddenChildrenTotal{}));
}

TEST(IndexTreeQueries, NodeRowMappingReadsEveryColumn) {
    test::QueryFixture fixture;
    fixture.insert(7, {{.id = 1, .name = "/", .kind = folder}});
    // Written as raw SQL to store values that the C++ fields cannot hold. Flags 4294968320 is 2^32
    // + 1024 and keeps its low 32 bits, 1024; the error code and depth likewise shrink to 2 and 1.
    // The link count of 5,000,000,000 is capped instead of cut, as cutting would give 705,032,704.
    // Device and inode numbers of -1 and -2 are read as unsigned 64-bit values, and the unknown
    // kind 9 becomes other.
    ASSERT_TRUE(
        fixture.connection()
            .execute("INSERT INTO nodes VALUES(7, 2, 1, x'66FF', 'f', 9, 4294968320, 11, 12, 13, 14, -1, -2, "
                     "5000000000, 12.5, 4294967298, 4294967297)")
            .has_value());
    IndexTreeQueries queries(fixture.connection());
    auto node = queries.node(7, 2);
    // Two layers: the outer one says that the query ran, the inner one whether the node exists. An
    // unknown node or scan, as at the end of this test, is therefore a success with nothing in it.
    ASSERT_TRUE(node.has_value() && node->has_value());
    const FileNode& n = **node;
    EXPECT_EQ(n.scanID, 7);
    EXPECT_EQ(n.parentID, 1);
    EXPECT_EQ(n.name, "f\xFF");
    // The byte FF is not valid UTF-8, so the display name spells it out as four plain characters
    // while the name keeps the raw byte.
    EXPECT_EQ(n.displayName, "f\\xFF");
    EXPECT_EQ(n.kind, NodeKind::other);
    EXPECT_EQ(n.flags.rawValue, 1024u);
    EXPECT_EQ(n.measurement, (StorageMeasurement{11, 12, 13, 14}));
    EXPECT_EQ(n.identity, (FileIdentity{UINT64_MAX, UINT64_MAX - 1}));
    EXPECT_EQ(n.linkCount, UINT32_MAX);
    EXPECT_EQ(n.modificationTime, Date::fromSecondsSince1970(12.5));
    EXPECT_EQ(n.errorCode, 2);
    EXPECT_EQ(n.depth, 1);

    auto root = queries.node(7, 1);
    ASSERT_TRUE(root.has_value() && root->has_value());
    EXPECT_FALSE((*root)->parentID);
    EXPECT_FALSE((*root)->modificationTime);
    EXPECT_FALSE((*root)->errorCode);
    EXPECT_FALSE(queries.node(7, 99)->has_value());
    EXPECT_FALSE(queries.node(8, 1)->has_value());
}

TEST(IndexTreeQueries, LargestChildrenOfManyParentsInChunks) {
    test::QueryFixture fixture;
    std::vector<NodeRow> rows{{.id = 1, .name = "/big", .kind = folder}};
    std::vector<int64_t> parents;
    for (int64_t p = 0; p < 1200; ++p) {
        // Each folder takes four identifiers, its own and three for its children: 10 to 13, then
        // 14 to 17, and so on.
        int64_t folderID = 10 + p * 4;
        parents.push_back(folderID);
        rows.push_back(
            {.id = folderID, .parent = 1, .name = "f" + std::to_string(p), .kind = folder, .depth = 1});
        // Three children; the first two tie on size and fall to the name.
        rows.push_back({.id = folderID + 1, .parent = folderID, .name = "b", .allocated = p + 5, .depth = 2});
        rows.push_back({.id = folderID + 2, .parent = folderID, .name = "a", .allocated = p + 5, .depth = 2});
        rows.push_back({.id = folderID + 3, .parent = folderID, .name = "c", .allocated = 1, .depth = 2});
    }
    fixture.insert(1, rows);
    IndexTreeQueries queries(fixture.connection());

    fixture.countStatements("ROW_NUMBER()");
    auto largest = queries.largestChildren(1, parents, SizeMetric::allocated, true, 2);
    ASSERT_TRUE(largest.has_value()) << largest.error().text();
    // 1200 parents at 500 a statement need three statements, the last one for 200.
    EXPECT_EQ(fixture.statementsSeen(), 3);
    ASSERT_EQ(largest->size(), 1200u);
    // For folder 10 the sizes are 5, 5 and 1. The tie puts a (12) before b (11) although b was
    // inserted first, and the limit of 2 cuts off c.
    for (int64_t folderID : parents)
        EXPECT_EQ(ids(largest->at(folderID)), (std::vector<int64_t>{folderID + 2, folderID + 1}));

    // Starts the count afresh: an empty list of parents must be answered without running a
    // statement.
    fixture.countStatements("ROW_NUMBER()");
    EXPECT_TRUE(queries.largestChildren(1, {}, SizeMetric::allocated, true, 2)->empty());
    EXPECT_EQ(fixture.statementsSeen(), 0);
}

TEST(IndexTreeQueries, LargestChildrenOfAParentNamedTwiceComeOnce) {
    test::QueryFixture fixture;
    fixture.insert(1, mixedChildren());
    IndexTreeQueries queries(fixture.connection());
    // Parent 1 is named first and again after 500 other identifiers, so a plain split
    // into chunks would ask for it in two statements; 3 is named twice within one chunk.
    std::vector<int64_t> parents{1, 3};
    // Adds 499 identifiers, 1000 to 1498, that no row has.
    for (int64_t filler = 1000; filler < 1499; ++filler)
        parents.push_back(filler);
    parents.push_back(1);
    parents.push_back(3);
    fixture.countStatements("ROW_NUMBER()");
    auto largest = queries.largestChildren(1, parents, SizeMetric::allocated, true, 2);
    ASSERT_TRUE(largest.has_value()) << largest.error().text();
    EXPECT_EQ(fixture.statementsSeen(), 2); // 501 distinct parents
    // Parent 3 has no child rows in this tree and the fillers do not exist, so none of them gets
    // an entry. A reader of the map has to allow for a parent being absent.
    ASSERT_EQ(largest->size(), 1u);
    EXPECT_EQ(ids(largest->at(1)), (std::vector<int64_t>{3, 2}));
}

TEST(IndexTreeQueries, LargestChildrenLeavesHiddenChildrenAndEmptyParentsOut) {
    test::QueryFixture fixture;
    auto rows = mixedChildren();
    rows[2].flags = hidden; // A, the largest
    fixture.insert(1, rows);
    IndexTreeQueries queries(fixture.connection());
    const std::vector<int64_t> parents{1, 2};
    auto visible = queries.largestChildren(1, parents, SizeMetric::allocated, false, 2);
    ASSERT_TRUE(visible.has_value());
    // Node 2 is a file without children, so it has no entry at all, not an empty list.
    EXPECT_EQ(visible->size(), 1u);
    EXPECT_EQ(ids(visible->at(1)), (std::vector<int64_t>{2, 4}));
    auto logical = queries.largestChildren(1, parents, SizeMetric::logical, true, 3);
    EXPECT_EQ(ids(logical->at(1)), (std::vector<int64_t>{6, 4, 2}));
}

TEST(IndexTreeQueries, CloneDuplicateBytesClimbToDepthOne) {
    test::QueryFixture fixture;
    fixture.insert(
        1, {
               {.id = 1, .name = "/", .kind = folder, .flags = cloneDuplicate},
               {.id = 2, .parent = 1, .name = "a", .kind = folder, .depth = 1},
               {.id = 3, .parent = 2, .name = "x", .flags = cloneDuplicate, .allocated = 10, .depth = 2},
               {.id = 4, .parent = 2, .name = "s", .kind = folder, .depth = 2},
               {.id = 5, .parent = 4, .name = "y", .flags = cloneDuplicate, .allocated = 7, .depth = 3},
               {.id = 6, .parent = 1, .name = "z", .flags = cloneDuplicate, .allocated = 3, .depth = 1},
               {.id = 7, .parent = 1, .name = "plain", .kind = folder, .depth = 1},
           });
    IndexTreeQueries queries(fixture.connection());
    auto bytes = queries.cloneDuplicateBytes(1);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
    // Flagged bytes are credited to the ancestor at depth 1. Both x (10) and y (7), which lies one
    // folder deeper, climb to node 2 and make 17, while z is at depth 1 already and counts for
    // itself. The flagged root lies above that depth and adds nothing, and the folder with no
    // flagged file below it is left out.
    EXPECT_EQ(*bytes, (std::unordered_map<int64_t, int64_t>{{2, 17}, {6, 3}}));
}

TEST(IndexTreeQueries, AncestorsPathsAndLookUpByPath) {
    test::QueryFixture fixture;
    // One scan with two roots, the second lying inside the first by path though no parent link
    // joins them. A look-up by path has to choose between them.
    fixture.insert(1, {
                          {.id = 1, .name = "/", .kind = folder},
                          {.id = 2, .parent = 1, .name = "home", .kind = folder, .depth = 1},
                          {.id = 3, .parent = 2, .name = "a b", .depth = 2},
                          {.id = 10, .name = "/home/user", .kind = folder},
                          {.id = 11, .parent = 10, .name = "doc", .kind = folder, .depth = 1},
                          {.id = 12, .parent = 11, .name = "n\xFF", .depth = 2},
                      });
    IndexTreeQueries queries(fixture.connection());

    EXPECT_EQ(ids(*queries.rootNodes(1)), (std::vector<int64_t>{1, 10}));
    // The chain runs from the root down and includes the node asked for; for a root it is that
    // node alone.
    EXPECT_EQ(ids(*queries.ancestors(1, 12)), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(ids(*queries.ancestors(1, 10)), (std::vector<int64_t>{10}));
    EXPECT_TRUE(queries.ancestors(1, 99)->empty());

    EXPECT_EQ(*queries.path(1, 1), RawPath("/"));
    // The root's name already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(*queries.path(1, 3), RawPath("/home/a b"));
    EXPECT_EQ(*queries.path(1, 10), RawPath("/home/user"));
    EXPECT_EQ(*queries.path(1, 12), RawPath("/home/user/doc/n\xFF"));
    EXPECT_FALSE(queries.path(1, 99)->has_value());

    struct Case {
        const char* path;
        std::optional<int64_t> id;
    };
    const Case cases[] = {
        {"/home/user/doc/n\xFF", 12}, // below the longer of two nested roots
        {"/home/user", 10},
        {"/home/a b", 3},
        {"/", 1},
        {"/home/user/missing", std::nullopt},
        {"relative/path", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto found = queries.node(1, RawPath(c.path));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found ? std::optional((*found)->id) : std::nullopt, c.id);
    }
    // Outside every root.
    test::QueryFixture other;
    other.insert(1, {{.id = 1, .name = "/data", .kind = folder}});
    // The text "/database" begins with "/data", but a root matches just at the end of a path
    // component, so this is not below it.
    EXPECT_FALSE(IndexTreeQueries(other.connection()).node(1, RawPath("/database"))->has_value());
}

TEST(IndexTreeQueries, PathOfANodeWhoseParentRowIsMissing) {
    test::QueryFixture fixture;
    fixture.insert(1, {{.id = 5, .parent = 4, .name = "orphan", .depth = 3}});
    IndexTreeQueries queries(fixture.connection());
    // The climb returns what it can reach. The top of that chain still names a parent, so it is
    // not a root, and no path is given instead of a partial one.
    EXPECT_EQ(ids(*queries.ancestors(1, 5)), (std::vector<int64_t>{5}));
    EXPECT_FALSE(queries.path(1, 5)->has_value());
}

/// A root with a visible folder, a hidden folder and files in both.
std::vector<NodeRow> hiddenTree() {
    // Nodes 3, 4 and 5 carry no hidden flag; they are hidden through the folder .cache above them.
    // The flag on the root hides nothing below it, or no search without hidden items could find
    // anything. File sizes fall as the identifiers rise, so results sorted by size come out in
    // identifier order.
    return {
        {.id = 1, .name = "/r", .kind = folder, .flags = hidden},
        {.id = 2, .parent = 1, .name = ".cache", .kind = folder, .flags = hidden, .depth = 1},
        {.id = 3, .parent = 2, .name = "Foo big", .allocated = 1000, .depth = 2},
        {.id = 4, .parent = 2, .name = "sub", .kind = folder, .depth = 2},
        {.id = 5, .parent = 4, .name = "foo deep", .allocated = 900, .depth = 3},
        {.id = 6, .parent = 1, .name = "docs", .kind = folder, .depth = 1},
        {.id = 7, .parent = 6, .name = "FOO", .allocated = 500, .depth = 2},
        {.id = 8, .parent = 6, .name = "Foo.txt", .allocated = 400, .depth = 2},
        {.id = 9, .parent = 6, .name = ".foo", .flags = hidden, .allocated = 300, .depth = 2},
        {.id = 10, .parent = 6, .name = "foo", .allocated = 200, .depth = 2},
        {.id = 11, .parent = 6, .name = "100%_done", .allocated = 100, .depth = 2},
        {.id = 12, .parent = 6, .name = "100 done", .allocated = 90, .depth = 2},
        {.id = 13, .parent = 6, .name = "100x done", .allocated = 80, .depth = 2},
        {.id = 14, .parent = 6, .name = "a_b", .allocated = 70, .depth = 2},
        {.id = 15, .parent = 6, .name = "axb", .allocated = 60, .depth = 2},
    };
}

TEST(IndexTreeQueries, SearchFoldsTheQueryAndTakesWildcardsLiterally) {
    test::QueryFixture fixture;
    fixture.insert(1, hiddenTree());
    IndexTreeQueries queries(fixture.connection());
    struct Case {
        const char* query;
        bool includeHidden;
        std::vector<int64_t> found;
    };
    // As LIKE patterns, "%" and "_" would match nearly anything and "a_b" would also find axb
    // (15). Taken literally, "%" finds just 100%_done (11), and "_" finds that and a_b (14). Case
    // is ignored on both sides, so "Foo" finds FOO and foo. An empty query finds nothing.
    const Case cases[] = {
        {"Foo", true, {3, 5, 7, 8, 9, 10}},
        {"Foo", false, {7, 8, 10}},
        {"fOO.TXT", false, {8}},
        {"%", false, {11}},
        {"0%_", false, {11}},
        {"_", false, {11, 14}},
        {"a_b", false, {14}},
        {"", true, {}},
        {"r", true, {1}}, // a hidden root is still searched
        {"r", false, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto found = queries.search(1, c.query, c.includeHidden, 50);
        ASSERT_TRUE(found.has_value()) << found.error().text();
        EXPECT_EQ(ids(*found), c.found);
    }
    EXPECT_TRUE(queries.search(1, "foo", true, 0)->empty());
    EXPECT_EQ(ids(*queries.search(1, "foo", false, 2)), (std::vector<int64_t>{7, 8}));
}

TEST(IndexTreeQueries, LargestFilesSkipHiddenFoldersAndStillFillTheLimit) {
    test::QueryFixture fixture;
    fixture.insert(1, hiddenTree());
    IndexTreeQueries queries(fixture.connection());
    // The two largest files sit in a hidden folder: paging goes on past them.
    EXPECT_EQ(ids(*queries.largestFiles(1, SizeMetric::allocated, false, 3)),
              (std::vector<int64_t>{7, 8, 10}));
    EXPECT_EQ(ids(*queries.largestFiles(1, SizeMetric::allocated, true, 3)), (std::vector<int64_t>{3, 5, 7}));
    EXPECT_EQ(ids(*queries.largestFiles(1, SizeMetric::allocated, false, 1)), (std::vector<int64_t>{7}));
    // The eight are nodes 7, 8 and 10 to 15. The limit is beyond what exists, so paging has to end
    // when the rows run out.
    EXPECT_EQ(queries.largestFiles(1, SizeMetric::allocated, false, 100)->size(), 8u);
    // SQLite takes LIMIT -1 to mean no limit, yet here a negative limit has to give an empty list.
    EXPECT_TRUE(queries.largestFiles(1, SizeMetric::logical, false, -1)->empty());
}

/// Rows whose parent links form cycles, as a damaged file could hold them: 20 and 21 are
/// each other's parent, 30 is its own parent, and 22 and 31 hang below them.
std::vector<NodeRow> cyclicRows() {
    // The looping rows claim depths from 3 to 6, so a climb that waits for depth 1 never gets
    // there and has to notice that it has come round again.
    return {
        {.id = 1, .name = "/r", .kind = folder},
        {.id = 2, .parent = 1, .name = "ok", .allocated = 5, .depth = 1},
        {.id = 20,
         .parent = 21,
         .name = "loop a",
         .kind = folder,
         .flags = cloneDuplicate,
         .allocated = 1,
         .depth = 4},
        {.id = 21, .parent = 20, .name = "loop b", .kind = folder, .depth = 5},
        {.id = 22, .parent = 21, .name = "loop file", .allocated = 50, .depth = 6},
        {.id = 30,
         .parent = 30,
         .name = "self",
         .kind = folder,
         .flags = cloneDuplicate,
         .allocated = 2,
         .depth = 3},
        {.id = 31, .parent = 30, .name = "self file", .allocated = 40, .depth = 4},
    };
}

TEST(IndexTreeQueries, ParentCyclesEndEveryClimb) {
    test::QueryFixture fixture;
    fixture.insert(1, cyclicRows());
    IndexTreeQueries queries(fixture.connection());

    // From 22 the climb goes to 21 and 20, whose parent is 21 again, and stops there. A cycle has
    // no top, so the identifiers are sorted and just the set is compared, with each node present
    // once.
    auto chain = queries.ancestors(1, 22);
    ASSERT_TRUE(chain.has_value());
    auto chainIDs = ids(*chain);
    std::sort(chainIDs.begin(), chainIDs.end());
    EXPECT_EQ(chainIDs, (std::vector<int64_t>{20, 21, 22}));
    EXPECT_EQ(ids(*queries.ancestors(1, 30)), (std::vector<int64_t>{30}));
    // Neither chain reaches a root, so there is nothing to start a path from.
    EXPECT_FALSE(queries.path(1, 22)->has_value());
    EXPECT_FALSE(queries.path(1, 31)->has_value());

    auto bytes = queries.cloneDuplicateBytes(1);
    ASSERT_TRUE(bytes.has_value());
    // The flagged nodes 20 and 30 lead to no ancestor at depth 1, so their bytes are credited to
    // nobody.
    EXPECT_TRUE(bytes->empty());

    // Without hidden items every candidate's folders are climbed; the cycles end as
    // visible ones.
    EXPECT_EQ(ids(*queries.largestFiles(1, SizeMetric::allocated, false, 10)),
              (std::vector<int64_t>{22, 31, 2}));
}

/// A folder of `count` files, the last third inside a hidden folder.
std::vector<NodeRow> bigFolder(int count) {
    std::vector<NodeRow> rows{
        {.id = 1, .name = "/big", .kind = folder},
        {.id = 2, .parent = 1, .name = ".cache", .kind = folder, .flags = hidden, .depth = 1}};
    // With 3000 files, 0 to 1999 go into the root and 2000 to 2999 into .cache. Allocated size
    // grows with the number, so the 1000 largest files are hidden ones and a search for visible
    // files has to get past them first. Logical size runs the other way.
    for (int i = 0; i < count; ++i)
        rows.push_back({.id = 3 + i,
                        .parent = i < 2 * count / 3 ? 1 : 2,
                        .name = "file " + std::to_string(i),
                        .allocated = i,
                        .logical = count - i,
                        .depth = i < 2 * count / 3 ? 1 : 2});
    return rows;
}

TEST(IndexTreeQueries, LongQueriesStopWhenCancelled) {
    test::QueryFixture fixture;
    fixture.insert(1, bigFolder(3000));
    // One common shape for queries with different arguments, so that each can be run three times
    // with a different token.
    IndexTreeQueries queries(fixture.connection());
    using Query = std::function<IndexTreeQueries::CancellableResult<IndexTreeQueries::NodeList>(
        const QueryCancellation&)>;
    struct Case {
        const char* name;
        Query query;
        size_t rows;
    };
    // The row counts are for the run without cancelling. The folder page starts at 1900 of 2000
    // visible files, so ten remain to fill it. "FILE 29" finds file 29 and files 290 to 299,
    // eleven in all; 2900 to 2999 match too but are hidden.
    const Case cases[] = {
        {"a page deep into a folder",
         [&](const QueryCancellation& c) {
             return queries.children(1, 1, {Key::name(), true}, false, 10, 1900, c);
         },
         10},
        {"largest files by logical size",
         [&](const QueryCancellation& c) {
             return queries.largestFiles(1, SizeMetric::logical, true, 10, c);
         },
         10},
        {"largest visible files",
         [&](const QueryCancellation& c) {
             return queries.largestFiles(1, SizeMetric::allocated, false, 10, c);
         },
         10},
        {"search", [&](const QueryCancellation& c) { return queries.search(1, "FILE 29", false, 100, c); },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set from the start, so the query must report cancellation without returning rows.
        test::FlagToken cancelled{true};
        auto before = c.query(cancelled);
        ASSERT_FALSE(before.has_value());
        EXPECT_TRUE(before.error().isCancelled());
        // Passes the check before the query; the library's progress handler then asks.
        test::CountdownToken token{.after = 2};
        auto during = c.query(token);
        ASSERT_FALSE(during.has_value());
        EXPECT_TRUE(during.error().isCancelled()) << during.error().text();
        EXPECT_GE(token.polls, 2);
        // A cancelled query must not leave its progress handler on the shared connection, where it
        // could stop later statements. The whole run after this uses the same connection and has
        // to succeed.
        EXPECT_TRUE(test::runsLongStatement(fixture.connection()));
        auto whole = c.query({});
        ASSERT_TRUE(whole.has_value()) << whole.error().text();
        EXPECT_EQ(whole->size(), c.rows);
    }
}

TEST(IndexTreeQueries, ASearchIsCancelledFromAnotherThread) {
    test::QueryFixture fixture;
    fixture.insert(1, bigFolder(3000));
    IndexTreeQueries queries(fixture.connection());
    test::CrossThreadToken token(1); // the check before the query passes
    // Waits for the search to poll the token before cancelling, so the cancellation does not
    // depend on which thread happens to be faster.
    std::thread canceller([&] { token.cancelOncePolled(); });
    auto found = queries.search(1, "file", true, 10, token);
    // Joined before the first ASSERT, which returns from the test on failure; destroying a thread
    // that is still joinable ends the process.
    canceller.join();
    ASSERT_FALSE(found.has_value());
    EXPECT_TRUE(found.error().isCancelled()) << found.error().text();
    EXPECT_TRUE(test::runsLongStatement(fixture.connection()));
}

} // namespace
} // namespace brevanto
