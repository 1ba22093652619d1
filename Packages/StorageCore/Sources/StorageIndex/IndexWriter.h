#pragma once
// The sink that stores one running scan in the index. Scan threads hand it batches from
// any thread; it writes them in order on its own thread and connection, in large
// transactions, and holds the scan threads back once 32 batches are waiting. The first
// write failure, or the index volume running low, stops all further writing: what was
// written stays, the failure is reported once, and `finish` still closes the scan row
// as 'failed'.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/SQLiteConnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace brevanto {

class IndexWriter final : public ScanSink {
public:
    static constexpr int64_t rowsPerTransaction = 50'000;
    static constexpr int64_t maxPersistedIssues = 100'000;
    static constexpr int64_t spaceCheckInterval = 10'000;
    static constexpr std::ptrdiff_t maxOutstandingBatches = 32;

    /// Called once, on the writer's thread, with the first failure's text. It must not
    /// call `finish` or `writeFailure` (the application's handler cancels the scan).
    using FailureHandler = std::function<void(const std::string&)>;

    /// Seams for tests, unset in the application.
    struct TestHooks {
        /// Told the number of rows of each transaction just before it is committed.
        std::function<void(int64_t rows)> committing;
        /// Returning true makes the library turn the commit into a rollback.
        std::function<bool()> refuseCommit;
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

    /// Queues the batch and returns; blocks while 32 batches are outstanding.
    void accept(const std::vector<NodeRecord>& nodes) override;
    void accept(const std::vector<CoverageIssue>& issues) override;

    /// After every batch queued before it: commits, writes the summary into the scan row
    /// ('failed' when a write failed) and answers whether the scan was stored whole.
    /// Not to be called from the failure handler.
    bool finish(const ScanSummary& summary) override;

    /// The recorded failure, after every batch queued before the call.
    std::optional<std::string> writeFailure();

private:
    IndexWriter(RawPath url, int64_t scanID, IndexSpacePolicy space, FailureHandler failureHandler,
                TestHooks hooks, SQLiteConnection connection, SQLiteStatement insertNode,
                SQLiteStatement insertIssue);

    void submit(std::function<void()> job);
    void run();

    // Everything below runs on the writer's thread only.
    void writeNodes(const std::vector<NodeRecord>& nodes);
    void writeIssues(const std::vector<CoverageIssue>& issues);
    std::expected<void, SQLiteError> insertNodeRow(const NodeRecord& node);
    std::expected<void, SQLiteError> insertIssueRow(const CoverageIssue& issue);
    std::expected<void, SQLiteError> beginIfNeeded();
    /// Counts one written row and commits once the transaction is full.
    std::expected<void, SQLiteError> rowWritten();
    std::expected<void, SQLiteError> commit();
    std::optional<std::string> checkSpace();
    void fail(const std::string& text);
    bool finishOnQueue(const ScanSummary& summary);

    const RawPath url_;
    const int64_t scanID_;
    const IndexSpacePolicy space_;
    const FailureHandler failureHandler_;
    const TestHooks hooks_;

    SQLiteConnection connection_;
    SQLiteStatement insertNode_;
    SQLiteStatement insertIssue_;
    int64_t rowsInTransaction_ = 0;
    bool inTransaction_ = false;
    int64_t issueSequence_ = 0;
    int64_t gapCount_ = 0;
    int64_t rowsSinceSpaceCheck_ = 0;
    std::optional<std::string> failure_;

    // At most this many batches are queued or being written.
    std::counting_semaphore<maxOutstandingBatches> backpressure_{maxOutstandingBatches};

    // Guards `jobs_` and `stopping_`.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Last, so that everything it uses exists before it starts.
    std::thread thread_;
};

} // namespace brevanto
