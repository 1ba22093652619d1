// The index used while a scan is being written into it: whatever the application does
// meanwhile, no row of one scan shows up under another, every call succeeds without
// waiting for the writer, and `finish` says whether its scan was stored.

#include "StorageIndex/DuplicateCandidateCursor.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevanto {
namespace {

// Scans made with the same `root` get identical options, so a test varies only this path to choose
// whether two scans cover the same place.
ScanOptions optionsFor(const char* root) {
    return ScanOptions({ScanRoot{RawPath(root), ScanRoot::Purpose::selected, {}}}, DirectoryReaderKind::bulk,
                       4, false, {});
}

ScanSummary completed() {
    ScanSummary summary;
    summary.state = ScanState::completed;
    summary.finishedAt = Date::fromSecondsSince1970(2000);
    return summary;
}

/// Node rows `first` to `first + count - 1` below a root of id 1, named "<prefix>-<id>".
std::vector<NodeRecord> nodes(const std::string& prefix, int64_t first, int64_t count) {
    std::vector<NodeRecord> batch;
    for (int64_t id = first; id < first + count; ++id) {
        NodeRecord record;
        record.id = id;
        // Only a batch that starts at id 1 holds the root row. Later batches name a parent that
        // was sent earlier, so a scan's first batch has to start at 1.
        if (id != 1)
            record.parentID = 1;
        record.name = id == 1 ? "/" + prefix : prefix + "-" + std::to_string(id);
        record.kind = id == 1 ? NodeKind::directory : NodeKind::file;
        // The first figure cycles through 100, 101 and 102, so many files in one scan share the
        // same measurement.
        record.measurement = StorageMeasurement{100 + id % 3, 4096, 0, 1};
        record.linkCount = 1;
        record.depth = id == 1 ? 0 : 1;
        batch.push_back(std::move(record));
    }
    return batch;
}

// Opens the index on a new file and adds a second, separate connection to that file. The counts
// made through `direct` therefore see what has been committed, not what a writer still holds.
class IndexWhileWriting : public ::testing::Test {
protected:
    void SetUp() override {
        path = tree.path("index.sqlite");
        auto opened = StorageIndex::open(RawPath(path));
        ASSERT_TRUE(opened.has_value()) << failureText(opened.error());
        index = std::move(*opened);
        auto side = SQLiteConnection::open(RawPath(path), true);
        ASSERT_TRUE(side.has_value());
        direct.emplace(std::move(*side));
    }

    // A query that yields no value counts as -1, which matches no expected count, so it fails the
    // comparison instead of passing as zero.
    int64_t count(const std::string& query) { return direct->scalarInt(query).value().value_or(-1); }

    /// A stored, completed scan of `root` holding `rows` node rows named after `prefix`.
    int64_t storedScan(const char* root, const std::string& prefix, int64_t rows) {
        int64_t id = index->beginScan(optionsFor(root), std::nullopt).value();
        auto writer = index->makeWriter(id, test::unmeasuredIndexSpace()).value();
        writer->accept(nodes(prefix, 1, rows));
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
        // void.
        EXPECT_TRUE(writer->finish(completed()));
        return id;
    }

    // Declared first and so destroyed last: both connections to the file are gone before the tree
    // is.
    test::TempTree tree;
    std::string path;
    std::unique_ptr<StorageIndex> index;
    std::optional<SQLiteConnection> direct;
};

enum class Action { deleteIt, resetIndex, prune, beginAnotherScope, openDuplicateCursor };

struct WhileWritingCase {
    const char* name;
    Action action;
    // The expected answer of `finish`, which also decides whether the rows must all be there or
    // all be gone.
    bool scanSurvives;
};

class WhileAScanIsBeingWritten : public IndexWhileWriting,
                                 public ::testing::WithParamInterface<WhileWritingCase> {};

// A producer thread feeds the writer while the main thread performs one action on the same index.
// After the producer ends, `finish` and the row counts must agree on whether the scan survived.
TEST_P(WhileAScanIsBeingWritten, NoRowGoesAstrayAndEveryCallSucceeds) {
    const WhileWritingCase& c = GetParam();
    // Three finished scans of "/first" and one of "/other" make four; the running scan below is
    // the fifth. The counts expected from reset and prune rest on these numbers.
    for (int i = 0; i < 3; ++i)
        storedScan("/first", "old" + std::to_string(i), 20);
    int64_t other = storedScan("/other", "other", 50);

    // 200 batches of 250 rows make 50,000 rows. The action starts after batch index 20, when 21
    // batches (5,250 rows) have been accepted and 179 are still to come.
    constexpr int64_t batches = 200;
    constexpr int64_t rowsPerBatch = 250;
    int64_t scan = index->beginScan(optionsFor("/first"), std::nullopt).value();
    // Outlives the writer whose callback refers to it, and is read only after the producer has
    // been joined and `finish` has returned.
    std::vector<std::string> failures;
    auto writer = index
                      ->makeWriter(scan, test::unmeasuredIndexSpace(),
                                   [&](const std::string& text) { failures.push_back(text); })
                      .value();
    std::promise<void> underWay;
    std::thread producer([&] {
        for (int64_t b = 0; b < batches; ++b) {
            writer->accept(nodes("first", 1 + b * rowsPerBatch, rowsPerBatch));
            if (b == 20)
                underWay.set_value();
        }
    });
    underWay.get_future().wait();

    switch (c.action) {
    case Action::deleteIt:
        EXPECT_TRUE(index->deleteScan(scan).has_value());
        break;
    case Action::resetIndex: {
        auto reset = index->resetIndex();
        ASSERT_TRUE(reset.has_value()) << reset.error().text();
        // The three old scans, "/other" and the scan still being written.
        EXPECT_EQ(reset->scansDeleted, 5);
        break;
    }
    case Action::prune: {
        auto pruned = index->pruneScans(1);
        ASSERT_TRUE(pruned.has_value()) << pruned.error().text();
        // Keeping one scan per root removes two of the three old "/first" scans and leaves
        // "/other" alone. The running scan neither goes nor takes the place of the one kept.
        EXPECT_EQ(pruned->scansDeleted, 2);
        EXPECT_TRUE(pruned->checkpointFinished);
        break;
    }
    case Action::beginAnotherScope: {
        auto second = index->beginScan(optionsFor("/second"), std::nullopt);
        ASSERT_TRUE(second.has_value()) << second.error().text();
        EXPECT_NE(*second, scan);
        // The new scan has been given no rows yet, so any row here would have come from the other
        // scan's writer.
        EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(*second)), 0);
        break;
    }
    case Action::openDuplicateCursor: {
        // Reads a finished scan during the writing. Its 49 files have only three different
        // measurements between them, so there are plenty of candidates to fill a batch.
        auto cursor = DuplicateCandidateCursor::open(*index, other);
        ASSERT_TRUE(cursor.has_value()) << cursor.error().text();
        auto batch = (*cursor)->nextBatch(10);
        ASSERT_TRUE(batch.has_value()) << batch.error().text();
        EXPECT_GE(batch->size(), 10u);
        break;
    }
    }
    // Joined first, so that `finish` comes after the last `accept`.
    producer.join();
    EXPECT_EQ(writer->finish(completed()), c.scanSurvives);

    // '.' follows '-' directly in ASCII, so the range holds exactly the names starting with
    // "first-". The casts matter because SQLite sorts every text value before every blob, and a
    // text bound would not compare with blob names byte by byte.
    const std::string firstRows = "SELECT count(*) FROM nodes WHERE name >= CAST('first-' AS BLOB) AND "
                                  "name < CAST('first.' AS BLOB)";
    if (c.scanSurvives) {
        EXPECT_TRUE(failures.empty());
        // One less than 50,000, as the root is named "/first" and falls outside the range.
        EXPECT_EQ(count(firstRows + " AND scan_id = " + std::to_string(scan)), batches * rowsPerBatch - 1);
        EXPECT_EQ(count(firstRows + " AND scan_id != " + std::to_string(scan)), 0);
        EXPECT_EQ(index->scan(scan).value()->state, ScanState::completed);
    } else {
        // One report for the whole scan, however many batches arrive after it was deleted.
        EXPECT_EQ(failures.size(), 1u);
        // Counted across all scans, so rows written late under another identifier would show up
        // too.
        EXPECT_EQ(count(firstRows), 0);
        EXPECT_FALSE(index->scan(scan).value().has_value());
    }

    // A new scan, which may get the deleted scan's identifier, holds its own rows only.
    int64_t next = index->beginScan(optionsFor("/first"), std::nullopt).value();
    auto nextWriter = index->makeWriter(next, test::unmeasuredIndexSpace()).value();
    nextWriter->accept(nodes("next", 1, 10));
    EXPECT_TRUE(nextWriter->finish(completed()));
    // Rows left over from a deleted scan with the same identifier would push this above 10.
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(next)), 10);
    EXPECT_EQ(
        count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(next) + " AND parent_id = 1"),
        9);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, WhileAScanIsBeingWritten,
    ::testing::Values(WhileWritingCase{"DeleteIt", Action::deleteIt, false},
                      WhileWritingCase{"ResetTheIndex", Action::resetIndex, false},
                      WhileWritingCase{"PruneOtherScans", Action::prune, true},
                      WhileWritingCase{"BeginAnotherScope", Action::beginAnotherScope, true},
                      WhileWritingCase{"OpenADuplicateCursor", Action::openDuplicateCursor, true}),
    [](const ::testing::TestParamInfo<WhileWritingCase>& info) { return std::string(info.param.name); });

// The producer pauses for 200 ms after each of its six batches, so the scan stays open for over a
// second while another, finished scan is deleted.
TEST_F(IndexWhileWriting, ASlowScanNeverHoldsUpDeletingAnother) {
    int64_t other = storedScan("/other", "other", 30);
    int64_t scan = index->beginScan(optionsFor("/first"), std::nullopt).value();
    auto writer = index->makeWriter(scan, test::unmeasuredIndexSpace()).value();
    std::promise<void> firstBatch;
    std::thread producer([&] {
        for (int64_t b = 0; b < 6; ++b) {
            writer->accept(nodes("first", 1 + b * 100, 100));
            // Signalled before the pause, so the deletion starts with the writer open and five
            // batches still to come.
            if (b == 0)
                firstBatch.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    firstBatch.get_future().wait();
    auto done = index->deleteScan(other);
    producer.join();
    EXPECT_TRUE(done.has_value()) << done.error().text();
    EXPECT_TRUE(writer->finish(completed()));
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(other)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(scan)), 600);
}

// Does without the fixture, so this test has no index open when it forks; an SQLite connection
// must not be carried across a fork.
TEST(IndexAfterAKill, AWriterKilledMidScanLeavesASoundIndex) {
    test::TempTree tree;
    const RawPath path(tree.path("index.sqlite"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block: it loops until killed or ends through `_exit`, which
    // skips the exit handlers and buffered output inherited from the test process. The codes 1 to
    // 4 tell which step failed.
    if (child == 0) {
        ::close(ready[0]);
        auto index = StorageIndex::open(path);
        if (!index)
            ::_exit(1);
        auto scan = (*index)->beginScan(optionsFor("/killed"), std::nullopt);
        if (!scan)
            ::_exit(2);
        auto writer = (*index)->makeWriter(*scan, test::unmeasuredIndexSpace());
        if (!writer)
            ::_exit(3);
        // Writes until it is killed; the parent is told once rows are committed.
        for (int64_t b = 0;; ++b) {
            (*writer)->accept(nodes("killed", 1 + b * 500, 500));
            // By now 21 batches of 500 have been handed over, 10,500 rows. The call below is made
            // for its waiting, so its result is dropped.
            if (b == 20) {
                (void)(*writer)->writeFailure(); // after every batch so far
                char byte = 1;
                if (::write(ready[1], &byte, 1) != 1)
                    ::_exit(4);
            }
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // Gives 1 once the child has reported, or 0 if it ended early. The 0 depends on the parent
    // having closed its own write end above; otherwise the read could block for ever.
    ssize_t told = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before `told` is checked, so a failed check leaves no process behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(told, 1) << "the writing process ended early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    auto reopened = StorageIndex::open(path);
    ASSERT_TRUE(reopened.has_value()) << failureText(reopened.error());
    auto& index = *reopened;
    // SQLite answers with the single row "ok" for a sound database, and otherwise with a
    // description of the damage, which the failed comparison then prints.
    auto integrity = index->withConnection([](const SQLiteConnection& connection) {
        auto check = connection.prepare("PRAGMA integrity_check");
        return check && check->step().value_or(false) ? check->columnText(0) : std::string("no answer");
    });
    EXPECT_EQ(integrity, "ok");
    // The killed process could not record an end for its scan, so exactly that one is found and
    // marked. The state checked below depends on this call.
    EXPECT_EQ(index->markInterruptedScans().value(), 1);
    auto scans = index->scans(10).value();
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].state, ScanState::interrupted);
    int64_t killed = scans[0].id;

    int64_t next = index->beginScan(optionsFor("/killed"), std::nullopt).value();
    // The interrupted scan is still listed, so its identifier is taken.
    EXPECT_NE(next, killed);
    auto writer = index->makeWriter(next, test::unmeasuredIndexSpace()).value();
    writer->accept(nodes("next", 1, 1000));
    EXPECT_TRUE(writer->finish(completed()));
    auto session = index->scan(next).value();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->state, ScanState::completed);
    auto children = index->withConnection([&](const SQLiteConnection& connection) {
        return connection.scalarInt("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(next))
            .value()
            .value_or(-1);
    });
    EXPECT_EQ(children, 1000);
}

} // namespace
} // namespace brevanto
