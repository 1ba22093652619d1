/*
 * Runs the system data queries on a small tree stored as scan 1 and compares the ids they return,
 * in order. Rows come largest allocation first, with ties settled by raw name, so each expected
 * list checks both selection and order. The last test uses a wide, flat tree instead, to stop a
 * query before and during its run.
 */
#include "QueryFixture.h"
#include "StorageIndex/SystemDataIndexQueries.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::ids;
using test::NodeRow;

constexpr uint32_t hidden = 0x400;
constexpr auto folder = NodeKind::directory;

// Directories 2 and 6 tie at 900 to exercise the order by name, and 8 is the only hidden row.
// There are two roots, 1 and 20, both larger than anything below them. Changing an allocation can
// reorder the expected lists in several tests.
std::vector<NodeRow> systemTree() {
    return {
        {.id = 1, .name = "/var", .kind = folder, .allocated = 5000},
        {.id = 2, .parent = 1, .name = "cache", .kind = folder, .allocated = 900, .depth = 1},
        {.id = 3, .parent = 2, .name = "apt", .kind = folder, .allocated = 700, .depth = 2},
        {.id = 4, .parent = 3, .name = "pkg.deb", .allocated = 600, .depth = 3},
        {.id = 5, .parent = 2, .name = "top.bin", .allocated = 200, .depth = 2},
        {.id = 6, .parent = 1, .name = "log", .kind = folder, .allocated = 900, .depth = 1},
        {.id = 7, .parent = 6, .name = "syslog", .allocated = 800, .depth = 2},
        {.id = 8, .parent = 6, .name = ".old", .kind = folder, .flags = hidden, .allocated = 100, .depth = 2},
        {.id = 9, .parent = 8, .name = "syslog.1", .allocated = 100, .depth = 3},
        {.id = 10, .parent = 1, .name = "link", .kind = NodeKind::symlink, .allocated = 1, .depth = 1},
        {.id = 20, .name = "/srv", .kind = folder, .allocated = 9000},
    };
}

TEST(SystemDataIndexQueries, LargestDirectoriesLeaveRootsOut) {
    test::QueryFixture fixture;
    fixture.insert(1, systemTree());
    SystemDataIndexQueries queries(fixture.connection());
    EXPECT_TRUE(queries.largestDirectories(1, 0, 0)->empty());
    // Roots 20 (9000) and 1 (5000) would lead the list if they counted. What remains is 2 and 6 at
    // 900, 3 at 700 and 8 at 100.
    EXPECT_EQ(ids(*queries.largestDirectories(1, 50, 0)), (std::vector<int64_t>{2, 6, 3, 8}));
    // A limit of 2 after skipping 1 drops id 2 and returns the next two.
    EXPECT_EQ(ids(*queries.largestDirectories(1, 2, 1)), (std::vector<int64_t>{6, 3}));
}

TEST(SystemDataIndexQueries, LargestChildrenPageWithAndWithoutHiddenChildren) {
    test::QueryFixture fixture;
    fixture.insert(1, systemTree());
    SystemDataIndexQueries queries(fixture.connection());
    EXPECT_EQ(ids(*queries.largestChildrenPage(1, 6, true, 10, 0)), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(ids(*queries.largestChildrenPage(1, 6, false, 10, 0)), (std::vector<int64_t>{7}));
    // Ties fall to the raw name: "cache" before "log".
    EXPECT_EQ(ids(*queries.largestChildrenPage(1, 1, false, 2, 0)), (std::vector<int64_t>{2, 6}));
    // The second page of two holds only the third child, the symlink.
    EXPECT_EQ(ids(*queries.largestChildrenPage(1, 1, false, 2, 2)), (std::vector<int64_t>{10}));
    // The limit is bound as it is; a negative one means no limit to the library.
    EXPECT_EQ(queries.largestChildrenPage(1, 1, true, -1, 0)->size(), 3u);
}

TEST(SystemDataIndexQueries, DescendantsOfAKindBelowTheRoots) {
    test::QueryFixture fixture;
    fixture.insert(1, systemTree());
    SystemDataIndexQueries queries(fixture.connection());
    struct Case {
        std::vector<RawPath> roots;
        NodeKind kind;
        int64_t limit;
        std::vector<int64_t> found;
    };
    // Below "/var" the files rank 7 (800), 4 (600), 5 (200), 9 (100). A root listed twice yields
    // its rows once, and the limit applies to the merged result: 3 across cache and log drops 9.
    // With "/var" and "/var/cache" both given, 2 is left out although it lies below "/var",
    // because it is a seed itself. A file as root has nothing below it.
    const Case cases[] = {
        {{RawPath("/var")}, NodeKind::file, 10, {7, 4, 5, 9}},
        {{RawPath("/var/cache"), RawPath("/var/cache")}, NodeKind::file, 10, {4, 5}},
        {{RawPath("/var/cache"), RawPath("/var/log")}, NodeKind::file, 3, {7, 4, 5}},
        {{RawPath("/var/cache")}, folder, 10, {3}}, // the seed itself is left out
        {{RawPath("/var"), RawPath("/var/cache")}, folder, 10, {6, 3, 8}},
        {{RawPath("/var")}, NodeKind::symlink, 10, {10}},
        {{RawPath("/var/cache/apt/pkg.deb")}, NodeKind::file, 10, {}},
        {{RawPath("/var")}, NodeKind::file, 0, {}},
    };
    for (const auto& c : cases) {
        auto found = queries.descendants(1, c.roots, c.kind, c.limit);
        ASSERT_TRUE(found.has_value()) << found.error().text();
        EXPECT_EQ(ids(*found), c.found);
    }

    // Counting starts after the cases above, so only the next call can add to it. When none of the
    // roots is found, the recursive statement is not run at all.
    fixture.countStatements("WITH RECURSIVE seeds");
    const std::vector<RawPath> absent{RawPath("/nowhere"), RawPath("/var/none")};
    EXPECT_TRUE(queries.descendants(1, absent, NodeKind::file, 10)->empty());
    EXPECT_EQ(fixture.statementsSeen(), 0);
}

TEST(SystemDataIndexQueries, DescendantsCanBeCancelled) {
    test::QueryFixture fixture;
    // One directory with 3,000 files gives the query enough work to be polled while it runs.
    std::vector<NodeRow> rows{{.id = 1, .name = "/big", .kind = folder}};
    for (int i = 0; i < 3000; ++i)
        rows.push_back(
            {.id = 2 + i, .parent = 1, .name = "f" + std::to_string(i), .allocated = i, .depth = 1});
    fixture.insert(1, rows);
    SystemDataIndexQueries queries(fixture.connection());
    const std::vector<RawPath> roots{RawPath("/big")};

    // Already set before the call, so the query must report cancellation rather than return rows.
    test::FlagToken cancelled{true};
    auto before = queries.descendants(1, roots, NodeKind::file, 10, cancelled);
    ASSERT_FALSE(before.has_value());
    EXPECT_TRUE(before.error().isCancelled());

    test::CountdownToken token{.after = 2};
    auto during = queries.descendants(1, roots, NodeKind::file, 10, token);
    ASSERT_FALSE(during.has_value());
    EXPECT_TRUE(during.error().isCancelled());
    // At least two polls show that the token was asked again after it first let the work go on.
    EXPECT_GE(token.polls, 2);

    // No handler is left behind: the same query now runs to its end.
    auto after = queries.descendants(1, roots, NodeKind::file, 10);
    ASSERT_TRUE(after.has_value()) << after.error().text();
    EXPECT_EQ(after->size(), 10u);
}

} // namespace
} // namespace brevanto
