#include "StorageIndex/IndexWriter.h"

#include "StorageIndex/IndexError.h"
#include "StorageIndex/Schema.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <pthread.h>
#include <sqlite3.h>
#include <utility>

namespace brevanto {

namespace {

constexpr std::string_view insertNodeSQL =
    "INSERT OR REPLACE INTO nodes(scan_id, id, parent_id, name, search_key, kind, flags, logical_bytes, "
    "allocated_bytes, descendant_count, file_count, device, inode, link_count, mtime, error_code, depth) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

/// The node insert for `rows` rows at once: the same statement with one list of values
/// per row, which the library runs as that many inserts in order. Where there are several,
/// a row that cannot go in as it stands (a record sent again for an identifier already
/// written) stops the statement there, keeping the rows before it: the writer then takes
/// the rest one at a time with the replacing insert. The library need not keep a copy of
/// every page such a statement changes to undo it, which a replacing insert of several
/// rows needs.
std::string insertNodesSQL(size_t rows) {
    if (rows == 1)
        return std::string(insertNodeSQL);
    std::string_view single = insertNodeSQL;
    constexpr std::string_view replacing = "INSERT OR REPLACE";
    size_t values = single.find("VALUES") + 6;
    std::string text =
        "INSERT OR FAIL" + std::string(single.substr(replacing.size(), values - replacing.size()));
    for (size_t r = 0; r < rows; ++r) {
        if (r > 0)
            text += ',';
        text += single.substr(values);
    }
    return text;
}

constexpr std::string_view insertIssueSQL =
    "INSERT INTO coverage_issues(scan_id, seq, kind, path, error_code, node_id) VALUES(?,?,?,?,?,?)";

constexpr std::string_view summarySQL =
    "UPDATE scans SET state=?, finished_at=?, files=?, directories=?, symlinks=?, other_objects=?, "
    "logical_bytes=?, logical_bytes_all_paths=?, allocated_bytes=?, hard_link_secondary_paths=?, "
    "dataless_files=?, unreadable_directories=?, issue_count=?, gap_count=?, reader_fallbacks=?, "
    "volume_usage_json=? WHERE id=?";

std::optional<int64_t> widened(std::optional<int32_t> value) {
    if (!value)
        return std::nullopt;
    return int64_t{*value};
}

int refuseCommitHook(void* hooks) {
    const auto* self = static_cast<const IndexWriter::TestHooks*>(hooks);
    return self->refuseCommit && self->refuseCommit() ? 1 : 0;
}

/// Appends the search key of `name` to `out`, unless it is the name itself; true when
/// it appended one. Printable ASCII, which most names are, renders as itself and folds
/// to lower case alone, so it needs no text of its own unless it has capitals;
/// everything else goes through the full folding.
bool appendSearchKey(std::string& out, std::string_view name) {
    bool capitals = false;
    for (unsigned char c : name) {
        if (c < 0x20 || c >= 0x7F) {
            out += DisplayName::searchKey(name);
            return true;
        }
        capitals = capitals || (c >= 'A' && c <= 'Z');
    }
    if (!capitals)
        return false;
    size_t start = out.size();
    out.append(name);
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return true;
}

} // namespace

class IndexWriter::JournalCopier {
public:
    /// A copier on a connection of its own, or nothing when none can be opened.
    static std::unique_ptr<JournalCopier> open(const RawPath& url) {
        auto connection = SQLiteConnection::open(url, false);
        if (!connection || !Schema::configure(*connection))
            return nullptr;
        return std::unique_ptr<JournalCopier>(new JournalCopier(std::move(*connection)));
    }

    ~JournalCopier() {
        {
            std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    /// Asks for everything committed so far to be copied; the number of that copy.
    uint64_t request() {
        std::lock_guard guard(mutex_);
        changed_.notify_all();
        return ++requested_;
    }
    /// The number of the latest copy asked for.
    uint64_t latest() {
        std::lock_guard guard(mutex_);
        return requested_;
    }
    /// Waits until copy `number` is done (or the copier is held, when it will not be).
    void wait(uint64_t number) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= number || held_ > 0; });
    }
    /// Stops copying until `release`, once the copy under way is done: the index object
    /// then copies the journal itself and must not find another copy running.
    void hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !copying_; });
    }
    void release() {
        std::lock_guard guard(mutex_);
        --held_;
        changed_.notify_all();
    }

private:
    explicit JournalCopier(SQLiteConnection connection)
        : connection_(std::move(connection))
        , thread_([this] { run(); }) {}

    void run() {
        pthread_setname_np(pthread_self(), "brv-idx-journal");
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stopping_ || (requested_ > done_ && held_ == 0); });
            if (stopping_)
                return;
            uint64_t target = requested_;
            copying_ = true;
            lock.unlock();
            // Copies what readers allow, without waiting for any of them.
            (void)sqlite3_wal_checkpoint_v2(connection_.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                            nullptr);
            lock.lock();
            copying_ = false;
            done_ = target;
            changed_.notify_all();
        }
    }

    SQLiteConnection connection_; // used on the copier's thread only
    std::mutex mutex_;            // guards everything below
    std::condition_variable changed_;
    uint64_t requested_ = 0;
    uint64_t done_ = 0;
    int held_ = 0;
    bool copying_ = false;
    bool stopping_ = false;
    std::thread thread_; // last, so that everything it uses exists before it starts
};

int IndexWriter::journalGrew(void* writer, sqlite3*, const char*, int pages) {
    static_cast<IndexWriter*>(writer)->journalPages_ = pages;
    return SQLITE_OK;
}

IndexWriter::NodeBatch IndexWriter::pack(const std::vector<NodeRecord>& nodes) {
    NodeBatch batch;
    pack(nodes, batch);
    return batch;
}

void IndexWriter::pack(const std::vector<NodeRecord>& nodes, NodeBatch& batch) {
    batch.unfinished = false;
    batch.rows.resize(nodes.size());
    batch.text.clear();
    size_t textBytes = 0;
    for (const NodeRecord& node : nodes)
        textBytes += 2 * node.name.size();
    batch.text.reserve(textBytes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodeRecord& node = nodes[i];
        NodeRow& row = batch.rows[i];
        row.id = node.id;
        row.hasParent = node.parentID.has_value();
        row.parentID = node.parentID.value_or(0);
        row.kind = static_cast<uint8_t>(rawValue(node.kind));
        row.flags = node.flags.rawValue;
        row.logicalBytes = node.measurement.logicalBytes;
        row.allocatedBytes = node.measurement.allocatedBytes;
        row.descendantCount = node.measurement.descendantCount;
        row.fileCount = node.measurement.fileCount;
        row.device = node.identity.device;
        row.inode = node.identity.inode;
        row.linkCount = node.linkCount;
        row.hasModificationTime = node.modificationTime.has_value();
        row.modificationTime = node.modificationTime.value_or(0);
        row.hasErrorCode = node.errorCode.has_value();
        row.errorCode = node.errorCode.value_or(0);
        row.depth = node.depth;
        row.nameOffset = static_cast<uint32_t>(batch.text.size());
        row.nameLength = static_cast<uint32_t>(node.name.size());
        batch.text += node.name;
        row.keyOffset = static_cast<uint32_t>(batch.text.size());
        // A root's name is its whole path; it is found by its last component.
        bool ownKey = true;
        if (!node.parentID)
            batch.text += DisplayName::searchKey(RawPath(node.name).lastComponent());
        else
            ownKey = appendSearchKey(batch.text, node.name);
        if (!ownKey)
            row.keyOffset = row.nameOffset;
        row.keyLength = ownKey ? static_cast<uint32_t>(batch.text.size() - row.keyOffset) : row.nameLength;
    }
}

std::expected<std::shared_ptr<IndexWriter>, SQLiteError> IndexWriter::open(const RawPath& url, int64_t scanID,
                                                                           IndexSpacePolicy space,
                                                                           FailureHandler failureHandler,
                                                                           TestHooks hooks) {
    auto connection = SQLiteConnection::open(url, false);
    if (!connection)
        return std::unexpected(connection.error());
    // The index object has migrated the file already; the writer only sets up its connection.
    if (auto configured = Schema::configure(*connection); !configured)
        return std::unexpected(configured.error());
    // The writer's own settings, on top of every connection's: a page cache that holds
    // the index pages a scan keeps coming back to, and a checkpoint only every
    // `checkpointBytes` of journal rather than after every commit, which copies a page
    // that several transactions changed once instead of once for each.
    auto pageSize = connection->scalarInt("PRAGMA page_size");
    if (!pageSize)
        return std::unexpected(pageSize.error());
    int64_t journalBytes = hooks.checkpointBytes.value_or(checkpointBytes);
    int64_t checkpointPages =
        std::max<int64_t>(journalBytes / std::max<int64_t>(pageSize->value_or(4096), 512), 1);
    if (auto tuned = connection->execute("PRAGMA cache_size = -" +
                                         std::to_string(hooks.pageCacheKiB.value_or(pageCacheKiB)) +
                                         "; PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages));
        !tuned)
        return std::unexpected(tuned.error());
    std::unique_ptr<JournalCopier> copier = JournalCopier::open(url);
    std::vector<NodeInsert> nodeInserts;
    for (size_t rows : nodeInsertSizes) {
        auto statement = connection->prepare(insertNodesSQL(rows));
        if (!statement)
            return std::unexpected(statement.error());
        nodeInserts.push_back(NodeInsert{rows, std::move(*statement)});
    }
    auto insertIssue = connection->prepare(insertIssueSQL);
    if (!insertIssue)
        return std::unexpected(insertIssue.error());
    return std::shared_ptr<IndexWriter>(new IndexWriter(
        url, scanID, std::move(space), std::move(failureHandler), std::move(hooks), std::move(*connection),
        std::move(nodeInserts), std::move(*insertIssue), std::move(copier), checkpointPages));
}

IndexWriter::IndexWriter(RawPath url, int64_t scanID, IndexSpacePolicy space, FailureHandler failureHandler,
                         TestHooks hooks, SQLiteConnection connection, std::vector<NodeInsert> nodeInserts,
                         SQLiteStatement insertIssue, std::unique_ptr<JournalCopier> copier,
                         int64_t checkpointPages)
    : url_(std::move(url))
    , scanID_(scanID)
    , space_(std::move(space))
    , failureHandler_(std::move(failureHandler))
    , hooks_(std::move(hooks))
    , connection_(std::move(connection))
    , nodeInserts_(std::move(nodeInserts))
    , insertIssue_(std::move(insertIssue))
    , copier_(std::move(copier))
    , checkpointPages_(checkpointPages) {
    // The copier copies the journal in place of the commits (the hook replaces the
    // library's own, which copies at a commit that finds the journal this large).
    if (copier_)
        sqlite3_wal_hook(connection_.handle(), journalGrew, this);
    if (hooks_.refuseCommit)
        sqlite3_commit_hook(connection_.handle(), refuseCommitHook, const_cast<TestHooks*>(&hooks_));
    thread_ = std::thread([this] { run(); });
}

IndexWriter::~IndexWriter() {
    {
        std::lock_guard guard(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    if (thread_.joinable())
        thread_.join();
    copier_.reset();
}

void IndexWriter::reserveSlot() {
    if (backpressure_.try_acquire())
        return;
    auto waitStarted = std::chrono::steady_clock::now();
    backpressure_.acquire();
    auto waited = std::chrono::steady_clock::now() - waitStarted;
    backpressureWaitNanoseconds_.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count(), std::memory_order_relaxed);
}

void IndexWriter::submit(Job job) {
    bool wake = false;
    {
        std::lock_guard guard(queueMutex_);
        // The writer's thread waits either for a first job or, with a few small batches
        // queued, for enough of them: it is woken when one of those comes true, not for
        // every batch. On a busy machine each wake-up costs it a wait for a processor.
        wake = jobs_.empty();
        jobs_.push_back(std::move(job));
        wake = wake || enoughToWrite();
    }
    if (wake)
        queueChanged_.notify_one();
}

void IndexWriter::runFirst(std::function<void()> work) {
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    {
        std::lock_guard guard(queueMutex_);
        jobs_.push_front(std::function<void()>([&] {
            work();
            ran.set_value();
        }));
    }
    queueChanged_.notify_one();
    done.wait();
}

void IndexWriter::hold() {
    std::unique_lock lock(queueMutex_);
    ++holds_;
    if (abandoned_)
        return;
    if (!parkQueued_) {
        parkQueued_ = true;
        // Ahead of the queued batches: the holder waits for one batch at most.
        jobs_.push_front(std::function<void()>([this] { parkWhileHeld(); }));
        queueChanged_.notify_one();
    }
    holdChanged_.wait(lock, [this] { return parked_ || abandoned_; });
}

void IndexWriter::release() {
    {
        std::lock_guard guard(queueMutex_);
        if (holds_ > 0)
            --holds_;
    }
    holdChanged_.notify_all();
}

void IndexWriter::parkWhileHeld() {
    commitOrFail();
    if (copier_)
        copier_->hold();
    std::unique_lock lock(queueMutex_);
    parked_ = true;
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return holds_ == 0 || abandoned_; });
    parked_ = false;
    parkQueued_ = false;
    lock.unlock();
    if (copier_)
        copier_->release();
}

void IndexWriter::abandon(const std::string& reason) {
    {
        std::lock_guard guard(queueMutex_);
        abandoned_ = true;
    }
    // A parked writer leaves its park job, so that the job below can run.
    holdChanged_.notify_all();
    runFirst([this, &reason] {
        if (connection_.inTransaction())
            (void)connection_.execute("ROLLBACK");
        inTransaction_ = false;
        rowsInTransaction_ = 0;
        // No copy of the journal runs after this returns, nor ever again: the index object
        // goes on to delete and check-point the file on its own.
        if (copier_ && !abandonedCopier_) {
            copier_->hold();
            abandonedCopier_ = true;
        }
        if (failure_)
            return;
        failure_ = reason;
        if (failureHandler_)
            failureHandler_(reason);
    });
}

void IndexWriter::run() {
    pthread_setname_np(pthread_self(), "brv-idx-writer");
    while (true) {
        std::optional<Job> job;
        // Node batches queued one behind the other go in together.
        std::vector<NodeBatch> nodes;
        size_t taken = 0; // node batches taken from the queue, empty ones included
        {
            std::unique_lock lock(queueMutex_);
            if (jobs_.empty() && inTransaction_ && !queueChanged_.wait_for(lock, idleCommitDelay, [this] {
                    return stopping_ || !jobs_.empty();
                })) {
                // Nothing more to write for now: give the write lock up until there is.
                lock.unlock();
                commitOrFail();
                continue;
            }
            queueChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                break;
            // A few small batches are worth a moment's wait for more: rows written
            // together cost less each, and the scan threads hand them over within
            // microseconds while the writer is what they wait for.
            if (std::holds_alternative<NodeBatch>(jobs_.front()))
                queueChanged_.wait_for(lock, gatherDelay, [this] { return stopping_ || enoughToWrite(); });
            size_t rows = 0;
            while (!jobs_.empty() && std::holds_alternative<NodeBatch>(jobs_.front())) {
                size_t batchRows = std::get<NodeBatch>(jobs_.front()).rows.size();
                if (taken > 0 && rows + batchRows > maxRowsWrittenTogether)
                    break;
                rows += batchRows;
                if (batchRows > 0)
                    nodes.push_back(std::move(std::get<NodeBatch>(jobs_.front())));
                jobs_.pop_front();
                ++taken;
            }
            if (taken == 0) {
                job.emplace(std::move(jobs_.front()));
                jobs_.pop_front();
            }
        }
        if (taken > 0) {
            slotsReleased_ = 0;
            writeNodes(nodes);
            // The slots of empty batches, and of those a failure left unwritten.
            backpressure_.release(static_cast<std::ptrdiff_t>(taken - slotsReleased_));
            std::lock_guard guard(queueMutex_);
            for (NodeBatch& batch : nodes)
                if (spareBatches_.size() < maxSpareBatches && batch.rows.capacity() <= maxSpareRows)
                    spareBatches_.push_back(std::move(batch));
        } else if (auto* issues = std::get_if<std::vector<CoverageIssue>>(&*job)) {
            writeIssues(*issues);
            backpressure_.release();
        } else {
            std::get<std::function<void()>> (*job)();
        }
    }
    // A writer dropped without `finish` keeps what it wrote.
    if (inTransaction_ && !failure_)
        (void)commit();
}

bool IndexWriter::enoughToWrite() const {
    size_t batches = 0, rows = 0;
    for (const Job& job : jobs_) {
        const auto* nodes = std::get_if<NodeBatch>(&job);
        if (!nodes)
            return true; // something else is queued: no reason to wait
        ++batches;
        rows += nodes->rows.size();
    }
    return batches >= static_cast<size_t>(maxOutstandingBatches) || rows >= nodeInsertSizes.front();
}

void IndexWriter::accept(const std::vector<NodeRecord>& nodes) {
    // Packed before waiting for a slot, so that the work overlaps the writer's.
    NodeBatch batch;
    {
        std::lock_guard guard(queueMutex_);
        if (!spareBatches_.empty()) {
            batch = std::move(spareBatches_.back());
            spareBatches_.pop_back();
        }
    }
    pack(nodes, batch);
    reserveSlot();
    submit(std::move(batch));
}

void IndexWriter::acceptUnfinishedFolders(const std::vector<NodeRecord>& folders) {
    NodeBatch batch = pack(folders);
    batch.unfinished = true;
    reserveSlot();
    submit(std::move(batch));
}

void IndexWriter::accept(const std::vector<CoverageIssue>& issues) {
    reserveSlot();
    submit(issues);
}

bool IndexWriter::finish(const ScanSummary& summary) {
    std::promise<bool> stored;
    std::future<bool> answer = stored.get_future();
    submit(std::function<void()>([&] { stored.set_value(finishOnQueue(summary)); }));
    return answer.get();
}

std::optional<std::string> IndexWriter::writeFailure() {
    std::promise<std::optional<std::string>> value;
    auto answer = value.get_future();
    submit(std::function<void()>([&] { value.set_value(failure_); }));
    return answer.get();
}

void IndexWriter::writeNodes(std::span<const NodeBatch> batches) {
    size_t next = 0;
    while (next < batches.size()) {
        if (failure_ || abandoned_)
            return;
        if (auto begun = beginIfNeeded(); !begun)
            return fail(begun.error().text());
        // The stretch ends with the batch after which one batch at a time would have
        // checked the free space or found the transaction old (the clock is read once
        // per batch, as then), so that those checks still fall between the same batches.
        size_t end = next;
        int64_t rows = 0;
        bool old = false;
        while (end < batches.size() && !old) {
            rows += static_cast<int64_t>(batches[end].rows.size());
            ++end;
            old = now() - transactionBegan_ >= maxTransactionAge;
            if (rowsSinceSpaceCheck_ + rows >= spaceCheckInterval)
                break;
        }
        pendingRows_.clear();
        replacingRows_.clear();
        for (size_t b = next; b < end; ++b)
            for (const NodeRow& row : batches[b].rows) {
                PendingRow pending{&row, batches[b].text.data(), static_cast<uint32_t>(b - next)};
                if (batches[b].unfinished)
                    unfinished_.insert(row.id);
                else if (row.kind == static_cast<uint8_t>(NodeKind::directory) &&
                         unfinished_.erase(row.id) > 0) {
                    replacingRows_.push_back(pending);
                    continue;
                }
                pendingRows_.push_back(pending);
            }
        // In identifier order each b-tree is written at fewer places; equal identifiers
        // keep their order, so the later record of one still replaces the earlier.
        std::stable_sort(pendingRows_.begin(), pendingRows_.end(),
                         [](const PendingRow& a, const PendingRow& b) { return a.row->id < b.row->id; });
        // A batch's slot goes back as soon as its last row is in (and counted), not at
        // the end of the stretch: the scan threads then hand over the next batches while
        // the rest is written, instead of all waiting for the whole stretch.
        releaseAfter_.assign(end - next, 0);
        for (size_t i = 0; i < pendingRows_.size(); ++i)
            releaseAfter_[pendingRows_[i].batch] = i;
        std::sort(releaseAfter_.begin(), releaseAfter_.end());
        releaseNext_ = 0;
        next = end;
        if (!writeRows(pendingRows_))
            return;
        // After the rows they replace, which may have come in this same stretch.
        for (const PendingRow& row : replacingRows_) {
            if (auto begun = beginIfNeeded(); !begun)
                return fail(begun.error().text());
            if (auto written = insertNodeRows(nodeInserts_.back(), std::span(&row, 1)); !written)
                return fail(written.error().text());
            if (auto counted = rowsWritten(1); !counted)
                return fail(counted.error().text());
        }
        if (auto lowSpace = checkSpace())
            return fail(*lowSpace);
        if (old)
            commitOrFail();
    }
}

bool IndexWriter::writeRows(std::span<const PendingRow> rows) {
    size_t next = 0;
    while (next < rows.size()) {
        if (auto begun = beginIfNeeded(); !begun) {
            fail(begun.error().text());
            return false;
        }
        // The largest statement that fits both the rest of the rows and the rest of the
        // transaction, so that a transaction still ends at its limit exactly.
        size_t room =
            std::min(rows.size() - next, static_cast<size_t>(rowsPerTransaction - rowsInTransaction_));
        NodeInsert* insert = &nodeInserts_.back();
        for (NodeInsert& candidate : nodeInserts_)
            if (candidate.rows <= room) {
                insert = &candidate;
                break;
            }
        std::span<const PendingRow> part = rows.subspan(next, insert->rows);
        size_t inserted = 0;
        if (auto written = insertNodeRows(*insert, part, &inserted); !written) {
            // The statement stopped at a row, keeping those before it, or the library
            // undid all of it (then none is kept). While the transaction stands, the rest
            // goes in one row at a time, so that a record sent again replaces the earlier
            // one and every row before one that fails is kept, as when each row has a
            // statement of its own.
            if (insert->rows == 1 || !connection_.inTransaction()) {
                fail(written.error().text());
                return false;
            }
            for (size_t r = std::min(inserted, part.size()); r < part.size(); ++r)
                if (auto single = insertNodeRows(nodeInserts_.back(), part.subspan(r, 1)); !single) {
                    fail(single.error().text());
                    return false;
                }
        }
        next += insert->rows;
        if (auto counted = rowsWritten(static_cast<int64_t>(insert->rows)); !counted) {
            fail(counted.error().text());
            return false;
        }
        // The batch with the stretch's last row keeps its slot until the checks after
        // the stretch are done, as each batch's does until its own checks are.
        for (; releaseNext_ + 1 < releaseAfter_.size() && releaseAfter_[releaseNext_] < next;
             ++releaseNext_) {
            backpressure_.release();
            ++slotsReleased_;
        }
    }
    return true;
}

void IndexWriter::writeIssues(const std::vector<CoverageIssue>& issues) {
    for (const CoverageIssue& issue : issues) {
        // Counting goes on past the stored maximum and after a failure, so the scan row's
        // counts cover every issue received.
        ++issueSequence_;
        if (isGap(issue.kind))
            ++gapCount_;
        if (failure_ || abandoned_ || issueSequence_ > maxPersistedIssues)
            continue;
        std::expected<void, SQLiteError> written = beginIfNeeded();
        if (written)
            written = insertIssueRow(issue);
        if (written)
            written = rowsWritten(1);
        if (!written)
            fail(written.error().text());
    }
    if (failure_ || abandoned_)
        return;
    if (auto lowSpace = checkSpace())
        return fail(*lowSpace);
    commitIfOld();
}

std::expected<void, SQLiteError>
IndexWriter::insertNodeRows(NodeInsert& insert, std::span<const PendingRow> rows, size_t* inserted) {
    sqlite3_stmt* s = insert.statement.handle();
    // Names and keys are bound without a copy: the batch outlives the step.
    static const char empty = 0;
    int bound = SQLITE_OK;
    auto note = [&bound](int result) {
        if (bound == SQLITE_OK)
            bound = result;
    };
    int base = 0;
    for (const PendingRow& pending : rows) {
        const NodeRow& row = *pending.row;
        const char* text = pending.text;
        const char* name = row.nameLength ? text + row.nameOffset : &empty;
        const char* key = row.keyLength ? text + row.keyOffset : &empty;
        note(sqlite3_bind_int64(s, base + 1, scanID_));
        note(sqlite3_bind_int64(s, base + 2, row.id));
        note(row.hasParent ? sqlite3_bind_int64(s, base + 3, row.parentID) : sqlite3_bind_null(s, base + 3));
        // A zero-length blob is still a blob, not NULL: the column refuses NULL.
        note(sqlite3_bind_blob64(s, base + 4, name, row.nameLength, SQLITE_STATIC));
        note(sqlite3_bind_text64(s, base + 5, key, row.keyLength, SQLITE_STATIC, SQLITE_UTF8));
        note(sqlite3_bind_int64(s, base + 6, int64_t{row.kind}));
        note(sqlite3_bind_int64(s, base + 7, int64_t{row.flags}));
        note(sqlite3_bind_int64(s, base + 8, row.logicalBytes));
        note(sqlite3_bind_int64(s, base + 9, row.allocatedBytes));
        note(sqlite3_bind_int64(s, base + 10, row.descendantCount));
        note(sqlite3_bind_int64(s, base + 11, row.fileCount));
        // The 64 bits of device and inode numbers, stored as the signed value with the same bits.
        note(sqlite3_bind_int64(s, base + 12, static_cast<int64_t>(row.device)));
        note(sqlite3_bind_int64(s, base + 13, static_cast<int64_t>(row.inode)));
        note(sqlite3_bind_int64(s, base + 14, int64_t{row.linkCount}));
        note(row.hasModificationTime ? sqlite3_bind_double(s, base + 15, row.modificationTime)
                                     : sqlite3_bind_null(s, base + 15));
        note(row.hasErrorCode ? sqlite3_bind_int64(s, base + 16, int64_t{row.errorCode})
                              : sqlite3_bind_null(s, base + 16));
        note(sqlite3_bind_int64(s, base + 17, int64_t{row.depth}));
        base += columnsPerRow;
    }
    int stepped = bound == SQLITE_OK ? sqlite3_step(s) : bound;
    std::expected<void, SQLiteError> result;
    if (stepped != SQLITE_DONE) {
        result = std::unexpected(bound == SQLITE_OK ? connection_.error(stepped)
                                                    : SQLiteError{bound, sqlite3_errstr(bound)});
        // The rows the statement kept, counted when it stopped.
        if (inserted && bound == SQLITE_OK)
            *inserted =
                static_cast<size_t>(std::max<sqlite3_int64>(sqlite3_changes64(connection_.handle()), 0));
    }
    sqlite3_reset(s);
    // Every parameter is bound again before the statement's next step, so clearing them
    // (a pass over thousands of them) would only cost time; the pointers into the batch
    // that stay bound are never read after this step.
    return result;
}

std::expected<void, SQLiteError> IndexWriter::insertIssueRow(const CoverageIssue& issue) {
    SQLiteStatement& s = insertIssue_;
    auto reset = s.resetOnExit();
    s.bindInt64(1, scanID_);
    s.bindInt64(2, issueSequence_);
    s.bindText(3, rawValue(issue.kind));
    s.bindPath(4, issue.path);
    s.bindInt64(5, widened(issue.errorCode));
    s.bindInt64(6, issue.nodeID);
    auto done = s.step();
    if (!done)
        return std::unexpected(done.error());
    return {};
}

std::expected<void, SQLiteError> IndexWriter::beginIfNeeded() {
    if (inTransaction_)
        return {};
    if (restartAfterCopy_) {
        // The journal starts over at this transaction once all of it has been copied.
        copier_->wait(*restartAfterCopy_);
        restartAfterCopy_.reset();
    }
    if (auto begun = connection_.execute("BEGIN"); !begun)
        return begun;
    inTransaction_ = true;
    rowsInTransaction_ = 0;
    transactionBegan_ = now();
    return {};
}

std::expected<void, SQLiteError> IndexWriter::rowsWritten(int64_t rows) {
    rowsInTransaction_ += rows;
    rowsSinceSpaceCheck_ += rows;
    // Committing inside a batch keeps every transaction at the limit or below, whatever
    // the batch sizes.
    if (rowsInTransaction_ >= rowsPerTransaction)
        return commit();
    return {};
}

std::expected<void, SQLiteError> IndexWriter::commit() {
    if (hooks_.committing)
        hooks_.committing(rowsInTransaction_);
    auto committed = connection_.execute("COMMIT");
    if (!committed && connection_.inTransaction())
        // A transaction left open would swallow the summary update into it.
        (void)connection_.execute("ROLLBACK");
    if (committed && hooks_.committed)
        hooks_.committed(rowsInTransaction_);
    if (committed && copier_) {
        uint64_t copy = copier_->request();
        if (journalPages_ >= checkpointPages_)
            restartAfterCopy_ = copy;
    }
    inTransaction_ = false;
    rowsInTransaction_ = 0;
    return committed;
}

void IndexWriter::commitOrFail() {
    if (!inTransaction_)
        return;
    if (auto committed = commit(); !committed)
        fail(committed.error().text());
}

void IndexWriter::commitIfOld() {
    if (inTransaction_ && now() - transactionBegan_ >= maxTransactionAge)
        commitOrFail();
}

std::chrono::steady_clock::time_point IndexWriter::now() const {
    return hooks_.now ? hooks_.now() : std::chrono::steady_clock::now();
}

std::optional<std::string> IndexWriter::checkSpace() {
    if (rowsSinceSpaceCheck_ < spaceCheckInterval)
        return std::nullopt;
    rowsSinceSpaceCheck_ = 0;
    if (!space_.availableBytes)
        return std::nullopt;
    // Free space that cannot be measured never stops a scan.
    std::optional<int64_t> available = space_.availableBytes(url_);
    if (available && *available < space_.minimumFreeBytes)
        return IndexError::lowDiskSpace(*available, space_.minimumFreeBytes).text();
    return std::nullopt;
}

void IndexWriter::fail(const std::string& text) {
    if (failure_)
        return;
    failure_ = text;
    // Keep every row written before the failure.
    inTransaction_ = connection_.inTransaction();
    if (inTransaction_)
        (void)commit();
    if (failureHandler_)
        failureHandler_(text);
}

bool IndexWriter::finishOnQueue(const ScanSummary& summary) {
    // The row of this identifier is gone, or already another scan's.
    if (abandoned_)
        return false;
    auto record = [this](const std::string& text) {
        // The first failure stays the one reported, so the handler and `writeFailure` agree.
        if (!failure_)
            failure_ = text;
    };
    if (inTransaction_)
        if (auto committed = commit(); !committed)
            record(committed.error().text());

    std::optional<std::string> usageJson;
    try {
        usageJson = storedJson(summary.volumeUsage);
    } catch (const std::exception& error) {
        record(std::string("Could not encode the volume usage: ") + error.what());
    }
    auto update = connection_.prepare(summarySQL);
    if (!update) {
        record(update.error().text());
        return false;
    }
    // Runs on its own, outside any transaction, so that a failed commit cannot take the
    // summary with it: the row ends 'failed' rather than staying 'running'.
    SQLiteStatement& s = *update;
    auto reset = s.resetOnExit();
    s.bindText(1, failure_ ? std::string_view("failed") : rawValue(summary.state));
    s.bindDouble(2, summary.finishedAt.secondsSince1970);
    const ScanTotals& t = summary.totals;
    s.bindInt64(3, t.files);
    s.bindInt64(4, t.directories);
    s.bindInt64(5, t.symlinks);
    s.bindInt64(6, t.otherObjects);
    s.bindInt64(7, t.logicalBytes);
    s.bindInt64(8, t.logicalBytesAllPaths);
    s.bindInt64(9, t.allocatedBytes);
    s.bindInt64(10, t.hardLinkSecondaryPaths);
    s.bindInt64(11, t.datalessFiles);
    s.bindInt64(12, t.unreadableDirectories);
    s.bindInt64(13, issueSequence_);
    s.bindInt64(14, gapCount_);
    s.bindInt64(15, summary.readerFallbacks);
    s.bindText(16, usageJson);
    s.bindInt64(17, scanID_);
    if (auto done = s.step(); !done) {
        record(done.error().text());
        return false;
    }
    if (connection_.changes() == 0) {
        record(std::string(scanRowMissing));
        return false;
    }
    // Rows stopped coming at the failure, the records of the folders still being
    // measured among them: those stored unfinished get the totals of what is in them, as
    // far as the file still takes a write.
    if (failure_ && connection_.execute("BEGIN IMMEDIATE")) {
        bool totalled = totalUnfinishedFolders(connection_, scanID_).has_value();
        if (!totalled || !connection_.execute("COMMIT"))
            (void)connection_.execute("ROLLBACK");
    }
    // Leave the journal empty (a reader that still uses it only means a later
    // checkpoint does it); the copier has copied most of it already.
    restartAfterCopy_.reset();
    if (copier_) {
        copier_->wait(copier_->latest());
        copier_->hold(); // so that no copy of its own runs into this one
    }
    (void)connection_.checkpointJournal();
    if (copier_)
        copier_->release();
    return !failure_;
}

} // namespace brevanto
