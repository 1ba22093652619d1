#pragma once
// The one object through which the application reads and maintains the scan index: it
// begins scans and makes their writers, lists and finds stored scans, reads coverage,
// deletes and prunes scans and resets the index. It holds the index's lock file for its
// whole life, so only one process uses an index at a time, and runs one operation at a
// time on its own connection.
//
// It knows the writers it made. Before it writes itself it holds them still, so that it
// never waits for a running scan's write lock, and before it deletes a scan's rows it
// stops that scan's writer for good, so that no row of a deleted scan is written after
// its deletion (where a later scan that got the same identifier would find it).

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/IndexError.h"
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/SQLiteConnection.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

class IndexWriter;

/// What pruning or a reset did, and whether it could give the journal's space back.
struct IndexMaintenance {
    int64_t scansDeleted = 0;
    /// Whether the write-ahead journal was copied into the database and emptied. A read
    /// in progress elsewhere keeps the pages it uses, and with them the journal's size,
    /// until a later checkpoint.
    bool checkpointFinished = true;

    /// The line the application shows when the checkpoint could not finish.
    std::optional<std::string> notice() const;

    bool operator==(const IndexMaintenance&) const = default;
};

class StorageIndex {
public:
    /// The page size of an index file made new.
    static constexpr int newFilePageSize = 8192;

    /// "$XDG_DATA_HOME/Brevanto/Index/index.sqlite" (default `~/.local/share`).
    static std::expected<RawPath, IndexError> defaultURL();

    /// Opens (creating when missing), checks and migrates the index at `url`. Refused
    /// with `IndexError::InUse` while another holder has it open, with `readOnly` when the
    /// file cannot be written, with `damaged` when SQLite finds the file damaged, and
    /// with `schemaTooNew` when a newer build made it; the last two leave the file and
    /// its journal untouched.
    static std::expected<std::unique_ptr<StorageIndex>, IndexFailure> open(const RawPath& url);

    StorageIndex(const StorageIndex&) = delete;
    StorageIndex& operator=(const StorageIndex&) = delete;

    const RawPath& url() const { return url_; }

    /// The file's schema version; 0 when it cannot be read.
    int32_t schemaVersion() const;

    /// Adds a 'running' scan row (and the volume's row, when one is given). Rows that an
    /// earlier scan of the same identifier left behind are removed with it.
    std::expected<int64_t, SQLiteError> beginScan(const ScanOptions& options,
                                                  const std::optional<Volume>& volume);

    /// The sink that stores scan `scanID`, on its own connection and thread. The index
    /// keeps track of it for as long as it lives. The failure handler runs on the
    /// writer's thread, also while a call of this object waits for the writer to stop,
    /// so it must not call back into the index (the application's only cancels the scan).
    std::expected<std::shared_ptr<IndexWriter>, SQLiteError>
    makeWriter(int64_t scanID, IndexSpacePolicy space,
               std::function<void(const std::string&)> failureHandler = {});

    /// Turns scans an earlier run left 'running' into 'interrupted'; the number changed.
    /// Only the holder of the index's lock can call it, so a scan another process is
    /// still writing is never touched. The folders such a scan stored unfinished get the
    /// totals of what it stored inside them, and stay marked incomplete; the scan's
    /// counters, 0 while it ran, count what it stored.
    std::expected<int64_t, SQLiteError> markInterruptedScans();

    std::expected<void, SQLiteError> upsert(const Volume& volume);

    /// Newest first.
    std::expected<std::vector<ScanSession>, SQLiteError> scans(int64_t limit);
    std::expected<std::optional<ScanSession>, SQLiteError> scan(int64_t scanID);

    /// The scan to show for this set of roots: the newest completed one, or when the
    /// scope has none, the newest finished one (whose state says it is partial).
    std::expected<std::optional<ScanSession>, SQLiteError> latestScan(const std::vector<ScanRoot>& roots);

    /// The display paths of the roots in text order, joined by U+001F.
    static std::string scopeKey(const std::vector<ScanRoot>& roots);

    std::expected<ScanCoverage, IndexFailure> coverage(int64_t scanID, int64_t sampleLimit);
    /// In arrival order, optionally of one kind only.
    std::expected<std::vector<CoverageIssue>, SQLiteError>
    issues(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit);

    /// Deletes the scan and its rows. A scan that is still being written has its
    /// writer stopped first; its `finish` then reports failure.
    std::expected<void, SQLiteError> deleteScan(int64_t scanID);

    /// Keeps the `keepingLatest` newest finished scans of each scope, the newest
    /// completed scan of each scope, and every running scan; deletes the rest and
    /// empties the journal. `scansDeleted` is the number of scans selected.
    std::expected<IndexMaintenance, SQLiteError> pruneScans(int64_t keepingLatest);

    /// Stops every writer, empties every table but `settings` and shrinks the file.
    std::expected<IndexMaintenance, SQLiteError> resetIndex();

    /// Runs `body` with the index's own connection, one operation at a time like every
    /// other: the query families (tree, find, System Data) run on the index this way.
    /// `body` must not call back into this object.
    template <class Body>
    decltype(auto) withConnection(Body&& body) {
        std::lock_guard guard(mutex_);
        return std::forward<Body>(body)(static_cast<const SQLiteConnection&>(connection_));
    }

private:
    /// The writers this object made and still alive, each held still for as long as
    /// the value lives.
    class HeldWriters;

    StorageIndex(RawPath url, std::shared_ptr<IndexLock> lock, SQLiteConnection connection);

    /// Stops the live writers of `scanID` for good (every writer when absent).
    void abandonWritersLocked(std::optional<int64_t> scanID, const std::string& reason);
    HeldWriters holdWritersLocked();

    std::expected<void, SQLiteError> upsertLocked(const Volume& volume);
    /// Gives the folders of `scanID` stored unfinished the totals of what is stored in
    /// them, and the scan's counters those of all it stored.
    std::expected<void, SQLiteError> totalInterruptedScanLocked(int64_t scanID);
    std::expected<std::optional<ScanSession>, SQLiteError> scanLocked(int64_t scanID);
    std::expected<std::vector<CoverageIssue>, SQLiteError>
    issuesLocked(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit);
    std::expected<void, SQLiteError> deleteScanLocked(int64_t scanID);
    /// The deletions of `deleteScan`, inside the caller's transaction; the scans row
    /// only when `withScanRow`.
    std::expected<void, SQLiteError> deleteScanRowsLocked(int64_t scanID, bool withScanRow);

    const RawPath url_;
    // Serialises every operation: the connection is used by one thread at a time.
    mutable std::mutex mutex_;
    // Shared with the writers, whose connections may close after this object's: the
    // lock's descriptor closes after the last of them.
    std::shared_ptr<IndexLock> lock_;
    SQLiteConnection connection_;
    struct MadeWriter {
        int64_t scanID;
        std::weak_ptr<IndexWriter> writer;
    };
    std::vector<MadeWriter> writers_;
};

/// The JSON text the index stores for a value; bytes that are not UTF-8 in texts are
/// replaced rather than refused.
template <class T>
std::string storedJson(const T& value) {
    return json::write(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

/// Gives the folders a scan stored unfinished (their own records never came: the scan
/// was killed, or its writer failed) the totals of what it stored in them; they stay
/// marked incomplete. Folders stored finished are left as they are.
std::expected<void, SQLiteError> totalUnfinishedFolders(const SQLiteConnection& connection, int64_t scanID);

/// A row of `Schema::scanColumns` as a session.
ScanSession scanSessionFromRow(const SQLiteStatement& row);

} // namespace brevanto
