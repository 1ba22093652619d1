#pragma once
// The sink that stores one running scan in the index. Scan threads hand it batches from
// any thread; it writes them in order on its own thread and connection, in large
// transactions, and holds the scan threads back once 32 batches are waiting. The first
// write failure, or the index volume running low, stops all further writing: what was
// written stays, the failure is reported once, and `finish` still closes the scan row
// as 'failed'.
//
// The index file has one write lock, and the writer gives it up often: it commits when
// its queue has run empty and once a transaction is half a second old, and the index
// object can hold it still (`hold`) or stop it for good (`abandon`) before it writes
// itself, so that no call of the index waits for a scan.
//
// The writer's thread is what limits a scan, so everything that can be done elsewhere
// is: the scan thread that hands over a batch also folds its search keys and packs its
// rows, so that the writer's thread only binds and steps.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/SQLiteConnection.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;

namespace brevanto {

class IndexWriter final : public ScanSink {
public:
    static constexpr int64_t rowsPerTransaction = 50'000;
    static constexpr int64_t maxPersistedIssues = 100'000;
    static constexpr int64_t spaceCheckInterval = 10'000;
    static constexpr std::ptrdiff_t maxOutstandingBatches = 32;
    /// The writer connection's page cache. A scan's rows arrive in identifier order, so
    /// the primary key and the parent index take them at their right-hand edge; only the
    /// two size indexes are written all over, and they are small.
    static constexpr int64_t pageCacheKiB = 8 * 1024;
    /// Node rows per insert statement, largest first: a statement that inserts several
    /// rows opens each b-tree's cursor once for all of them, and the last one, a single
    /// row, takes what is left.
    static constexpr std::array<size_t, 5> nodeInsertSizes{256, 64, 16, 4, 1};
    /// Node batches waiting one behind the other at the head of the queue are written
    /// together, their rows in identifier order, up to this many rows.
    static constexpr size_t maxRowsWrittenTogether = 16'384;
    /// How long the writer waits for more when fewer rows than its largest statement
    /// takes are queued (and fewer batches than may be).
    static constexpr std::chrono::milliseconds gatherDelay{2};
    /// Emptied batches kept for reuse, and the most rows one of them may have room for.
    static constexpr size_t maxSpareBatches = 8;
    static constexpr size_t maxSpareRows = 1'024;
    /// Journal bytes after which the journal starts over once it has been copied into the
    /// database, whatever the file's page size.
    static constexpr int64_t checkpointBytes = 64 * 1024 * 1024;
    /// A transaction is committed after the batch that finds it this old, however few
    /// rows it holds, so that a slow scan never keeps the write lock for long.
    static constexpr std::chrono::milliseconds maxTransactionAge{500};
    /// A transaction is committed once the queue has stayed empty this long. A running
    /// scan hands batches over far more often; committing at every moment the writer
    /// catches up with it would make thousands of small transactions, each writing the
    /// pages it touched to the journal again.
    static constexpr std::chrono::milliseconds idleCommitDelay{50};

    /// The failure of a writer whose scan row has gone from the index.
    static constexpr std::string_view scanRowMissing = "The scan is no longer in the index.";

    /// Called once, on the writer's thread, with the first failure's text. It must not
    /// call `finish` or `writeFailure` (the application's handler cancels the scan).
    using FailureHandler = std::function<void(const std::string&)>;

    /// Seams for tests, unset in the application.
    struct TestHooks {
        /// Told the number of rows of each transaction just before it is committed, and
        /// once the commit has been made.
        std::function<void(int64_t rows)> committing;
        std::function<void(int64_t rows)> committed;
        /// Returning true makes the library turn the commit into a rollback.
        std::function<bool()> refuseCommit;
        /// The clock that transaction ages are measured with.
        std::function<std::chrono::steady_clock::time_point()> now;
        /// Journal bytes after which the journal starts over, in place of `checkpointBytes`.
        std::optional<int64_t> checkpointBytes;
        /// The page cache in place of `pageCacheKiB` (for studies of the writer).
        std::optional<int64_t> pageCacheKiB;
    };

    /// A writer for scan `scanID` of the index at `url`, on a connection of its own.
    static std::expected<std::shared_ptr<IndexWriter>, SQLiteError> open(const RawPath& url, int64_t scanID,
                                                                         IndexSpacePolicy space,
                                                                         FailureHandler failureHandler = {},
                                                                         TestHooks hooks = {});

    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;
    /// Writes what is still queued and commits it, then stops the thread.
    ~IndexWriter() override;

    /// Keeps `fileHeld` (the index's lock, whose descriptor must close after every
    /// connection to the file) until the writer's connections have closed.
    void holdOpenWhileConnected(std::shared_ptr<const void> fileHeld) { fileHeld_ = std::move(fileHeld); }

    /// Queues the batch and returns; blocks while 32 batches are outstanding.
    void accept(const std::vector<NodeRecord>& nodes) override;
    /// Stored as they are until their own records replace them; a scan that never
    /// finishes keeps them (`StorageIndex::markInterruptedScans` adds up their totals).
    void acceptUnfinishedFolders(const std::vector<NodeRecord>& folders) override;
    void accept(const std::vector<CoverageIssue>& issues) override;

    /// After every batch queued before it: commits, writes the summary into the scan row
    /// ('failed' when a write failed) and answers whether the scan was stored whole.
    /// Not to be called from the failure handler.
    bool finish(const ScanSummary& summary) override;

    /// The recorded failure, after every batch queued before the call.
    std::optional<std::string> writeFailure();

    /// Returns once the writer has committed what it holds and stopped writing; it
    /// writes again after the matching `release`, while batches queue up meanwhile (the
    /// scan threads are held back as usual once 32 wait). Holds nest. Returns at once
    /// for an abandoned writer. Not to be called from the failure handler.
    void hold();
    void release();

    /// Stops writing for good, because the scan's row is being deleted: the open
    /// transaction is rolled back, `reason` becomes the failure (unless one was recorded
    /// before) and goes to the failure handler, every later batch is dropped, and
    /// `finish` no longer touches the index, whose row of this identifier may by then
    /// belong to another scan. Returns once the writer's thread has done so, after at
    /// most the batch it was writing. Not to be called from the failure handler.
    void abandon(const std::string& reason);

    /// How long callers of `accept` have waited for a free batch slot so far, summed
    /// over all of them: the time the database held the scan back.
    std::chrono::nanoseconds backpressureWait() const {
        return std::chrono::nanoseconds(backpressureWaitNanoseconds_.load(std::memory_order_relaxed));
    }

    /// One node as the writer's thread binds it: the record's numbers, with its name and
    /// search key in the batch's shared text.
    struct NodeRow {
        int64_t id = 0;
        int64_t parentID = 0;
        int64_t logicalBytes = 0;
        int64_t allocatedBytes = 0;
        int64_t descendantCount = 0;
        int64_t fileCount = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        double modificationTime = 0;
        // In the batch's text; a key that is the name itself is not stored twice.
        uint32_t nameOffset = 0;
        uint32_t nameLength = 0;
        uint32_t keyOffset = 0;
        uint32_t keyLength = 0;
        uint32_t flags = 0;
        uint32_t linkCount = 0;
        int32_t errorCode = 0;
        int32_t depth = 0;
        uint8_t kind = 0;
        bool hasParent = false;
        bool hasModificationTime = false;
        bool hasErrorCode = false;
    };

    /// A node batch packed on the scan thread that hands it over: two allocations
    /// instead of several per node, and nothing left for the writer's thread to compute.
    struct NodeBatch {
        std::vector<NodeRow> rows;
        std::string text;
        /// Folders still being measured, whose own records come later.
        bool unfinished = false;
    };
    static NodeBatch pack(const std::vector<NodeRecord>& nodes);
    /// The same into `batch`, whose storage is reused.
    static void pack(const std::vector<NodeRecord>& nodes, NodeBatch& batch);

private:
    class JournalCopier;
    /// One row of the batches written together, with the text its name is in.
    struct PendingRow {
        const NodeRow* row;
        const char* text;
        uint32_t batch; // its batch's place in the stretch
    };
    using Job = std::variant<NodeBatch, std::vector<CoverageIssue>, std::function<void()>>;
    struct NodeInsert {
        size_t rows;
        SQLiteStatement statement;
    };
    static constexpr int columnsPerRow = 17;

    IndexWriter(RawPath url, int64_t scanID, IndexSpacePolicy space, FailureHandler failureHandler,
                TestHooks hooks, SQLiteConnection connection, std::vector<NodeInsert> nodeInserts,
                SQLiteStatement insertIssue, std::unique_ptr<JournalCopier> copier, int64_t checkpointPages);
    static int journalGrew(void* writer, sqlite3* connection, const char* database, int pages);

    /// Takes a batch slot, counting the time spent waiting for one.
    void reserveSlot();
    void submit(Job job);
    /// Whether the queue holds enough to write at once (under the queue's lock).
    bool enoughToWrite() const;
    /// Puts `work` before every queued batch and waits until it has run.
    void runFirst(std::function<void()> work);
    void run();

    // Everything below runs on the writer's thread only.
    /// Writes node batches that were queued one behind the other: in stretches that end
    /// where one batch at a time would have checked the free space or committed an old
    /// transaction, each stretch's rows in identifier order.
    void writeNodes(std::span<const NodeBatch> batches);
    /// Writes the rows of one stretch; false after a failure.
    bool writeRows(std::span<const PendingRow> rows);
    void writeIssues(const std::vector<CoverageIssue>& issues);
    /// Inserts `rows` (as many as the statement takes) with one step.
    /// `inserted`, when given, learns how many rows a failed statement kept.
    std::expected<void, SQLiteError> insertNodeRows(NodeInsert& insert, std::span<const PendingRow> rows,
                                                    size_t* inserted = nullptr);
    std::expected<void, SQLiteError> insertIssueRow(const CoverageIssue& issue);
    std::expected<void, SQLiteError> beginIfNeeded();
    /// Counts written rows and commits once the transaction is full.
    std::expected<void, SQLiteError> rowsWritten(int64_t rows);
    std::expected<void, SQLiteError> commit();
    /// Commits the open transaction, if any, recording a failure of the commit.
    void commitOrFail();
    /// Commits when the transaction has grown old; after a batch.
    void commitIfOld();
    /// Waits, committed, while the writer is held.
    void parkWhileHeld();
    std::chrono::steady_clock::time_point now() const;
    std::optional<std::string> checkSpace();
    void fail(const std::string& text);
    bool finishOnQueue(const ScanSummary& summary);

    // Declared first, so released last: after the connections below have closed.
    std::shared_ptr<const void> fileHeld_;
    const RawPath url_;
    const int64_t scanID_;
    const IndexSpacePolicy space_;
    const FailureHandler failureHandler_;
    const TestHooks hooks_;

    SQLiteConnection connection_;
    std::vector<NodeInsert> nodeInserts_; // in the order of `nodeInsertSizes`
    std::vector<PendingRow> pendingRows_; // reused for every stretch
    // Folders stored unfinished whose own records have not come yet: those records
    // replace theirs one at a time, outside the statements of several rows, which stop
    // at a row already written.
    std::unordered_set<int64_t> unfinished_;
    std::vector<PendingRow> replacingRows_; // reused for every stretch
    // Of the stretch being written, the place of each batch's last row, in order; the
    // batches whose rows are all in have had their slots back (`releaseNext_` of them).
    std::vector<size_t> releaseAfter_;
    size_t releaseNext_ = 0;
    size_t slotsReleased_ = 0; // of the batches taken from the queue last
    SQLiteStatement insertIssue_;
    int64_t rowsInTransaction_ = 0;
    bool inTransaction_ = false;
    int64_t issueSequence_ = 0;
    int64_t gapCount_ = 0;
    int64_t rowsSinceSpaceCheck_ = 0;
    std::chrono::steady_clock::time_point transactionBegan_;
    // Copies the journal into the database on a thread and connection of its own, so that
    // the writer's thread does not stop for it (absent where it could not be opened; the
    // writer's commits then copy it themselves). After each commit it is asked for a copy;
    // once the journal has grown to `checkpointPages_`, the next transaction waits for that
    // copy to be done, so that the journal starts over instead of growing on.
    std::unique_ptr<JournalCopier> copier_;
    const int64_t checkpointPages_;
    int64_t journalPages_ = 0;                 // after the last commit
    std::optional<uint64_t> restartAfterCopy_; // the copy to wait for before the next transaction
    bool abandonedCopier_ = false;             // held for good by `abandon`
    std::optional<std::string> failure_;

    // At most this many batches are queued or being written.
    std::counting_semaphore<maxOutstandingBatches> backpressure_{maxOutstandingBatches};
    std::atomic<int64_t> backpressureWaitNanoseconds_{0};

    // Guards `jobs_`, `stopping_` and the hold state; `abandoned_` changes under it too,
    // and is read without it on the writer's thread.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Job> jobs_;
    // Batches written and emptied, whose storage the next `accept` calls fill again:
    // the scan threads then seldom allocate, and the writer's thread seldom frees what
    // another thread allocated.
    std::vector<NodeBatch> spareBatches_;
    bool stopping_ = false;
    std::condition_variable holdChanged_;
    int holds_ = 0;
    bool parkQueued_ = false; // a park job is queued or running
    bool parked_ = false;     // the writer's thread waits in it, committed
    std::atomic<bool> abandoned_{false};
    // Last, so that everything it uses exists before it starts.
    std::thread thread_;
};

} // namespace brevanto
