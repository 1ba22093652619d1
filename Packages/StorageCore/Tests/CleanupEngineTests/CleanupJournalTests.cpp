/*
 * Tests the cleanup journal on a temporary tree: creating its folder and lock, appending records
 * as synced JSON lines, and reading those lines back as records, receipts and intents. Most tests
 * build records with the small helpers below, send them through a real writer and compare what a
 * fresh journal reads from the same file. Tests about call order, full disks or failed syncs swap
 * in fake file operations, whose log and hooks replace the outcome of single system calls. Damage
 * is made by adding raw bytes to the job file behind the writer's back.
 */
#include "CleanupEngine/CleanupJournal.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UmaskScope.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// The default job of the fixture. Its letters are upper case because a journal lists a file as a
// job only when the stem is written that way.
const Uuid job = *Uuid::parse("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
const std::string busyText = "Another cleanup or restore is running. Try again when it has finished.";
// The count is part of the text, so this matches only a receipt with exactly one damaged line.
const std::string damagedText =
    "1 journal line(s) could not be read (the app may have stopped while writing).";

// A file that cannot be opened also gives an empty string, so comparing with "" does not prove
// that the file exists.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds the bytes as they are, with no line feed, which lets a test leave a line unfinished at the
// end of a job file.
void append(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// Uses lstat, so a link would report its own mode and not its target's. The mask 07777 keeps the
// set-id and sticky bits, so a stray one also fails a comparison with 0700 or 0600.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A link that points nowhere still counts as existing, because lstat looks at the link itself.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

using test::UmaskScope;

// Derives the identity and size from the id, so items can be told apart: id 2 gets inode 102 and
// 3000 bytes. The two ancestors stand for the root /home/u and the folder Downloads, one for each
// folder above the item.
CleanupItem item(std::int64_t id, std::string name) {
    CleanupItem i;
    i.id = id;
    i.location = ScopedLocation{RawPath("/home/u"), {"Downloads", std::move(name)}};
    i.ancestors = {FileIdentity{1, 2}, FileIdentity{1, 3}};
    i.expected.identity = FileIdentity{1, 100 + static_cast<std::uint64_t>(id)};
    i.measuredBytes = 1000 * (id + 1);
    return i;
}

// The id and time are fixed, so two calls with the same count give equal plans. Plans of different
// counts share the id and differ only in their items.
CleanupPlan plan(int items) {
    CleanupPlan p;
    p.id = *Uuid::parse("11111111-2222-4333-8444-555555555555");
    // A quarter of a second is exact in binary, so a time that goes through JSON and back can be
    // compared for equality.
    p.createdAt = Date::fromSecondsSince1970(1'700'000'000.25);
    p.policyVersion = 3;
    p.title = "Downloads";
    for (int i = 0; i < items; ++i)
        p.items.push_back(item(i, "file" + std::to_string(i)));
    return p;
}

Date at(double seconds) {
    return Date::fromSecondsSince1970(seconds);
}

// Dates the confirmation one second before the start. The digest is a fixed word and not computed
// from the plan; writing and reading the journal carry it along without checking it.
JournalRecord started(const CleanupPlan& p, double when, std::vector<SpaceObservation> space = {}) {
    CleanupConfirmation confirmation{p.id, "digest", at(when - 1), {}, false};
    return {JournalRecord::Started{p, confirmation, at(when), std::move(space)}};
}

ItemOutcome moved(std::string name) {
    return {
        ItemMovedToTrash{RawPath("/home/u/.local/share/Trash/files"), FileIdentity{1, 9}, std::move(name)}};
}

ItemOutcome skipped(SkipReason reason, std::string detail = "why") {
    return {ItemOutcome::Skipped{reason, std::move(detail)}};
}

class CleanupJournalTest : public ::testing::Test {
protected:
    std::string folder() const { return tree.path("data/Brevanto/Cleanup"); }
    std::string jobFile() const { return folder() + "/" + CleanupJournal::fileName(job); }
    // The journal holds a plain pointer to the operations, so a fake passed in has to outlive the
    // journal made here.
    CleanupJournal journal(FileOperations& operations = FileOperations::real()) const {
        CleanupJournal j(RawPath(folder()), CleanupJournal::standardMinimumFreeBytes);
        j.operations = &operations;
        return j;
    }
    /// A job file holding these records, written through a writer.
    void write(const std::vector<JournalRecord>& records, const Uuid& id = job) const {
        // Asks for a new file only when there is none, so a second call with the same id reopens
        // the file and adds to it. A failed ASSERT in here leaves this helper only; the calling
        // test goes on.
        auto writer = journal().writer(id, !exists(folder() + "/" + CleanupJournal::fileName(id)));
        ASSERT_TRUE(writer) << writer.error().description();
        for (const auto& record : records)
            ASSERT_TRUE(writer->append(record));
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another one's job
    // files.
    test::TempTree tree;
};

} // namespace

// MARK: Folder and lock

TEST_F(CleanupJournalTest, FirstLockCreatesAPrivateFolderAndLockFileWhateverTheUmask) {
    // Mask 0 would let loose permission bits through, and 0277 takes away even the owner's write
    // bit: a plain mkdir with 0700 would end up as 0500, and a file created with 0600 as 0400. The
    // exact modes below must therefore not depend on the mask.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        test::TempTree fresh;
        CleanupJournal j(RawPath(fresh.path("data/Brevanto/Cleanup")), 0);
        {
            UmaskScope scope(mask);
            auto lock = j.lock();
            ASSERT_TRUE(lock) << lock.error().description();
            auto writer = j.writer(job, true);
            ASSERT_TRUE(writer) << writer.error().description();
        }
        // The tree starts without a data folder, so all three levels are made by the journal, and
        // each one has to be private, not just the last.
        for (const char* made : {"data", "data/Brevanto", "data/Brevanto/Cleanup"})
            EXPECT_EQ(modeOf(fresh.path(made)), 0700u) << made << " umask " << mask;
        EXPECT_EQ(modeOf(fresh.path("data/Brevanto/Cleanup/cleanup.lock")), 0600u) << mask;
        EXPECT_EQ(modeOf(fresh.path("data/Brevanto/Cleanup/" + CleanupJournal::fileName(job))), 0600u)
            << mask;
        EXPECT_EQ(contents(fresh.path("data/Brevanto/Cleanup/cleanup.lock")), "");
    }
    // An existing folder is used as it is.
    tree.makeDirectory("data/Brevanto/Cleanup", 0755);
    ASSERT_TRUE(journal().lock());
    EXPECT_EQ(modeOf(folder()), 0755u);
}

TEST_F(CleanupJournalTest, EveryNewEntryIsSyncedWithItsFolderBeforeItIsUsed) {
    // With data already there, two folders are missing, so the log begins with Brevanto.
    tree.makeDirectory("data");
    test::FakeFileOperations operations;
    CleanupJournal j = journal(operations);
    {
        auto lock = j.lock();
        ASSERT_TRUE(lock);
        auto writer = j.writer(job, true);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->append(started(plan(0), 10)));
    }
    const std::string name = CleanupJournal::fileName(job);
    // Each creation is followed by a sync of the folder that holds the new name, before anything
    // is built on it. Syncing a file alone does not promise that its name survives a crash. The
    // record itself is then written and synced through the job file.
    EXPECT_EQ(operations.log, (std::vector<std::string>{
                                  "mkdir Brevanto",
                                  "fsync " + tree.path("data"),
                                  "mkdir Cleanup",
                                  "fsync " + tree.path("data/Brevanto"),
                                  "create cleanup.lock",
                                  "fsync " + folder(),
                                  "create " + name,
                                  "fsync " + folder(),
                                  "write " + jobFile(),
                                  "fsync " + jobFile(),
                              }));
}

TEST_F(CleanupJournalTest, LockIsExclusiveAcrossDescriptorsAndProcesses) {
    CleanupJournal j = journal();
    {
        auto first = j.lock();
        ASSERT_TRUE(first);
        // The first lock is held by this same process. A classic fcntl record lock belongs to the
        // process and would let this second attempt succeed, so the lock has to be tied to the
        // open file.
        auto second = j.lock();
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), CleanupError::anotherJobRunning());
        EXPECT_EQ(second.error().description(), busyText);

        // The fork happens while the first lock is held, so the child inherits that descriptor but
        // must still be refused when it opens the lock file for itself.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through its exit status: 0 when it was refused with the busy text, 1
        // otherwise. It leaves with _exit so that the fixture's destructors and the test runner's
        // shutdown run in the parent alone.
        if (child == 0) {
            auto attempt = j.lock();
            ::_exit(!attempt && attempt.error().description() == busyText ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child took the lock";
    }
    EXPECT_TRUE(j.lock()) << "released with its holder";
}

TEST_F(CleanupJournalTest, LinksAreNeverFollowed) {
    tree.makeDirectory("elsewhere/Cleanup");
    // The C library's text for ELOOP, the error of an open that refuses to go through a link.
    const std::string loop = "Too many levels of symbolic links";

    // The folder itself is a link; then a folder above it.
    tree.makeDirectory("data/Brevanto");
    // The link leads to a real folder, so an open that followed it would succeed; the refusal can
    // only come from the link.
    tree.makeSymlink("data/Brevanto/Cleanup", tree.path("elsewhere/Cleanup"));
    auto refused = journal().lock();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), CleanupError::journalUnavailable(folder() + ": " + loop + "."));

    CleanupJournal above(RawPath(tree.path("up/Brevanto/Cleanup")), 0);
    // Here the link is two levels above the journal folder. Its target has no Brevanto inside, so
    // following it would leave a new folder there, which the last check of this part looks for.
    tree.makeSymlink("up", tree.path("elsewhere"));
    auto aboveRefused = above.writer(job, true);
    ASSERT_FALSE(aboveRefused);
    EXPECT_EQ(aboveRefused.error().text, tree.path("up/Brevanto/Cleanup") + ": " + loop + ".");
    EXPECT_FALSE(exists(tree.path("elsewhere/Brevanto"))) << "created through the link";

    // A lock file that is a link.
    tree.makeDirectory("real/Cleanup");
    // The target does not exist, so an open that creates and follows links would make it. Its
    // absence afterwards shows that nothing was created through the link.
    tree.makeSymlink("real/Cleanup/cleanup.lock", tree.path("elsewhere/target"));
    CleanupJournal linked(RawPath(tree.path("real/Cleanup")), 0);
    auto lockRefused = linked.lock();
    ASSERT_FALSE(lockRefused);
    EXPECT_EQ(lockRefused.error(),
              CleanupError::journalUnavailable("the lock file cannot be opened: " + loop + "."));
    EXPECT_FALSE(exists(tree.path("elsewhere/target")));

    // A file where a folder should be cannot be made into one.
    tree.writeFile("data2");
    CleanupJournal blocked(RawPath(tree.path("data2/Brevanto/Cleanup")), 0);
    // The message names the whole folder that was wanted, not the level that failed, and carries
    // no system error text.
    EXPECT_EQ(blocked.lock().error(),
              CleanupError::journalUnavailable("the folder " + tree.path("data2/Brevanto/Cleanup") +
                                               " cannot be created."));
}

TEST_F(CleanupJournalTest, DescriptionsOfEveryError) {
    // The detail of journalUnavailable ends the sentence and so brings its own full stop ("x.").
    // The detail of journalWriteFailed stands in brackets and has none ("disk full"). Callers have
    // to word their details to fit.
    struct Case {
        CleanupError error;
        std::string description;
    } cases[] = {
        {CleanupError::journalUnavailable("x."), "Nothing was moved because its records cannot be kept: x."},
        {CleanupError::journalWriteFailed("disk full"),
         "The cleanup stopped because a record could not be written (disk full). Items already moved are "
         "listed in "
         "Cleanup History."},
        {CleanupError::safeMode(),
         "Safe mode is on, so nothing was moved. Turn it off in Settings to allow cleanup."},
        {CleanupError::confirmationMismatch(),
         "The plan changed after it was reviewed, so nothing was moved. Review it again."},
        {CleanupError::stalePolicy(),
         "The plan was made by another version of the protection rules. Review it again."},
        {CleanupError::anotherJobRunning(), busyText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.description(), c.description);
    // Equality includes the detail text and not just the kind; the other tests rely on this when
    // they compare whole errors.
    EXPECT_NE(CleanupError::journalUnavailable("a"), CleanupError::journalUnavailable("b"));
}

// MARK: Writers

TEST_F(CleanupJournalTest, NewJobFileNeedsTheMinimumFreeSpace) {
    test::FakeFileOperations operations;
    struct Case {
        unsigned long available;
        bool accepted;
    } cases[] = {{19'999'999, false}, {20'000'000, true}};
    for (const auto& c : cases) {
        struct statvfs figures {};
        // With fragments of one byte the block counts are byte counts: 19'999'999 is one byte
        // short and refused, while exactly 20'000'000 is accepted.
        figures.f_frsize = 1;
        figures.f_bavail = c.available;
        figures.f_bfree = c.available;
        operations.figures = figures;
        // A new id each time keeps a file made for one case from being in the way of the next.
        auto writer = journal(operations).writer(Uuid::random(), true);
        EXPECT_EQ(writer.has_value(), c.accepted) << c.available;
        if (!c.accepted) {
            std::string text = writer.error().text;
            EXPECT_EQ(writer.error().kind, CleanupError::Kind::journalUnavailable);
            // Checks only the words around the two sizes, so the test does not depend on how sizes
            // are formatted.
            EXPECT_TRUE(text.starts_with("only ") && text.ends_with(" is needed.")) << text;
            EXPECT_NE(text.find(" is free on the disk that holds them; at least "), std::string::npos)
                << text;
        }
    }
    // Reopening never checks the space.
    operations.figures->f_bavail = 0;
    // The helper uses the real operations, so the file can be created although the fake reports no
    // space. Only the reopening below meets the zero.
    write({started(plan(0), 1)});
    EXPECT_TRUE(journal(operations).writer(job, false));

    // The emplaced value is itself empty: the fake has an answer set, and that answer is that
    // there is no mount. A new job file is then refused, since its free space cannot be judged.
    operations.mount.emplace(std::nullopt);
    EXPECT_EQ(journal(operations).writer(Uuid::random(), true).error(),
              CleanupError::journalUnavailable("its volume cannot be checked."));
}

TEST_F(CleanupJournalTest, JobFilesAreNeverReplacedAndMustExistToBeReopened) {
    write({started(plan(0), 1)});
    const std::string before = contents(jobFile());
    // Asking for a new file under a name in use has to fail and not truncate; the content is
    // compared afterwards to show that the old records are intact.
    auto again = journal().writer(job, true);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), CleanupError::journalUnavailable("the job file cannot be opened: File exists."));
    EXPECT_EQ(contents(jobFile()), before);

    // Reopening does not create the file, so a job cannot come into being without the space check
    // and folder sync that a new file goes through.
    auto missing = journal().writer(Uuid::random(), false);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              CleanupError::journalUnavailable("the job file cannot be opened: No such file or directory."));

    // A job file whose name cannot be made durable is not handed out.
    test::FakeFileOperations operations;
    // A number returned from the hook makes the call fail with that errno; nullopt lets it go
    // ahead. The folder already exists from write(), so the sync that fails is the one after the
    // new file's name was added.
    operations.beforeCall = [&](std::string_view call, const std::string& name) -> std::optional<int> {
        if (call == "fsync" && name == folder())
            return EIO;
        return std::nullopt;
    };
    EXPECT_EQ(journal(operations).writer(Uuid::random(), true).error(),
              CleanupError::journalUnavailable("the job file cannot be opened: Input/output error."));
}

TEST_F(CleanupJournalTest, AppendWritesOneSyncedLinePerRecord) {
    const CleanupPlan p = plan(2);
    // Nine kinds of record, with awkward names among them: "a\nb\xff" holds a line feed and a byte
    // that is not valid UTF-8. Both have to come back unchanged. The length 4 is given explicitly
    // for those four bytes.
    const std::vector<JournalRecord> records = {
        started(p, 100, {SpaceObservation{5, 5, RawPath("/"), 4, 4}}),
        {JournalRecord::Intent{0, RawPath("/t/files"), FileIdentity{7, 8}, std::string("a\nb\xff", 4),
                               at(101.5)}},
        {JournalRecord::Result{0, moved("a\nb"), at(102)}},
        {JournalRecord::Reconciled{1, {ItemOutcome::Unknown{"gone"}}, at(103)}},
        {JournalRecord::Finished{at(104), true, {}}},
        {JournalRecord::Interrupted{at(105)}},
        {JournalRecord::RestoreIntent{0, at(106)}},
        {JournalRecord::RestoreResult{0, {ItemRestored{RawPath("/home/u/a")}}, at(107)}},
        {JournalRecord::Problem{"note \"quoted\"", at(108)}},
    };
    write(records);
    const std::string text = contents(jobFile());
    // Equal counts show that the line feeds inside the names were not written as such, because
    // each one would have split a record in two.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(records.size()));
    auto read = journal().records(job);
    EXPECT_EQ(read.records, records);
    EXPECT_EQ(read.damagedLines, 0);
}

TEST_F(CleanupJournalTest, LinesHaveTheirKindAsTheOnlyMember) {
    // Paths and trash names are written as arrays of byte values, so "/t" becomes [47,116] and "n"
    // becomes [110], and names that are not valid UTF-8 still fit into JSON. Details and problem
    // texts are ordinary strings. This is the form that files already on disk have, so a changed
    // member name would make old journals unreadable.
    struct Case {
        JournalRecord record;
        const char* json;
    } cases[] = {
        {{JournalRecord::Interrupted{at(1.5)}}, R"({"interrupted":{"at":1.5}})"},
        {{JournalRecord::RestoreIntent{3, at(2)}}, R"({"restoreIntent":{"item":3,"at":2.0}})"},
        {{JournalRecord::Result{0, skipped(SkipReason::deselected, "Deselected in the review."), at(3)}},
         R"({"result":{"item":0,"outcome":{"skipped":{"_0":"deselected","detail":"Deselected in the review."}},"at":3.0}})"},
        {{JournalRecord::Problem{"text", at(4)}}, R"({"problem":{"_0":"text","at":4.0}})"},
        {{JournalRecord::Intent{2, RawPath("/t"), FileIdentity{1, 2}, "n", at(5)}},
         R"({"intent":{"item":2,"trash":[47,116],"trashIdentity":{"device":1,"inode":2},"trashName":[110],"at":5.0}})"},
    };
    for (const auto& c : cases) {
        // Both sides are parsed first, so the order of members and the spelling of numbers do not
        // matter, only the structure and values.
        EXPECT_EQ(Json::parse(encodeJson(c.record)), Json::parse(c.json)) << c.json;
        EXPECT_EQ(decodeJson<JournalRecord>(c.json), c.record) << c.json;
    }
    // None, two, an unknown or a member missing: the line cannot be read. Members of
    // other names are ignored.
    for (const char* bad :
         {R"({})", R"({"interrupted":{"at":1},"finished":{"at":1,"cancelled":false,"space":[]}})",
          R"({"interrupted":{}})", R"({"restoreIntent":{"at":1}})", R"({"interrupted":3})", "[1]"})
        EXPECT_FALSE(decodeJson<JournalRecord>(bad)) << bad;
    EXPECT_EQ(decodeJson<JournalRecord>(R"({"x":1,"interrupted":{"at":1,"y":2}})"),
              (JournalRecord{JournalRecord::Interrupted{at(1)}}));
}

TEST_F(CleanupJournalTest, FailAfterRecordsRefusesLaterRecordsOfEachWriter) {
    CleanupJournal j = journal();
    // The limit counts the records of one writer: two pass and the third is refused with a
    // simulated failure.
    j.failAfterRecords = 2;
    auto writer = j.writer(job, true);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->failAfter(), 2);
    ASSERT_TRUE(writer->append(started(plan(0), 1)));
    ASSERT_TRUE(writer->append({JournalRecord::Interrupted{at(2)}}));
    auto third = writer->append({JournalRecord::Interrupted{at(3)}});
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error(), CleanupError::journalWriteFailed("simulated write failure"));
    // A refused record is not counted, so the number stays at 2.
    EXPECT_EQ(writer->written(), 2);

    // The new writer starts its own count, so its first record passes although the file already
    // holds two. That makes the 2 + 1 records read back below.
    auto another = j.writer(job, false);
    ASSERT_TRUE(another);
    EXPECT_TRUE(another->append({JournalRecord::Interrupted{at(4)}}));
    EXPECT_EQ(journal().records(job).records.size(), 3u);
}

TEST_F(CleanupJournalTest, RecordsThatCannotBeEncodedAreRefusedWithoutWriting) {
    auto writer = journal().writer(job, true);
    ASSERT_TRUE(writer);
    // JSON has no number for NaN, and a lone 0xff byte is not valid UTF-8, so neither record has a
    // JSON form.
    for (const JournalRecord& record : {JournalRecord{JournalRecord::Interrupted{at(NAN)}},
                                        JournalRecord{JournalRecord::Problem{"\xff", at(1)}}})
        EXPECT_EQ(writer->append(record).error(), CleanupError::journalWriteFailed("encoding failed"));
    // Encoding is finished before the first byte goes out, so a record that fails there leaves no
    // partial line behind.
    EXPECT_EQ(contents(jobFile()), "");
}

TEST_F(CleanupJournalTest, ShortAndInterruptedWritesStillWriteWholeLines) {
    test::FakeFileOperations operations;
    int calls = 0;
    // The answer is the number of bytes a write takes, or a negative errno. Two calls take 7 bytes
    // each and every third is interrupted, so three calls move 14 bytes. The writer has to go on
    // from where it stopped and repeat the interrupted call.
    operations.writeAnswer = [&](std::size_t) -> std::optional<std::int64_t> {
        ++calls;
        return calls % 3 == 0 ? std::optional<std::int64_t>(-EINTR) : std::optional<std::int64_t>(7);
    };
    auto writer = journal(operations).writer(job, true);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->append(started(plan(3), 1)));
    ASSERT_TRUE(writer->append({JournalRecord::Interrupted{at(2)}}));
    // Guards the test itself: if the records went out in a few large writes, the checks below
    // would say nothing about short ones.
    EXPECT_GT(calls, 10);
    auto read = journal().records(job);
    EXPECT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.damagedLines, 0);
}

TEST_F(CleanupJournalTest, AFailedWriteOrSyncIsReportedAndLosesNoLaterRecord) {
    test::FakeFileOperations operations;
    auto writer = journal(operations).writer(job, true);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->append(started(plan(1), 1)));

    // The disk fills up in the middle of a line.
    int writes = 0;
    // The first write takes 5 bytes and the next reports a full disk, so the file now ends with a
    // five-byte piece of a line and no line feed.
    operations.writeAnswer = [&](std::size_t) -> std::optional<std::int64_t> {
        return ++writes == 1 ? std::optional<std::int64_t>(5) : std::optional<std::int64_t>(-ENOSPC);
    };
    auto full = writer->append({JournalRecord::Result{0, skipped(SkipReason::missing), at(2)}});
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), CleanupError::journalWriteFailed("No space left on device"));
    // Only the start record counts as written; the broken line does not.
    EXPECT_EQ(writer->written(), 1);

    // The next record starts a line of its own instead of finishing the broken one.
    operations.writeAnswer = nullptr;
    // The writer has to remember the broken line and end it first. Otherwise this record would be
    // joined to the five bytes, and both would be unreadable.
    ASSERT_TRUE(writer->append({JournalRecord::Interrupted{at(3)}}));

    // A sync that fails is a failed record.
    operations.beforeCall = [](std::string_view call, const std::string&) -> std::optional<int> {
        return call == "fsync" ? std::optional<int>(EIO) : std::nullopt;
    };
    // The bytes reach the file before the sync fails, so the record can still be read back later
    // even though the caller is told that it failed.
    auto unsynced = writer->append({JournalRecord::Interrupted{at(4)}});
    ASSERT_FALSE(unsynced);
    EXPECT_EQ(unsynced.error(), CleanupError::journalWriteFailed("Input/output error"));
    EXPECT_EQ(writer->written(), 2);

    // Three records are found although written() says 2: the start, the interruption at 3 and the
    // unsynced one at 4. The five-byte piece is the one damaged line.
    auto read = journal().records(job);
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[1], (JournalRecord{JournalRecord::Interrupted{at(3)}}));
    EXPECT_EQ(read.damagedLines, 1);
}

TEST_F(CleanupJournalTest, ReopeningAfterAPartialLineStartsANewLine) {
    write({started(plan(1), 1), {JournalRecord::Result{0, skipped(SkipReason::missing), at(2)}}});
    // Stops in the middle of a member name, as when the app ends during a write.
    append(jobFile(), R"({"interrupted":{"a)");
    auto damaged = journal().receipt(job);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->problems, std::vector<std::string>{damagedText});

    test::FakeFileOperations operations;
    auto writer = journal(operations).writer(job, false);
    ASSERT_TRUE(writer);
    // Merely reopening costs one write and one sync: the broken line is closed before any record
    // is appended, so a new record cannot run into it.
    EXPECT_EQ(operations.log, (std::vector<std::string>{"write " + jobFile(), "fsync " + jobFile()}));
    ASSERT_TRUE(writer->append({JournalRecord::Interrupted{at(3)}}));
    auto read = journal().records(job);
    // The start, the result and the new interruption are read; the broken line between them is
    // only counted.
    EXPECT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records.back(), (JournalRecord{JournalRecord::Interrupted{at(3)}}));
    EXPECT_EQ(read.damagedLines, 1);

    // A complete last line without its line feed reads as a line, and stays one.
    Uuid other = Uuid::random();
    write({started(plan(0), 1)}, other);
    std::string path = folder() + "/" + CleanupJournal::fileName(other);
    append(path, R"({"interrupted":{"at":2}})");
    EXPECT_EQ(journal().records(other).records.size(), 2u);
    // The file exists, so the helper reopens it. The missing line feed is added before the new
    // record, and the complete line in front of it stays readable.
    write({{JournalRecord::Interrupted{at(3)}}}, other);
    auto both = journal().records(other);
    EXPECT_EQ(both.records.size(), 3u);
    EXPECT_EQ(both.damagedLines, 0);

    // A file that ends with its line feed gets nothing more.
    operations.log.clear();
    ASSERT_TRUE(journal(operations).writer(other, false));
    EXPECT_EQ(operations.log, std::vector<std::string>{});
}

// MARK: Readers

TEST_F(CleanupJournalTest, ReadersSkipBlankLinesAndCountDamagedOnes) {
    write({started(plan(1), 1)});
    // Two lines count as damaged: one is not JSON, the other is valid JSON of an unknown kind.
    // Blank lines count as nothing, and the interruption between the damaged lines is still read,
    // so reading goes on after damage.
    append(jobFile(), "\n\n{not json}\n"
                      R"({"interrupted":{"at":2}})"
                      "\n\n"
                      R"({"what":{}})"
                      "\n");
    auto read = journal().records(job);
    EXPECT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.damagedLines, 2);
    EXPECT_EQ(journal().receipt(job)->problems,
              std::vector<std::string>{
                  "2 journal line(s) could not be read (the app may have stopped while writing)."});

    // Nothing to read: no folder, no file, something that is no file.
    CleanupJournal none(RawPath(tree.path("none")), 0);
    EXPECT_EQ(none.records(job).records.size(), 0u);
    EXPECT_EQ(none.jobIDs(), std::vector<Uuid>{});
    EXPECT_EQ(none.receipts(), std::vector<CleanupReceipt>{});
    EXPECT_FALSE(exists(tree.path("none"))) << "readers create nothing";
    // A plain blocking open of a FIFO waits for a writer and would hang the test here. The reader
    // has to come back with no records instead.
    Uuid fifo = Uuid::random();
    ASSERT_EQ(::mkfifo((folder() + "/" + CleanupJournal::fileName(fifo)).c_str(), 0600), 0);
    EXPECT_EQ(journal().records(fifo).records.size(), 0u);
}

TEST_F(CleanupJournalTest, OnlyUpperCaseUuidStemsAreJobs) {
    write({started(plan(0), 1)});
    // Ends in 0 where the fixture's job ends in 9, so accepting lower case would show up as a
    // second job and not merge with the first.
    const std::string lower = "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f0";
    // Each of these files holds a readable start record, so only its name can keep it off the
    // list.
    for (const std::string& name : {lower + ".jsonl", std::string("notes.jsonl"), std::string("ABC.json"),
                                    job.text() + ".json", job.text() + ".jsonl.bak", std::string(".jsonl")})
        tree.writeFile("data/Brevanto/Cleanup/" + name, encodeJson(started(plan(0), 2)) + "\n");
    EXPECT_EQ(journal().jobIDs(), std::vector<Uuid>{job});
    EXPECT_EQ(journal().receipts().size(), 1u);
}

TEST_F(CleanupJournalTest, AFileWithoutAStartIsNoJob) {
    // The start has to be the very first line. In the second and third cases a good start record
    // follows in line two, but a damaged line or another record before it still means that there
    // is no job.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"damaged first line", "{\n" + encodeJson(started(plan(0), 1)) + "\n"},
        {"other first record", encodeJson(JournalRecord{JournalRecord::Interrupted{at(1)}}) + "\n" +
                                   encodeJson(started(plan(0), 1)) + "\n"},
    };
    for (const auto& c : cases) {
        Uuid id = Uuid::random();
        tree.writeFile("data/Brevanto/Cleanup/" + CleanupJournal::fileName(id), c.text);
        EXPECT_FALSE(journal().receipt(id)) << c.name;
    }
    // The list leaves such files out and does not fail because of them.
    EXPECT_EQ(journal().receipts().size(), 0u);
}

TEST_F(CleanupJournalTest, ReceiptAppliesLaterLinesInFileOrder) {
    const CleanupPlan p = plan(4);
    SpaceObservation root{100, 100, RawPath("/"), 90, 90};
    SpaceObservation other{7, 7, RawPath("/Volumes/X"), 6, 6};
    // The lines are deliberately out of their usual order, so the receipt shows which line wins
    // when several speak about the same item. Item 3 gets no line at all.
    write({
        started(p, 10, {root}),
        {JournalRecord::Intent{0, RawPath("/t"), FileIdentity{1, 9}, "file0", at(11)}},
        {JournalRecord::Result{0, moved("file0"), at(12)}},
        // Item 1: a result, then reconciled: the reconciliation wins.
        {JournalRecord::Result{1, skipped(SkipReason::missing), at(13)}},
        {JournalRecord::Reconciled{1, skipped(SkipReason::stoppedAfterError), at(14)}},
        // Item 2: reconciled, then a result: the result wins, still reconciled.
        {JournalRecord::Reconciled{2, {ItemOutcome::Unknown{"lost"}}, at(15)}},
        {JournalRecord::Result{2, moved("file2"), at(16)}},
        started(plan(1), 17),
        {JournalRecord::Result{99, moved("stray"), at(18)}},
        {JournalRecord::RestoreIntent{0, at(19)}},
        {JournalRecord::RestoreResult{0, {RestoreOutcome::Unavailable{"first"}}, at(20)}},
        {JournalRecord::RestoreResult{0, {ItemRestored{RawPath("/home/u/Downloads/file0")}}, at(21)}},
        {JournalRecord::Problem{"Someone wrote this.", at(22)}},
        {JournalRecord::Finished{at(23), true, {other, SpaceObservation{150, 150, RawPath("/"), 140, 140}}}},
        {JournalRecord::Interrupted{at(24)}},
    });
    auto receipt = journal().receipt(job);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->id, job);
    EXPECT_EQ(receipt->plan, p) << "the first plan stays the job's plan";
    EXPECT_EQ(receipt->startedAt, at(10));
    EXPECT_EQ(receipt->finishedAt, at(23)) << "a finish before the interruption keeps its time";
    EXPECT_TRUE(receipt->wasInterrupted);
    EXPECT_TRUE(receipt->cancelled);
    // The second start record leaves a problem, while the result for item 99, which the plan of
    // four items does not have, is dropped without one.
    EXPECT_EQ(receipt->problems, (std::vector<std::string>{"The journal contains a second start record.",
                                                           "Someone wrote this."}));
    // The start gives the figures before and the finish those after, matched by mount: "/" goes
    // from 100 to 150 and from 90 to 140. The volume that appears only in the finish is left out,
    // since it has nothing to be compared with.
    EXPECT_EQ(receipt->space, (std::vector<SpaceObservation>{{100, 150, RawPath("/"), 90, 140}}));

    ASSERT_EQ(receipt->entries.size(), 4u);
    EXPECT_EQ(receipt->entries[0].outcome, moved("file0"));
    EXPECT_FALSE(receipt->entries[0].reconciled);
    // Both restore results are kept in order, and the restore intent adds no entry. The last
    // attempt succeeded, so the item no longer counts as being in the trash.
    EXPECT_EQ(receipt->entries[0].restores.size(), 2u);
    EXPECT_FALSE(receipt->entries[0].isInTrash());
    EXPECT_EQ(receipt->entries[1].outcome, skipped(SkipReason::stoppedAfterError));
    EXPECT_TRUE(receipt->entries[1].reconciled);
    EXPECT_EQ(receipt->entries[2].outcome, moved("file2"));
    EXPECT_TRUE(receipt->entries[2].reconciled);
    EXPECT_FALSE(receipt->entries[3].outcome) << "no line for it";
    EXPECT_EQ(receipt->entries[3].item, p.items[3]);
}

TEST_F(CleanupJournalTest, InterruptionAloneEndsTheJobAndUnmatchedMountsLoseTheirAfterFigures) {
    write({started(plan(1), 10, {SpaceObservation{5, 5, RawPath("/"), 4, 4}}),
           {JournalRecord::Interrupted{at(30)}},
           {JournalRecord::Finished{at(40), false, {SpaceObservation{9, 9, RawPath("/Volumes/X"), 8, 8}}}}});
    auto receipt = journal().receipt(job);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->finishedAt, at(40)) << "a later finish overrides";
    // The finish has no figure for "/", so the after values are empty. They do not fall back to
    // the 5 and 4 that the start record carried in those places.
    EXPECT_EQ(receipt->space,
              (std::vector<SpaceObservation>{{5, std::nullopt, RawPath("/"), 4, std::nullopt}}));

    Uuid interrupted = Uuid::random();
    write({started(plan(1), 10), {JournalRecord::Interrupted{at(30)}}}, interrupted);
    // Without a finish record the time of the interruption serves as the end.
    EXPECT_EQ(journal().receipt(interrupted)->finishedAt, at(30));
    EXPECT_TRUE(journal().receipt(interrupted)->wasInterrupted);
}

TEST_F(CleanupJournalTest, ReceiptsListTheLatestStartFirst) {
    Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    // The starts are written as 200, 300, 100, neither rising nor falling, so the order of writing
    // cannot pass for the sorted one.
    write({started(plan(0), 200)}, a);
    write({started(plan(0), 300)}, b);
    write({started(plan(0), 100)}, c);
    std::vector<Date> starts;
    for (const auto& receipt : journal().receipts())
        starts.push_back(receipt.startedAt);
    EXPECT_EQ(starts, (std::vector<Date>{at(300), at(200), at(100)}));
}

TEST_F(CleanupJournalTest, IntentsGiveEachItemsLastAnnouncedMove) {
    // Item 0 is announced twice and the later name replaces the earlier. Item 1 has an intent but
    // no result, as when the app stops during a move, and still has to be listed.
    write({started(plan(2), 1),
           {JournalRecord::Intent{0, RawPath("/t/files"), FileIdentity{1, 5}, "file0", at(2)}},
           {JournalRecord::Intent{0, RawPath("/t/files"), FileIdentity{1, 5}, "file0 10.00.00", at(3)}},
           {JournalRecord::Result{0, moved("file0 10.00.00"), at(4)}},
           {JournalRecord::Intent{1, RawPath("/u/files"), FileIdentity{2, 6}, "file1", at(5)}}});
    append(jobFile(), "{broken\n");
    // The map is built from the intent lines and passes over the damaged one. It tells where an
    // item may have gone even when no result was recorded.
    auto intents = journal().intents(job);
    EXPECT_EQ(intents, (std::map<std::int64_t, ItemMovedToTrash>{
                           {0, ItemMovedToTrash{RawPath("/t/files"), FileIdentity{1, 5}, "file0 10.00.00"}},
                           {1, ItemMovedToTrash{RawPath("/u/files"), FileIdentity{2, 6}, "file1"}},
                       }));
}

TEST_F(CleanupJournalTest, StandardJournalLivesInTheResolvedUserDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied into a string at once, because the pointer from getenv may become invalid when the
    // variable is changed below.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    tree.makeDirectory("home/real-local/share");
    // The journal refuses links in its path, so the standard folder has to be resolved beforehand.
    // Otherwise a user whose .local is a link could not clean up at all.
    tree.makeSymlink("home/.local", tree.path("home/real-local"));
    tree.makeDirectory("xdg-real");
    tree.makeSymlink("xdg", tree.path("xdg-real"));

    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(CleanupJournal::standard(RawPath(tree.path("home"))).directory,
              RawPath(tree.path("home/real-local/share/Brevanto/Cleanup")));
    ::setenv("XDG_DATA_HOME", tree.path("xdg/missing").c_str(), 1);
    // The last part of this folder does not exist yet. The link in the existing part is resolved
    // and the rest is kept: xdg/missing becomes xdg-real/missing.
    CleanupJournal standard = CleanupJournal::standard(RawPath(tree.path("home")));
    EXPECT_EQ(standard.directory, RawPath(tree.path("xdg-real/missing/Brevanto/Cleanup")));
    EXPECT_EQ(standard.minimumFreeBytes, 20'000'000);
    EXPECT_FALSE(standard.failAfterRecords);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative value is ignored, as the XDG rules ask, and the folder under the home is used
    // again.
    EXPECT_EQ(CleanupJournal::standard(RawPath(tree.path("home"))).directory,
              RawPath(tree.path("home/real-local/share/Brevanto/Cleanup")));

    // Puts the environment back for later tests in the same process. The checks above are all
    // EXPECTs, so a failing one does not skip this line.
    previous ? ::setenv("XDG_DATA_HOME", previous->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}
