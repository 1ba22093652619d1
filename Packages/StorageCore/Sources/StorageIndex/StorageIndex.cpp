/*
 * Opens the index file under a lock, creates scans and the writers that fill them, reads scans
 * back and deletes them. Methods that use the connection take the mutex and pass the work to
 * helpers ending in Locked, which expect it held. Writers store rows over connections of their
 * own, and SQLite lets one connection write at a time, so the methods that change the file first
 * hold the live writers or abandon them. Scans left running by an earlier session are closed by
 * markInterruptedScans, which also works out their totals from the stored rows.
 */
#include "StorageIndex/StorageIndex.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/Schema.h"

#include <algorithm>
#include <span>
#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unordered_map>
#include <utility>

namespace brevanto {

namespace {

/// Runs `body` between "BEGIN IMMEDIATE" and "COMMIT", rolling back when it or the
/// commit fails.
template <class Body>
std::expected<void, SQLiteError> inImmediateTransaction(const SQLiteConnection& connection, Body&& body) {
    // The body must not begin a transaction of its own, because SQLite does not nest them. That is
    // why beginScan calls deleteScanRowsLocked and not deleteScanLocked.
    if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun)
        return begun;
    std::expected<void, SQLiteError> done = body();
    if (done)
        done = connection.execute("COMMIT");
    // The result of the rollback is dropped so that the caller sees the failure that caused it.
    if (!done)
        (void)connection.execute("ROLLBACK");
    return done;
}

// Gives the NFC form, which scopeKey sorts by: an e followed by U+0301 and the single character
// U+00E9 get the same result. When ICU reports a failure the text is returned as it came, so a key
// can still be built.
std::string canonicallyComposed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString composed = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))), status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    composed.toUTF8String(out);
    return out;
}

/// The failure texts of a writer stopped because its scan's rows went away.
constexpr std::string_view scanDeleted = "The scan was deleted from the index while it was being saved.";
constexpr std::string_view indexReset = "The index was reset while the scan was being saved.";

} // namespace

std::optional<std::string> IndexMaintenance::notice() const {
    // pruneScans and resetIndex set this from their last checkpoint, which cannot empty the
    // journal while another connection still reads from it.
    if (checkpointFinished)
        return std::nullopt;
    // Every scan's writer empties the journal when it finishes.
    return std::string(
        "Part of the index's disk space could not be given back yet, because the index is being "
        "read elsewhere. It is given back after the next scan.");
}

// Holds a set of writers for as long as it lives, so that each return path, failures included,
// releases them. The shared pointers keep a writer from being destroyed between its hold and its
// release.
class StorageIndex::HeldWriters {
public:
    explicit HeldWriters(std::vector<std::shared_ptr<IndexWriter>> writers)
        : writers_(std::move(writers)) {
        for (const auto& writer : writers_)
            writer->hold();
    }
    // A second object would release the same writers twice. holdWritersLocked can still return one
    // by value, because the returned temporary is built directly in the caller's variable.
    HeldWriters(const HeldWriters&) = delete;
    HeldWriters& operator=(const HeldWriters&) = delete;
    ~HeldWriters() {
        for (const auto& writer : writers_)
            writer->release();
    }

private:
    std::vector<std::shared_ptr<IndexWriter>> writers_;
};

// The column numbers follow the order of Schema::scanColumns, so a column inserted or moved there
// shifts the numbers here. The statement must stand on a row.
ScanSession scanSessionFromRow(const SQLiteStatement& row) {
    ScanSession session;
    session.id = row.columnInt64(0);
    session.volumeID = row.columnOptionalText(1);
    // Stored JSON that no longer decodes must not make the scan unreadable.
    if (auto roots = decodeJson<std::vector<ScanRoot>>(row.columnText(2)))
        session.roots = std::move(*roots);
    // A state text this build does not know reads as interrupted, which keeps the scan listed
    // without passing it off as complete.
    session.state = enumFromRaw<ScanState>(row.columnText(3)).value_or(ScanState::interrupted);
    // Any text other than "bulk" reads as posix.
    session.reader = row.columnText(4) == "bulk" ? DirectoryReaderKind::bulk : DirectoryReaderKind::posix;
    session.startedAt = Date::fromSecondsSince1970(row.columnDouble(5));
    if (auto finished = row.columnOptionalDouble(6))
        session.finishedAt = Date::fromSecondsSince1970(*finished);
    ScanTotals& totals = session.totals;
    totals.files = row.columnInt64(7);
    totals.directories = row.columnInt64(8);
    totals.symlinks = row.columnInt64(9);
    totals.otherObjects = row.columnInt64(10);
    totals.logicalBytes = row.columnInt64(11);
    totals.logicalBytesAllPaths = row.columnInt64(12);
    totals.allocatedBytes = row.columnInt64(13);
    totals.hardLinkSecondaryPaths = row.columnInt64(14);
    totals.datalessFiles = row.columnInt64(15);
    totals.unreadableDirectories = row.columnInt64(16);
    session.issueCount = row.columnInt64(17);
    session.gapCount = row.columnInt64(18);
    // Scans stored before the second migration have NULL here and keep the session's default.
    if (auto usage = row.columnOptionalText(19))
        if (auto decoded = decodeJson<std::vector<VolumeUsage>>(*usage))
            session.volumeUsage = std::move(*decoded);
    return session;
}

std::expected<RawPath, IndexError> StorageIndex::defaultURL() {
    return IndexFiles::defaultIndexPath();
}

StorageIndex::StorageIndex(RawPath url, std::shared_ptr<IndexLock> lock, SQLiteConnection connection)
    : url_(std::move(url))
    , lock_(std::move(lock))
    , connection_(std::move(connection)) {}

namespace {

/// A failure SQLite gives for a damaged file becomes the index's own, which the
/// application answers by setting the file aside; any other stays as it is.
IndexFailure damagedOr(const RawPath& url, const SQLiteError& error) {
    // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = error.code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return IndexError::damaged(url, error.message);
    return error;
}

/// The library's own check of every page of the file (all but the comparison of indexes
/// with their tables): "ok", or what it found first.
std::expected<void, IndexFailure> checkIntact(const RawPath& url, const SQLiteConnection& connection) {
    auto check = connection.prepare("PRAGMA quick_check(1)");
    if (!check)
        return std::unexpected(damagedOr(url, check.error()));
    // Damage can also surface as an error of the step itself, which damagedOr then sorts out.
    auto row = check->step();
    if (!row)
        return std::unexpected(damagedOr(url, row.error()));
    // A check that returns no row counts as damage, since its text is not "ok".
    std::string found = *row ? check->columnText(0) : "no answer";
    if (found != "ok")
        return std::unexpected(IndexError::damaged(url, found));
    return {};
}

} // namespace

// The order of the steps matters: the file is locked, found writable, not too new and intact
// before the page size, the settings and the migrations may change it. A failure at any step
// returns at once, and the locals give up the connection and the lock.
std::expected<std::unique_ptr<StorageIndex>, IndexFailure> StorageIndex::open(const RawPath& url) {
    if (auto folder = url.parent())
        if (auto made = IndexFiles::createFolders(*folder); !made)
            return std::unexpected(made.error());
    // The lock is on the file itself, which must exist for it; making a missing file
    // touches nothing of one another process has.
    if (auto created = IndexFiles::createPrivateFile(url); !created)
        return std::unexpected(created.error());
    // Nothing more of the file is touched while another process has it.
    auto lock = IndexLock::acquire(url);
    if (!lock)
        return std::unexpected(lock.error());
    // Shared, because makeWriter passes the lock on to each writer. The file stays locked until
    // the last holder lets go.
    auto held = std::make_shared<IndexLock>(std::move(*lock));
    auto connection = SQLiteConnection::open(url, false);
    if (!connection)
        return std::unexpected(damagedOr(url, connection.error()));
    // The library falls back to reading a file it cannot write; such an index would
    // fail at the first write of a scan (and leave unwritable journal files behind), so
    // it is refused before anything reads it.
    if (connection->isReadOnly())
        return std::unexpected(IndexError::readOnly(url));
    // A newer file is refused unchanged. Its version is read on a connection that cannot
    // write: the last read-write connection to close copies the journal into the file.
    {
        // The probe lives only in this block, so it is closed again before the steps below change
        // the file.
        auto probe = SQLiteConnection::open(url, true);
        if (!probe)
            return std::unexpected(damagedOr(url, probe.error()));
        if (auto fits = Schema::checkNotTooNew(*probe); !fits) {
            // The failure is either SQLite's or the index's own. Only SQLite's can mean damage;
            // schemaTooNew must reach the caller unchanged.
            if (const auto* sqlite = std::get_if<SQLiteError>(&fits.error()))
                return std::unexpected(damagedOr(url, *sqlite));
            return std::unexpected(fits.error());
        }
        // A damaged file is never written on: what it holds stays as it was found.
        if (auto intact = checkIntact(url, *probe); !intact)
            return std::unexpected(intact.error());
    }
    // A new file takes larger pages than the library's own: a scan's rows then go into
    // the b-trees with fewer splits, and its writer keeps up with more rows a second. A
    // file that has pages already keeps their size (the setting does nothing there).
    if (auto sized = connection->execute("PRAGMA page_size = " + std::to_string(newFilePageSize)); !sized)
        return std::unexpected(damagedOr(url, sized.error()));
    // This has to follow the page size: it switches the file to the write-ahead journal, and in
    // that mode the page size can no longer change.
    if (auto configured = Schema::configure(*connection); !configured)
        return std::unexpected(damagedOr(url, configured.error()));
    if (auto migrated = Schema::migrate(*connection); !migrated) {
        if (const auto* sqlite = std::get_if<SQLiteError>(&migrated.error()))
            return std::unexpected(damagedOr(url, *sqlite));
        return std::unexpected(migrated.error());
    }
    return std::unique_ptr<StorageIndex>(new StorageIndex(url, std::move(held), std::move(*connection)));
}

// Returns 0 both for a file without a version and when the version cannot be read.
int32_t StorageIndex::schemaVersion() const {
    std::lock_guard guard(mutex_);
    auto value = connection_.scalarInt("PRAGMA user_version");
    if (!value || !*value)
        return 0;
    return static_cast<int32_t>(**value);
}

// Stores the volume, the new scan's row and the removal of leftover rows in one transaction, so a
// failure leaves none of them behind. The identifier is returned only once the commit has
// succeeded.
std::expected<int64_t, SQLiteError> StorageIndex::beginScan(const ScanOptions& options,
                                                            const std::optional<Volume>& volume) {
    std::lock_guard guard(mutex_);
    // Declared after the guard and therefore destroyed before it: the writers are released while
    // the mutex is still locked.
    HeldWriters held = holdWritersLocked();
    int64_t scanID = 0;
    auto begun = inImmediateTransaction(connection_, [&]() -> std::expected<void, SQLiteError> {
        if (volume)
            if (auto stored = upsertLocked(*volume); !stored)
                return stored;
        // The literal 'running' is what markInterruptedScans looks for and what latestScan and
        // pruneScans leave out.
        auto statement = connection_.prepare("INSERT INTO scans(volume_id, roots_json, scope_key, state, "
                                             "reader, started_at) VALUES(?, ?, ?, 'running', ?, ?)");
        if (!statement)
            return std::unexpected(statement.error());
        auto reset = statement->resetOnExit();
        if (volume)
            statement->bindText(1, std::string_view(volume->id));
        else
            statement->bindNull(1);
        // The roots are stored twice: as JSON to be read back into the session, and as a scope key
        // by which latestScan and pruneScans match scans of the same places.
        statement->bindText(2, storedJson(options.roots));
        statement->bindText(3, scopeKey(options.roots));
        statement->bindText(4,
                            std::string_view(options.reader == DirectoryReaderKind::bulk ? "bulk" : "posix"));
        statement->bindDouble(5, Date::now().secondsSince1970);
        if (auto done = statement->step(); !done)
            return std::unexpected(done.error());
        scanID = connection_.lastInsertRowID();
        // The identifier of the newest scan comes back once that scan is deleted. Rows
        // still stored under it (left by a writer that went on after its scan's deletion,
        // as older versions allowed) belong to no scan and would otherwise show up in this
        // one.
        abandonWritersLocked(scanID, std::string(IndexWriter::scanRowMissing));
        // With false the deletion stops short of the scans table, which would otherwise lose the
        // row just inserted.
        return deleteScanRowsLocked(scanID, false);
    });
    if (!begun)
        return std::unexpected(begun.error());
    return scanID;
}

std::expected<std::shared_ptr<IndexWriter>, SQLiteError>
StorageIndex::makeWriter(int64_t scanID, IndexSpacePolicy space,
                         std::function<void(const std::string&)> failureHandler) {
    std::lock_guard guard(mutex_);
    // Each writer opens its own connection to the same file, which is why the other methods here
    // must coordinate with it.
    auto writer = IndexWriter::open(url_, scanID, std::move(space), std::move(failureHandler));
    if (!writer)
        return writer;
    // Its connection may outlive this object: the lock's descriptor stays open until it closes.
    (*writer)->holdOpenWhileConnected(lock_);
    // The list holds weak references and does not keep a writer alive. Entries whose writer is
    // gone are dropped here, so the list does not grow with every scan.
    std::erase_if(writers_, [](const MadeWriter& made) { return made.writer.expired(); });
    writers_.push_back(MadeWriter{scanID, *writer});
    return writer;
}

// Without a scan identifier this reaches every live writer, as resetIndex needs. Callers run it
// before they delete rows; a writer still at work could otherwise store new ones under a scan that
// is gone.
void StorageIndex::abandonWritersLocked(std::optional<int64_t> scanID, const std::string& reason) {
    for (const MadeWriter& made : writers_)
        if (!scanID || made.scanID == *scanID)
            if (auto writer = made.writer.lock())
                writer->abandon(reason);
}

// Takes the live writers of all scans, not just of the one being changed, because they all write
// to the same file. The caller must keep the returned object until its own writes are done.
StorageIndex::HeldWriters StorageIndex::holdWritersLocked() {
    std::vector<std::shared_ptr<IndexWriter>> live;
    for (const MadeWriter& made : writers_)
        if (auto writer = made.writer.lock())
            live.push_back(std::move(writer));
    return HeldWriters(std::move(live));
}

std::expected<int64_t, SQLiteError> StorageIndex::markInterruptedScans() {
    std::lock_guard guard(mutex_);
    HeldWriters held = holdWritersLocked();
    // The identifiers are collected before the update, because afterwards these scans could not be
    // told from those interrupted earlier.
    std::vector<int64_t> running;
    {
        auto listed = connection_.prepare("SELECT id FROM scans WHERE state = 'running'");
        if (!listed)
            return std::unexpected(listed.error());
        for (;;) {
            auto row = listed->step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            running.push_back(listed->columnInt64(0));
        }
    }
    // The new state and the totals are committed together. If totalling one scan fails, all of
    // them stay 'running' and a later call takes them up again.
    auto marked = inImmediateTransaction(connection_, [&]() -> std::expected<void, SQLiteError> {
        if (auto done = connection_.execute("UPDATE scans SET state = 'interrupted' WHERE state = 'running'");
            !done)
            return done;
        for (int64_t scanID : running)
            if (auto totalled = totalInterruptedScanLocked(scanID); !totalled)
                return totalled;
        return {};
    });
    if (!marked)
        return std::unexpected(marked.error());
    // The number of scans marked, 0 when none was left running.
    return static_cast<int64_t>(running.size());
}

// Adds up the stored children of each folder, then corrects the unfinished folders from the
// deepest upwards. Say folder A holds only folder B, stored with zeros, and B holds three files of
// 10 bytes. B's contents come to 30 bytes, 3 descendants and 3 files; A's start at 0 bytes, 1
// descendant and 0 files. Correcting B adds its difference to A's contents, which become 30 bytes,
// 4 descendants and 3 files before A's turn comes. The caller provides the transaction.
std::expected<void, SQLiteError> totalUnfinishedFolders(const SQLiteConnection& connection, int64_t scanID) {
    // What the folders' stored contents add up to: each stored entry, one count and its
    // own descendants, its bytes and files.
    struct Sums {
        int64_t logical = 0, allocated = 0, descendants = 0, files = 0;
    };
    std::unordered_map<int64_t, Sums> contents;
    {
        // INDEXED BY makes the statement fail to prepare if the index is missing, where SQLite
        // would otherwise pick a slower plan. The index delivers the rows ordered by parent, so
        // grouping needs no sort.
        auto grouped = connection.prepare("SELECT parent_id, count(*), total(logical_bytes), "
                                          "total(allocated_bytes), total(descendant_count), "
                                          "total(file_count) FROM nodes INDEXED BY nodes_parent WHERE "
                                          "scan_id = ? AND parent_id IS NOT NULL "
                                          "GROUP BY parent_id");
        if (!grouped)
            return std::unexpected(grouped.error());
        grouped->bindInt64(1, scanID);
        for (;;) {
            auto row = grouped->step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            // total() yields a floating-point number and so cannot fail with an integer overflow
            // as sum() can. The cap lies just below the largest int64, about 9.22e18, which keeps
            // the cast defined. Sums above 2^53 may be rounded.
            auto count = [&](int column) {
                return static_cast<int64_t>(
                    std::min(sqlite3_column_double(grouped->handle(), column), 9.2e18));
            };
            int64_t entries = grouped->columnInt64(1);
            contents[grouped->columnInt64(0)] =
                Sums{count(2), count(3), saturatingAdd(entries, count(4)), count(5)};
        }
    }
    // A folder finished has its totals; one stored unfinished has none yet, and fewer
    // descendants than it holds. Deepest first, so that a folder's totals take in the
    // totals just given to the folders in it.
    struct Folder {
        int64_t id, depth;
        std::optional<int64_t> parent;
        Sums stored;
    };
    std::vector<Folder> folders;
    {
        // The condition kind = 2 must stay, because the index named here covers only those rows.
        auto listed = connection.prepare(
            "SELECT id, parent_id, depth, logical_bytes, allocated_bytes, descendant_count, file_count FROM "
            "nodes INDEXED BY nodes_dirs_allocated WHERE scan_id = ? AND kind = 2");
        if (!listed)
            return std::unexpected(listed.error());
        listed->bindInt64(1, scanID);
        for (;;) {
            auto row = listed->step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            folders.push_back(Folder{listed->columnInt64(0), listed->columnInt64(2),
                                     listed->columnOptionalInt64(1),
                                     Sums{listed->columnInt64(3), listed->columnInt64(4),
                                          listed->columnInt64(5), listed->columnInt64(6)}});
        }
    }
    // The index returns folders by size, so they are put in order of depth here. Without that a
    // parent could be written before its subfolders had passed their totals up.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Folder& a, const Folder& b) { return a.depth > b.depth; });
    auto update =
        connection.prepare("UPDATE nodes SET logical_bytes = ?, allocated_bytes = ?, descendant_count = "
                           "?, file_count = ?, flags = flags | ? WHERE scan_id = ? AND id = ?");
    if (!update)
        return std::unexpected(update.error());
    for (const Folder& folder : folders) {
        auto held = contents.find(folder.id);
        // Folders without stored children are left alone, and so are those whose stored count
        // already reaches what their children add up to: they were finished, and their figures and
        // flags stay.
        if (held == contents.end() || folder.stored.descendants >= held->second.descendants)
            continue;
        // Copied, because the lookup of the parent below may insert an entry, and a rehash would
        // invalidate the iterator.
        const Sums totals = held->second;
        if (folder.parent) {
            // Its parent's sums took in what it had stored, which grows by the difference.
            Sums& above = contents[*folder.parent];
            // Only the difference is added: a folder stored with 10 bytes that turns out to hold
            // 50 raises its parent's sum by 40, as the first 10 were counted already.
            above.logical = saturatingAdd(above.logical, totals.logical - folder.stored.logical);
            above.allocated = saturatingAdd(above.allocated, totals.allocated - folder.stored.allocated);
            above.descendants =
                saturatingAdd(above.descendants, totals.descendants - folder.stored.descendants);
            above.files = saturatingAdd(above.files, totals.files - folder.stored.files);
        }
        auto reset = update->resetOnExit();
        update->bindInt64(1, totals.logical);
        update->bindInt64(2, totals.allocated);
        update->bindInt64(3, totals.descendants);
        update->bindInt64(4, totals.files);
        // Combined with OR in the statement, so the flags the folder already has are kept.
        update->bindInt64(5, static_cast<int64_t>(NodeFlags::incomplete.rawValue));
        update->bindInt64(6, scanID);
        update->bindInt64(7, folder.id);
        if (auto done = update->step(); !done)
            return std::unexpected(done.error());
    }
    return {};
}

std::expected<void, SQLiteError> StorageIndex::totalInterruptedScanLocked(int64_t scanID) {
    // This has to come first: the byte counters below are read from the root rows, which get their
    // totals here.
    if (auto totalled = totalUnfinishedFolders(connection_, scanID); !totalled)
        return totalled;
    // The scan's own counters, 0 while it ran, take what it stored, so that it does not
    // read as having measured nothing.
    constexpr std::string_view countSQL =
        "UPDATE scans SET (files, directories, symlinks, other_objects, logical_bytes, "
        "logical_bytes_all_paths, "
        "allocated_bytes, hard_link_secondary_paths, unreadable_directories) = "
        "(SELECT total(kind = 1), total(kind = 2), total(kind = 3), total(kind = 4), "
        "total(CASE WHEN parent_id IS NULL THEN logical_bytes END), "
        "total(CASE WHEN parent_id IS NULL THEN logical_bytes END), "
        "total(CASE WHEN parent_id IS NULL THEN allocated_bytes END), "
        "total((flags & ?) != 0), total(kind = 2 AND (flags & ?) != 0) "
        "FROM nodes WHERE scan_id = ?) WHERE id = ?";
    // A comparison is 1 or 0 in SQLite, so total(kind = 1) counts the rows of that kind. Bytes are
    // taken from rows without a parent only, since a root's figures already include everything
    // below it. With no rows total() gives 0 and not NULL, which these NOT NULL columns would
    // refuse.
    auto counted = connection_.prepare(countSQL);
    if (!counted)
        return std::unexpected(counted.error());
    // Parameters are numbered in the order they appear in the text: the two flag masks, the scan
    // whose nodes are read, then the scan row to update.
    counted->bindInt64(1, static_cast<int64_t>(NodeFlags::hardLinkSecondary.rawValue));
    counted->bindInt64(2, static_cast<int64_t>(NodeFlags::unreadable.rawValue));
    counted->bindInt64(3, scanID);
    counted->bindInt64(4, scanID);
    if (auto done = counted->step(); !done)
        return std::unexpected(done.error());
    return {};
}

std::expected<void, SQLiteError> StorageIndex::upsert(const Volume& volume) {
    std::lock_guard guard(mutex_);
    HeldWriters held = holdWritersLocked();
    // A single statement commits by itself, so no transaction is opened. beginScan calls the same
    // helper inside its own.
    return upsertLocked(volume);
}

// Keeps one row for each volume identifier: a volume seen before has all its other columns
// overwritten with the new observation. The bind numbers follow the column list of the INSERT, so
// the two must change together.
std::expected<void, SQLiteError> StorageIndex::upsertLocked(const Volume& volume) {
    auto statement = connection_.prepare(
        "INSERT INTO volumes(id, name, mount_path, device_node, fs_type, total_bytes, free_bytes, "
        "available_important, available_opportunistic, is_internal, is_readonly, observed_at) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?) "
        "ON CONFLICT(id) DO UPDATE SET name=excluded.name, mount_path=excluded.mount_path, "
        "device_node=excluded.device_node, fs_type=excluded.fs_type, total_bytes=excluded.total_bytes, "
        "free_bytes=excluded.free_bytes, available_important=excluded.available_important, "
        "available_opportunistic=excluded.available_opportunistic, is_internal=excluded.is_internal, "
        "is_readonly=excluded.is_readonly, observed_at=excluded.observed_at");
    if (!statement)
        return std::unexpected(statement.error());
    auto reset = statement->resetOnExit();
    statement->bindText(1, std::string_view(volume.id));
    statement->bindText(2, std::string_view(volume.name));
    // The column is a BLOB, since a path is a string of bytes that need not be valid UTF-8.
    statement->bindPath(3, volume.mountPath);
    statement->bindText(4, std::string_view(volume.deviceNode));
    statement->bindText(5, std::string_view(volume.filesystemType));
    statement->bindInt64(6, volume.capacity.totalBytes);
    statement->bindInt64(7, volume.capacity.freeBytes);
    statement->bindInt64(8, volume.capacity.availableForImportantUsage);
    statement->bindInt64(9, volume.capacity.availableForOpportunisticUsage);
    statement->bindBool(10, volume.isInternal);
    statement->bindBool(11, volume.isReadOnly);
    statement->bindDouble(12, volume.observedAt.secondsSince1970);
    if (auto done = statement->step(); !done)
        return std::unexpected(done.error());
    return {};
}

// Lists scans in any state, running ones included, newest first; the identifier decides between
// equal start times. SQLite reads a negative limit as no limit.
std::expected<std::vector<ScanSession>, SQLiteError> StorageIndex::scans(int64_t limit) {
    std::lock_guard guard(mutex_);
    auto statement = connection_.prepare("SELECT " + std::string(Schema::scanColumns) +
                                         " FROM scans ORDER BY started_at DESC, id DESC LIMIT ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, limit);
    std::vector<ScanSession> sessions;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return sessions;
        sessions.push_back(scanSessionFromRow(*statement));
    }
}

std::expected<std::optional<ScanSession>, SQLiteError> StorageIndex::scan(int64_t scanID) {
    std::lock_guard guard(mutex_);
    return scanLocked(scanID);
}

// Does not lock, so that coverage can call it while it holds the mutex. A missing scan is a
// successful, empty answer and not an error.
std::expected<std::optional<ScanSession>, SQLiteError> StorageIndex::scanLocked(int64_t scanID) {
    auto statement =
        connection_.prepare("SELECT " + std::string(Schema::scanColumns) + " FROM scans WHERE id = ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scanID);
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<ScanSession>{};
    return std::optional<ScanSession>{scanSessionFromRow(*statement)};
}

// The comparison state = 'completed' sorts as 1 or 0, so any completed scan comes before the
// others: one completed on Monday wins over one cancelled on Tuesday. Without a completed scan the
// newest ended attempt is returned.
std::expected<std::optional<ScanSession>, SQLiteError>
StorageIndex::latestScan(const std::vector<ScanRoot>& roots) {
    std::lock_guard guard(mutex_);
    // A cancelled or failed attempt after a complete scan must not hide it.
    auto statement =
        connection_.prepare("SELECT " + std::string(Schema::scanColumns) +
                            " FROM scans WHERE scope_key = ? AND state != 'running' "
                            "ORDER BY (state = 'completed') DESC, started_at DESC, id DESC LIMIT 1");
    if (!statement)
        return std::unexpected(statement.error());
    // Must be built as beginScan built the stored key; a change in its format would cut stored
    // scans off from their scope.
    statement->bindText(1, scopeKey(roots));
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<ScanSession>{};
    return std::optional<ScanSession>{scanSessionFromRow(*statement)};
}

// Builds a key that does not depend on the order of the roots: "/b", "/a" and "/a", "/b" both give
// "/a", the separator, "/b". The composed form serves only for sorting, and the key itself keeps
// the display text. Repeated roots are repeated in the key.
std::string StorageIndex::scopeKey(const std::vector<ScanRoot>& roots) {
    std::vector<std::pair<std::string, std::string>> texts; // (order key, display text)
    texts.reserve(roots.size());
    for (const ScanRoot& root : roots) {
        std::string display = root.path.displayString();
        // The composed copy is finished before the text is moved from: std::move only casts, and
        // the move itself happens inside emplace_back.
        texts.emplace_back(canonicallyComposed(display), std::move(display));
    }
    // UTF-8 byte order is Unicode scalar order.
    std::sort(texts.begin(), texts.end());
    std::string key;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Written between entries only, so a single root's key is just its display text.
        if (i > 0)
            key.push_back('\x1F');
        key += texts[i].second;
    }
    return key;
}

// Here a missing scan is the error scanNotFound, unlike in scan. The counts cover all stored
// issues of a known kind, while the sample holds at most sampleLimit of them. The mutex is held
// across all the reads.
std::expected<ScanCoverage, IndexFailure> StorageIndex::coverage(int64_t scanID, int64_t sampleLimit) {
    std::lock_guard guard(mutex_);
    auto session = scanLocked(scanID);
    if (!session)
        return std::unexpected(session.error());
    if (!*session)
        return std::unexpected(IndexError::scanNotFound(scanID));
    ScanCoverage coverage;
    coverage.roots = (*session)->roots;
    auto counts =
        connection_.prepare("SELECT kind, count(*) FROM coverage_issues WHERE scan_id = ? GROUP BY kind");
    if (!counts)
        return std::unexpected(counts.error());
    counts->bindInt64(1, scanID);
    while (true) {
        auto row = counts->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            break;
        // A kind this build does not know is left out of the counts.
        if (auto kind = enumFromRaw<CoverageIssueKind>(counts->columnText(0)))
            coverage.countsByKind[*kind] = counts->columnInt64(1);
    }
    auto sample = issuesLocked(scanID, std::nullopt, sampleLimit);
    if (!sample)
        return std::unexpected(sample.error());
    coverage.sampleIssues = std::move(*sample);
    return coverage;
}

std::expected<std::vector<CoverageIssue>, SQLiteError>
StorageIndex::issues(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit) {
    std::lock_guard guard(mutex_);
    return issuesLocked(scanID, kind, limit);
}

std::expected<std::vector<CoverageIssue>, SQLiteError>
StorageIndex::issuesLocked(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit) {
    // The second parameter appears twice: when it is NULL the first half of the condition holds
    // for each row, which turns the filter off.
    auto statement =
        connection_.prepare("SELECT kind, path, error_code, node_id FROM coverage_issues "
                            "WHERE scan_id = ?1 AND (?2 IS NULL OR kind = ?2) ORDER BY seq LIMIT ?3");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scanID);
    if (kind)
        statement->bindText(2, rawValue(*kind));
    else
        statement->bindNull(2);
    statement->bindInt64(3, limit);
    std::vector<CoverageIssue> issues;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return issues;
        auto issueKind = enumFromRaw<CoverageIssueKind>(statement->columnText(0));
        // The limit was applied by the query before this test, so skipped rows can make the result
        // shorter than the limit even when more issues are stored.
        if (!issueKind)
            continue;
        CoverageIssue issue;
        issue.kind = *issueKind;
        issue.path = statement->columnPath(1);
        if (auto code = statement->columnOptionalInt64(2))
            issue.errorCode = static_cast<int32_t>(*code);
        issue.nodeID = statement->columnOptionalInt64(3);
        issues.push_back(std::move(issue));
    }
}

std::expected<void, SQLiteError> StorageIndex::deleteScan(int64_t scanID) {
    std::lock_guard guard(mutex_);
    // The scan's own writer is told to stop, with the reason, before the hold and the deletion.
    abandonWritersLocked(scanID, std::string(scanDeleted));
    HeldWriters held = holdWritersLocked();
    return deleteScanLocked(scanID);
}

std::expected<void, SQLiteError> StorageIndex::deleteScanLocked(int64_t scanID) {
    return inImmediateTransaction(connection_, [&] { return deleteScanRowsLocked(scanID, true); });
}

// Runs inside the caller's transaction. Without foreign keys nothing cascades, so each table is
// emptied of the scan explicitly. The scans row must stay last in the list, since the shorter span
// of two leaves it out.
std::expected<void, SQLiteError> StorageIndex::deleteScanRowsLocked(int64_t scanID, bool withScanRow) {
    static constexpr std::string_view deletions[] = {
        "DELETE FROM nodes WHERE scan_id = ?",
        "DELETE FROM coverage_issues WHERE scan_id = ?",
        "DELETE FROM scans WHERE id = ?",
    };
    for (std::string_view sql : std::span(deletions).first(withScanRow ? 3 : 2)) {
        auto statement = connection_.prepare(sql);
        if (!statement)
            return std::unexpected(statement.error());
        statement->bindInt64(1, scanID);
        if (auto done = statement->step(); !done)
            return std::unexpected(done.error());
    }
    return {};
}

// With a limit of 2 and one scope holding, newest first, a failed, a cancelled and two completed
// scans, the ranks are 1 to 4. The third is past the limit but is the newest completed one, so it
// stays; only the fourth is deleted.
std::expected<IndexMaintenance, SQLiteError> StorageIndex::pruneScans(int64_t keepingLatest) {
    std::lock_guard guard(mutex_);
    // Within each scope, finished scans are ranked newest first; the newest completed one
    // is kept even when later cancelled or failed attempts push it past the limit, so a
    // scope never loses its last complete picture.
    auto statement = connection_.prepare(R"sql(
SELECT id FROM (
    SELECT id, state,
        ROW_NUMBER() OVER (PARTITION BY scope_key ORDER BY started_at DESC, id DESC) AS rank,
        ROW_NUMBER() OVER (PARTITION BY scope_key, state = 'completed' ORDER BY started_at DESC, id DESC)
            AS rank_in_state
    FROM scans WHERE state != 'running'
) WHERE rank > ? AND NOT (state = 'completed' AND rank_in_state = 1)
ORDER BY id)sql");
    if (!statement)
        return std::unexpected(statement.error());
    // A negative limit counts as 0, which leaves just the newest completed scan of each scope,
    // besides the running ones.
    statement->bindInt64(1, std::max<int64_t>(keepingLatest, 0));
    std::vector<int64_t> selected;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            break;
        selected.push_back(statement->columnInt64(0));
    }
    // Ends the read, which could otherwise keep the checkpoint below from finishing.
    statement->reset();
    IndexMaintenance outcome{.scansDeleted = static_cast<int64_t>(selected.size())};
    if (selected.empty())
        return outcome;
    // Finished scans have no writer, unless a row was marked interrupted under one.
    for (int64_t scanID : selected)
        abandonWritersLocked(scanID, std::string(scanDeleted));
    HeldWriters held = holdWritersLocked();
    // Each scan is deleted in a transaction of its own, so after a failure the ones before it stay
    // deleted.
    for (int64_t scanID : selected)
        if (auto deleted = deleteScanLocked(scanID); !deleted)
            return std::unexpected(deleted.error());
    // An unfinished checkpoint is not a failure: the rows are gone, and the outcome records that
    // the space is still to be given back.
    auto checkpoint = connection_.checkpointJournal();
    if (!checkpoint)
        return std::unexpected(checkpoint.error());
    outcome.checkpointFinished = checkpoint->finished;
    return outcome;
}

// Empties the scan and volume tables, then rebuilds the file so that it shrinks. The settings
// table is not touched. Once the deletion is committed, a later failure is reported but does not
// bring the rows back.
std::expected<IndexMaintenance, SQLiteError> StorageIndex::resetIndex() {
    std::lock_guard guard(mutex_);
    abandonWritersLocked(std::nullopt, std::string(indexReset));
    IndexMaintenance outcome;
    auto emptied = inImmediateTransaction(connection_, [&]() -> std::expected<void, SQLiteError> {
        // Counted inside the transaction, so the number matches the rows the next statement
        // deletes.
        auto scans = connection_.scalarInt("SELECT count(*) FROM scans");
        if (!scans)
            return std::unexpected(scans.error());
        outcome.scansDeleted = scans->value_or(0);
        return connection_.execute(
            "DELETE FROM nodes; DELETE FROM coverage_issues; DELETE FROM scans; DELETE FROM volumes;");
    });
    if (!emptied)
        return std::unexpected(emptied.error());
    // Only a failure matters here; whether the journal was emptied is taken from the checkpoint
    // after the rebuild.
    if (auto checkpoint = connection_.checkpointJournal(); !checkpoint)
        return std::unexpected(checkpoint.error());
    // SQLite refuses VACUUM inside a transaction, so it has to wait for the commit above.
    if (auto vacuumed = connection_.execute("VACUUM"); !vacuumed)
        return std::unexpected(vacuumed.error());
    // The rebuilt file is written into the journal; only this checkpoint shrinks the
    // database file and empties the journal while the connection stays open.
    auto checkpoint = connection_.checkpointJournal();
    if (!checkpoint)
        return std::unexpected(checkpoint.error());
    outcome.checkpointFinished = checkpoint->finished;
    return outcome;
}

} // namespace brevanto
