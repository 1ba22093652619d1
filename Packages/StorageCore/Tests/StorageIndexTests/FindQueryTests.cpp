/*
 * Runs FindQuery over small trees with known ids and compares the ids, counts and errors it
 * returns with fixed answers. Each test starts from scans 1 and 2, which the fixture inserts, and
 * adds further scans where it needs another shape. Many cases go through found, which asks for the
 * largest first, so the expected lists are in order of size and not of id. Tests of counts,
 * cancellation and reading on from a row call the query object directly. After a query is
 * cancelled midway, the same connection is used again to show that it still works.
 */
#include "QueryFixture.h"
#include "Scanner/ScanCancellation.h"
#include "StorageIndex/FindQuery.h"
#include "StorageIndex/FindStatement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

using test::ids;
using test::NodeRow;
using test::runsLongStatement;

constexpr uint32_t hidden = 0x400;
constexpr auto folder = NodeKind::directory;

// All allocated sizes differ, so largest first gives one fixed order: 1, 2, 8, 9, 3, 4, 5, 6, 7,
// then 10 to 15. Some names are there to be mistaken: x.pdf is a folder, pdf has no dot, and
// secret.pdf is hidden through its folder and not by a flag. A new row changes the counts of 15
// nodes and 11 files expected below.
std::vector<NodeRow> findTree() {
    return {
        {.id = 1, .name = "/data", .kind = folder, .allocated = 2000},
        {.id = 2, .parent = 1, .name = "Docs", .kind = folder, .allocated = 600, .depth = 1},
        {.id = 3, .parent = 2, .name = "report.pdf", .allocated = 300, .mtime = 100, .depth = 2},
        {.id = 4, .parent = 2, .name = "draft.PDF", .allocated = 200, .mtime = 200, .depth = 2},
        {.id = 5, .parent = 1, .name = "x.pdf", .kind = folder, .allocated = 50, .depth = 1},
        {.id = 6, .parent = 1, .name = "a.tar.gz", .allocated = 40, .mtime = 300, .depth = 1},
        {.id = 7, .parent = 1, .name = "b.gz", .allocated = 30, .depth = 1},
        {.id = 8,
         .parent = 1,
         .name = ".hidden",
         .kind = folder,
         .flags = hidden,
         .allocated = 500,
         .depth = 1},
        {.id = 9, .parent = 8, .name = "secret.pdf", .allocated = 400, .depth = 2},
        {.id = 10, .parent = 2, .name = "100%_off.txt", .allocated = 10, .depth = 2},
        {.id = 11, .parent = 2, .name = "100 off.txt", .allocated = 9, .depth = 2},
        {.id = 12, .parent = 2, .name = "foo", .allocated = 8, .depth = 2},
        {.id = 13, .parent = 2, .name = "FOO", .allocated = 7, .depth = 2},
        {.id = 14, .parent = 2, .name = "Foo.txt", .allocated = 6, .depth = 2},
        {.id = 15, .parent = 1, .name = "pdf", .allocated = 5, .depth = 1},
    };
}

/// A scan whose root itself carries the hidden flag.
std::vector<NodeRow> hiddenRootTree() {
    // foo2 lies under .x, a hidden folder below the root, while foo.txt has no hidden folder above
    // it but the root. A search without hidden rows has to keep foo.txt and drop foo2.
    return {
        {.id = 1, .name = "/home/u/.config", .kind = folder, .flags = hidden},
        {.id = 2, .parent = 1, .name = "foo.txt", .allocated = 3, .depth = 1},
        {.id = 3, .parent = 1, .name = ".x", .kind = folder, .flags = hidden, .depth = 1},
        {.id = 4, .parent = 3, .name = "foo2", .allocated = 2, .depth = 2},
    };
}

struct FindFixture : ::testing::Test {
    FindFixture() {
        fixture.insert(1, findTree());
        fixture.insert(2, hiddenRootTree());
    }

    // Returns the ids in the order of the page. EXPECT stands here because ASSERT needs a function
    // that returns nothing. A failed query is recorded and gives an empty list, so a test that
    // expects no rows still fails on an error.
    std::vector<int64_t> found(int64_t scan, std::string_view query, const FindFilter& filter,
                               bool includeHidden, int64_t limit = 100, int64_t offset = 0) {
        auto page = find.find(scan, query, filter, includeHidden, ChildOrder::largestFirst(), limit, offset);
        EXPECT_TRUE(page.has_value()) << page.error().text();
        if (!page)
            return {};
        return ids(page->nodes);
    }

    test::QueryFixture fixture;
    // Declared after fixture because members are built in order of declaration and this one needs
    // the connection. The constructor's body inserts the trees once both exist.
    FindQuery find{fixture.connection()};
};

// A limit of zero or below, or a negative offset, gives an empty page before anything else is
// looked at. The database without tables would turn a statement on nodes into an error, and the
// token that is already cancelled would turn a check of it into one.
TEST_F(FindFixture, EmptyPagesNeedNoDatabase) {
    test::TempTree empty;
    auto bare = SQLiteConnection::open(RawPath(empty.path("bare.sqlite")), false); // no tables at all
    ASSERT_TRUE(bare.has_value());
    FindQuery query(*bare);
    test::FlagToken cancelled{true};
    for (auto [limit, offset] : {std::pair<int64_t, int64_t>{0, 0}, {-1, 0}, {10, -1}}) {
        auto page = query.find(1, "x", {}, true, ChildOrder::largestFirst(), limit, offset, cancelled);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(*page, FindPage{});
    }
}

TEST_F(FindFixture, EmptyQueryWithoutFilterListsEveryNode) {
    auto page = find.find(1, "", {}, true, ChildOrder{ChildOrder::Key::name(), true}, 100, 0);
    ASSERT_TRUE(page.has_value()) << page.error().text();
    EXPECT_EQ(page->count, 15);
    EXPECT_EQ(page->nodes.size(), 15u);
    EXPECT_EQ(page->nodes.front().id, 8); // ".hidden" sorts first by name

    // The count is that of all matches and not of the page: two rows come back, 15 are counted.
    auto firstTwo = find.find(1, "", {}, true, ChildOrder::largestFirst(), 2, 0);
    EXPECT_EQ(ids(firstTwo->nodes), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(firstTwo->count, 15);
}

// The listing of all files takes its total from a count statement of its own, which is why the
// total survives an offset past the last row. The general search has no such statement and reports
// 0 there.
TEST_F(FindFixture, AllFilesListingCountsFilesEvenPastTheEnd) {
    FindFilter files;
    files.kind = NodeKind::file;
    ASSERT_TRUE(FindStatement::isAllFilesListing(true, "", files));
    // Set before the find, so that the one count statement it runs is seen.
    fixture.countStatements("SELECT count(*) FROM nodes WHERE scan_id=? AND kind=1");
    auto page = find.find(1, "", files, true, ChildOrder::largestFirst(), 3, 0);
    ASSERT_TRUE(page.has_value()) << page.error().text();
    EXPECT_EQ(fixture.statementsSeen(), 1);
    EXPECT_EQ(ids(page->nodes), (std::vector<int64_t>{9, 3, 4}));
    // Fifteen nodes less the four folders 1, 2, 5 and 8.
    EXPECT_EQ(page->count, 11);
    auto past = find.find(1, "", files, true, ChildOrder::largestFirst(), 3, 50);
    EXPECT_TRUE(past->nodes.empty());
    EXPECT_EQ(past->count, 11);

    // The general statement knows no count past its last match.
    auto general = find.find(1, "o", {}, true, ChildOrder::largestFirst(), 3, 50);
    EXPECT_TRUE(general->nodes.empty());
    EXPECT_EQ(general->count, 0);
    // Leaving hidden rows out or giving a query takes the search off this listing, since its count
    // statement looks at scan and kind alone.
    EXPECT_FALSE(FindStatement::isAllFilesListing(false, "", files));
    EXPECT_FALSE(FindStatement::isAllFilesListing(true, "a", files));
}

TEST_F(FindFixture, SuffixesMatchFileEndingsOnly) {
    struct Case {
        const char* suffix;
        std::vector<int64_t> found;
    };
    // Spaces and dots around a suffix are dropped and case is folded, so " .pdf " means "pdf". The
    // folder x.pdf and the file named pdf, which has no dot, do not match. " . . " has nothing
    // left after trimming and filters nothing, so folders come back too.
    const Case cases[] = {
        {"pdf", {3, 4}}, {".pdf", {3, 4}},      {" .pdf ", {3, 4}},
        {"PDF", {3, 4}}, {"tar.gz", {6}},       {"gz", {6, 7}},
        {".Gz", {6, 7}}, {"txt", {10, 11, 14}}, {" . . ", {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        FindFilter filter;
        filter.suffix = c.suffix;
        // Hidden rows are left out, so secret.pdf is missing from the pdf cases and rows 8 and 9
        // from the last one.
        EXPECT_EQ(found(1, "", filter, false), c.found);
    }
}

TEST_F(FindFixture, KindSizeAndDateBounds) {
    FindFilter folders;
    folders.kind = folder;
    EXPECT_EQ(found(1, "", folders, true), (std::vector<int64_t>{1, 2, 8, 5}));

    FindFilter sized;
    // Both size bounds are inclusive: the rows of 300 and 30 are in, the one of 400 is out.
    sized.minimum = 30;
    sized.maximum = 300;
    EXPECT_EQ(found(1, "", sized, true), (std::vector<int64_t>{3, 4, 5, 6, 7}));

    // The start of a date range is inclusive and the end is not. The row of time 200 matches since
    // 200 but not until 200, and a window from 200 to 300 keeps row 4 and drops row 6. Rows
    // without a time match neither bound.
    FindFilter since;
    since.since = Date::fromSecondsSince1970(200);
    EXPECT_EQ(found(1, "", since, true), (std::vector<int64_t>{4, 6}));
    FindFilter until;
    until.until = Date::fromSecondsSince1970(200);
    EXPECT_EQ(found(1, "", until, true), (std::vector<int64_t>{3}));
    FindFilter window = since;
    window.until = Date::fromSecondsSince1970(300);
    EXPECT_EQ(found(1, "", window, true), (std::vector<int64_t>{4}));
}

TEST_F(FindFixture, QueriesAreFoldedAndTakenLiterally) {
    EXPECT_EQ(found(1, "Foo", {}, true), (std::vector<int64_t>{12, 13, 14}));
    // Percent and underscore are wildcards in SQL's LIKE, where "%" would match all names and "_"
    // all that are not empty. Here they find the one name that contains them.
    EXPECT_EQ(found(1, "%_", {}, true), (std::vector<int64_t>{10}));
    EXPECT_EQ(found(1, "%", {}, true), (std::vector<int64_t>{10}));
    EXPECT_EQ(found(1, "_", {}, false), (std::vector<int64_t>{10}));
    EXPECT_EQ(found(1, "REPORT", {}, false), (std::vector<int64_t>{3}));
}

TEST_F(FindFixture, PathModeMatchesTheFoldedPath) {
    FindFilter byPath;
    byPath.path = true;
    EXPECT_EQ(found(1, "Docs/Rep", byPath, true), (std::vector<int64_t>{3}));
    // The folder itself matches as well as what is below it, because its own path ends in the text
    // searched for.
    EXPECT_EQ(found(1, "data/docs", byPath, false), (std::vector<int64_t>{2, 3, 4, 10, 11, 12, 13, 14}));
    EXPECT_EQ(found(1, "hidden/secret", byPath, true), (std::vector<int64_t>{9}));
    EXPECT_TRUE(found(1, "hidden/secret", byPath, false).empty());
    // Without path mode the query is held against single names, and none of these has a slash in
    // it.
    EXPECT_TRUE(found(1, "Docs/Rep", {}, true).empty());

    // A scan of the root folder: paths start at the leading "/", and only its key is a
    // lone slash.
    fixture.insert(5, {
                          {.id = 1, .name = "/", .kind = folder, .allocated = 9},
                          {.id = 2, .parent = 1, .name = "etc", .kind = folder, .allocated = 5, .depth = 1},
                          {.id = 3, .parent = 2, .name = "hosts", .allocated = 1, .depth = 2},
                      });
    EXPECT_EQ(found(5, "/etc/ho", byPath, true), (std::vector<int64_t>{3}));
    // By path the root itself does not match a slash, but the rows below it do. By name it is the
    // other way round.
    EXPECT_EQ(found(5, "/", byPath, true), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(found(5, "/", {}, true), (std::vector<int64_t>{1}));
}

TEST_F(FindFixture, HiddenSubtreesDropOutButAHiddenRootIsSearched) {
    EXPECT_EQ(found(1, "secret", {}, true), (std::vector<int64_t>{9}));
    EXPECT_TRUE(found(1, "secret", {}, false).empty());
    EXPECT_TRUE(found(1, "hidden", {}, false).empty());
    auto visible = found(1, "", {}, false);
    // Fifteen nodes less the hidden folder 8 and the file 9 inside it.
    EXPECT_EQ(visible.size(), 13u);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), 8), 0);

    // The hidden flag on a root does not hide its contents, or this scan would give nothing. foo2
    // still drops out, because .x above it is hidden and is not a root.
    EXPECT_EQ(found(2, "foo", {}, false), (std::vector<int64_t>{2}));
    EXPECT_EQ(found(2, "config", {}, false), (std::vector<int64_t>{1}));
    EXPECT_EQ(found(2, "foo", {}, true), (std::vector<int64_t>{2, 4}));
}

TEST_F(FindFixture, FolderBoundsTheSearchToItsSubtree) {
    FindFilter inDocs;
    inDocs.folderID = 2;
    // The folder that bounds the search belongs to it and can match by its own name.
    EXPECT_EQ(found(1, "docs", inDocs, true), (std::vector<int64_t>{2}));
    EXPECT_EQ(found(1, "o", inDocs, true), (std::vector<int64_t>{2, 3, 10, 11, 12, 13, 14}));
    EXPECT_EQ(found(1, "o", inDocs, false), (std::vector<int64_t>{2, 3, 10, 11, 12, 13, 14}));
    inDocs.path = true;
    // With the slash in the query Docs drops out, since its own path ends before the slash, and
    // its contents remain.
    EXPECT_EQ(found(1, "docs/", inDocs, true), (std::vector<int64_t>{3, 4, 10, 11, 12, 13, 14}));

    FindFilter inHidden;
    inHidden.folderID = 8;
    EXPECT_EQ(found(1, "", inHidden, true), (std::vector<int64_t>{8, 9}));
    // Naming a hidden folder as the bound does not make it visible. The exception for hidden roots
    // does not reach it.
    EXPECT_TRUE(found(1, "", inHidden, false).empty());

    // An unknown folder gives an empty result and no error.
    FindFilter missing;
    missing.folderID = 99;
    EXPECT_TRUE(found(1, "", missing, true).empty());
    EXPECT_TRUE(found(1, "", missing, false).empty());
}

// A list of what may be removed leaves Brevanto's own databases out: nothing at a left-out
// path or below it matches, however the find is read, and the count leaves it out too.
TEST_F(FindFixture, LeftOutPathsAndEverythingBelowThemNeverMatch) {
    // Brevanto.txt starts with the same text as the folder left out below but does not lie inside
    // it, so a plain comparison of prefixes would wrongly drop it. Among the files, size order is
    // 4, 5, 6, 7, 9, 8.
    fixture.insert(6, {
                          {.id = 1, .name = "/home/u", .kind = folder, .allocated = 3000},
                          {.id = 2, .parent = 1, .name = "Brevanto", .kind = folder, .depth = 1},
                          {.id = 3, .parent = 2, .name = "Index", .kind = folder, .depth = 2},
                          {.id = 4, .parent = 3, .name = "index.sqlite", .allocated = 1000, .depth = 3},
                          {.id = 5, .parent = 3, .name = "index.sqlite-wal", .allocated = 900, .depth = 3},
                          {.id = 6, .parent = 2, .name = "history.sqlite", .allocated = 800, .depth = 2},
                          {.id = 7, .parent = 1, .name = "movie.mkv", .allocated = 700, .depth = 1},
                          {.id = 8, .parent = 1, .name = "report.pdf", .allocated = 10, .depth = 1},
                          {.id = 9, .parent = 1, .name = "Brevanto.txt", .allocated = 600, .depth = 1},
                      });
    FindFilter files;
    files.kind = NodeKind::file;
    FindFilter own = files;
    own.leftOut = {RawPath("/home/u/Brevanto")};
    // A path left out takes the search off the listing of all files, whose count statement would
    // still include the files below that path.
    EXPECT_FALSE(FindStatement::isAllFilesListing(true, "", own));
    for (bool includeHidden : {true, false}) {
        SCOPED_TRACE(includeHidden);
        auto page = find.find(6, "", own, includeHidden, ChildOrder::largestFirst(), 100, 0);
        ASSERT_TRUE(page.has_value()) << page.error().text();
        EXPECT_EQ(ids(page->nodes), (std::vector<int64_t>{7, 9, 8}));
        EXPECT_EQ(page->count, 3);
        // A page read on from the row before it leaves them out as well.
        auto after = find.findAfter(6, "", own, includeHidden, ChildOrder::largestFirst(), 1, 7, 1);
        // Row 7 comes first in the result, so one row read on from it at offset 1 is row 9.
        ASSERT_TRUE(after.has_value()) << after.error().text();
        EXPECT_EQ(ids(*after), (std::vector<int64_t>{9}));
    }
    FindFilter sized = own;
    sized.minimum = 500;
    EXPECT_EQ(found(6, "", sized, true), (std::vector<int64_t>{7, 9}));
    EXPECT_EQ(found(6, "brevanto", own, true), (std::vector<int64_t>{9}));

    struct Case {
        const char* what;
        std::vector<RawPath> leftOut;
        std::vector<int64_t> found;
    };
    // A path may name a file, a folder or the root, and several may be given. One that the scan
    // does not hold changes nothing, and leaving out the root leaves no rows.
    const Case cases[] = {
        {"one file", {RawPath("/home/u/movie.mkv")}, {4, 5, 6, 9, 8}},
        {"a folder and a file",
         {RawPath("/home/u/Brevanto/Index"), RawPath("/home/u/Brevanto/history.sqlite")},
         {7, 9, 8}},
        {"a path the scan does not hold", {RawPath("/home/u/elsewhere")}, {4, 5, 6, 7, 9, 8}},
        {"the root", {RawPath("/home/u")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FindFilter filter = files;
        filter.leftOut = c.leftOut;
        EXPECT_EQ(found(6, "", filter, true), c.found);
    }
}

TEST_F(FindFixture, AFolderInAParentCycleIsWalkedOnce) {
    fixture.insert(3, {
                          {.id = 1, .name = "/r", .kind = folder},
                          {.id = 20, .parent = 21, .name = "loop a", .kind = folder, .depth = 4},
                          {.id = 21, .parent = 20, .name = "loop b", .kind = folder, .depth = 5},
                          {.id = 22, .parent = 21, .name = "loop file", .allocated = 9, .depth = 6},
                          {.id = 30, .parent = 30, .name = "self", .kind = folder, .depth = 3},
                          {.id = 31, .parent = 30, .name = "self file", .allocated = 8, .depth = 4},
                      });
    // The walk goes from 20 to 21, and from there to 22 and back to 20. It has to notice that 20
    // was already visited, or it would not end. Row 30 is its own parent and tests the shortest
    // such loop.
    FindFilter inLoop;
    inLoop.folderID = 20;
    EXPECT_EQ(found(3, "", inLoop, true), (std::vector<int64_t>{22, 20, 21}));
    inLoop.folderID = 30;
    EXPECT_EQ(found(3, "", inLoop, true), (std::vector<int64_t>{31, 30}));
    // Walks from the roots never reach the cycles.
    inLoop.path = true;
    EXPECT_TRUE(found(3, "", inLoop, true).empty());
    // Leaving hidden rows out also walks down from the roots, so row 1 is all that remains.
    EXPECT_EQ(found(3, "", {}, false), (std::vector<int64_t>{1}));
}

// The file names contain "file" and the root's does not, so a search for it counts exactly count
// rows. The cancellation tests need enough rows for the query to be interrupted while it runs.
std::vector<NodeRow> manyFiles(int count) {
    std::vector<NodeRow> rows{{.id = 1, .name = "/many", .kind = folder}};
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {.id = 2 + i, .parent = 1, .name = "file " + std::to_string(i), .allocated = i, .depth = 1});
    return rows;
}

TEST_F(FindFixture, CancellationBeforeAndDuringTheQuery) {
    fixture.insert(4, manyFiles(3000));
    test::FlagToken cancelled{true};
    // A token that is already cancelled gives an error here and not an empty page, because limit
    // 10 asks for real rows.
    auto before = find.find(4, "", {}, true, ChildOrder::largestFirst(), 10, 0, cancelled);
    ASSERT_FALSE(before.has_value());
    EXPECT_TRUE(before.error().isCancelled());

    FindFilter files;
    files.kind = NodeKind::file;
    struct Case {
        const char* name;
        std::string query;
        FindFilter filter;
        bool includeHidden;
    };
    // Three ways of reading the index, each of which has to stop when the token says so.
    const Case cases[] = {
        {"general", "file", {}, true},
        {"tree walk", "file", {}, false},
        {"all files", "", files, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes the check before the query; the library's progress handler then asks.
        test::CountdownToken token{.after = 2};
        auto during =
            find.find(4, c.query, c.filter, c.includeHidden, ChildOrder::largestFirst(), 10, 0, token);
        ASSERT_FALSE(during.has_value());
        EXPECT_TRUE(during.error().isCancelled()) << during.error().text();
        // One poll comes before the query and at least one more while it runs, which shows that
        // the query was stopped midway.
        EXPECT_GE(token.polls, 2);
        // SQLite keeps one progress handler for each connection. If the cancelled find left its
        // own in place, this later statement would be interrupted as well.
        EXPECT_TRUE(runsLongStatement(fixture.connection()));
    }
    auto after = find.find(4, "file", {}, true, ChildOrder::largestFirst(), 10, 0);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->count, 3000);
    EXPECT_EQ(IndexQueryError::cancelled().text(), "The operation was cancelled.");
}

// A token that is not cancelled leaves the find alone, and the same token stops the next find once
// cancel has been called.
TEST_F(FindFixture, TheScanCancellationTokenCancelsAFind) {
    ScanCancellation token;
    EXPECT_TRUE(find.find(1, "", {}, true, ChildOrder::largestFirst(), 10, 0, token).has_value());
    token.cancel();
    auto page = find.find(1, "", {}, true, ChildOrder::largestFirst(), 10, 0, token);
    ASSERT_FALSE(page.has_value());
    EXPECT_TRUE(page.error().isCancelled());
}

TEST_F(FindFixture, CancelledFromAnotherThread) {
    fixture.insert(4, manyFiles(3000));
    test::CrossThreadToken token(1); // the check before the query passes
    std::thread canceller([&] { token.cancelOncePolled(); });
    auto page = find.find(4, "file", {}, false, ChildOrder::largestFirst(), 10, 0, token);
    // Joined before the assertions, because a failed ASSERT returns at once and destroying a
    // thread that is still joinable ends the whole program.
    canceller.join();
    ASSERT_FALSE(page.has_value());
    EXPECT_TRUE(page.error().isCancelled()) << page.error().text();
    EXPECT_TRUE(runsLongStatement(fixture.connection()));
}

TEST_F(FindFixture, ParentLocationsLookEachParentUpOnce) {
    // Adds to scan 1 a row whose parent 39 does not exist, for the case of a lookup that finds
    // nothing.
    fixture.insert(1, {{.id = 40, .parent = 39, .name = "orphan", .depth = 5}});
    auto page = find.find(1, "", {}, true, ChildOrder::largestFirst(), 100, 0);
    ASSERT_TRUE(page.has_value());
    // The id must be on the page, since the result of the search is dereferenced directly.
    auto node = [&](int64_t id) {
        return *std::find_if(page->nodes.begin(), page->nodes.end(),
                             [&](const FileNode& n) { return n.id == id; });
    };
    std::vector<FileNode> rows{node(3), node(4), node(10), node(1), node(9), node(40)};

    // Counting starts after the find above, so only the lookups of parents are seen. Rows 3, 4 and
    // 10 share Docs and cost one lookup together, and the root has no parent to look up.
    fixture.countStatements("WITH RECURSIVE chain");
    auto locations = find.parentLocations(1, rows);
    EXPECT_EQ(fixture.statementsSeen(), 3); // Docs once, .hidden once, the missing parent once
    // The root and the orphan have no entry in the map, so a caller has to expect a missing id.
    EXPECT_EQ(locations,
              (std::unordered_map<int64_t, std::string>{
                  {3, "/data/Docs"}, {4, "/data/Docs"}, {10, "/data/Docs"}, {9, "/data/.hidden"}}));

    // Cancelling gives an empty map here and no error, unlike find.
    test::FlagToken cancelled{true};
    EXPECT_TRUE(find.parentLocations(1, rows, cancelled).empty());
}

} // namespace
} // namespace brevanto
