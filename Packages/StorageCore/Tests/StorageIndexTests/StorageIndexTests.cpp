/*
 * Exercises the on-disk scan index from first opening to reset: file modes, locking, migration,
 * refused files, scan rows, pruning and journal size. The fixture keeps two connections to one
 * database: calls under test go through the index object, while a plain SQLite connection plants
 * rows in chosen states and counts what is left. Tests of refused files prepare a file, close it,
 * and compare its bytes around the failed open. Work that needs a second process or fewer
 * privileges runs in a forked child, which reports through its exit code because test assertions
 * made there would not reach the parent.
 */
#include "StorageDomain/Volume.h"
#include "StorageIndex/DuplicateCandidateCursor.h"
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/Schema.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/capability.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevanto {
namespace {

ScanRoot root(const char* path) {
    return ScanRoot{RawPath(path), ScanRoot::Purpose::selected, {}};
}

// Tests vary the roots and at times the reader; the remaining arguments are fixed here so that
// they cannot differ between two scans being compared.
ScanOptions optionsFor(std::vector<ScanRoot> roots, DirectoryReaderKind reader = DirectoryReaderKind::bulk) {
    return ScanOptions(std::move(roots), reader, 4, false, {});
}

// A file that cannot be opened reads as an empty string, so callers comparing bytes before and
// after first make sure that the file exists.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky, so an
// unexpected special bit fails a comparison too. If stat fails, the zeroed struct yields 0 and the
// failure is recorded with the path.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Returns -1 for a file that is not there, which keeps it apart from an empty one. The journal
// tests depend on this: -1 means it was removed, 0 means it was truncated but still exists.
off_t sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

/// Takes from this process the capabilities that let root read and write any file, so
/// that file modes apply to it as to anyone else. False when that is not allowed.
bool dropFileAccessOverride() {
    // Process 0 means the caller itself. Version 3 of this interface spreads 64 capability bits
    // over two 32-bit words, hence an array of data instead of one struct.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both numbers are below 32, so both land in word 0: CAP_DAC_OVERRIDE is 1 and gives bit value
    // 2, CAP_DAC_READ_SEARCH is 2 and gives 4. Clearing the permitted set along with the effective
    // one keeps the process from raising them again.
    for (unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        uint32_t bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

/// Runs `body` in a child process without the capabilities above; its exit code, or
/// -1 when the child could not run it.
template <class Body>
int inProcessWithoutAccessOverride(Body body) {
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    // The child leaves through _exit so that it neither runs the parent's exit handlers nor
    // flushes output buffers it inherited. Exit code 100 means the capabilities could not be
    // dropped, so a body should return other values, within 0 to 255 since only the low eight bits
    // survive.
    if (child == 0)
        ::_exit(dropFileAccessOverride() ? body() : 100);
    int status = 0;
    // A child ended by a signal has no exit code and counts as not having run.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/// This process as a holder of an index's lock names it.
std::optional<IndexHolder> thisProcess() {
    // The kernel ends this name with a newline, which is not part of it. Called in a forked child,
    // the function gives the same command but the child's own process number.
    std::string command = fileBytes("/proc/self/comm");
    if (command.ends_with('\n'))
        command.pop_back();
    return IndexHolder{::getpid(), command};
}

/// Node rows below a root of id 1, as the scanner hands them to a writer.
std::vector<NodeRecord> someNodes(int64_t count) {
    // Identifiers run from 1 to count without gaps. Row 1 is the directory and has no parent, the
    // others are files directly below it, and a count of 0 gives an empty batch.
    std::vector<NodeRecord> batch;
    for (int64_t id = 1; id <= count; ++id) {
        NodeRecord record;
        record.id = id;
        if (id != 1)
            record.parentID = 1;
        record.name = id == 1 ? "/data" : "file-" + std::to_string(id);
        record.kind = id == 1 ? NodeKind::directory : NodeKind::file;
        // The values are logical bytes, allocated bytes, descendants and files. Logical sizes
        // cycle through 100, 101 and 102; identifier 4, for example, gets 101. The directory row
        // gets file-like numbers as well, so this batch is no use for checking totals.
        record.measurement = StorageMeasurement{100 + id % 3, 4096, 0, 1};
        record.linkCount = 1;
        record.depth = id == 1 ? 0 : 1;
        batch.push_back(std::move(record));
    }
    return batch;
}

/// What `sqlite3` itself finds of the file: its own check, beside this program's.
std::string integrityCheck(const std::string& path) {
    // Failures come back as their text instead of stopping the test, so a caller that expects "ok"
    // prints the reason when it gets something else.
    auto connection = SQLiteConnection::open(RawPath(path), true);
    if (!connection)
        return connection.error().text();
    auto check = connection->prepare("PRAGMA integrity_check");
    if (!check)
        return check.error().text();
    auto row = check->step();
    // A sound database answers with the single row "ok". A damaged one answers with its findings,
    // of which only the first row is returned.
    return row && *row ? check->columnText(0) : "no answer";
}

// Gives each test a fresh database in its own temporary folder, an open index that holds the lock,
// and a second connection that works around the index object.
class StorageIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = tree.path("Brevanto/Index/index.sqlite");
        // The index is opened first because this creates the folders, the file and the tables that
        // the second connection then finds.
        auto opened = StorageIndex::open(RawPath(path));
        ASSERT_TRUE(opened.has_value()) << failureText(opened.error());
        index = std::move(*opened);
        // This succeeds while the index is open: the index's lock turns away other index objects,
        // not plain SQLite connections.
        auto side = SQLiteConnection::open(RawPath(path), false);
        ASSERT_TRUE(side.has_value());
        direct.emplace(std::move(*side));
    }

    /// Runs SQL on a second connection, as another part of the program would.
    void sql(const std::string& text) {
        // A failed assertion leaves only this helper, and the test goes on. The message includes
        // the SQL, since the statements are put together from pieces.
        auto done = direct->execute(text);
        ASSERT_TRUE(done.has_value()) << done.error().text() << "\n" << text;
    }
    // A query that fails throws at value(), while one whose answer is NULL or has no row gives -1,
    // which no count can be.
    int64_t count(const std::string& query) { return direct->scalarInt(query).value().value_or(-1); }

    /// A scan of `roots` in `state` that started at `startedAt`.
    int64_t addScan(const std::vector<ScanRoot>& roots, const char* state, double startedAt) {
        // beginScan writes a running row stamped with the current time. The update then sets state
        // and start directly, so tests control the order of scans without waiting for the clock,
        // and the scope key is still the one the index derived from the roots.
        auto id = index->beginScan(optionsFor(roots), std::nullopt);
        EXPECT_TRUE(id.has_value());
        sql("UPDATE scans SET state = '" + std::string(state) +
            "', started_at = " + std::to_string(startedAt) + " WHERE id = " + std::to_string(*id));
        return *id;
    }

    // Members are destroyed in reverse order, so both connections close before the folder that
    // holds their files is removed.
    test::TempTree tree;
    std::string path;
    std::unique_ptr<StorageIndex> index;
    std::optional<SQLiteConnection> direct;
};

TEST_F(StorageIndexTest, ANewIndexIsAtVersionThreeInWalMode) {
    EXPECT_EQ(index->schemaVersion(), 3);
    EXPECT_EQ(index->url().bytes(), path);
    // WAL mode is recorded in the database file, so the second connection reports it without
    // having asked for it.
    auto mode = direct->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode->step().value());
    EXPECT_EQ(mode->columnText(0), "wal");
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE type = 'table'"), 5);
    // SQLite names the indexes it makes for keys and unique columns with the prefix sqlite_. They
    // are left out, so that only those the schema creates by name are counted.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
              5);
}

TEST(StorageIndex, FoldersAndFilesArePrivateWhateverTheUmask) {
    // Mask 0 takes nothing away, so any mode too wide in the request itself would show. Mask 022
    // still lets others read, which must not show either.
    for (mode_t mask : {mode_t{0}, mode_t{022}}) {
        test::TempTree tree;
        // The umask belongs to the whole process, so it is put back after the inner block, once
        // the index has closed its files.
        mode_t old = ::umask(mask);
        {
            auto index = StorageIndex::open(RawPath(tree.path("data/Brevanto/Index/index.sqlite")));
            ASSERT_TRUE(index.has_value()) << failureText(index.error());
            // SQLite makes the two journal files when they are first needed, so a write comes
            // before their modes are looked at.
            ASSERT_TRUE((*index)->beginScan(optionsFor({root("/a")}), std::nullopt).has_value());
            for (const char* folder : {"data", "data/Brevanto", "data/Brevanto/Index"})
                EXPECT_EQ(modeOf(tree.path(folder)), 0700u) << folder << " umask " << std::oct << mask;
            for (const char* file : {"index.sqlite", "index.sqlite-wal", "index.sqlite-shm"})
                EXPECT_EQ(modeOf(tree.path("data/Brevanto/Index/") + file), 0600u)
                    << file << " umask " << std::oct << mask;
            // The lock is the database file's own: no file of its own beside it.
            EXPECT_NE(::access(tree.path("data/Brevanto/Index/index.sqlite.lock").c_str(), F_OK), 0);
        }
        ::umask(old);
    }
}

TEST(StorageIndex, ANewerFileIsRefusedAndLeftByteForByteUnchanged) {
    test::TempTree tree;
    std::string path = tree.path("index.sqlite");
    {
        auto connection = SQLiteConnection::open(RawPath(path), false);
        ASSERT_TRUE(connection.has_value());
        // Version 4 is one above what this build supports, the smallest number that has to be
        // refused. The block closes the connection, so the bytes read next are final.
        ASSERT_TRUE(connection->execute("CREATE TABLE future(x); INSERT INTO future VALUES (1); "
                                        "PRAGMA user_version = 4;"));
    }
    std::string before = fileBytes(path);
    auto opened = StorageIndex::open(RawPath(path));
    ASSERT_FALSE(opened.has_value());
    // The first number is the version found in the file, the second the highest one supported.
    EXPECT_EQ(opened.error(), IndexFailure(IndexError::schemaTooNew(4, 3)));
    EXPECT_EQ(failureText(opened.error()),
              "The index was created by a newer version (schema 4, this build supports 3).");
    EXPECT_EQ(fileBytes(path), before);
}

TEST(StorageIndex, ANewerFileWithAJournalBesideItIsRefusedAndBothKeepTheirBytes) {
    test::TempTree tree;
    std::string path = tree.path("index.sqlite");
    {
        auto connection = SQLiteConnection::open(RawPath(path), false);
        ASSERT_TRUE(connection.has_value());
        // Everything stays in the journal: no checkpoint on commit or on close.
        ASSERT_TRUE(connection->execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"));
        // The last connection to close normally copies the journal into the database and deletes
        // it. With this switched off, the journal outlives the block.
        ASSERT_EQ(sqlite3_db_config(connection->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr),
                  SQLITE_OK);
        // Version 7 now stands only in the journal. Whoever opens the file learns it by reading
        // through the journal, not from the header of the database file.
        ASSERT_TRUE(connection->execute("CREATE TABLE future(x); INSERT INTO future VALUES (1); "
                                        "PRAGMA user_version = 7;"));
    }
    ASSERT_GT(sizeOf(path + "-wal"), 0);
    std::string database = fileBytes(path);
    std::string journal = fileBytes(path + "-wal");
    auto opened = StorageIndex::open(RawPath(path));
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), IndexFailure(IndexError::schemaTooNew(7, 3)));
    // The refused open was the last connection to this file, so an ordinary close would have
    // copied the journal in and changed both files. Equal bytes show that it did not.
    EXPECT_EQ(fileBytes(path), database);
    EXPECT_EQ(fileBytes(path + "-wal"), journal);
}

TEST(StorageIndex, AReadOnlyFileIsRefusedAtOpenAndLeavesNoJournal) {
    test::TempTree tree;
    std::string path = tree.path("index.sqlite");
    {
        auto index = StorageIndex::open(RawPath(path));
        ASSERT_TRUE(index.has_value()) << failureText(index.error());
        ASSERT_TRUE((*index)->beginScan(optionsFor({root("/a")}), std::nullopt).has_value());
    }
    // The clean close removed the journal. This has to hold beforehand, or the later checks for a
    // missing journal would say nothing about the refused open.
    ASSERT_EQ(sizeOf(path + "-wal"), -1);
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    std::string before = fileBytes(path);
    const std::string expected = "The index " + path +
                                 " cannot be written: the file is read-only. Give your user write access to "
                                 "it, or move it away to start a new index.";
    // Dropped capabilities cannot be regained, so this happens in a child, and the rest of the
    // test program keeps its own. Results: 1 means the file opened, 2 a different error, 3 a
    // different message, 100 that the capabilities stayed.
    int result = inProcessWithoutAccessOverride([&] {
        auto opened = StorageIndex::open(RawPath(path));
        if (opened)
            return 1;
        // The error is compared apart from its text, so that the exit code tells a wrong kind of
        // failure from wrong wording.
        if (opened.error() != IndexFailure(IndexError::readOnly(RawPath(path))))
            return 2;
        return failureText(opened.error()) == expected ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sizeOf(path + "-wal"), -1);
    EXPECT_EQ(sizeOf(path + "-shm"), -1);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(modeOf(path), 0400u);
}

TEST(StorageIndex, AVersionTwoFileIsMigrated) {
    test::TempTree tree;
    std::string path = tree.path("index.sqlite");
    {
        auto connection = SQLiteConnection::open(RawPath(path), false);
        ASSERT_TRUE(connection.has_value());
        // Running the first two scripts and setting the version by hand gives the file as version
        // 2 left it. Opening then has only the third step to run; starting from the first again
        // would meet tables that already exist.
        ASSERT_TRUE(connection->execute(Schema::migrations[0].script));
        ASSERT_TRUE(connection->execute(Schema::migrations[1].script));
        ASSERT_TRUE(
            connection->execute("PRAGMA user_version = 2; INSERT INTO scans(roots_json, scope_key, state, "
                                "reader, started_at) VALUES ('[]', '/old', 'completed', 'posix', 1.0);"));
    }
    auto opened = StorageIndex::open(RawPath(path));
    ASSERT_TRUE(opened.has_value()) << failureText(opened.error());
    EXPECT_EQ((*opened)->schemaVersion(), 3);
    // The row written before the migration must still be listed, although its root list is empty
    // and its start lies one second after 1970.
    auto kept = (*opened)->scans(10);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), 1u);
    auto connection = SQLiteConnection::open(RawPath(path), true);
    EXPECT_EQ(connection->scalarInt("SELECT count(*) FROM sqlite_schema WHERE name = 'nodes_dirs_allocated'")
                  .value()
                  .value(),
              1);
}

TEST_F(StorageIndexTest, ASecondOpenerIsRefusedInThisProcessAndInAnother) {
    // The fixture already holds the lock in this very process. Traditional record locks do not
    // conflict within one process, so a refusal here asks for more than they provide.
    auto second = StorageIndex::open(RawPath(path));
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), IndexFailure(IndexError::inUse(RawPath(path), thisProcess())));
    EXPECT_EQ(failureText(second.error()), "The index " + path + " is in use by " + thisProcess()->command +
                                               " (process " + std::to_string(::getpid()) +
                                               "). Quit it and try again.");

    // Taken before the fork, because in the child the same call would report the child's process
    // number.
    const IndexHolder parent = *thisProcess();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto other = StorageIndex::open(RawPath(path));
        // The child shares the parent's open file, lock and all: either is named.
        const auto* error = other ? nullptr : std::get_if<IndexError>(&other.error());
        const auto* used = error ? std::get_if<IndexError::InUse>(&error->value) : nullptr;
        bool refused = used && used->holderCommand == parent.command &&
                       (used->holderPID == parent.pid || used->holderPID == ::getpid());
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The child has been waited for, so no inherited copy of the open file is left. Releasing the
    // index must free the lock even though the fixture's plain connection stays open.
    index.reset();
    auto again = StorageIndex::open(RawPath(path));
    EXPECT_TRUE(again.has_value());
}

TEST_F(StorageIndexTest, EveryNameOfTheFileMeetsTheSameLockAndTwoScansAtOnceLeaveItIntact) {
    // Names of the one database file: hard links beside it and in another folder, and
    // symbolic links to it and to its folder.
    const std::vector<std::string> names{
        tree.makeHardLink("Brevanto/Index/index.sqlite", "Brevanto/Index/hard.sqlite"),
        tree.makeHardLink("Brevanto/Index/index.sqlite", "elsewhere/far.sqlite"),
        tree.makeSymlink("Brevanto/Index/soft.sqlite", path),
        tree.makeSymlink("linked", tree.path("Brevanto/Index")) + "/index.sqlite"};
    // Nor from another process, which would otherwise write journals of its own (forked
    // before the writer's thread runs).
    for (const std::string& name : names) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the in-use error counts as success. The holder is not compared, since the child
            // inherited the locked file and either process may be named.
            auto other = StorageIndex::open(RawPath(name));
            ::_exit(
                !other && std::holds_alternative<IndexError>(other.error()) &&
                        std::holds_alternative<IndexError::InUse>(std::get<IndexError>(other.error()).value)
                    ? 0
                    : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    }
    // A scan being written through the first holder while the others try.
    int64_t scan = index->beginScan(optionsFor({root("/data")}), std::nullopt).value();
    auto writer = index->makeWriter(scan, test::unmeasuredIndexSpace()).value();
    // The batch is large so that the scan has plenty of rows in hand while the other names are
    // tried below.
    writer->accept(someNodes(20'000));
    for (const std::string& name : names) {
        auto second = StorageIndex::open(RawPath(name));
        ASSERT_FALSE(second.has_value()) << name;
        // The error carries the name that was asked for, not the one the index was opened under,
        // so the message shows users the path they gave.
        EXPECT_EQ(second.error(), IndexFailure(IndexError::inUse(RawPath(name), thisProcess()))) << name;
        // SQLite names a journal after the path it was opened with, and two journals for one
        // database would damage it. A refused name must therefore leave none behind. The name
        // through the linked folder is skipped, because the journal beside it is the real one.
        if (!name.ends_with("/index.sqlite"))
            for (const char* journal : {"-wal", "-shm"}) {
                EXPECT_EQ(sizeOf(name + journal), -1) << name << journal;
            }
    }
    ScanSummary summary;
    summary.state = ScanState::completed;
    summary.finishedAt = Date::fromSecondsSince1970(2000);
    EXPECT_TRUE(writer->finish(summary));
    // The writer goes before the index that made it. With the plain connection closed as well, the
    // last close copies the journal in, and the check sees a finished file.
    writer.reset();
    index.reset();
    direct.reset();
    EXPECT_EQ(integrityCheck(path), "ok");
    // Given up by its holder, the lock is free for any of its names.
    EXPECT_TRUE(StorageIndex::open(RawPath(names[0])).has_value());
}

TEST(StorageIndex, ADamagedFileIsRefusedAndLeftAsItIs) {
    test::TempTree tree;
    std::string path = tree.path("index.sqlite");
    {
        auto index = StorageIndex::open(RawPath(path));
        ASSERT_TRUE(index.has_value());
        int64_t scan = (*index)->beginScan(optionsFor({root("/data")}), std::nullopt).value();
        auto writer = (*index)->makeWriter(scan, test::unmeasuredIndexSpace()).value();
        writer->accept(someNodes(5'000));
        ScanSummary summary;
        summary.state = ScanState::completed;
        EXPECT_TRUE(writer->finish(summary));
    }
    ASSERT_EQ(sizeOf(path + "-wal"), -1) << "the journal was copied in on close";
    // A page of the nodes table overwritten in the middle of the file, as two writers
    // with journals of their own leave it.
    const off_t size = sizeOf(path);
    {
        // Opening for both reading and writing keeps the existing content; opening for output
        // alone would empty the file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Dividing and multiplying again rounds the middle down to a page boundary: in a file of
        // 101 pages, 101 / 2 pages cut to whole ones is 50, so writing starts after 50 full pages.
        // Exactly one page is replaced, and the header in the first page stays readable.
        file.seekp(size / 2 / StorageIndex::newFilePageSize * StorageIndex::newFilePageSize);
        // The first byte of a b-tree page tells its type, and 0x5A is none of the valid ones, so
        // the page cannot pass for a sound one.
        std::string garbage(StorageIndex::newFilePageSize, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    std::string before = fileBytes(path);
    auto opened = StorageIndex::open(RawPath(path));
    ASSERT_FALSE(opened.has_value());
    const auto* error = std::get_if<IndexError>(&opened.error());
    ASSERT_NE(error, nullptr) << failureText(opened.error());
    const auto* damaged = std::get_if<IndexError::Damaged>(&error->value);
    ASSERT_NE(damaged, nullptr) << failureText(opened.error());
    EXPECT_EQ(damaged->indexPath, RawPath(path));
    // The detail is taken from the error itself, so the test fixes the sentence around it but not
    // how the damage is worded.
    EXPECT_EQ(failureText(opened.error()), "The index " + path + " is damaged (" + damaged->detail + ").");
    // SQLite's own check confirms that the overwritten page really does harm. Had it fallen on
    // unused space, the refusal would prove nothing.
    EXPECT_NE(integrityCheck(path), "ok");
    EXPECT_EQ(fileBytes(path), before);
    // Reading it may have made an empty journal; nothing was written into one.
    EXPECT_LE(sizeOf(path + "-wal"), 0);

    // Not a database at all.
    std::string other = tree.writeFile("other.sqlite", std::string(20'000, 'x'));
    // This file is long enough to hold a database header but does not start with SQLite's
    // signature, so it fails at the first read and not in a page check. It must be reported as the
    // same kind of error.
    auto notOne = StorageIndex::open(RawPath(other));
    ASSERT_FALSE(notOne.has_value());
    ASSERT_TRUE(std::holds_alternative<IndexError>(notOne.error())) << failureText(notOne.error());
    EXPECT_TRUE(std::holds_alternative<IndexError::Damaged>(std::get<IndexError>(notOne.error()).value))
        << failureText(notOne.error());
}

TEST_F(StorageIndexTest, BeginScanWritesARunningRowAndTheVolume) {
    auto first =
        index->beginScan(optionsFor({root("/b"), root("/a")}, DirectoryReaderKind::posix), std::nullopt);
    ASSERT_TRUE(first.has_value());
    auto session = index->scan(*first).value();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->state, ScanState::running);
    // The roots come back in the order given, /b before /a, while the scope key tested below holds
    // them sorted. The two are stored separately for that reason.
    EXPECT_EQ(session->roots, (std::vector<ScanRoot>{root("/b"), root("/a")}));
    EXPECT_EQ(session->reader, DirectoryReaderKind::posix);
    EXPECT_FALSE(session->volumeID.has_value());
    EXPECT_FALSE(session->finishedAt.has_value());
    EXPECT_FALSE(session->volumeUsage.has_value());
    // In seconds since 1970 this bound falls in 2001, so a real clock passes, while a zero or an
    // elapsed time does not.
    EXPECT_GT(session->startedAt.secondsSince1970, 1.0e9);
    EXPECT_EQ(count("SELECT count(*) FROM volumes"), 0);
    EXPECT_EQ(
        count("SELECT count(*) FROM scans WHERE volume_id IS NULL AND scope_key = '/a' || char(31) || '/b'"),
        1);

    Volume volume;
    volume.id = "uuid:1234";
    volume.name = "Data";
    // The last byte is not valid UTF-8. The path must therefore be stored as raw bytes, which the
    // query below compares in hexadecimal, ending in ff.
    volume.mountPath = RawPath("/media/d\xFF");
    volume.deviceNode = "/dev/sdb1";
    volume.filesystemType = "ext4";
    volume.capacity = VolumeCapacity{1000, 400, std::nullopt, 300};
    volume.isInternal = std::nullopt;
    volume.isReadOnly = true;
    volume.observedAt = Date::fromSecondsSince1970(1.7e9);
    auto second = index->beginScan(optionsFor({root("/media/d")}), volume);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first + 1);
    EXPECT_EQ(index->scan(*second).value()->volumeID, "uuid:1234");
    // The identifier stays the same, so the next scan must update the volume's row instead of
    // adding one. Changing isInternal from unknown to false also shows NULL being replaced by 0.
    volume.name = "Renamed";
    volume.isInternal = false;
    ASSERT_TRUE(index->beginScan(optionsFor({root("/media/d")}), volume).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM volumes"), 1);
    // Unknown values are stored as NULL, not as 0: the third capacity figure is absent and the
    // fourth is 300.
    EXPECT_EQ(
        count("SELECT count(*) FROM volumes WHERE name = 'Renamed' AND mount_path = x'2f6d656469612f64ff' "
              "AND available_important IS NULL AND available_opportunistic = 300 AND is_internal = 0 "
              "AND is_readonly = 1 AND observed_at = 1.7e9"),
        1);
}

TEST(StorageIndex, ScopeKeys) {
    struct Case {
        std::vector<ScanRoot> roots;
        std::string key;
    };
    // The second and third cases list the same roots in different orders and must give one key.
    // The fourth has a control byte, which is written out as the four characters \x01, so a byte
    // in a path cannot be mistaken for the 0x1F separator.
    const Case cases[] = {
        {{root("/home/me")}, "/home/me"},
        {{root("/b"), root("/a"), root("/a/c")}, "/a\x1F/a/c\x1F/b"},
        {{root("/a/c"), root("/b"), root("/a")}, "/a\x1F/a/c\x1F/b"},
        {{ScanRoot{RawPath("/x\x01"), ScanRoot::Purpose::selected, {}}}, "/x\\x01"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageIndex::scopeKey(c.roots), c.key);
    // Canonically equivalent spellings sort alike: "é" composed and decomposed both
    // come after "f"... only once composed (U+00E9 > U+0066), never by their first byte.
    std::string decomposed = "/e\xCC\x81";
    // By bytes, e (0x65) would sort before f (0x66). Composition is used only for comparing: the
    // key still holds the decomposed bytes of the root as they were given.
    EXPECT_EQ(StorageIndex::scopeKey(
                  {ScanRoot{RawPath(decomposed.c_str()), ScanRoot::Purpose::selected, {}}, root("/f")}),
              "/f\x1F" + decomposed);
}

TEST_F(StorageIndexTest, StoredRowsThatNoLongerDecodeStillRead) {
    auto id = index->beginScan(optionsFor({root("/a")}), std::nullopt).value();
    sql("UPDATE scans SET roots_json = '{broken', state = 'exploded', reader = 'other', "
        "volume_usage_json = 'nope' WHERE id = " +
        std::to_string(id));
    // Each unreadable column falls back by itself, so one bad value does not hide the scan: no
    // roots, interrupted as the state, posix as the reader and no volume usage.
    auto session = index->scan(id).value();
    ASSERT_TRUE(session.has_value());
    EXPECT_TRUE(session->roots.empty());
    EXPECT_EQ(session->state, ScanState::interrupted);
    EXPECT_EQ(session->reader, DirectoryReaderKind::posix);
    EXPECT_FALSE(session->volumeUsage.has_value());
    // An empty list is a valid answer and must stay distinct from the missing value that
    // unreadable text gives.
    sql("UPDATE scans SET volume_usage_json = '[]' WHERE id = " + std::to_string(id));
    EXPECT_EQ(index->scan(id).value()->volumeUsage, std::vector<VolumeUsage>{});
    // An unknown identifier is a successful lookup with nothing in it, so there are two layers:
    // value() for the call, has_value() for the row.
    EXPECT_FALSE(index->scan(id + 100).value().has_value());
}

namespace {

// The measurement lists logical bytes, allocated bytes, descendants and files, in that order. For
// a folder they cover everything below it, and allocated bytes also include the folder's own.
NodeRecord node(int64_t id, std::optional<int64_t> parent, std::string name, NodeKind kind,
                StorageMeasurement measurement, int32_t depth, NodeFlags flags = {}) {
    NodeRecord record;
    record.id = id;
    record.parentID = parent;
    record.name = std::move(name);
    record.kind = kind;
    record.flags = flags;
    record.measurement = measurement;
    record.linkCount = 1;
    record.depth = depth;
    return record;
}

} // namespace

TEST_F(StorageIndexTest, AScanKilledHalfWayHangsTogetherFromItsRootAndItsUnfinishedFoldersAddUp) {
    // What the scanner hands over until the process is killed: the root and a folder in
    // it unfinished ahead of their entries, files, and a folder finished with its totals.
    const NodeFlags incomplete = NodeFlags::incomplete;
    int64_t scan = index->beginScan(optionsFor({root("/data")}), std::nullopt).value();
    {
        auto writer = index->makeWriter(scan, test::unmeasuredIndexSpace()).value();
        // The folder's row is stored before its entries with zero totals and the incomplete flag,
        // so files stored later have a parent even if the scan stops there.
        writer->acceptUnfinishedFolders(
            {node(1, std::nullopt, "/data", NodeKind::directory, {}, 0, incomplete)});
        writer->accept(std::vector{node(2, 1, "a.txt", NodeKind::file, {100, 4096, 0, 1}, 1)});
        writer->acceptUnfinishedFolders({node(3, 1, "sub", NodeKind::directory, {}, 1, incomplete)});
        // Row 6 comes ahead of its parent 5, so within a batch a child may precede its folder.
        // Folder 5 arrives finished: its 8192 allocated bytes are 4096 for file 6 and 4096 of its
        // own.
        writer->accept(std::vector{node(4, 3, "b.bin", NodeKind::file, {5000, 8192, 0, 1}, 2),
                                   node(6, 5, "c", NodeKind::file, {10, 4096, 0, 1}, 3),
                                   node(5, 3, "done", NodeKind::directory, {10, 8192, 1, 1}, 2)});
        // Killed: never finished. What was handed over is committed, as a process that
        // ends leaves what it committed.
    }
    // The writer has been destroyed without finish, so the scan is still marked running. This call
    // changes the state and also fills in the totals of unfinished folders.
    EXPECT_EQ(index->markInterruptedScans().value(), 1);
    struct Row {
        int64_t id;
        std::optional<int64_t> parent;
        int64_t logical, allocated, descendants, files;
        bool incomplete;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    auto statement =
        direct->prepare("SELECT id, parent_id, logical_bytes, allocated_bytes, descendant_count, "
                        "file_count, flags FROM nodes WHERE scan_id = ? ORDER BY id");
    ASSERT_TRUE(statement.has_value());
    statement->bindInt64(1, scan);
    // The loop ends when step reports no further row. Only the incomplete bit is taken from the
    // flags column, so other flags would not affect the comparison.
    while (statement->step().value())
        rows.push_back(Row{statement->columnInt64(0), statement->columnOptionalInt64(1),
                           statement->columnInt64(2), statement->columnInt64(3), statement->columnInt64(4),
                           statement->columnInt64(5),
                           (statement->columnInt64(6) & incomplete.rawValue) != 0});
    // Folder 3 adds up its entries 4 and 5: 5000 + 10 = 5010 logical, 8192 + 8192 = 16384
    // allocated, three descendants and two files. The root adds file 2 to that: 5110, 4096 + 16384
    // = 20480, five and three. Both keep the incomplete flag, and finished folder 5 keeps its own
    // numbers.
    EXPECT_EQ(rows, (std::vector<Row>{
                        {1, std::nullopt, 5110, 20480, 5, 3, true},
                        {2, 1, 100, 4096, 0, 1, false},
                        {3, 1, 5010, 16384, 3, 2, true},
                        {4, 3, 5000, 8192, 0, 1, false},
                        {5, 3, 10, 8192, 1, 1, false},
                        {6, 5, 10, 4096, 0, 1, false},
                    }));
    // The scan's counters count what it stored, not the 0 it had while it ran.
    const ScanTotals totals = index->scan(scan).value()->totals;
    EXPECT_EQ(totals.files, 3);
    EXPECT_EQ(totals.directories, 3);
    EXPECT_EQ(totals.allocatedBytes, 20480);
    EXPECT_EQ(totals.logicalBytes, 5110);
    // Once more changes nothing: a scan's folders get their totals once.
    sql("UPDATE scans SET state = 'running' WHERE id = " + std::to_string(scan));
    // The state was set back by hand, so the scan is picked up a second time. Adding the entries
    // to the stored totals again would push the root above 20480.
    EXPECT_EQ(index->markInterruptedScans().value(), 1);
    EXPECT_EQ(
        count("SELECT allocated_bytes FROM nodes WHERE scan_id = " + std::to_string(scan) + " AND id = 1"),
        20480);

    // A scan that finishes replaces each folder's unfinished row with its own record.
    int64_t finished = index->beginScan(optionsFor({root("/done")}), std::nullopt).value();
    auto writer = index->makeWriter(finished, test::unmeasuredIndexSpace()).value();
    writer->acceptUnfinishedFolders({node(1, std::nullopt, "/done", NodeKind::directory, {}, 0, incomplete)});
    writer->accept(std::vector{node(2, 1, "x", NodeKind::file, {7, 4096, 0, 1}, 1)});
    // The root comes a second time under the same identifier, now with totals and without the
    // flag. It must replace the earlier row: two rows remain, with 8192 allocated bytes on the
    // root and flags 0.
    writer->accept(std::vector{node(1, std::nullopt, "/done", NodeKind::directory, {7, 8192, 1, 1}, 0)});
    ScanSummary summary;
    summary.state = ScanState::completed;
    EXPECT_TRUE(writer->finish(summary));
    const std::string of = " FROM nodes WHERE scan_id = " + std::to_string(finished);
    EXPECT_EQ(count("SELECT count(*)" + of), 2);
    EXPECT_EQ(count("SELECT allocated_bytes" + of + " AND id = 1"), 8192);
    EXPECT_EQ(count("SELECT flags" + of + " AND id = 1"), 0);
}

TEST_F(StorageIndexTest, MarkInterruptedScansTurnsRunningRowsOnly) {
    EXPECT_EQ(index->markInterruptedScans().value(), 0);
    addScan({root("/a")}, "running", 10);
    addScan({root("/a")}, "running", 11);
    int64_t done = addScan({root("/a")}, "completed", 12);
    EXPECT_EQ(index->markInterruptedScans().value(), 2);
    EXPECT_EQ(count("SELECT count(*) FROM scans WHERE state = 'interrupted'"), 2);
    EXPECT_EQ(index->scan(done).value()->state, ScanState::completed);
    EXPECT_EQ(index->markInterruptedScans().value(), 0);
}

TEST_F(StorageIndexTest, ScansListNewestFirst) {
    int64_t a = addScan({root("/a")}, "completed", 10);
    int64_t b = addScan({root("/b")}, "failed", 30);
    int64_t c = addScan({root("/c")}, "running", 20);
    int64_t d = addScan({root("/d")}, "completed", 30);
    auto listed = index->scans(10).value();
    std::vector<int64_t> ids;
    for (const auto& s : listed)
        ids.push_back(s.id);
    // Scans b and d both started at 30, and the larger identifier, d, goes first. Then come c at
    // 20 and a at 10, whatever their states.
    EXPECT_EQ(ids, (std::vector<int64_t>{d, b, c, a}));
    EXPECT_EQ(index->scans(2).value().size(), 2u);
}

TEST_F(StorageIndexTest, LatestScanPrefersTheNewestCompletedScan) {
    const std::vector<ScanRoot> scope{root("/a"), root("/b")};
    const std::vector<ScanRoot> sameScopeReordered{root("/b"), root("/a")};
    EXPECT_FALSE(index->latestScan(scope).value().has_value());
    addScan(scope, "running", 5);
    // A running scan is not offered, even when the scope has nothing else.
    EXPECT_FALSE(index->latestScan(scope).value().has_value());

    int64_t cancelled = addScan(scope, "cancelled", 10);
    // With no completed scan yet, a cancelled one is better than nothing. The roots are given in
    // the other order here, so the lookup has to go through the sorted scope key.
    auto partial = index->latestScan(sameScopeReordered).value();
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->id, cancelled);
    EXPECT_TRUE(isPartial(partial->state));

    int64_t completed = addScan(scope, "completed", 20);
    addScan(scope, "failed", 30);
    addScan(scope, "interrupted", 40);
    addScan(scope, "running", 50);
    addScan({root("/a")}, "completed", 60); // another scope
    // The failed, interrupted and running scans all started after 20, and the one at 60 covers
    // only /a. None of them may displace the completed scan of this scope.
    EXPECT_EQ(index->latestScan(scope).value()->id, completed);

    int64_t newer = addScan(scope, "completed", 20); // same start: the larger identifier wins
    EXPECT_EQ(index->latestScan(scope).value()->id, newer);
}

TEST_F(StorageIndexTest, PruningKeepsTheTwoNewestFinishedScansAndRunningOnes) {
    const std::vector<ScanRoot> scope{root("/a")};
    std::vector<int64_t> finished;
    for (int i = 0; i < 5; ++i)
        finished.push_back(addScan(scope, "completed", 10 + i));
    // It started before all the finished ones, so only its state can protect it from pruning. The
    // scan of the other scope is older still, but the limit applies to each scope separately.
    int64_t running = addScan(scope, "running", 2);
    int64_t other = addScan({root("/other")}, "completed", 1);
    // The rows belong to the oldest finished scan, one of the three to go, so the counts of 0
    // below show that pruning takes the rows along with the scan.
    sql("INSERT INTO nodes VALUES (" + std::to_string(finished[0]) +
        ", 1, NULL, x'2f61', 'a', 2, 0, 0, 0, 0, 0, 1, 1, 1, NULL, NULL, 0)");
    sql("INSERT INTO coverage_issues VALUES (" + std::to_string(finished[0]) +
        ", 1, 'ioError', x'2f61', 5, 1)");
    // Leave pages in the journal so the checkpoint has something to truncate.
    EXPECT_GT(sizeOf(path + "-wal"), 0);

    EXPECT_EQ(index->pruneScans(2).value().scansDeleted, 3);
    std::vector<int64_t> left;
    auto remaining = index->scans(100).value();
    for (const auto& s : remaining)
        left.push_back(s.id);
    // Of the starts 10 to 14 only 14 and 13 stay, followed by the running scan at 2 and the other
    // scope's at 1.
    EXPECT_EQ(left, (std::vector<int64_t>{finished[4], finished[3], running, other}));
    EXPECT_EQ(count("SELECT count(*) FROM nodes"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues"), 0);
    // The size is 0 and not -1: the journal was truncated but still exists, since both connections
    // are open.
    EXPECT_EQ(sizeOf(path + "-wal"), 0);

    EXPECT_EQ(index->pruneScans(2).value().scansDeleted, 0);
}

TEST_F(StorageIndexTest, PruningNeverDeletesTheNewestCompletedScanOfAScope) {
    const std::vector<ScanRoot> scope{root("/a")};
    int64_t oldest = addScan(scope, "completed", 10);
    int64_t newestCompleted = addScan(scope, "completed", 20);
    int64_t cancelled = addScan(scope, "cancelled", 30);
    int64_t failed = addScan(scope, "failed", 40);
    int64_t interrupted = addScan(scope, "interrupted", 50);
    int64_t running = addScan(scope, "running", 60);

    // The limit of 2 is used up by the interrupted scan at 50 and the failed one at 40. The
    // completed scan at 20 stays beyond the limit, so the cancelled one at 30 and the completed
    // one at 10 are deleted.
    EXPECT_EQ(index->pruneScans(2).value().scansDeleted, 2);
    for (int64_t kept : {newestCompleted, failed, interrupted, running})
        EXPECT_TRUE(index->scan(kept).value().has_value()) << kept;
    for (int64_t gone : {oldest, cancelled})
        EXPECT_FALSE(index->scan(gone).value().has_value()) << gone;
    EXPECT_EQ(index->latestScan(scope).value()->id, newestCompleted);
    // A limit of 0 removes the failed and the interrupted scan.
    EXPECT_EQ(index->pruneScans(0).value().scansDeleted, 2); // only the completed and the running scan stay
    EXPECT_TRUE(index->scan(newestCompleted).value().has_value());
    EXPECT_TRUE(index->scan(running).value().has_value());
}

TEST_F(StorageIndexTest, CoverageAndIssues) {
    // Unlike a lookup with scan(), asking for the coverage of an unknown scan is an error, so it
    // cannot be mistaken for a scan without issues.
    auto notFound = index->coverage(42, 10);
    ASSERT_FALSE(notFound.has_value());
    EXPECT_EQ(notFound.error(), IndexFailure(IndexError::scanNotFound(42)));
    EXPECT_EQ(failureText(notFound.error()), "Scan 42 is not in the index.");

    int64_t id = addScan({root("/a")}, "completed", 1);
    int64_t otherScan = addScan({root("/a")}, "completed", 2);
    // The fourth kind, retired, is one the program does not know, as a database written by another
    // build might hold.
    const char* kinds[] = {"permissionDenied", "ioError",          "permissionDenied",
                           "retired",          "permissionDenied", "excluded"};
    // The loop number goes into the path as two hexadecimal digits: for i = 0 the blob is
    // x'2f6110', which is /a followed by byte 0x10, for i = 1 it ends in 0x11. The last two
    // columns vary between NULL and a number, so both forms are read back.
    for (int i = 0; i < 6; ++i)
        sql("INSERT INTO coverage_issues VALUES (" + std::to_string(id) + ", " + std::to_string(i + 1) +
            ", '" + kinds[i] + "', x'2f61" + std::to_string(10 + i) + "', " + (i == 1 ? "5" : "NULL") + ", " +
            (i == 0 ? "NULL" : std::to_string(i)) + ")");
    // This row belongs to the second scan. If it leaked in, the count for ioError would be 2
    // instead of 1.
    sql("INSERT INTO coverage_issues VALUES (" + std::to_string(otherScan) +
        ", 1, 'ioError', x'2f', NULL, NULL)");

    auto coverage = index->coverage(id, 3).value();
    EXPECT_EQ(coverage.roots, std::vector<ScanRoot>{root("/a")});
    // Rows 1, 3 and 5 are permissionDenied, which gives 3. The unknown kind gets no entry, so the
    // counts add up to 5 for 6 stored rows.
    EXPECT_EQ(coverage.countsByKind,
              (std::map<CoverageIssueKind, int64_t>{{CoverageIssueKind::permissionDenied, 3},
                                                    {CoverageIssueKind::ioError, 1},
                                                    {CoverageIssueKind::excluded, 1}}));
    ASSERT_EQ(coverage.sampleIssues.size(), 3u);
    EXPECT_EQ(coverage.sampleIssues[0], (CoverageIssue{CoverageIssueKind::permissionDenied, RawPath("/a\x10"),
                                                       std::nullopt, std::nullopt}));
    EXPECT_EQ(coverage.sampleIssues[1], (CoverageIssue{CoverageIssueKind::ioError, RawPath("/a\x11"), 5, 1}));

    // The limit applies after filtering by kind: the first two matches are rows 1 and 3, and the
    // ioError between them does not use up a place.
    auto denied = index->issues(id, CoverageIssueKind::permissionDenied, 2).value();
    ASSERT_EQ(denied.size(), 2u);
    EXPECT_EQ(denied[0].path, RawPath("/a\x10"));
    EXPECT_EQ(denied[1].path, RawPath("/a\x12"));
    EXPECT_EQ(index->issues(id, std::nullopt, 100).value().size(), 5u); // the unknown kind is skipped
    EXPECT_TRUE(index->issues(id, CoverageIssueKind::timedOut, 100).value().empty());
}

TEST_F(StorageIndexTest, DeleteScanRemovesItsRowsOnly) {
    int64_t a = addScan({root("/a")}, "completed", 1);
    int64_t b = addScan({root("/a")}, "completed", 2);
    for (int64_t scan : {a, b}) {
        sql("INSERT INTO nodes VALUES (" + std::to_string(scan) +
            ", 1, NULL, x'2f61', 'a', 2, 0, 0, 0, 0, 0, 1, 1, 1, NULL, NULL, 0)");
        sql("INSERT INTO coverage_issues VALUES (" + std::to_string(scan) + ", 1, 'ioError', x'2f61', 5, 1)");
    }
    ASSERT_TRUE(index->deleteScan(a).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(a)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues WHERE scan_id = " + std::to_string(a)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM nodes"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM scans"), 1);
    // Deleting a scan that does not exist succeeds and changes nothing, so a caller need not check
    // first.
    EXPECT_TRUE(index->deleteScan(999).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM scans"), 1);
}

TEST_F(StorageIndexTest, BeginScanRemovesRowsLeftUnderItsIdentifier) {
    int64_t kept = addScan({root("/a")}, "completed", 1);
    // A new scan gets the highest identifier plus one, so rows left behind under that number would
    // be taken for its own. The loop plants such rows with no scan behind them, and others under
    // the existing scan as a control.
    int64_t next = kept + 1;
    for (int64_t scan : {kept, next}) {
        sql("INSERT INTO nodes VALUES (" + std::to_string(scan) +
            ", 1, NULL, x'2f61', 'a', 2, 0, 0, 0, 0, 0, 1, 1, 1, NULL, NULL, 0)");
        sql("INSERT INTO coverage_issues VALUES (" + std::to_string(scan) + ", 1, 'ioError', x'2f61', 5, 1)");
    }
    // The assertion on the identifier matters: if the new scan had another number, the planted
    // rows would not be in its way and the checks below would test nothing.
    ASSERT_EQ(index->beginScan(optionsFor({root("/b")}), std::nullopt).value(), next);
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(next)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues WHERE scan_id = " + std::to_string(next)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM nodes WHERE scan_id = " + std::to_string(kept)), 1);
    EXPECT_EQ(count("SELECT count(*) FROM coverage_issues WHERE scan_id = " + std::to_string(kept)), 1);
}

TEST_F(StorageIndexTest, AReadInProgressLeavesThePruningCheckpointUnfinishedWithoutWaiting) {
    const std::vector<ScanRoot> scope{root("/a")};
    for (int i = 0; i < 4; ++i)
        addScan(scope, "completed", 10 + i);
    auto reader = SQLiteConnection::open(RawPath(path), true).value();
    ASSERT_TRUE(reader.execute("BEGIN"));
    // BEGIN alone takes no snapshot in SQLite; the first read does. Without this query the reader
    // would hold nothing that could stop the checkpoint.
    ASSERT_TRUE(reader.scalarInt("SELECT count(*) FROM scans").has_value());

    auto pruned = index->pruneScans(1);
    ASSERT_TRUE(pruned.has_value()) << pruned.error().text();
    EXPECT_EQ(pruned->scansDeleted, 3);
    // The three scans are deleted all the same. Only giving the space back is put off, because the
    // journal cannot be truncated while a reader still depends on it, and this is reported by a
    // flag and not as an error.
    EXPECT_FALSE(pruned->checkpointFinished);
    EXPECT_EQ(pruned->notice(),
              "Part of the index's disk space could not be given back yet, because the index "
              "is being read elsewhere. It is given back after the next scan.");
    EXPECT_GT(sizeOf(path + "-wal"), 0);

    ASSERT_TRUE(reader.execute("COMMIT"));
    addScan(scope, "completed", 20);
    // With the reader finished, one more scan gives pruning something to delete, and the same call
    // now also clears what the previous checkpoint left.
    pruned = index->pruneScans(1);
    ASSERT_TRUE(pruned.has_value());
    EXPECT_EQ(pruned->scansDeleted, 1);
    EXPECT_TRUE(pruned->checkpointFinished);
    EXPECT_FALSE(pruned->notice().has_value());
    EXPECT_EQ(sizeOf(path + "-wal"), 0);
}

TEST_F(StorageIndexTest, WithADuplicateCursorOpenPruningEmptiesTheJournal) {
    int64_t scan = addScan({root("/d")}, "completed", 1);
    // Sizes alternate between 100 and 101, which makes two groups of five files each.
    for (int i = 0; i < 10; ++i)
        sql("INSERT INTO nodes VALUES (" + std::to_string(scan) + ", " + std::to_string(i + 2) +
            ", 1, x'61', 'a', 1, 0, " + std::to_string(100 + i % 2) + ", 0, 0, 0, 1, " + std::to_string(i) +
            ", 1, NULL, NULL, 1)");
    auto cursor = DuplicateCandidateCursor::open(*index, scan);
    ASSERT_TRUE(cursor.has_value());
    // Asking for 2 gives 5: a batch runs on to the end of a group of equal size, so no group is
    // split between two batches.
    EXPECT_EQ((*cursor)->nextBatch(2).value().size(), 5u);
    for (int i = 0; i < 3; ++i)
        addScan({root("/a")}, "completed", 10 + i);

    // The cursor's scan is the only one of its scope and stays. Of the three scans of /a one is
    // kept and two go. The finished checkpoint shows that a waiting cursor holds no read open
    // between batches.
    auto pruned = index->pruneScans(1);
    ASSERT_TRUE(pruned.has_value()) << pruned.error().text();
    EXPECT_EQ(pruned->scansDeleted, 2);
    EXPECT_TRUE(pruned->checkpointFinished);
    EXPECT_EQ(sizeOf(path + "-wal"), 0);
    // The cursor carries on with the second group, although the journal was truncated after its
    // first batch.
    EXPECT_EQ((*cursor)->nextBatch(2).value().size(), 5u);
}

TEST_F(StorageIndexTest, ResetGivesTheDiskSpaceBackWhileTheIndexStaysOpen) {
    for (int i = 0; i < 5; ++i) {
        int64_t scan = index->beginScan(optionsFor({root("/a")}), std::nullopt).value();
        // The counter n produces 4000 rows with 200 random bytes each. Five scans of these come to
        // 4,000,000 bytes in the blobs alone, which is where the size checked below comes from.
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO nodes SELECT " +
            std::to_string(scan) +
            ", i, 0, randomblob(200), 'name', 1, 0, i, i, 0, 0, 1, i, 1, NULL, NULL, 1 FROM n");
    }
    // The new rows may still be in the journal. Copying them into the database first makes its
    // size count them, so the later drop in size means something.
    ASSERT_TRUE(direct->checkpointJournal().has_value());
    ASSERT_GT(sizeOf(path), 4'000'000);

    auto reset = index->resetIndex();
    ASSERT_TRUE(reset.has_value()) << reset.error().text();
    EXPECT_EQ(reset->scansDeleted, 5);
    EXPECT_TRUE(reset->checkpointFinished);
    // Only the empty tables are left, one page for each of the schema's 13 tables and
    // indexes, and the journal is empty.
    EXPECT_LE(sizeOf(path), 13 * StorageIndex::newFilePageSize);
    EXPECT_EQ(sizeOf(path + "-wal"), 0);
}

TEST_F(StorageIndexTest, ResetEmptiesEverythingButSettingsAndShrinksTheFile) {
    Volume volume;
    volume.id = "mount:/";
    for (int i = 0; i < 20; ++i) {
        int64_t scan = index->beginScan(optionsFor({root("/a")}), volume).value();
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO nodes SELECT " +
            std::to_string(scan) +
            ", i, 0, randomblob(100), 'name', 1, 0, 0, 0, 0, 0, 1, i, 1, NULL, NULL, 1 FROM n");
    }
    sql("INSERT INTO settings VALUES ('kept', 'yes')");
    auto pagesBefore = count("PRAGMA page_count");
    // The plain connection is closed for the reset and opened anew afterwards. The test above
    // covers a reset with it left open.
    direct.reset();
    ASSERT_TRUE(index->resetIndex().has_value());
    auto side = SQLiteConnection::open(RawPath(path), false);
    direct.emplace(std::move(*side));
    // The volume goes as well, not only the scans that refer to it. The settings row checked next
    // is the one thing that must outlive the reset.
    for (const char* table : {"nodes", "coverage_issues", "scans", "volumes"})
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
    EXPECT_EQ(count("SELECT count(*) FROM settings"), 1);
    EXPECT_EQ(index->schemaVersion(), 3);
    // Deleting rows alone would leave their pages in the file as free ones. An empty free list
    // together with a lower page count shows that the file was really rebuilt smaller.
    EXPECT_EQ(count("PRAGMA freelist_count"), 0);
    EXPECT_LT(count("PRAGMA page_count"), pagesBefore);
    // Still open and usable.
    EXPECT_TRUE(index->beginScan(optionsFor({root("/a")}), std::nullopt).has_value());
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST_F(StorageIndexTest, CallsFromManyThreadsRunOneAtATime) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            // Each round mixes a write, a direct use of the connection and a read through the
            // index, so different kinds of call meet on the one connection.
            for (int i = 0; i < 25; ++i) {
                ASSERT_TRUE(index->beginScan(optionsFor({root("/a")}), std::nullopt).has_value());
                auto counted = index->withConnection([](const SQLiteConnection& connection) {
                    return connection.scalarInt("SELECT count(*) FROM scans");
                });
                ASSERT_TRUE(counted.has_value());
                // All these scans are running, so no latest one is found; the assertion is only
                // about the call succeeding.
                ASSERT_TRUE(index->latestScan({root("/a")}).has_value());
            }
        });
    // The threads use the fixture through this, so they have to end before the rows are counted
    // and the index is destroyed.
    for (auto& thread : threads)
        thread.join();
    // Four threads with 25 scans each make 100. A lost insert or two scans sharing an identifier
    // would lower the number.
    EXPECT_EQ(count("SELECT count(*) FROM scans"), 100);
    EXPECT_EQ(index->markInterruptedScans().value(), 100);
}

} // namespace
} // namespace brevanto
