// How fast can node rows go into the index? Walks a folder once into node batches shaped
// like the scan engine's (one batch per listing: its entries with consecutive
// identifiers, then the directories that listing finished), keeps them in memory, and
// then writes the same batches into fresh index files in several ways, timing only the
// writing. Each way keeps the stored format; the ones marked "reference" do not and
// only show what a cost is.
//
//   writer-study [--no-memstatus] [--engine-order[=WORKERS]] DIR [RUNS] [VARIANT...]
//
// VARIANT is "writer" (the real IndexWriter, fed from one thread; "writer,page=8192,
// cache=32768" with another page size for the new file and another page cache) or a raw
// loop spelled as comma-separated settings, e.g. "key=pre,bind=static,cache=65536,ckpt=end".
// With no variant the whole ladder below runs.

#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/ScanScopeResolver.h"
#include "Scanner/Scanner.h"
#include "StorageAccounting/EntryAccounting.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/Schema.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;
using Batch = std::vector<NodeRecord>;

void add(StorageMeasurement& total, const StorageMeasurement& part) {
    total.logicalBytes += part.logicalBytes;
    total.allocatedBytes += part.allocatedBytes;
    total.descendantCount += part.descendantCount + 1;
    total.fileCount += part.fileCount;
}

/// The batches as the scan engine hands them to its sink, in arrival order.
struct RecordingSink final : ScanSink {
    void accept(const std::vector<NodeRecord>& nodes) override {
        std::lock_guard lock(mutex);
        batches.push_back(nodes);
    }
    void accept(const std::vector<CoverageIssue>&) override {}
    bool finish(const ScanSummary&) override { return true; }

    std::mutex mutex; // guards batches
    std::vector<Batch> batches;
};

std::vector<Batch> collectFromEngine(const RawPath& root, int workers) {
    auto roots = ScanScopeResolver().roots(root);
    if (!roots) {
        std::fprintf(stderr, "writer-study: %s\n", roots.error().description().c_str());
        std::exit(1);
    }
    ScanOptions options(*roots, DirectoryReaderKind::bulk, workers, false, {});
    auto sink = std::make_shared<RecordingSink>();
    Scanner::scan(options, sink, MountTable::current(FirmlinkMap::empty()), FirmlinkMap::empty(),
                  std::make_shared<ScanCancellation>());
    return std::move(sink->batches);
}

/// Depth-first, last in first out, as the engine walks: every listing reserves one block
/// of identifiers, and a directory's node follows its whole subtree.
std::vector<Batch> collect(const RawPath& root) {
    BulkDirectoryReader reader;
    struct Task {
        int64_t id;
        std::optional<int64_t> parent;
        RawPath path;
        std::string name;
        int32_t depth;
        size_t open = 1; // own listing plus unfinished subdirectories
        NodeRecord node;
        size_t parentTask = SIZE_MAX;
    };
    std::vector<Task> tasks;
    std::vector<size_t> stack;
    std::vector<Batch> batches;
    int64_t nextID = 1;
    tasks.push_back({nextID++, std::nullopt, root, root.bytes(), 0, 1, {}, SIZE_MAX});
    tasks.back().node.kind = NodeKind::directory;
    stack.push_back(0);
    while (!stack.empty()) {
        size_t t = stack.back();
        stack.pop_back();
        Batch batch;
        auto listing = reader.list(tasks[t].path);
        int64_t first = nextID;
        if (listing) {
            nextID += static_cast<int64_t>(listing->entries.size());
            int64_t i = 0;
            for (const DirectoryEntry& e : listing->entries) {
                NodeRecord n;
                n.id = first + i++;
                n.parentID = tasks[t].id;
                n.name = e.name;
                n.kind = e.kind;
                n.flags = EntryAccounting::baseFlags(e);
                n.measurement = {e.logicalBytes, e.allocatedBytes, 0, e.kind == NodeKind::file ? 1 : 0};
                n.identity = e.identity;
                n.linkCount = e.linkCount;
                n.modificationTime = e.modificationTime;
                n.errorCode = e.errorCode;
                n.depth = tasks[t].depth + 1;
                if (e.kind == NodeKind::directory) {
                    Task child{n.id, tasks[t].id, tasks[t].path.appending(e.name), e.name, n.depth, 1, n, t};
                    tasks.push_back(std::move(child));
                    ++tasks[t].open;
                    stack.push_back(tasks.size() - 1);
                } else {
                    add(tasks[t].node.measurement, n.measurement);
                    batch.push_back(std::move(n));
                }
            }
        }
        // This listing is done; finish every directory whose last piece it was.
        for (size_t f = t; f != SIZE_MAX && --tasks[f].open == 0; f = tasks[f].parentTask) {
            NodeRecord n = tasks[f].node;
            n.id = tasks[f].id;
            n.parentID = tasks[f].parent;
            n.name = tasks[f].name;
            n.kind = NodeKind::directory;
            n.depth = tasks[f].depth;
            if (tasks[f].parentTask != SIZE_MAX)
                add(tasks[tasks[f].parentTask].node.measurement, n.measurement);
            batch.push_back(std::move(n));
        }
        if (!batch.empty())
            batches.push_back(std::move(batch));
        tasks[t].path = RawPath();
    }
    return batches;
}

struct Raw {
    bool precomputedKeys = false; // search keys made before the writer sees the rows
    bool staticBinds = false;     // texts and blobs bound without a copy
    int cacheKiB = 16000;
    // auto (every 1000 pages), end (only at the end), bg (a second connection on a thread
    // of its own copies after every commit), or a page count for the automatic one
    std::string checkpoint = "auto";
    std::string conflict = "replace";
    bool sortByID = false; // each batch in identifier order
    bool secondaryIndexes = true;
    std::string synchronous = "NORMAL";
    int64_t mmapBytes = 0;
    int rowsPerStatement = 1;
    bool secureDelete = true; // the library's default in Debian's build
    bool ladder = false;      // the rest of a group with a quarter, a sixteenth, ... as many rows
    int pageSize = 0;         // the new file's page size; 0 keeps the library's default
    size_t groupBatches = 1;  // consecutive batches written together, sorted by identifier
};

Raw parseRaw(const std::string& text) {
    Raw raw;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        size_t eq = item.find('=');
        std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (key == "key")
            raw.precomputedKeys = value == "pre";
        else if (key == "bind")
            raw.staticBinds = value == "static";
        else if (key == "cache")
            raw.cacheKiB = std::atoi(value.c_str());
        else if (key == "ckpt")
            raw.checkpoint = value;
        else if (key == "conflict")
            raw.conflict = value;
        else if (key == "sort")
            raw.sortByID = value == "id";
        else if (key == "idx")
            raw.secondaryIndexes = value != "none";
        else if (key == "sync")
            raw.synchronous = value;
        else if (key == "rows")
            raw.rowsPerStatement = std::max(1, std::atoi(value.c_str()));
        else if (key == "secure")
            raw.secureDelete = value != "off";
        else if (key == "ladder")
            raw.ladder = value != "no";
        else if (key == "page")
            raw.pageSize = std::atoi(value.c_str());
        else if (key == "group")
            raw.groupBatches = static_cast<size_t>(std::max(1, std::atoi(value.c_str())));
        else if (key == "mmap")
            raw.mmapBytes = std::atoll(value.c_str());
        else {
            std::fprintf(stderr, "writer-study: unknown setting %s\n", key.c_str());
            std::exit(2);
        }
    }
    return raw;
}

void check(bool ok, const char* what, sqlite3* db) {
    if (!ok) {
        std::fprintf(stderr, "writer-study: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const std::string& sql) {
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str(), db);
}

std::string searchKeyOf(const NodeRecord& n) {
    return n.parentID ? DisplayName::searchKey(n.name)
                      : DisplayName::searchKey(RawPath(n.name).lastComponent());
}

int64_t fileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

/// The journal's size before the last checkpoint of a raw run: the journal never shrinks
/// while it is written, so this is the most it held.
int64_t walPeakBytes = 0;
/// Wall seconds of a raw run's commits (each with its checkpoint, when one runs then) and
/// of the last commit and checkpoint.
double commitSeconds = 0;

/// Copies committed pages from the WAL into the database on a thread and connection of
/// its own, so that the writing thread never stops for it. Does nothing for an empty path.
class BackgroundCheckpoint {
public:
    explicit BackgroundCheckpoint(const RawPath& path) {
        if (path.bytes().empty())
            return;
        check(sqlite3_open_v2(*path.cString(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                  SQLITE_OK,
              "open", db_);
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (true) {
                changed_.wait(lock, [this] { return pending_ || stopping_; });
                if (stopping_)
                    return;
                pending_ = false;
                lock.unlock();
                sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                lock.lock();
            }
        });
    }
    ~BackgroundCheckpoint() { stop(); }
    void committed() {
        if (!db_)
            return;
        std::lock_guard guard(mutex_);
        pending_ = true;
        changed_.notify_one();
    }
    void stop() {
        if (!db_)
            return;
        {
            std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_.join();
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_; // guards pending_ and stopping_
    std::condition_variable changed_;
    bool pending_ = false, stopping_ = false;
    std::thread thread_;
};

/// The writer's work as a plain loop on this thread, with one setting changed at a time.
void writeRaw(const RawPath& path, int64_t scanID, const std::vector<Batch>& batches,
              const std::vector<std::vector<std::string>>& keys, const Raw& raw) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(*path.cString(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
              SQLITE_OK,
          "open", db);
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = " + raw.synchronous);
    exec(db, "PRAGMA temp_store = MEMORY");
    exec(db, "PRAGMA cache_size = -" + std::to_string(raw.cacheKiB));
    if (!raw.secureDelete)
        exec(db, "PRAGMA secure_delete = OFF");
    if (raw.mmapBytes)
        exec(db, "PRAGMA mmap_size = " + std::to_string(raw.mmapBytes));
    if (raw.checkpoint == "end" || raw.checkpoint == "bg")
        exec(db, "PRAGMA wal_autocheckpoint = 0");
    else if (raw.checkpoint != "auto")
        exec(db, "PRAGMA wal_autocheckpoint = " + raw.checkpoint);
    BackgroundCheckpoint background(raw.checkpoint == "bg" ? path : RawPath());
    // "fail" measures the multi-row statement without a statement journal (a conflict
    // stops it where it stands instead of undoing it); the study has no conflicts.
    std::string verb = raw.conflict == "replace" ? "INSERT OR REPLACE"
                       : raw.conflict == "fail"  ? "INSERT OR FAIL"
                                                 : "INSERT";
    std::string sql = verb +
                      " INTO nodes(scan_id, id, parent_id, name, search_key, kind, flags, logical_bytes, "
                      "allocated_bytes, descendant_count, file_count, device, inode, link_count, mtime, "
                      "error_code, depth) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    if (raw.conflict == "upsert")
        sql += " ON CONFLICT(scan_id, id) DO UPDATE SET parent_id=excluded.parent_id, name=excluded.name, "
               "search_key=excluded.search_key, kind=excluded.kind, flags=excluded.flags, "
               "logical_bytes=excluded.logical_bytes, allocated_bytes=excluded.allocated_bytes, "
               "descendant_count=excluded.descendant_count, file_count=excluded.file_count, "
               "device=excluded.device, inode=excluded.inode, link_count=excluded.link_count, "
               "mtime=excluded.mtime, error_code=excluded.error_code, depth=excluded.depth";
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK,
          "prepare", db);
    auto destructor = raw.staticBinds ? SQLITE_STATIC : SQLITE_TRANSIENT;
    int64_t inTransaction = 0;
    // Several rows per statement: one execution opens each b-tree's cursor once for all
    // of them, instead of once per row.
    // With a ladder, statements of a quarter as many rows, and so on, take the rest.
    std::vector<std::pair<int, sqlite3_stmt*>> multis;
    for (int rows = raw.rowsPerStatement; rows > 1; rows = raw.ladder ? rows / 4 : 1) {
        std::string many = sql.substr(0, sql.find("VALUES(") + 6);
        for (int r = 0; r < rows; ++r)
            many += std::string(r ? "," : "") + "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        many += sql.substr(sql.find("VALUES(") + 6 + 35);
        sqlite3_stmt* multi = nullptr;
        check(sqlite3_prepare_v3(db, many.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &multi, nullptr) ==
                  SQLITE_OK,
              "prepare", db);
        multis.emplace_back(rows, multi);
    }
    std::string computedKey;
    // The rows of a group of batches, each as (batch, index in the batch).
    std::vector<std::pair<size_t, size_t>> order;
    for (size_t first = 0; first < batches.size(); first += raw.groupBatches) {
        size_t last = std::min(batches.size(), first + raw.groupBatches);
        order.clear();
        for (size_t b = first; b < last; ++b)
            for (size_t i = 0; i < batches[b].size(); ++i)
                order.emplace_back(b, i);
        if (raw.sortByID || raw.groupBatches > 1)
            std::stable_sort(order.begin(), order.end(), [&](const auto& l, const auto& r) {
                return batches[l.first][l.second].id < batches[r.first][r.second].id;
            });
        if (inTransaction == 0)
            exec(db, "BEGIN");
        auto bind = [&](sqlite3_stmt* st, int base, std::pair<size_t, size_t> at) {
            const NodeRecord& n = batches[at.first][at.second];
            const std::string* key;
            if (raw.precomputedKeys) {
                key = &keys[at.first][at.second];
            } else {
                computedKey = searchKeyOf(n);
                key = &computedKey;
            }
            sqlite3_bind_int64(st, base + 1, scanID);
            sqlite3_bind_int64(st, base + 2, n.id);
            n.parentID ? sqlite3_bind_int64(st, base + 3, *n.parentID) : sqlite3_bind_null(st, base + 3);
            sqlite3_bind_blob64(st, base + 4, n.name.data(), n.name.size(), destructor);
            // A key made here lives only until the next row: the library must copy it.
            sqlite3_bind_text64(st, base + 5, key->data(), key->size(),
                                raw.precomputedKeys ? destructor : SQLITE_TRANSIENT, SQLITE_UTF8);
            sqlite3_bind_int64(st, base + 6, int64_t{rawValue(n.kind)});
            sqlite3_bind_int64(st, base + 7, int64_t{n.flags.rawValue});
            sqlite3_bind_int64(st, base + 8, n.measurement.logicalBytes);
            sqlite3_bind_int64(st, base + 9, n.measurement.allocatedBytes);
            sqlite3_bind_int64(st, base + 10, n.measurement.descendantCount);
            sqlite3_bind_int64(st, base + 11, n.measurement.fileCount);
            sqlite3_bind_int64(st, base + 12, static_cast<int64_t>(n.identity.device));
            sqlite3_bind_int64(st, base + 13, static_cast<int64_t>(n.identity.inode));
            sqlite3_bind_int64(st, base + 14, int64_t{n.linkCount});
            n.modificationTime ? sqlite3_bind_double(st, base + 15, *n.modificationTime)
                               : sqlite3_bind_null(st, base + 15);
            n.errorCode ? sqlite3_bind_int64(st, base + 16, *n.errorCode) : sqlite3_bind_null(st, base + 16);
            sqlite3_bind_int64(st, base + 17, n.depth);
        };
        size_t k = 0;
        for (auto [rows, multi] : multis)
            for (; k + static_cast<size_t>(rows) <= order.size(); k += static_cast<size_t>(rows)) {
                for (int r = 0; r < rows; ++r)
                    bind(multi, r * 17, order[k + static_cast<size_t>(r)]);
                check(sqlite3_step(multi) == SQLITE_DONE, "insert", db);
                sqlite3_reset(multi);
                sqlite3_clear_bindings(multi);
            }
        for (; k < order.size(); ++k) {
            bind(s, 0, order[k]);
            check(sqlite3_step(s) == SQLITE_DONE, "insert", db);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        inTransaction += static_cast<int64_t>(order.size());
        if (inTransaction >= IndexWriter::rowsPerTransaction) {
            auto c0 = Clock::now();
            exec(db, "COMMIT");
            commitSeconds += std::chrono::duration<double>(Clock::now() - c0).count();
            background.committed();
            inTransaction = 0;
        }
    }
    auto c0 = Clock::now();
    if (inTransaction)
        exec(db, "COMMIT");
    sqlite3_finalize(s);
    for (auto [rows, multi] : multis)
        sqlite3_finalize(multi);
    // The file is left as the writer leaves it: a WAL that holds only what the last
    // automatic checkpoint had not yet copied, or, for a deferred one, nothing.
    background.stop();
    walPeakBytes = fileBytes(path.bytes() + "-wal");
    if (raw.checkpoint == "end" || raw.checkpoint == "bg")
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    commitSeconds += std::chrono::duration<double>(Clock::now() - c0).count();
}

void writeWithWriter(const RawPath& path, int64_t scanID, const std::vector<Batch>& batches, const Raw& raw) {
    IndexWriter::TestHooks hooks;
    if (raw.cacheKiB != Raw{}.cacheKiB)
        hooks.pageCacheKiB = raw.cacheKiB;
    auto writer = IndexWriter::open(path, scanID, IndexSpacePolicy::standard(), {}, std::move(hooks));
    if (!writer) {
        std::fprintf(stderr, "writer-study: %s\n", writer.error().text().c_str());
        std::exit(1);
    }
    for (const Batch& batch : batches)
        (*writer)->accept(batch);
    ScanSummary summary;
    summary.state = ScanState::completed;
    summary.finishedAt = Date::now();
    if (!(*writer)->finish(summary)) {
        std::fprintf(stderr, "writer-study: finish failed\n");
        std::exit(1);
    }
}

double processCPUSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    // The library keeps memory statistics under a global lock on every allocation unless
    // told otherwise before its first use; this measures what that costs.
    if (argc > 1 && std::string(argv[1]) == "--no-memstatus") {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        --argc;
        ++argv;
    }
    // The batches as the scan engine's workers (the scan's default number unless given)
    // hand them over, in arrival order, instead of one walker's: the writer's cost in a
    // real scan.
    std::optional<int> engineWorkers;
    if (argc > 1 && std::string_view(argv[1]).starts_with("--engine-order")) {
        std::string_view option(argv[1]);
        engineWorkers = option.starts_with("--engine-order=")
                            ? std::max(1, std::atoi(argv[1] + std::strlen("--engine-order=")))
                            : Scanner::defaultWorkerCount();
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: writer-study [--no-memstatus] [--engine-order[=WORKERS]] DIR [RUNS] [VARIANT...]\n");
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<std::string> variants;
    for (int i = 3; i < argc; ++i)
        variants.emplace_back(argv[i]);
    if (variants.empty())
        variants = {
            "idx=none",                                           // reference: no secondary indexes
            "",                                                   // the naive writer
            "key=pre",                                            // search keys made by the scan threads
            "key=pre,bind=static",                                // and bound without copies
            "key=pre,bind=static,cache=32768",                    // a 32 MiB page cache
            "key=pre,bind=static,cache=32768,ckpt=16384",         // a checkpoint every 64 MiB of journal
            "key=pre,bind=static,cache=32768,ckpt=16384,rows=4",  // four rows per statement
            "key=pre,bind=static,cache=32768,ckpt=16384,rows=16", // sixteen rows per statement
            "key=pre,bind=static,cache=65536,ckpt=16384,rows=16", // a 64 MiB page cache
            "key=pre,bind=static,cache=32768,ckpt=end,rows=16",   // one checkpoint at the end (journal
                                                                  // unbounded)
            "key=pre,bind=static,cache=32768,ckpt=16384,rows=16,conflict=upsert", // upsert instead of replace
            "key=pre,bind=static,cache=32768,ckpt=16384,rows=16,sort=id",  // each batch in identifier order
            "key=pre,bind=static,cache=32768,ckpt=16384,rows=16,idx=none", // reference
            "writer",                                                      // the IndexWriter as built
        };

    auto started = Clock::now();
    const RawPath tree{std::string(argv[1])};
    std::vector<Batch> batches = engineWorkers ? collectFromEngine(tree, *engineWorkers) : collect(tree);
    size_t rows = 0;
    std::vector<std::vector<std::string>> keys(batches.size());
    for (size_t b = 0; b < batches.size(); ++b) {
        rows += batches[b].size();
        for (const NodeRecord& n : batches[b])
            keys[b].push_back(searchKeyOf(n));
    }
    std::fprintf(stderr, "collected %zu rows in %zu batches in %.2f s\n", rows, batches.size(),
                 std::chrono::duration<double>(Clock::now() - started).count());
    // Rows with an identifier below one handed over in an earlier batch go in between rows
    // already written, not at the end of the table's b-tree.
    size_t behind = 0, foldersBehind = 0;
    int64_t highest = std::numeric_limits<int64_t>::min();
    for (const Batch& batch : batches) {
        int64_t batchHighest = highest;
        for (const NodeRecord& n : batch) {
            if (n.id < highest) {
                ++behind;
                foldersBehind += n.kind == NodeKind::directory;
            }
            batchHighest = std::max(batchHighest, n.id);
        }
        highest = batchHighest;
    }
    std::fprintf(stderr, "rows below an identifier handed over before them: %zu (folders %zu)\n", behind,
                 foldersBehind);

    std::string scratch =
        (std::filesystem::temp_directory_path() / ("writer-study-" + std::to_string(getpid()))).string();
    // Runs go round the variants in turn, so that a change in the machine's load during
    // the study touches every variant alike.
    std::vector<std::vector<double>> times(variants.size()), cpu(variants.size()), commits(variants.size());
    std::vector<int64_t> bytes(variants.size()), walPeak(variants.size());
    for (int run = 0; run < runs; ++run)
        for (size_t v = 0; v < variants.size(); ++v) {
            const std::string& variant = variants[v];
            std::filesystem::remove_all(scratch);
            std::filesystem::create_directories(scratch);
            RawPath path(scratch + "/index.sqlite");
            // "writer" takes the page size and the cache after a comma, e.g. "writer,page=8192".
            const bool isWriter = variant.starts_with("writer");
            Raw raw = parseRaw(isWriter ? variant.substr(std::min(variant.size(), size_t{7})) : variant);
            if (raw.pageSize > 0) {
                // A file with the page size set, which the index then fills with its schema.
                sqlite3* db = nullptr;
                check(sqlite3_open(*path.cString(), &db) == SQLITE_OK, "open", db);
                exec(db, "PRAGMA page_size = " + std::to_string(raw.pageSize) +
                             "; PRAGMA journal_mode = WAL; CREATE TABLE t(a); DROP TABLE t;");
                sqlite3_close(db);
            }
            auto index = StorageIndex::open(path);
            if (!index) {
                std::fprintf(stderr, "writer-study: cannot open the index\n");
                return 1;
            }
            if (!raw.secondaryIndexes)
                (*index)->withConnection([](const SQLiteConnection& c) {
                    (void)c.execute("DROP INDEX nodes_parent; DROP INDEX nodes_files_allocated; "
                                    "DROP INDEX nodes_dirs_allocated;");
                });
            ScanOptions options({ScanRoot{RawPath(std::string(argv[1])), ScanRoot::Purpose::selected, {}}},
                                DirectoryReaderKind::bulk, 8, false, {});
            int64_t scanID = (*index)->beginScan(options, std::nullopt).value();
            commitSeconds = 0;
            auto t0 = Clock::now();
            double c0 = processCPUSeconds();
            if (isWriter)
                writeWithWriter(path, scanID, batches, raw);
            else
                writeRaw(path, scanID, batches, keys, raw);
            times[v].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            cpu[v].push_back(processCPUSeconds() - c0);
            bytes[v] = fileBytes(path.bytes()) + fileBytes(path.bytes() + "-wal");
            walPeak[v] = isWriter ? 0 : walPeakBytes;
            commits[v].push_back(commitSeconds);
        }

    // The machine may be shared: CPU seconds (all of this process's threads) are steadier
    // than wall seconds there, and rows/s is given for both.
    std::printf("%-58s %7s %9s %7s %10s %10s %6s %10s %8s\n", "variant", "wall s", "rows/s", "cpu s",
                "rows/cpu-s", "bytes", "B/row", "WAL peak", "commit s");
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (size_t v = 0; v < variants.size(); ++v) {
        double wall = median(times[v]), used = median(cpu[v]);
        std::printf("%-58s %7.3f %9.0f %7.3f %10.0f %10lld %6.1f %10lld %8.3f\n",
                    variants[v].empty() ? "naive" : variants[v].c_str(), wall,
                    static_cast<double>(rows) / wall, used, static_cast<double>(rows) / used,
                    static_cast<long long>(bytes[v]),
                    static_cast<double>(bytes[v]) / static_cast<double>(rows),
                    static_cast<long long>(walPeak[v]), median(commits[v]));
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
