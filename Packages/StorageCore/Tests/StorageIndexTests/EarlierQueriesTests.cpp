// The fast reads give the answers of the plain statements they replace, row for row and
// in the same order: find (once a walk of the whole tree from its anchors), the
// duplicate candidates (once grouped by the library) and deep pages of children (once
// read from the near end), whose statements EarlierQueries.h keeps as the reference.

#include "EarlierQueries.h"
#include "QueryFixture.h"
#include "StorageIndex/DuplicateCandidateCursor.h"
#include "StorageIndex/FindStatement.h"
#include "StorageIndex/IndexTreeQueries.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::NodeRow;
using Key = ChildOrder::Key;

// A row carries this in its own flags to count as hidden. Rows below a hidden folder can leave it
// unset, as objects does under .git, and are then hidden through that folder.
constexpr uint32_t hidden = 0x400;
constexpr auto folder = NodeKind::directory;

/// Hidden folders at several depths (a visible folder inside a hidden one, a hidden
/// file), equal sizes, names and times, hard links, keys that fold to one another or
/// hold a slash, a missing parent, a parent cycle and a file with a child.
std::vector<NodeRow> mixedTree() {
    // Rows 3 and 4 agree in size and time and their names fold alike, so a sort on those keys is
    // left to its tie-break. Row 40 names parent 39, which is absent; 50 and 51 are each other's
    // parent; 61 hangs under the file 60. A walk down from the root does not reach 40 or the loop,
    // while a statement that reads the scan's rows directly does.
    return {
        {.id = 1, .name = "/data", .kind = folder, .allocated = 3000, .logical = 3000},
        {.id = 2, .parent = 1, .name = "Docs", .kind = folder, .allocated = 900, .mtime = 100, .depth = 1},
        {.id = 3,
         .parent = 2,
         .name = "report.pdf",
         .allocated = 300,
         .logical = 70,
         .mtime = 100,
         .depth = 2},
        {.id = 4,
         .parent = 2,
         .name = "Report.PDF",
         .allocated = 300,
         .logical = 70,
         .mtime = 100,
         .depth = 2},
        {.id = 5,
         .parent = 2,
         .name = ".cache",
         .kind = folder,
         .flags = hidden,
         .allocated = 600,
         .depth = 2},
        {.id = 6, .parent = 5, .name = "blob.bin", .allocated = 300, .logical = 70, .mtime = 50, .depth = 3},
        {.id = 7, .parent = 5, .name = "deep", .kind = folder, .allocated = 300, .depth = 3},
        {.id = 8, .parent = 7, .name = "report copy.pdf", .allocated = 300, .logical = 300, .depth = 4},
        {.id = 9, .parent = 1, .name = ".git", .kind = folder, .flags = hidden, .allocated = 50, .depth = 1},
        {.id = 10, .parent = 9, .name = "objects", .kind = folder, .allocated = 50, .depth = 2},
        {.id = 11,
         .parent = 10,
         .name = "pack.pdf",
         .allocated = 50,
         .logical = 300,
         .mtime = 300,
         .depth = 3},
        {.id = 12,
         .parent = 1,
         .name = ".hidden.txt",
         .flags = hidden,
         .allocated = 50,
         .logical = 9,
         .depth = 1},
        {.id = 13, .parent = 2, .name = "linked a", .allocated = 70, .logical = 70, .links = 2, .depth = 2},
        {.id = 14, .parent = 1, .name = "linked b", .allocated = 70, .logical = 70, .links = 2, .depth = 1},
        {.id = 15, .parent = 1, .name = "twin", .allocated = 70, .logical = 9, .mtime = 300, .depth = 1},
        {.id = 16, .parent = 2, .name = "Ｆｏｏ.txt", .allocated = 9, .logical = 9, .depth = 2},
        {.id = 17, .parent = 2, .name = "a／b", .allocated = 9, .logical = 300, .depth = 2},
        {.id = 18, .parent = 1, .name = "Ünïcode Folder", .kind = folder, .allocated = 20, .depth = 1},
        {.id = 19,
         .parent = 18,
         .name = "naïve.txt",
         .allocated = 10,
         .logical = 5,
         .mtime = 200,
         .depth = 2},
        {.id = 20,
         .parent = 18,
         .name = "NAIVE.TXT",
         .allocated = 10,
         .logical = 5,
         .mtime = 200,
         .depth = 2},
        {.id = 21, .parent = 1, .name = "empty", .depth = 1},
        {.id = 22, .parent = 2, .name = "sub", .kind = folder, .allocated = 5, .depth = 2},
        {.id = 23, .parent = 22, .name = "x.tar.gz", .allocated = 5, .logical = 5, .mtime = 150, .depth = 3},
        {.id = 40, .parent = 39, .name = "orphan.pdf", .allocated = 300, .logical = 70, .depth = 5},
        {.id = 50, .parent = 51, .name = "loop a", .kind = folder, .depth = 4},
        {.id = 51, .parent = 50, .name = "loop b", .kind = folder, .depth = 5},
        {.id = 52, .parent = 51, .name = "loop.pdf", .allocated = 9, .logical = 9, .depth = 6},
        {.id = 60, .parent = 1, .name = "notadir", .allocated = 8, .logical = 8, .depth = 1},
        {.id = 61, .parent = 60, .name = "child of a file.pdf", .allocated = 8, .logical = 8, .depth = 2},
    };
}

/// Nested roots in one scan, one of them the root folder, and a hidden root.
std::vector<NodeRow> rootsTree() {
    // Rows 1 and 4 both lack a parent, so this scan has two roots and a walk must start from each.
    // Row 4 is hidden but is a root, while .x below it is hidden in the ordinary way and takes
    // foo2 with it.
    return {
        {.id = 1, .name = "/", .kind = folder, .allocated = 30},
        {.id = 2, .parent = 1, .name = "etc", .kind = folder, .allocated = 10, .depth = 1},
        {.id = 3, .parent = 2, .name = "hosts", .allocated = 10, .logical = 10, .depth = 2},
        {.id = 4, .name = "/home/u/.config", .kind = folder, .flags = hidden, .allocated = 20},
        {.id = 5, .parent = 4, .name = "foo.txt", .allocated = 10, .logical = 10, .depth = 1},
        {.id = 6, .parent = 4, .name = ".x", .kind = folder, .flags = hidden, .allocated = 10, .depth = 1},
        {.id = 7, .parent = 6, .name = "foo2", .allocated = 10, .logical = 10, .depth = 2},
    };
}

/// One folder of `count` children with many equal sizes, keys and times, some hidden.
std::vector<NodeRow> wideFolder(int count) {
    // The folder is id 1 and child i gets id 2 + i, so the children's ids run from 2 to count + 1.
    std::vector<NodeRow> rows{{.id = 1, .name = "/wide", .kind = folder}};
    for (int i = 0; i < count; ++i) {
        // A child can be a folder and hidden at once: i = 0 and i = 143 are multiples of both 11
        // and 13.
        const bool isFolder = i % 11 == 0;
        // The columns repeat with different periods, so rows that tie in one differ in another.
        // Children 97 and 194 are both "name 0", and 291 is "Name 0", which folds to the same key.
        // Allocated sizes take 17 values, so 1500 children share them in groups of about 88.
        rows.push_back(
            {.id = 2 + i,
             .parent = 1,
             .name = (i % 3 == 0 ? "Name " : "name ") + std::to_string(i % 97) + (i % 5 == 0 ? ".pdf" : ""),
             .kind = isFolder ? folder : NodeKind::file,
             .flags = i % 13 == 0 ? hidden : 0u,
             .allocated = (i % 17) * 4096,
             .logical = (i % 23) * 1000 + (i % 2),
             .descendants = isFolder ? i % 7 : 0,
             .mtime = i % 9 == 0 ? std::nullopt : std::optional<double>(i % 31),
             .depth = 1});
    }
    return rows;
}

/// A hidden folder whose files outnumber the visible ones many times over, their names,
/// sizes and times between those of the visible files.
std::vector<NodeRow> mostlyHidden() {
    std::vector<NodeRow> rows{
        {.id = 1, .name = "/home", .kind = folder, .allocated = 9000},
        {.id = 2,
         .parent = 1,
         .name = ".cache",
         .kind = folder,
         .flags = hidden,
         .allocated = 8000,
         .depth = 1},
    };
    for (int i = 0; i < 60; ++i) {
        // Files 0, 15, 30 and 45 go under the root and the other 56 into the hidden folder. None
        // carries the hidden flag itself, so leaving them out depends on looking at the parent.
        // The four visible files have allocated sizes 0, 300, 0 and 300, so pages of two meet ties
        // as well.
        const bool shown = i % 15 == 0;
        rows.push_back({.id = 3 + i,
                        .parent = shown ? 1 : 2,
                        .name = "f" + std::to_string(100 + i),
                        .allocated = (i % 6) * 100,
                        .logical = (i % 4) * 10,
                        .mtime = i % 5 == 0 ? std::nullopt : std::optional<double>(i % 7),
                        .depth = shown ? 1 : 2});
    }
    return rows;
}

// Six keys in two directions give twelve orders. Ascending comes first for each key, so index 0 is
// allocated size ascending and index 7 is item count descending.
std::vector<ChildOrder> everyOrder() {
    std::vector<ChildOrder> orders;
    for (Key key : {Key::size(SizeMetric::allocated), Key::size(SizeMetric::logical), Key::name(),
                    Key::itemCount(), Key::kind(), Key::modified()})
        for (bool ascending : {true, false})
            orders.push_back({key, ascending});
    return orders;
}

// The metric is printed beside the key's case so that a failure tells the allocated size order
// from the logical one.
std::string describe(const ChildOrder& order) {
    return std::to_string(static_cast<int>(order.key.kase)) + "/" +
           std::to_string(static_cast<int>(order.key.metric)) + (order.ascending ? " asc" : " desc");
}

// Googletest builds a new fixture object for each test, so several tests can each insert a scan 3
// of their own. Ids repeat between scans: row 4 is a file in scan 1 and a hidden root in scan 2,
// so a query that lost its scan number would give other answers.
struct EarlierQueries : ::testing::Test {
    EarlierQueries() {
        fixture.insert(1, mixedTree());
        fixture.insert(2, rootsTree());
    }
    test::QueryFixture fixture;
};

// Runs the combinations of scan, query, filter, path mode and hidden setting through FindQuery and
// through the reference statement on the same connection. No expected ids are written down, so a
// row added to either tree is covered without a change here.
TEST_F(EarlierQueries, FindGivesTheWalksAnswers) {
    // "s/r" joins the end of Docs to the start of report.pdf, so it can match a path but no single
    // name. "zzz" matches nothing, and "naive" meets two names that differ in accent and case.
    const char* queries[] = {"",     "o",      "pdf",    "docs", "docs/", "/",     "a/b",    "data/docs/rep",
                             "ta/d", "s/r",    ".cache", "zzz",  "foo",   "naive", "report", "hosts",
                             "/etc", "config", "loop",   "child"};
    std::vector<FindFilter> filters(1);
    // Each filter starts from the default and changes one condition, with minimum and maximum as a
    // pair, so a difference points at its cause. The untouched default, six conditions and ten
    // folders make 17 filters.
    auto add = [&](auto change) {
        FindFilter filter;
        change(filter);
        filters.push_back(filter);
    };
    add([](FindFilter& f) { f.kind = NodeKind::file; });
    add([](FindFilter& f) { f.kind = folder; });
    add([](FindFilter& f) { f.suffix = "pdf"; });
    add([](FindFilter& f) {
        f.minimum = 60;
        f.maximum = 300;
    });
    add([](FindFilter& f) { f.since = Date::fromSecondsSince1970(100); });
    add([](FindFilter& f) { f.until = Date::fromSecondsSince1970(150); });
    // In scan 1 these are the root, visible folders, a plain file (4), hidden folders (5 and 9), a
    // folder inside a hidden one (7), a member of the loop (51) and the file with a child (60).
    // Neither scan holds 99.
    for (int64_t id : {1, 2, 4, 5, 7, 9, 22, 51, 60, 99})
        add([id](FindFilter& f) { f.folderID = id; });
    const std::vector<ChildOrder> orders = everyOrder();
    // Five pages and twelve orders share no factor, so one counter taken modulo both meets all 60
    // pairs in 60 turns. Turn 7 gives item count descending with 2 rows from offset 3. Offset 100
    // lies past the end of both trees.
    const std::pair<int64_t, int64_t> pages[] = {{100, 0}, {2, 0}, {2, 3}, {3, 100}, {1, 5}};
    // The update names no scan, so it reaches the roots of both, including the two roots of scan
    // 2. Only the stored number changes; no rows are added to match it.
    auto setRootDescendants = [&](int64_t count) {
        ASSERT_TRUE(fixture.connection()
                        .execute("UPDATE nodes SET descendant_count = " + std::to_string(count) +
                                 " WHERE parent_id IS NULL")
                        .has_value());
    };

    // One FindQuery serves the whole run, so anything it kept from one combination would be met by
    // the next, also after the root counts have changed.
    FindQuery find(fixture.connection());
    int combination = 0;
    // A search bounded by a folder walks the folder's subtree only when the scan is
    // large beside it (its roots' counts say so): both ways give the same answers.
    for (int64_t rootDescendants : {0, 1'000}) {
        setRootDescendants(rootDescendants);
        for (int64_t scan : {1, 2})
            for (const char* query : queries)
                for (FindFilter filter : filters)
                    for (bool path : {false, true})
                        for (bool includeHidden : {true, false}) {
                            // The loop copies each filter, so setting path here leaves the list as
                            // it was for the next round.
                            filter.path = path;
                            // The listing of every file has statements of its own, unchanged.
                            if (FindStatement::isAllFilesListing(includeHidden, query, filter))
                                continue;
                            // Every combination in the first order's whole page, and in one
                            // more order and page taken in turn.
                            const ChildOrder& order =
                                orders[static_cast<size_t>(combination) % orders.size()];
                            const auto [limit, offset] =
                                pages[static_cast<size_t>(combination) % std::size(pages)];
                            // Counted after the skip, so a listing that is passed over uses up no
                            // turn.
                            ++combination;
                            for (auto [o, l, f] :
                                 {std::tuple{ChildOrder::largestFirst(), int64_t{100}, int64_t{0}},
                                  std::tuple{order, limit, offset}}) {
                                // An absent folder prints as -1 and an absent kind as 0.
                                SCOPED_TRACE(testing::Message()
                                             << "root count " << rootDescendants << " scan " << scan
                                             << " query \"" << query << "\" path " << path << " hidden "
                                             << includeHidden << " folder " << filter.folderID.value_or(-1)
                                             << " kind " << (filter.kind ? static_cast<int>(*filter.kind) : 0)
                                             << " suffix " << filter.suffix << " order " << describe(o)
                                             << " page " << l << "+" << f);
                                auto page = find.find(scan, query, filter, includeHidden, o, l, f);
                                ASSERT_TRUE(page.has_value()) << page.error().text();
                                auto earlier = earlier::find(fixture.connection(), scan, query, filter,
                                                             includeHidden, o, l, f);
                                ASSERT_TRUE(earlier.has_value()) << earlier.error().text();
                                // The ids come first because a difference between two lists of
                                // numbers is short to read; the whole nodes follow.
                                EXPECT_EQ(test::ids(page->nodes), test::ids(earlier->nodes));
                                EXPECT_EQ(page->nodes, earlier->nodes);
                                // The count covers matches beyond the page, so it can differ while
                                // the rows agree. It is compared on pages past the end too.
                                EXPECT_EQ(page->count, earlier->count);
                            }
                        }
    }
}

// Reads a result in pieces, handing findAfter the last row's id and the number of rows read so
// far, and compares the joined pieces with one page that holds all matches. Ties matter here: a
// position that remembered the sort value alone would skip or repeat rows of equal size at a page
// break.
TEST_F(EarlierQueries, PagesAfterTheirLastRowAreThePagesAtTheirOffset) {
    // Equal sizes, keys and times by the thousand, a hidden child in thirteen; and a
    // page's worth of visible files among many in a hidden folder.
    fixture.insert(3, wideFolder(1'500));
    fixture.insert(4, mostlyHidden());
    FindFilter files;
    files.kind = NodeKind::file;
    FindFilter pdfs;
    pdfs.suffix = "pdf";
    // Row 2 is a folder in all four scans: Docs, etc, the first child of the wide folder and
    // .cache. The last two are hidden, so the bound is also tried on a folder that drops out.
    FindFilter bounded;
    bounded.folderID = 2;
    FindFilter filesBetween = files;
    filesBetween.minimum = 9;
    filesBetween.maximum = 300;
    struct Search {
        const char* query;
        FindFilter filter;
    };
    // "a/n" fits no name in these scans, but with path on it finds notadir below /data in scan 1.
    const Search searches[] = {{"", files}, {"", {}},       {"o", {}},          {"pdf", files},
                               {"", pdfs},  {"r", bounded}, {"", filesBetween}, {"a/n", {}}};
    FindQuery find(fixture.connection());
    for (int64_t scan : {1, 2, 3, 4})
        for (const ChildOrder& order : everyOrder())
            for (const Search& search : searches)
                for (bool path : {false, true})
                    for (bool includeHidden : {true, false}) {
                        FindFilter filter = search.filter;
                        filter.path = path;
                        // With hidden rows included, the 1501 rows of scan 3 take five reads of up
                        // to 333, the last one holding 169. The small scans get pages of 4 and 2
                        // so that their results break in several places too.
                        const int64_t limit = scan == 3 ? 333 : scan == 4 ? 2 : 4;
                        SCOPED_TRACE(testing::Message()
                                     << "scan " << scan << " query \"" << search.query << "\" path " << path
                                     << " hidden " << includeHidden << " order " << describe(order));
                        // The reference: every match in one page; the listing of every file
                        // keeps its plain statements.
                        auto all =
                            FindStatement::isAllFilesListing(includeHidden, search.query, filter)
                                ? find.find(scan, search.query, filter, includeHidden, order, 100'000, 0)
                                : earlier::find(fixture.connection(), scan, search.query, filter,
                                                includeHidden, order, 100'000, 0);
                        ASSERT_TRUE(all.has_value()) << all.error().text();
                        auto first = find.find(scan, search.query, filter, includeHidden, order, limit, 0);
                        ASSERT_TRUE(first.has_value()) << first.error().text();
                        EXPECT_EQ(first->count, all->count);
                        std::vector<FileNode> paged = first->nodes;
                        // The bound lets one more read follow a complete result: with 4 rows
                        // expected and 4 read, 4 < 5 asks again, and that page has to be empty. If
                        // rows came twice, the loop would end once there were more than expected
                        // and the comparison below would fail, where an open loop could run on for
                        // ever.
                        while (!paged.empty() && paged.size() < all->nodes.size() + 1) {
                            // The number of rows read so far is the offset of the next page.
                            // findAfter falls back on it when the row with the given id is gone,
                            // so it has to match the position of that id.
                            auto next =
                                find.findAfter(scan, search.query, filter, includeHidden, order, limit,
                                               paged.back().id, static_cast<int64_t>(paged.size()));
                            ASSERT_TRUE(next.has_value()) << next.error().text();
                            if (next->empty())
                                break;
                            paged.insert(paged.end(), next->begin(), next->end());
                        }
                        EXPECT_EQ(test::ids(paged), test::ids(all->nodes));
                        EXPECT_EQ(paged, all->nodes);
                    }
}

// Scan 1 has no row 999, so findAfter has no row to read on from and uses the offset it is given,
// 2. The result must equal the page that find reads there.
TEST_F(EarlierQueries, APageAfterARowThatIsGoneIsThePageAtItsOffset) {
    FindQuery find(fixture.connection());
    FindFilter files;
    // With hidden rows and an empty query this is the listing of all files, which has its own
    // statements, so the fallback is tried there as well as in the general search.
    files.kind = NodeKind::file;
    for (bool includeHidden : {true, false})
        for (const char* query : {"", "o"}) {
            SCOPED_TRACE(testing::Message() << "hidden " << includeHidden << " query " << query);
            auto atOffset = find.find(1, query, files, includeHidden, ChildOrder::largestFirst(), 3, 2);
            ASSERT_TRUE(atOffset.has_value());
            // Two empty pages would be equal as well, so the reference must hold rows for the
            // comparison below to prove something.
            ASSERT_FALSE(atOffset->nodes.empty());
            auto afterGone =
                find.findAfter(1, query, files, includeHidden, ChildOrder::largestFirst(), 3, 999, 2);
            ASSERT_TRUE(afterGone.has_value()) << afterGone.error().text();
            EXPECT_EQ(*afterGone, atOffset->nodes);
        }
}

// Compares pages far into a folder with the reference, for limits that stop short of the end and
// limits that run past it. A page of 1000 from offset 999 finds 501 children left with hidden ones
// and 385 without.
TEST_F(EarlierQueries, DeepPagesOfChildrenAreTheNearEndsPages) {
    // Every thirteenth child from i = 0 is hidden, 116 of the 1500, which leaves 1384 visible.
    // Offset 1383 is therefore the last visible child and 1384 the first place past it, as 1499
    // and 1500 are when hidden children count. A change to this number or to the hidden rule moves
    // those edges, and the offsets below must move with them.
    constexpr int count = 1'500;
    fixture.insert(3, wideFolder(count));
    IndexTreeQueries queries(fixture.connection());
    for (const ChildOrder& order : everyOrder())
        for (bool includeHidden : {true, false})
            for (int64_t limit : {1, 333, 1000})
                for (int64_t offset : {0, 999, 1000, 1001, 1383, 1384, 1499, 1500, 1600}) {
                    SCOPED_TRACE(testing::Message() << describe(order) << " hidden " << includeHidden
                                                    << " page " << limit << "+" << offset);
                    auto page = queries.children(3, 1, order, includeHidden, limit, offset);
                    ASSERT_TRUE(page.has_value()) << page.error().text();
                    auto expected =
                        earlier::children(fixture.connection(), 3, 1, order, includeHidden, limit, offset);
                    ASSERT_TRUE(expected.has_value()) << expected.error().text();
                    EXPECT_EQ(test::ids(*page), test::ids(*expected));
                    EXPECT_EQ(*page, *expected);
                }
}

// The reference gives all candidates in one list while the cursor hands them out in batches, so
// the test cuts the list by the cursor's rule and compares batch by batch.
TEST_F(EarlierQueries, DuplicateCandidatesComeAsTheGroupingStatementGaveThem) {
    fixture.insert(3, wideFolder(1'500));
    // Target 1 closes a batch at each change of size. Target 5000 is above the row count of each
    // scan, so all candidates come in one batch.
    for (int64_t scan : {1, 2, 3})
        for (int64_t target : {1, 2, 3, 600, 5000}) {
            SCOPED_TRACE(testing::Message() << "scan " << scan << " target " << target);
            auto all = earlier::duplicateCandidates(fixture.connection(), scan);
            ASSERT_TRUE(all.has_value()) << all.error().text();
            // The batches the streaming cursor made: at least the target, then to the
            // end of the last row's size group.
            std::vector<std::vector<FileNode>> batches;
            for (size_t next = 0; next < all->size();) {
                std::vector<FileNode> batch;
                // Targets start at 1, so the size test is already true for an empty batch and
                // back() is not reached on an empty vector. With target 3 and logical sizes 70,
                // 70, 70, 70, 9, the fourth 70 still joins the batch and the 9 opens the next.
                while (next < all->size() &&
                       (static_cast<int64_t>(batch.size()) < target ||
                        (*all)[next].measurement.logicalBytes == batch.back().measurement.logicalBytes))
                    batch.push_back((*all)[next++]);
                batches.push_back(std::move(batch));
            }
            // After the last candidate the cursor has to return an empty batch and no error. For a
            // scan without candidates this is the one entry.
            batches.emplace_back();

            // The cursor is opened on the database file, while the reference runs on the fixture's
            // connection. It moves forward with each batch, so each target needs a new one.
            auto cursor = DuplicateCandidateCursor::open(fixture.file(), scan);
            ASSERT_TRUE(cursor.has_value()) << cursor.error().text();
            for (const auto& expected : batches) {
                auto batch = (*cursor)->nextBatch(target);
                ASSERT_TRUE(batch.has_value()) << batch.error().text();
                EXPECT_EQ(test::ids(*batch), test::ids(expected));
                EXPECT_EQ(*batch, expected);
            }
        }
}

} // namespace
} // namespace brevanto
