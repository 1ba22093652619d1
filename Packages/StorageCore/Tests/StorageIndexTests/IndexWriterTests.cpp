#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevanto {
namespace {

NodeRecord node(int64_t id, std::optional<int64_t> parent, std::string name, NodeKind kind = NodeKind::file) {
    NodeRecord record;
    record.id = id;
    record.parentID = parent;
    record.name = std::move(name);
    record.kind = kind;
    record.measurement = StorageMeasurement{id, id * 2, 0, 1};
    record.identity = FileIdentity{7, static_cast<uint64_t>(id)};
    record.linkCount = 1;
    record.depth = parent ? 1 : 0;
    return record;
}

std::vector<NodeRecord> nodeBatch(int64_t firstID, int64_t size) {
    std::vector<NodeRecord> batch;
    batch.reserve(static_cast<size_t>(size));
    for (int64_t id = firstID; id < firstID + size; ++id)
        batch.push_back(node(id, 0, "file-" + std::to_string(id) + ".dat"));
    return batch;
}

CoverageIssue issue(int64_t n) {
    // Every third issue is of a kind that is not a gap.
    CoverageIssueKind kind = n % 3 == 0 ? CoverageIssueKind::excluded : CoverageIssueKind::permissionDenied;
    return CoverageIssue{kind, RawPath("/a/" + std::to_string(n)), 13, n};
}

ScanSummary summary(ScanState state = ScanState::completed) {
    ScanSummary s;
    s.state = state;
    s.totals = ScanTotals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.startedAt = Date::fromSecondsSince1970(1000);
    s.finishedAt = Date::fromSecondsSince1970(2000.5);
    s.readerUsed = DirectoryReaderKind::bulk;
    s.readerFallbacks = 11;
    VolumeUsage usage(42);
    usage.allocatedBytes = 99;
    s.volumeUsage = {usage};
    return s;
}

/// Whether the thread `tid` of this process is blocked (state S in its stat line).
bool isAsleep(pid_t tid) {
    if (tid == 0)
        return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

/// Runs `producers` threads that each call `work(threadIndex)`, and waits for all.
template <class Work>
void runProducers(int producers, Work work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back([&work, t] { work(t); });
    for (auto& thread : threads)
        thread.join();
}

class IndexWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = RawPath(tree.path("index.sqlite"));
        auto opened = StorageIndex::open(path);
        ASSERT_TRUE(opened.has_value()) << failureText(opened.error());
        index = std::move(*opened);
        scanID = beginScan();
        auto reader = SQLiteConnection::open(path, true);
        ASSERT_TRUE(reader.has_value());
        direct.emplace(std::move(*reader));
    }

    int64_t beginScan() {
        return index
            ->beginScan(ScanOptions({ScanRoot{RawPath("/a"), ScanRoot::Purpose::selected, {}}},
                                    DirectoryReaderKind::bulk, 8, false, {}),
                        std::nullopt)
            .value();
    }

    /// A writer whose free-space probe answers `available`, recording its commits.
    std::shared_ptr<IndexWriter> makeWriter(std::optional<int64_t> available = std::nullopt,
                                            std::function<bool()> refuseCommit = {}) {
        IndexSpacePolicy space = IndexSpacePolicy::standard();
        space.availableBytes = [available](const RawPath&) { return available; };
        IndexWriter::TestHooks hooks;
        hooks.committing = [this](int64_t rows) {
            std::lock_guard guard(commitsMutex);
            commits.push_back(rows);
        };
        hooks.committed = [this](int64_t rows) {
            std::lock_guard guard(commitsMutex);
            committedRows.push_back(rows);
            commitMade.notify_all();
        };
        hooks.refuseCommit = std::move(refuseCommit);
        hooks.now = clock;
        hooks.checkpointBytes = checkpointBytes;
        auto writer = IndexWriter::open(
            path, scanID, space,
            [this](const std::string& text) {
                std::lock_guard guard(commitsMutex);
                reports.push_back(text);
            },
            hooks);
        EXPECT_TRUE(writer.has_value());
        return *writer;
    }

    int64_t count(const std::string& query) { return direct->scalarInt(query).value().value_or(-1); }
    /// Waits until `commits` commits have been made; false when that takes minutes (the
    /// writer never commits on its own).
    bool awaitCommits(size_t commits) {
        std::unique_lock lock(commitsMutex);
        return commitMade.wait_for(lock, std::chrono::minutes(1),
                                   [&] { return committedRows.size() >= commits; });
    }
    /// Whether another connection gets the write lock without waiting for it.
    bool writeLockIsFree() {
        auto side = SQLiteConnection::open(path, false);
        EXPECT_TRUE(side.has_value());
        sqlite3_busy_timeout(side->handle(), 0);
        bool free = side->execute("BEGIN IMMEDIATE").has_value();
        (void)side->execute("ROLLBACK");
        return free;
    }
    int64_t nodesStored() {
        return count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(scanID));
    }
    std::string storedState() {
        auto statement = direct->prepare("SELECT state FROM scans WHERE id = ?");
        statement->bindInt64(1, scanID);
        return statement->step().value_or(false) ? statement->columnText(0) : "";
    }

    test::TempTree tree;
    RawPath path;
    std::unique_ptr<StorageIndex> index;
    int64_t scanID = 0;
    std::optional<SQLiteConnection> direct;
    std::mutex commitsMutex; // guards commits, committedRows and reports
    std::condition_variable commitMade;
    std::vector<int64_t> commits;
    std::vector<int64_t> committedRows;
    std::vector<std::string> reports;
    /// The writer's clock; the real one when unset.
    std::function<std::chrono::steady_clock::time_point()> clock;
    /// The journal size after which the writer's journal starts over; its own when unset.
    std::optional<int64_t> checkpointBytes;
};

TEST_F(IndexWriterTest, EightProducersCommitInTransactionsOfAtMostFiftyThousandRows) {
    auto writer = makeWriter();
    constexpr int producers = 8;
    constexpr int64_t perProducer = 15'000;
    constexpr int64_t batchSize = 1'000;
    runProducers(producers, [&](int t) {
        for (int64_t first = 0; first < perProducer; first += batchSize)
            writer->accept(nodeBatch(1 + t * perProducer + first, batchSize));
    });
    EXPECT_TRUE(writer->finish(summary()));
    // How often the queue ran empty in between depends on the threads' pace.
    int64_t total = 0;
    for (int64_t rows : commits) {
        EXPECT_LE(rows, IndexWriter::rowsPerTransaction);
        total += rows;
    }
    EXPECT_EQ(total, 120'000);
    EXPECT_EQ(nodesStored(), 120'000);
    EXPECT_EQ(count("SELECT count(DISTINCT id) FROM nodes"), 120'000);
    EXPECT_EQ(storedState(), "completed");
    EXPECT_FALSE(writer->writeFailure().has_value());
    EXPECT_TRUE(reports.empty());
}

TEST_F(IndexWriterTest, UnevenBatchesNeverMakeATransactionLarger) {
    auto writer = makeWriter();
    int64_t next = 1;
    for (int i = 0; i < 20; ++i) {
        writer->accept(nodeBatch(next, 3'333));
        next += 3'333;
    }
    EXPECT_TRUE(writer->finish(summary()));
    int64_t total = 0;
    for (int64_t rows : commits) {
        EXPECT_LE(rows, IndexWriter::rowsPerTransaction);
        total += rows;
    }
    EXPECT_EQ(total, 20 * 3'333);
    EXPECT_EQ(nodesStored(), 20 * 3'333);
}

TEST_F(IndexWriterTest, IssuesBeyondTheMaximumAreCountedButNotStored) {
    auto writer = makeWriter();
    constexpr int64_t total = 100'005;
    std::atomic<int64_t> next{1};
    runProducers(8, [&](int) {
        while (true) {
            int64_t first = next.fetch_add(500);
            if (first > total)
                return;
            std::vector<CoverageIssue> batch;
            for (int64_t n = first; n < first + 500 && n <= total; ++n)
                batch.push_back(issue(n));
            writer->accept(batch);
        }
    });
    EXPECT_TRUE(writer->finish(summary()));
    int64_t gaps = 0;
    for (int64_t n = 1; n <= total; ++n)
        gaps += isGap(issue(n).kind) ? 1 : 0;
    std::string scan = std::to_string(scanID);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues WHERE scan_id = " + scan), 100'000);
    EXPECT_EQ(count("SELECT min(seq) FROM coverage_issues WHERE scan_id = " + scan), 1);
    EXPECT_EQ(count("SELECT max(seq) FROM coverage_issues WHERE scan_id = " + scan), 100'000);
    EXPECT_EQ(count("SELECT issue_count FROM scans WHERE id = " + scan), total);
    EXPECT_EQ(count("SELECT gap_count FROM scans WHERE id = " + scan), gaps);
    auto session = index->scan(scanID).value();
    EXPECT_EQ(session->issueCount, total);
    EXPECT_EQ(session->gapCount, gaps);
}

TEST_F(IndexWriterTest, LowSpaceStopsWritingOnceAndReleasesEveryProducer) {
    auto writer = makeWriter(int64_t{500'000'000});
    constexpr int producers = 8;
    runProducers(producers, [&](int t) {
        // Far more than 32 batches each: a failed writer must still take them all.
        for (int b = 0; b < 60; ++b)
            writer->accept(nodeBatch(1 + (t * 60 + b) * 500, 500));
    });
    EXPECT_FALSE(writer->finish(summary()));
    const std::string expected = IndexError::lowDiskSpace(500'000'000, 1'000'000'000).text();
    EXPECT_EQ(expected,
              "Stopped saving scan results: only 500 MB free on the index volume (minimum 1.00 GB). "
              "Free some space or scan a smaller folder.");
    ASSERT_EQ(reports, std::vector<std::string>{expected});
    EXPECT_EQ(writer->writeFailure(), expected);
    EXPECT_EQ(storedState(), "failed");
    // The first check after 10,000 rows stopped it; those rows were committed.
    EXPECT_EQ(nodesStored(), 10'000);
    EXPECT_EQ(count("SELECT files FROM scans WHERE id = " + std::to_string(scanID)), 1);
}

TEST_F(IndexWriterTest, AFailedScansUnfinishedFoldersGetTheTotalsOfWhatWasStoredInThem) {
    auto writer = makeWriter(int64_t{500'000'000});
    NodeRecord root = node(1, std::nullopt, "/a", NodeKind::directory);
    root.measurement = {};
    root.flags = NodeFlags::incomplete;
    writer->acceptUnfinishedFolders({root});
    for (int64_t first = 2; first < 20'002; first += 1'000) {
        std::vector<NodeRecord> files;
        for (int64_t id = first; id < first + 1'000; ++id)
            files.push_back(node(id, 1, "f" + std::to_string(id)));
        writer->accept(files);
    }
    // Its own record, which never arrives once the writer has stopped.
    writer->accept(std::vector{node(1, std::nullopt, "/a", NodeKind::directory)});
    EXPECT_FALSE(writer->finish(summary()));
    EXPECT_EQ(storedState(), "failed");
    const std::string of = " FROM nodes WHERE scan_id = " + std::to_string(scanID);
    int64_t stored = count("SELECT count(*)" + of + " AND parent_id = 1");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 20'000);
    EXPECT_EQ(count("SELECT descendant_count" + of + " AND id = 1"), stored);
    EXPECT_EQ(count("SELECT file_count" + of + " AND id = 1"), stored);
    EXPECT_EQ(count("SELECT allocated_bytes" + of + " AND id = 1"),
              count("SELECT sum(allocated_bytes)" + of + " AND parent_id = 1"));
    EXPECT_EQ(count("SELECT flags & " + std::to_string(NodeFlags::incomplete.rawValue) + of + " AND id = 1"),
              NodeFlags::incomplete.rawValue);
}

TEST_F(IndexWriterTest, SpaceThatCannotBeMeasuredOrIsEnoughNeverStopsAScan) {
    for (std::optional<int64_t> available :
         {std::optional<int64_t>{}, std::optional<int64_t>{1'000'000'000}}) {
        auto writer = makeWriter(available);
        writer->accept(nodeBatch(1, 25'000));
        EXPECT_TRUE(writer->finish(summary()));
        EXPECT_FALSE(writer->writeFailure().has_value());
    }
    EXPECT_EQ(nodesStored(), 25'000);
}

TEST_F(IndexWriterTest, ARefusedCommitIsRolledBackAndTheScanEndsFailed) {
    std::atomic<int> commitsSeen{0};
    auto writer = makeWriter(std::nullopt, [&] { return commitsSeen.fetch_add(1) == 0; });
    for (int b = 0; b < 60; ++b)
        writer->accept(nodeBatch(1 + b * 1'000, 1'000));
    EXPECT_FALSE(writer->finish(summary()));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("SQLite error 19: ", 0), 0u) << reports[0];
    EXPECT_EQ(writer->writeFailure(), reports[0]);
    EXPECT_EQ(storedState(), "failed");
    EXPECT_EQ(nodesStored(), 0); // the refused transaction held the first 50,000 rows
    EXPECT_EQ(count("SELECT reader_fallbacks FROM scans WHERE id = " + std::to_string(scanID)), 11);
}

TEST_F(IndexWriterTest, ARefusedLastCommitStillClosesTheRow) {
    std::atomic<int> commitsSeen{0};
    auto writer = makeWriter(std::nullopt, [&] { return commitsSeen.fetch_add(1) == 0; });
    writer->accept(nodeBatch(1, 20));
    EXPECT_FALSE(writer->finish(summary()));
    auto failure = writer->writeFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->rfind("SQLite error 19: ", 0), 0u);
    // The commit comes once the queue has stayed empty or inside `finish`, as the threads' pace
    // has it; only the first is a failure during the scan, for the handler.
    if (!reports.empty()) {
        EXPECT_EQ(reports, std::vector<std::string>{*failure});
    }
    EXPECT_EQ(storedState(), "failed");
    EXPECT_EQ(nodesStored(), 0);
}

TEST_F(IndexWriterTest, AFailedInsertKeepsTheRowsBeforeIt) {
    {
        auto side = SQLiteConnection::open(path, false);
        ASSERT_TRUE(side->execute("CREATE TRIGGER refuse BEFORE INSERT ON nodes WHEN NEW.id = 1500 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
    }
    auto writer = makeWriter();
    writer->accept(nodeBatch(1, 1'000));
    writer->accept(nodeBatch(1'001, 1'000));
    writer->accept(nodeBatch(2'001, 1'000));
    EXPECT_FALSE(writer->finish(summary(ScanState::completed)));
    ASSERT_EQ(reports, std::vector<std::string>{"SQLite error 19: injected"});
    EXPECT_EQ(writer->writeFailure(), "SQLite error 19: injected");
    EXPECT_EQ(nodesStored(), 1'499);
    EXPECT_EQ(storedState(), "failed");
}

TEST_F(IndexWriterTest, ARowRefusedInsideAStatementOfManyRowsKeepsExactlyTheRowsBeforeIt) {
    // Rows go in by statements of 256; a refusal that stops the statement keeps the rows
    // before it in that statement (FAIL) or undoes all of them (ABORT). Either way every
    // row before the refused one is stored once, none after it, and the failure is
    // reported once. Refused rows at a statement's first and last row, and in the second
    // transaction.
    struct Case {
        const char* raise;
        int64_t refused;
    };
    const Case cases[] = {{"FAIL", 1'500},  {"FAIL", 1'281},  {"FAIL", 1'536},  {"FAIL", 1},
                          {"ABORT", 1'281}, {"FAIL", 50'700}, {"ABORT", 50'700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.raise) + " at " + std::to_string(c.refused));
        scanID = beginScan();
        {
            auto side = SQLiteConnection::open(path, false);
            ASSERT_TRUE(side->execute("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE INSERT ON "
                                      "nodes WHEN NEW.scan_id = " +
                                      std::to_string(scanID) + " AND NEW.id = " + std::to_string(c.refused) +
                                      " BEGIN SELECT RAISE(" + c.raise + ", 'injected'); END;"));
        }
        reports.clear();
        auto writer = makeWriter();
        for (int64_t first = 1; first <= 52'000; first += 1'000)
            writer->accept(nodeBatch(first, 1'000));
        EXPECT_FALSE(writer->finish(summary(ScanState::completed)));
        EXPECT_EQ(reports, std::vector<std::string>{"SQLite error 19: injected"});
        EXPECT_EQ(writer->writeFailure(), "SQLite error 19: injected");
        EXPECT_EQ(nodesStored(), c.refused - 1);
        EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(scanID) +
                        " AND id < " + std::to_string(c.refused) + " AND logical_bytes = id"),
                  c.refused - 1);
        EXPECT_EQ(storedState(), "failed");
    }
}

TEST_F(IndexWriterTest, TheJournalStartsOverOnceCopiedInsteadOfGrowing) {
    // Once the journal has passed its size, the next transaction waits for its copy, so
    // that the journal is written from its start again: the file stays near the size of
    // one transaction instead of growing by one for each.
    checkpointBytes = 512 * 1024;
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    std::vector<int64_t> journalSizes;
    auto writer = makeWriter();
    writer->hold();
    for (int b = 0; b < 32; ++b)
        writer->accept(nodeBatch(1 + b * 6'250, 6'250));
    writer->release();
    // The queue is written in transactions of 50,000 rows; the journal is measured after each.
    for (size_t commit = 1; commit <= 4; ++commit) {
        ASSERT_TRUE(awaitCommits(commit));
        struct stat journal {};
        ASSERT_EQ(::stat((path.bytes() + "-wal").c_str(), &journal), 0);
        journalSizes.push_back(journal.st_size);
    }
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), 200'000);
    // After the first commit the journal holds one transaction; the later ones reuse it.
    // (Growing on, the fourth would find about four transactions in it.)
    ASSERT_GT(journalSizes[0], 0);
    EXPECT_LT(journalSizes[3], journalSizes[0] * 2) << journalSizes[0] << " " << journalSizes[3];
}

TEST_F(IndexWriterTest, AReaderThatKeepsTheJournalNeitherStopsNorLosesTheScan) {
    // A reader with a snapshot open keeps the copies from copying the newer pages and the
    // journal from starting over; the writer goes on growing it, and keeps every row.
    checkpointBytes = 256 * 1024;
    auto reader = SQLiteConnection::open(path, true);
    ASSERT_TRUE(reader.has_value());
    ASSERT_TRUE(reader->execute("BEGIN"));
    ASSERT_TRUE(reader->scalarInt("SELECT count(*) FROM nodes").has_value());
    auto writer = makeWriter();
    for (int b = 0; b < 24; ++b)
        writer->accept(nodeBatch(1 + b * 5'000, 5'000));
    ASSERT_TRUE(awaitCommits(2));
    EXPECT_EQ(reader->scalarInt("SELECT count(*) FROM nodes").value(), 0); // its snapshot holds
    ASSERT_TRUE(reader->execute("COMMIT"));
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), 120'000);
    struct stat journal {};
    ASSERT_EQ(::stat((path.bytes() + "-wal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_size, 0);
}

TEST_F(IndexWriterTest, FinishWithoutBatchesWritesTheSummary) {
    auto writer = makeWriter();
    EXPECT_TRUE(writer->finish(summary(ScanState::cancelled)));
    EXPECT_FALSE(writer->writeFailure().has_value());
    auto session = index->scan(scanID).value();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->state, ScanState::cancelled);
    EXPECT_EQ(session->totals, (ScanTotals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(session->finishedAt, Date::fromSecondsSince1970(2000.5));
    EXPECT_EQ(session->issueCount, 0);
    ASSERT_TRUE(session->volumeUsage.has_value());
    EXPECT_EQ(*session->volumeUsage, summary().volumeUsage);
    EXPECT_EQ(count("SELECT reader_fallbacks FROM scans WHERE id = " + std::to_string(scanID)), 11);
}

TEST_F(IndexWriterTest, NodeRowsKeepEveryFieldAndALaterRecordReplacesAnEarlierOne) {
    auto writer = makeWriter();
    NodeRecord rootNode = node(1, std::nullopt, "/tmp/Projects", NodeKind::directory);
    NodeRecord file = node(2, 1, "R\xC3\xA9sum\xC3\xA9.PDF");
    file.flags = NodeFlags(0x80000000u) | NodeFlags::hidden;
    file.identity = FileIdentity{0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull};
    file.linkCount = 0xFFFFFFFFu;
    file.modificationTime = 1.5e9;
    file.errorCode = 13;
    file.depth = 1;
    NodeRecord replaced = file;
    replaced.measurement.logicalBytes = 12345;
    writer->accept(std::vector<NodeRecord>{rootNode, file});
    writer->accept(std::vector<NodeRecord>{replaced});
    EXPECT_TRUE(writer->finish(summary()));

    auto row =
        direct->prepare("SELECT parent_id, name, search_key, kind, flags, logical_bytes, device, inode, "
                        "link_count, mtime, error_code, depth FROM nodes WHERE scan_id = ? ORDER BY id");
    row->bindInt64(1, scanID);
    ASSERT_TRUE(row->step().value());
    EXPECT_TRUE(row->isNull(0));
    EXPECT_EQ(row->columnBlob(1), "/tmp/Projects");
    EXPECT_EQ(row->columnText(2), "projects");
    EXPECT_EQ(row->columnInt64(3), 2);
    EXPECT_TRUE(row->isNull(9));
    EXPECT_TRUE(row->isNull(10));
    ASSERT_TRUE(row->step().value());
    EXPECT_EQ(row->columnInt64(0), 1);
    EXPECT_EQ(row->columnText(2), "resume.pdf");
    EXPECT_EQ(row->columnInt64(4), int64_t{0x80000400});
    EXPECT_EQ(row->columnInt64(5), 12345);
    EXPECT_EQ(static_cast<uint64_t>(row->columnInt64(6)), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(static_cast<uint64_t>(row->columnInt64(7)), 0x8000000000000001ull);
    EXPECT_EQ(row->columnInt64(8), int64_t{0xFFFFFFFF});
    EXPECT_EQ(row->columnOptionalDouble(9), 1.5e9);
    EXPECT_EQ(row->columnOptionalInt64(10), 13);
    EXPECT_EQ(row->columnInt64(11), 1);
    EXPECT_FALSE(row->step().value());
}

TEST_F(IndexWriterTest, ThirtyTwoOutstandingBatchesHoldTheProducerBack) {
    // A failure handler that waits keeps the writer's thread busy with the first batch.
    IndexSpacePolicy space = IndexSpacePolicy::standard();
    space.availableBytes = [](const RawPath&) { return std::optional<int64_t>{0}; };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    auto writer = IndexWriter::open(path, scanID, space, [&](const std::string&) {
                      entered.set_value();
                      released.wait();
                  }).value();
    writer->accept(nodeBatch(1, IndexWriter::spaceCheckInterval));
    entered.get_future().wait();

    std::atomic<int> returned{1};
    std::thread producer([&] {
        for (int b = 0; b < 40; ++b) {
            writer->accept(nodeBatch(100'000 + b, 1));
            ++returned;
        }
    });
    while (returned.load() < IndexWriter::maxOutstandingBatches)
        std::this_thread::yield();
    // Give a wrongly unbounded queue the chance to take more; a correct one cannot.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(returned.load(), IndexWriter::maxOutstandingBatches);
    release.set_value();
    producer.join();
    EXPECT_EQ(returned.load(), 41);
    EXPECT_FALSE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), IndexWriter::spaceCheckInterval);
}

TEST_F(IndexWriterTest, ADroppedWriterKeepsWhatItWasGiven) {
    {
        auto writer = makeWriter();
        writer->accept(nodeBatch(1, 700));
    }
    EXPECT_EQ(nodesStored(), 700);
    EXPECT_EQ(storedState(), "running"); // the next start marks it interrupted
}

TEST_F(IndexWriterTest, TheIndexMakesWritersForItsOwnFile) {
    auto writer = index->makeWriter(scanID, test::unmeasuredIndexSpace());
    ASSERT_TRUE(writer.has_value());
    (*writer)->accept(nodeBatch(1, 10));
    EXPECT_TRUE((*writer)->finish(summary()));
    EXPECT_EQ(nodesStored(), 10);
    auto latest = index->latestScan({ScanRoot{RawPath("/a"), ScanRoot::Purpose::selected, {}}}).value();
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->id, scanID);
    EXPECT_EQ(latest->state, ScanState::completed);
}

TEST_F(IndexWriterTest, SearchKeysFoldEveryKindOfNameAsTheDisplayRulesDo) {
    // The writer folds plain names itself and hands the rest to the display rules; every
    // kind of name must come out as those rules say.
    const std::string names[] = {
        "plain.txt",
        "MiXeD Case_~!.PDF",
        "",
        "R\xC3\xA9sum\xC3\xA9.PDF",
        "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", // full-width ABC
        "STRA\xC3\x9F"
        "E",
        "tab\there",
        "del\x7F",
        "bad\xFF\xFE"
        "bytes",
        "\xE6\x97\xA5\xE6\x9C\xAC",
    };
    std::vector<NodeRecord> batch;
    for (const std::string& name : names)
        batch.push_back(node(static_cast<int64_t>(batch.size()) + 2, 1, name));
    batch.push_back(node(1, std::nullopt, "/tmp/\xC3\x89T\xC3\x89", NodeKind::directory));
    auto writer = makeWriter();
    writer->accept(batch);
    EXPECT_TRUE(writer->finish(summary()));

    auto row = direct->prepare("SELECT id, name, search_key FROM nodes WHERE scan_id = ? ORDER BY id");
    row->bindInt64(1, scanID);
    ASSERT_TRUE(row->step().value());
    EXPECT_EQ(row->columnText(2), DisplayName::searchKey("\xC3\x89T\xC3\x89"));
    for (const std::string& name : names) {
        ASSERT_TRUE(row->step().value()) << name;
        EXPECT_EQ(row->columnBlob(1), name);
        EXPECT_EQ(row->columnText(2), DisplayName::searchKey(name)) << name;
    }
    EXPECT_FALSE(row->step().value());
    auto empty =
        direct->prepare("SELECT typeof(name), typeof(search_key) FROM nodes WHERE scan_id = ? AND id = 4");
    empty->bindInt64(1, scanID);
    ASSERT_TRUE(empty->step().value());
    EXPECT_EQ(empty->columnText(0), "blob");
    EXPECT_EQ(empty->columnText(1), "text");
}

TEST_F(IndexWriterTest, WithinOneBatchTheLaterOfTwoRecordsForAnIdentifierIsKept) {
    // Rows of a batch go in several at a time; a repeated identifier among them must
    // still leave the later record, whatever statement each lands in.
    std::vector<NodeRecord> batch = nodeBatch(1, 40);
    for (size_t at : {size_t{5}, size_t{17}, size_t{38}}) {
        NodeRecord again = batch[at - 3];
        again.measurement.logicalBytes = 7'000 + static_cast<int64_t>(at);
        batch.insert(batch.begin() + static_cast<std::ptrdiff_t>(at), again);
    }
    auto writer = makeWriter();
    writer->accept(batch);
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), 40);
    std::string scan = std::to_string(scanID);
    for (size_t at : {size_t{5}, size_t{17}, size_t{38}})
        EXPECT_EQ(count("SELECT logical_bytes FROM nodes WHERE scan_id = " + scan +
                        " AND id = " + std::to_string(batch[at].id)),
                  7'000 + static_cast<int64_t>(at));
}

TEST_F(IndexWriterTest, BatchesWrittenTogetherKeepTheLaterRecordOfAnIdentifier) {
    // Held, so that every batch waits in the queue and they are written together: out
    // of identifier order across batches, and an identifier sent again in a later batch.
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    auto writer = makeWriter();
    writer->hold();
    writer->accept(nodeBatch(2'001, 700));
    std::vector<NodeRecord> early = nodeBatch(1, 1'000);
    writer->accept(early);
    std::vector<NodeRecord> again = {early[499], nodeBatch(1'001, 1)[0]};
    again[0].measurement.logicalBytes = 99'999;
    writer->accept(again);
    writer->accept(nodeBatch(1'002, 999));
    writer->release();
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(commits, std::vector<int64_t>{2'701});
    EXPECT_EQ(nodesStored(), 2'700);
    std::string scan = std::to_string(scanID);
    EXPECT_EQ(count("SELECT logical_bytes FROM nodes WHERE scan_id = " + scan + " AND id = 500"), 99'999);
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + scan + " AND logical_bytes = id"), 2'699);
    EXPECT_EQ(count("SELECT min(id) FROM nodes WHERE scan_id = " + scan), 1);
    EXPECT_EQ(count("SELECT max(id) FROM nodes WHERE scan_id = " + scan), 2'700);
}

TEST_F(IndexWriterTest, RecordsSentAgainInsideLargeStatementsReplaceTheEarlierOnes) {
    // Identifiers sent again in the middle of what goes in as statements of many rows, both
    // within one transaction and after the first was committed.
    auto writer = makeWriter();
    writer->accept(nodeBatch(1, 600));
    std::vector<NodeRecord> again = nodeBatch(601, 600);
    for (size_t at : {size_t{100}, size_t{377}, size_t{378}, size_t{599}}) {
        again[at] = nodeBatch(static_cast<int64_t>(at) / 2 + 1, 1)[0];
        again[at].measurement.logicalBytes = 50'000 + static_cast<int64_t>(at);
    }
    writer->accept(again);
    std::vector<NodeRecord> late = nodeBatch(1'201, 300);
    late[150] = nodeBatch(700, 1)[0];
    late[150].measurement.logicalBytes = 70'000;
    writer->accept(late);
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_FALSE(writer->writeFailure().has_value());
    EXPECT_EQ(nodesStored(), 1'495);
    std::string scan = std::to_string(scanID);
    for (int64_t at : {100, 377, 378, 599})
        EXPECT_EQ(count("SELECT logical_bytes FROM nodes WHERE scan_id = " + scan +
                        " AND id = " + std::to_string(at / 2 + 1)),
                  50'000 + at)
            << at;
    EXPECT_EQ(count("SELECT logical_bytes FROM nodes WHERE scan_id = " + scan + " AND id = 700"), 70'000);
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + scan + " AND logical_bytes = id"), 1'490);
}

TEST_F(IndexWriterTest, TheTimeProducersWaitedIsCountedOnlyWhenTheyWaited) {
    auto writer = makeWriter();
    for (int b = 0; b < 4; ++b)
        writer->accept(nodeBatch(1 + b * 10, 10));
    EXPECT_TRUE(writer->finish(summary()));
    // Four batches never fill 32 slots.
    EXPECT_EQ(writer->backpressureWait().count(), 0);

    IndexSpacePolicy space = IndexSpacePolicy::standard();
    space.availableBytes = [](const RawPath&) { return std::optional<int64_t>{0}; };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    auto held = IndexWriter::open(path, scanID, space, [&](const std::string&) {
                    entered.set_value();
                    released.wait();
                }).value();
    held->accept(nodeBatch(1, IndexWriter::spaceCheckInterval));
    entered.get_future().wait();
    std::atomic<int> returned{1};
    std::atomic<pid_t> producerThread{0};
    std::thread producer([&] {
        producerThread = static_cast<pid_t>(::syscall(SYS_gettid));
        for (int b = 0; b < IndexWriter::maxOutstandingBatches; ++b) {
            held->accept(nodeBatch(100'000 + b, 1));
            ++returned;
        }
    });
    // Once every slot is taken, the producer's next call can only block; release the
    // writer only when the producer's thread is asleep in it.
    while (returned.load() < IndexWriter::maxOutstandingBatches || !isAsleep(producerThread.load()))
        std::this_thread::yield();
    release.set_value();
    producer.join();
    EXPECT_FALSE(held->finish(summary()));
    EXPECT_GT(held->backpressureWait().count(), 0);
}

TEST_F(IndexWriterTest, FinishLeavesTheJournalEmpty) {
    auto writer = makeWriter();
    for (int b = 0; b < 12; ++b)
        writer->accept(nodeBatch(1 + b * 5'000, 5'000));
    EXPECT_TRUE(writer->finish(summary()));
    struct stat journal {};
    ASSERT_EQ(::stat((path.bytes() + "-wal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_size, 0);
    EXPECT_EQ(nodesStored(), 60'000);
}

TEST_F(IndexWriterTest, AFullQueueIsWrittenInTransactionsOfFiftyThousandRows) {
    // Every batch waits while the writer is held, so its queue never runs empty until
    // the last: only the row limit ends a transaction before that.
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    auto writer = makeWriter();
    writer->hold();
    for (int b = 0; b < 30; ++b)
        writer->accept(nodeBatch(1 + b * 4'000, 4'000));
    writer->release();
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(commits, (std::vector<int64_t>{50'000, 50'000, 20'000}));
    EXPECT_EQ(nodesStored(), 120'000);
}

TEST_F(IndexWriterTest, AnIdleWriterGivesTheWriteLockUp) {
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    auto writer = makeWriter();
    writer->accept(nodeBatch(1, 10));
    ASSERT_TRUE(awaitCommits(1));
    EXPECT_EQ(committedRows, std::vector<int64_t>{10});
    EXPECT_EQ(nodesStored(), 10);
    EXPECT_TRUE(writeLockIsFree());
    EXPECT_TRUE(writer->finish(summary()));
}

TEST_F(IndexWriterTest, ATransactionIsCommittedOnceHalfASecondOld) {
    // Each reading of the clock is 200 ms after the one before: the transaction begun at
    // one batch is 600 ms old after the third.
    auto ticks = std::make_shared<std::atomic<int64_t>>(0);
    clock = [ticks] {
        return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(200 * (*ticks)++);
    };
    auto writer = makeWriter();
    writer->hold();
    for (int b = 0; b < 10; ++b)
        writer->accept(nodeBatch(1 + b * 100, 100));
    writer->release();
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(commits, (std::vector<int64_t>{300, 300, 300, 100}));
}

TEST_F(IndexWriterTest, ASlowProducerNeverKeepsTheWriteLock) {
    // A batch every 200 ms, and between them another connection deletes a row: with the
    // writer holding its transaction open until 50,000 rows, each delete would wait five
    // seconds for the lock and fail.
    int64_t other = index
                        ->beginScan(ScanOptions({ScanRoot{RawPath("/b"), ScanRoot::Purpose::selected, {}}},
                                                DirectoryReaderKind::bulk, 8, false, {}),
                                    std::nullopt)
                        .value();
    auto writer = makeWriter();
    auto side = SQLiteConnection::open(path, false).value();
    for (int b = 0; b < 5; ++b) {
        writer->accept(nodeBatch(1 + b * 100, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto deleted = side.execute("DELETE FROM coverage_issues WHERE scan_id = " + std::to_string(other));
        EXPECT_TRUE(deleted.has_value()) << deleted.error().text();
    }
    auto deleted = side.execute("DELETE FROM scans WHERE id = " + std::to_string(other));
    EXPECT_TRUE(deleted.has_value()) << deleted.error().text();
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), 500);
}

TEST_F(IndexWriterTest, AHeldWriterCommitsAndWritesNothingUntilReleased) {
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    auto writer = makeWriter();
    writer->hold();
    EXPECT_TRUE(writeLockIsFree());
    writer->accept(nodeBatch(1, 50));
    writer->accept(nodeBatch(51, 50));
    EXPECT_EQ(nodesStored(), 0);
    EXPECT_TRUE(writeLockIsFree());
    writer->hold(); // holds nest
    writer->release();
    EXPECT_TRUE(writeLockIsFree());
    writer->release();
    EXPECT_TRUE(writer->finish(summary()));
    EXPECT_EQ(nodesStored(), 100);
}

TEST_F(IndexWriterTest, AnAbandonedWriterRollsBackAndNeverWritesAgain) {
    clock = [] { return std::chrono::steady_clock::time_point{}; };
    auto writer = makeWriter();
    writer->accept(nodeBatch(1, 100));
    ASSERT_TRUE(awaitCommits(1));
    writer->hold();
    writer->accept(nodeBatch(101, 100)); // queued, never written
    writer->abandon("gone");             // also ends the hold
    writer->accept(nodeBatch(201, 100));
    writer->accept(std::vector<CoverageIssue>{issue(1)});
    writer->hold(); // answers at once
    writer->release();
    writer->release();
    // A row of this identifier may belong to another scan by now: finish leaves it alone.
    EXPECT_FALSE(writer->finish(summary()));
    EXPECT_EQ(writer->writeFailure(), "gone");
    EXPECT_EQ(reports, std::vector<std::string>{"gone"});
    EXPECT_EQ(nodesStored(), 100);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues"), 0);
    EXPECT_EQ(storedState(), "running");
    writer->abandon("again"); // the first reason stays
    EXPECT_EQ(writer->writeFailure(), "gone");
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(IndexWriterTest, FinishFailsWhenItsScanRowIsGone) {
    auto writer = makeWriter();
    writer->accept(nodeBatch(1, 10));
    auto side = SQLiteConnection::open(path, false).value();
    ASSERT_TRUE(side.execute("DELETE FROM scans WHERE id = " + std::to_string(scanID)));
    EXPECT_FALSE(writer->finish(summary()));
    EXPECT_EQ(writer->writeFailure(), "The scan is no longer in the index.");
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace brevanto
