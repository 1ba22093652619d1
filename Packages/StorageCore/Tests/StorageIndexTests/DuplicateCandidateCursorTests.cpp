/*
 * Reads duplicate candidates from small indexes and checks the ids of each batch, which come by
 * falling size and then by id. The fixture's own connection writes the rows, while each cursor
 * opens the same file by its path, so the later tests can change or lock the table between calls.
 * A cursor carries its position and its totals from one call to the next. Failures and
 * cancellations come back as error values, and the tests check that a cancelled call loses no
 * rows.
 */
#include "QueryFixture.h"
#include "StorageIndex/DuplicateCandidateCursor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace brevanto {
namespace {

using test::ids;
using test::NodeRow;

// Five rows qualify: 2, 4 and 5 with 9 bytes each, then 3 and 6 with 5 each, 37 bytes in all. They
// are stored out of size order, so a batch in plain id order would mix the groups.
std::vector<NodeRow> candidates() {
    return {
        {.id = 1, .name = "/d", .kind = NodeKind::directory, .logical = 9},
        {.id = 2, .parent = 1, .name = "nine c", .logical = 9, .depth = 1},
        {.id = 3, .parent = 1, .name = "five a", .logical = 5, .depth = 1},
        {.id = 4, .parent = 1, .name = "nine a", .logical = 9, .depth = 1},
        {.id = 5, .parent = 1, .name = "nine b", .logical = 9, .depth = 1},
        {.id = 6, .parent = 1, .name = "five b", .logical = 5, .depth = 1},
        // Never candidates: more than one link, empty, not a file, a size of its own.
        {.id = 7, .parent = 1, .name = "nine linked", .logical = 9, .links = 2, .depth = 1},
        {.id = 8, .parent = 1, .name = "empty a", .depth = 1},
        {.id = 9, .parent = 1, .name = "empty b", .depth = 1},
        {.id = 10, .parent = 1, .name = "folder nine", .kind = NodeKind::directory, .logical = 9, .depth = 1},
        {.id = 11, .parent = 1, .name = "link five", .kind = NodeKind::symlink, .logical = 5, .depth = 1},
        {.id = 12, .parent = 1, .name = "seven", .logical = 7, .depth = 1},
        {.id = 13, .parent = 1, .name = "linked pair a", .logical = 3, .links = 2, .depth = 1},
        {.id = 14, .parent = 1, .name = "linked pair b", .logical = 3, .links = 2, .depth = 1},
    };
}

TEST(DuplicateCandidateCursor, BatchesNeverSplitASizeGroup) {
    test::QueryFixture fixture;
    fixture.insert(1, candidates());
    // Scan 1 has a single file of 7 bytes. If sizes were grouped without regard to the scan, this
    // row would make a pair of it.
    fixture.insert(2, {{.id = 12, .name = "/other", .logical = 7}}); // another scan's seven
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value()) << cursor.error().text();

    // A target of zero gives an empty batch and uses nothing up: the loop below still starts with
    // the first group.
    auto none = (*cursor)->nextBatch(0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    // The target is 2, yet the first batch holds three ids because the 9-byte group stays whole.
    // The two empty batches show that a cursor at its end can be asked again.
    const std::vector<std::vector<int64_t>> expected{{2, 4, 5}, {3, 6}, {}, {}};
    for (const auto& batch : expected) {
        auto next = (*cursor)->nextBatch(2);
        ASSERT_TRUE(next.has_value()) << next.error().text();
        EXPECT_EQ(ids(*next), batch);
    }
}

TEST(DuplicateCandidateCursor, TheTotalsCountEveryCandidateOnceTheFirstBatchIsRead) {
    test::QueryFixture fixture;
    fixture.insert(1, candidates());
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    // No totals exist until a batch has been read, so a caller has to cope with their absence.
    EXPECT_FALSE((*cursor)->totals());
    ASSERT_TRUE((*cursor)->nextBatch(2).has_value());
    EXPECT_EQ((*cursor)->totals(), (DuplicateCandidateCursor::Totals{5, 9 + 9 + 9 + 5 + 5}));
    ASSERT_TRUE((*cursor)->nextBatch(2).has_value());
    // The second batch adds nothing: the totals already covered both groups after the first one.
    EXPECT_EQ((*cursor)->totals(), (DuplicateCandidateCursor::Totals{5, 37}));
}

// Below a folder only its subtree's files are candidates, and only sizes shared there: a
// file whose size only a file elsewhere shares could join no group below the folder.
TEST(DuplicateCandidateCursor, BelowAFolderOnlyItsSubtreeIsRead) {
    test::QueryFixture fixture;
    fixture.insert(1, {
                          {.id = 1, .name = "/", .kind = NodeKind::directory},
                          {.id = 2, .parent = 1, .name = "home", .kind = NodeKind::directory, .depth = 1},
                          {.id = 3, .parent = 2, .name = "u", .kind = NodeKind::directory, .depth = 2},
                          {.id = 4, .parent = 3, .name = "a", .logical = 9, .depth = 3},
                          {.id = 5, .parent = 3, .name = "deep", .kind = NodeKind::directory, .depth = 3},
                          {.id = 6, .parent = 5, .name = "b", .logical = 9, .depth = 4},
                          {.id = 7, .parent = 3, .name = "alone", .logical = 5, .depth = 3},
                          {.id = 8, .parent = 1, .name = "usr", .kind = NodeKind::directory, .depth = 1},
                          {.id = 9, .parent = 8, .name = "c", .logical = 9, .depth = 2},
                          {.id = 10, .parent = 8, .name = "d", .logical = 5, .depth = 2},
                      });
    // Each case gives the folder to read below, the ids expected in one batch and the totals as a
    // file count and a byte sum.
    struct Case {
        const char* what;
        std::optional<RawPath> below;
        std::vector<int64_t> batch;
        DuplicateCandidateCursor::Totals totals;
    };
    // Below /home/u only 4 and 6 share a size, 2 files with 18 bytes. File 7 has 5 bytes like file
    // 10, but that one lies under /usr, so 7 drops out. A path that is not in the scan, or that
    // names a file, gives the same result as no path: the whole scan, not an empty answer.
    const Case cases[] = {
        {"the whole scan", std::nullopt, {4, 6, 9, 7, 10}, {5, 37}},
        {"the home folder", RawPath("/home/u"), {4, 6}, {2, 18}},
        {"a folder the scan lacks", RawPath("/srv"), {4, 6, 9, 7, 10}, {5, 37}},
        {"a file", RawPath("/home/u/a"), {4, 6, 9, 7, 10}, {5, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1, c.below);
        ASSERT_TRUE(cursor.has_value()) << cursor.error().text();
        // The target exceeds the number of candidates, so a single batch holds every group.
        auto batch = (*cursor)->nextBatch(100);
        ASSERT_TRUE(batch.has_value()) << batch.error().text();
        EXPECT_EQ(ids(*batch), c.batch);
        EXPECT_EQ((*cursor)->totals(), c.totals);
    }
}

TEST(DuplicateCandidateCursor, AGroupLargerThanTheTargetComesWhole) {
    test::QueryFixture fixture;
    std::vector<NodeRow> rows{{.id = 1, .name = "/d", .kind = NodeKind::directory}};
    // Ids 10 to 13 get 100 bytes each, 14 and 15 get 1 byte each: a group of four, then a group of
    // two.
    for (int i = 0; i < 6; ++i)
        rows.push_back(
            {.id = 10 + i, .parent = 1, .name = "n" + std::to_string(i), .logical = i < 4 ? 100 : 1});
    fixture.insert(1, rows);
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    // A target of 1 still returns all four files, so the target decides when to stop between
    // groups and is no upper limit on the batch.
    EXPECT_EQ(ids(*(*cursor)->nextBatch(1)), (std::vector<int64_t>{10, 11, 12, 13}));
    EXPECT_EQ(ids(*(*cursor)->nextBatch(100)), (std::vector<int64_t>{14, 15}));
    EXPECT_TRUE((*cursor)->nextBatch(100)->empty());
}

TEST(DuplicateCandidateCursor, OpeningAMissingIndexFails) {
    test::TempTree tree;
    // The failure comes from opening, before any batch is asked for.
    auto cursor = DuplicateCandidateCursor::open(RawPath(tree.path("missing.sqlite")), 1);
    EXPECT_FALSE(cursor.has_value());
}

TEST(DuplicateCandidateCursor, TheFirstHeavyStepIsCancellable) {
    test::QueryFixture fixture;
    // Every size differs: the first step groups all files and then finds no candidate,
    // so only the progress handler can notice a cancellation on the way.
    std::vector<NodeRow> rows{{.id = 1, .name = "/d", .kind = NodeKind::directory}};
    // Sizes run from 1 to 4000 without a repeat, and the number of rows gives the grouping enough
    // work to be interrupted.
    for (int i = 0; i < 4000; ++i)
        rows.push_back({.id = 2 + i, .parent = 1, .name = "f" + std::to_string(i), .logical = 1 + i});
    fixture.insert(1, rows);
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());

    test::CountdownToken token{.after = 1};
    auto cancelled = (*cursor)->nextBatch(10, token);
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_TRUE(cancelled.error().isCancelled());

    // Nothing was read: the next call does the whole work again.
    auto again = (*cursor)->nextBatch(10);
    ASSERT_TRUE(again.has_value()) << again.error().text();
    // Empty now means that no size is shared, which a caller can tell from the cancelled call
    // above because that one returned an error.
    EXPECT_TRUE(again->empty());
}

TEST(DuplicateCandidateCursor, CancelledFromAnotherThreadInsideTheFirstStep) {
    test::QueryFixture fixture;
    std::vector<NodeRow> rows{{.id = 1, .name = "/d", .kind = NodeKind::directory}};
    for (int i = 0; i < 4000; ++i)
        rows.push_back({.id = 2 + i, .parent = 1, .name = "f" + std::to_string(i), .logical = 1 + i});
    fixture.insert(1, rows);
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    test::CrossThreadToken token(0);
    // The thread has to start before the batch is asked for, since that call occupies this thread
    // until it returns. The token is captured by reference and so must outlive the thread.
    std::thread canceller([&] { token.cancelOncePolled(); });
    auto batch = (*cursor)->nextBatch(10, token);
    // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the process.
    canceller.join();
    ASSERT_FALSE(batch.has_value());
    EXPECT_TRUE(batch.error().isCancelled());
}

TEST(DuplicateCandidateCursor, ACancelledBatchComesWithTheNextCall) {
    test::QueryFixture fixture;
    fixture.insert(1, candidates());
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(ids(*(*cursor)->nextBatch(2)), (std::vector<int64_t>{2, 4, 5}));
    // This token is already cancelled when the call begins, at a point where the cursor stands
    // between its two groups.
    test::FlagToken cancelled{true};
    auto failed = (*cursor)->nextBatch(2, cancelled);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().isCancelled());
    // Neither started over nor skipped.
    EXPECT_EQ(ids(*(*cursor)->nextBatch(2)), (std::vector<int64_t>{3, 6}));
    EXPECT_TRUE((*cursor)->nextBatch(2)->empty());
}

TEST(DuplicateCandidateCursor, NoReadLastsFromOneCallToTheNext) {
    test::QueryFixture fixture;
    fixture.insert(1, candidates());
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(ids(*(*cursor)->nextBatch(2)), (std::vector<int64_t>{2, 4, 5}));
    // A reader that kept its read open between calls would leave the checkpoint
    // unfinished and the journal full.
    ASSERT_TRUE(fixture.connection().execute("UPDATE nodes SET flags = 1 WHERE id = 12").has_value());
    auto checkpoint = fixture.connection().checkpointJournal();
    ASSERT_TRUE(checkpoint.has_value()) << checkpoint.error().text();
    EXPECT_TRUE(checkpoint->finished);
    struct stat journal {};
    // SQLite keeps the write-ahead journal beside the database under the same name with "-wal"
    // added. A length of zero shows that it was emptied, not merely copied back.
    ASSERT_EQ(::stat((fixture.file().bytes() + "-wal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_size, 0);

    // Rows deleted between calls are left out rather than read from an old snapshot.
    ASSERT_TRUE(fixture.connection().execute("DELETE FROM nodes WHERE id = 3").has_value());
    // File 6 still comes although no other candidate has its 5 bytes any more: a deletion between
    // calls can leave a group with a single file, and callers must accept that.
    EXPECT_EQ(ids(*(*cursor)->nextBatch(2)), (std::vector<int64_t>{6}));
    EXPECT_TRUE((*cursor)->nextBatch(2)->empty());
}

TEST(DuplicateCandidateCursor, ReadsBesideAnOpenWriteTransaction) {
    test::QueryFixture fixture;
    fixture.insert(1, candidates());
    auto cursor = DuplicateCandidateCursor::open(fixture.file(), 1);
    ASSERT_TRUE(cursor.has_value());
    // BEGIN IMMEDIATE takes the write lock at once, and the deletion stays uncommitted while the
    // cursor reads. With a write-ahead journal the reader sees the last committed state, so all
    // five candidates are still there.
    ASSERT_TRUE(fixture.connection().execute("BEGIN IMMEDIATE; DELETE FROM nodes;").has_value());
    auto batch = (*cursor)->nextBatch(10);
    ASSERT_TRUE(batch.has_value()) << batch.error().text();
    EXPECT_EQ(ids(*batch), (std::vector<int64_t>{2, 4, 5, 3, 6}));
    // Ends the transaction and brings the deleted rows back.
    ASSERT_TRUE(fixture.connection().execute("ROLLBACK").has_value());
}

} // namespace
} // namespace brevanto
