/*
 * Runs CleanupExecutor against real files in a temporary folder and compares three witnesses of
 * each job: the returned receipt, the kinds of line in the job file, and what then lies at the old
 * place and in the Trash. A test writes files, has them planned, changes something, confirms and
 * runs. Faults and races come in through the fixture's shared `operations` object, whose callbacks
 * can refuse or alter a system call and whose log keeps their order, or through the executor's own
 * hooks. Those callbacks outlive a single run, so loops over cases must clear them. Tests that
 * need a second mount work in a private mount namespace and are skipped where that is not allowed.
 */
#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupJobFixture.h"
#include "ProcessHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/mount.h>
#include <unistd.h>

using namespace brevanto;
using test::contentsOf;
using test::entryExists;
using test::identityOf;
using test::namesIn;

namespace {

// The tests for an unusable Trash share this text and compare it whole, so a change of wording in
// the executor has to be made here as well.
const std::string noTrashText = "Its volume has no usable Trash; it was not moved and nothing was deleted.";

ItemOutcome skipped(SkipReason reason, std::string detail) {
    return ItemOutcome{ItemOutcome::Skipped{reason, std::move(detail)}};
}

ItemOutcome failed(int code, std::string detail) {
    return ItemOutcome{ItemOutcome::Failed{code, std::move(detail)}};
}

// Takes the wording from FSError instead of spelling it out, so the expected details follow it for
// codes such as EXDEV or EACCES.
std::string strerrorOf(int code) {
    return FSError{code}.text();
}

// Gives the same signer for whatever path it is asked about, so a test can make an ordinary folder
// count as part of the system without a signed file.
class SigningReader final : public CodeSignatureReading {
public:
    explicit SigningReader(CodeSigner signer)
        : signer_(signer) {}
    CodeSigningInfo signingInfo(const RawPath&) const override { return CodeSigningInfo{signer_, {}, {}}; }

private:
    CodeSigner signer_;
};

// The helpers build expected values from the temporary tree as it stands when they are called, so
// call them after the run they describe.
class CleanupExecutorTest : public test::CleanupJobTest {
protected:
    /// The info text written for an item trashed at the fixed time.
    std::string infoTextFor(const std::string& path) const {
        // The date is a literal that fits the fixture's fixed time; the same instant gives the
        // "22.13.20" in the alternative Trash names further down. Changing the fixed time means
        // changing both.
        return "[Trash Info]\nPath=" + percentEncoded(path) + "\nDeletionDate=2023-11-14T22:13:20\n";
    }
    // The expected outcome holds the identity of the Trash's files folder, read now. The folder
    // must exist by this point and must be the same one the job used.
    ItemOutcome movedAs(const std::string& name) const {
        FileIdentity files = identityOf(tree.path("trash/files"));
        return ItemOutcome{ItemMovedToTrash{RawPath(tree.path("trash/files")), files, name}};
    }
    // Gives nullopt when no entry has the id, so comparing the result with an expected outcome
    // fails the test instead of stopping it with an exception.
    std::optional<ItemOutcome> outcomeOf(const CleanupReceipt& receipt, std::int64_t id) const {
        for (const auto& entry : receipt.entries)
            if (entry.item.id == id)
                return entry.outcome;
        return std::nullopt;
    }
    /// `find`'s listing of the whole temporary folder: path, inode and size of each entry.
    std::string listing() const {
        // The inode is listed along with the path and size, so a file replaced by another of the
        // same name and length still makes two listings differ.
        auto listed = test::outputOf({"find", tree.root(), "-printf", "%p %i %s\n"});
        EXPECT_TRUE(listed);
        return listed.value_or("");
    }
};

// MARK: Refusals before the job

TEST_F(CleanupExecutorTest, RefusedJobsLeaveNoTrace) {
    tree.writeFile("BrevantoFixtures/root/keep.txt", "k");
    tree.writeFile("BrevantoFixtures/root/extra.txt", "k");
    tree.writeFile("BrevantoFixtures/root/Folder/kept.txt", "k");
    // The cases below address items by position: 0 is Folder, 1 is extra.txt and 2 is keep.txt.
    // Reordering these names would make them test something else.
    const CleanupPlan reviewed = plan({"Folder", "extra.txt", "keep.txt"});
    ASSERT_EQ(reviewed.items.size(), 3u);

    struct Case {
        const char* name;
        // Called with a fresh plan, a confirmation already made for it, and an executor. A change
        // that touches the plan alone therefore leaves a confirmation of the plan as it was
        // before.
        std::function<void(CleanupPlan&, CleanupConfirmation&, CleanupExecutor&)> change;
        CleanupError::Kind error;
    } cases[] = {
        {"safe mode",
         [](CleanupPlan&, CleanupConfirmation&, CleanupExecutor& e) { e.scope.isSafeMode = true; },
         CleanupError::Kind::safeMode},
        {"safe mode, empty plan",
         [&](CleanupPlan& p, CleanupConfirmation& c, CleanupExecutor& e) {
             // Without safe mode an empty plan runs and finishes, so this shows that safe mode is
             // refused even when there is nothing to move. The plan is confirmed again after it is
             // emptied, which rules out a mismatch as the cause.
             e.scope.isSafeMode = true;
             p.items.clear();
             c = confirm(p);
         },
         CleanupError::Kind::safeMode},
        {"another plan's confirmation",
         [&](CleanupPlan&, CleanupConfirmation& c, CleanupExecutor&) { c = confirm(plan({"extra.txt"})); },
         CleanupError::Kind::confirmationMismatch},
        {"a note changed after the review",
         [](CleanupPlan& p, CleanupConfirmation&, CleanupExecutor&) { p.items[1].notes.push_back("later"); },
         CleanupError::Kind::confirmationMismatch},
        {"an older policy",
         [&](CleanupPlan& p, CleanupConfirmation& c, CleanupExecutor&) {
             // Confirmed again after the change, so that the confirmation fits the plan and the
             // old version is what gets refused.
             p.policyVersion = 1;
             c = confirm(p);
         },
         CleanupError::Kind::stalePolicy},
        {"the kept copy is a deselected item",
         [&](CleanupPlan& p, CleanupConfirmation& c, CleanupExecutor&) {
             // extra.txt is said to be a duplicate of keep.txt, which is item 2 of the same plan.
             // Deselecting item 2 would leave keep.txt in place, yet the job is still refused: a
             // kept copy may not be an item of the plan, even one that stays.
             p.items[1].origin.value = CleanupOrigin::Duplicate{RawPath(item("keep.txt")), {}, {}, {}};
             c = confirm(p, {2});
         },
         CleanupError::Kind::confirmationMismatch},
        {"the kept copy lies in a folder of the plan",
         [&](CleanupPlan& p, CleanupConfirmation& c, CleanupExecutor&) {
             // The kept copy is no item itself, but it lies below item 0, Folder. Moving Folder
             // would take it along, so comparing the paths for equality would not be enough.
             p.items[1].origin.value = CleanupOrigin::Duplicate{RawPath(item("Folder/kept.txt")), {}, {}, {}};
             c = confirm(p);
         },
         CleanupError::Kind::confirmationMismatch},
    };
    // Taken once and compared after each case, so something left behind by one case also shows up
    // in the ones after it.
    const std::string before = listing();
    for (const auto& c : cases) {
        // Each case changes its own copy; otherwise the emptied plan or the old policy version
        // would carry over into the next case.
        CleanupPlan p = reviewed;
        CleanupConfirmation confirmation = confirm(p);
        CleanupExecutor e = executor();
        c.change(p, confirmation, e);
        ScanCancellation never;
        auto receipt = e.run(p, confirmation, never);
        ASSERT_FALSE(receipt) << c.name;
        EXPECT_EQ(receipt.error().kind, c.error) << c.name;
        EXPECT_EQ(listing(), before) << c.name << ": nothing is written, not even the journal folder";
    }

    // The lock held by another job: the folder exists then, but no job file.
    auto held = journal().lock();
    // `held` has to stay in scope until the run below has been refused.
    ASSERT_TRUE(held);
    ScanCancellation never;
    auto busy = executor().run(reviewed, confirm(reviewed), never);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error(), CleanupError::anotherJobRunning());
    EXPECT_TRUE(journal().jobIDs().empty());
    EXPECT_TRUE(entryExists(item("keep.txt")));
}

TEST_F(CleanupExecutorTest, AStartThatCannotBeRecordedReadablyMovesNothing) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    const CleanupPlan p = plan({"a.txt"});
    CleanupConfirmation confirmation = confirm(p);
    // A date that is not a number cannot be written in the journal's format. The job has to fail
    // on its very first record, before an item is touched, because a move without a readable start
    // could not be traced later.
    confirmation.confirmedAt = Date::fromSecondsSince1970(std::numeric_limits<double>::quiet_NaN());
    ScanCancellation never;
    auto receipt = executor().run(p, confirmation, never);
    ASSERT_FALSE(receipt);
    EXPECT_EQ(receipt.error(), CleanupError::journalWriteFailed("encoding failed"));
    EXPECT_EQ(contentsOf(item("a.txt")), "a");
    EXPECT_TRUE(namesIn(tree.path("trash/files")).empty());
    // The failed start must not leave a half-written job that is later read as a receipt.
    EXPECT_TRUE(journal().receipts().empty());
}

TEST_F(CleanupExecutorTest, SafeModeGivesItsTextAndChangesNothing) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.writeFile("BrevantoFixtures/root/Docs/b.pdf", "b");
    const CleanupPlan p = plan({"a.txt", "Docs"});
    CleanupExecutor e = executor();
    e.scope.isSafeMode = true;
    const std::string before = listing();
    // `execute` reports its error as a finished text in a field, while `run` gives a CleanupError
    // with a kind. This test covers the text a person gets to see.
    auto receipt = e.execute(p, confirm(p));
    ASSERT_FALSE(receipt);
    EXPECT_EQ(receipt.error().description,
              "Safe mode is on, so nothing was moved. Turn it off in Settings to allow cleanup.");
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(entryExists(tree.path("journal")));
}

// MARK: Jobs

TEST_F(CleanupExecutorTest, AnEmptyPlanStartsAndFinishes) {
    const CleanupPlan p = plan({});
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    ScanCancellation never;
    auto receipt = executor().run(p, confirm(p), never,
                                  [&](std::int64_t a, std::int64_t b) { calls.emplace_back(a, b); });
    ASSERT_TRUE(receipt) << receipt.error().description();
    EXPECT_EQ(lineKinds(receipt->id), (std::vector<std::string>{"started", "finished"}));
    // Progress begins with a call for zero items begun. With an empty plan that call is also the
    // last one, 0 of 0, so a caller must not divide by the count.
    EXPECT_EQ(calls, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
    EXPECT_TRUE(receipt->entries.empty());
    EXPECT_EQ(receipt->finishedAt, Date::fromSecondsSince1970(fixedTime));
}

TEST_F(CleanupExecutorTest, AStoppedJobRecordsItsUntriedItemsWithOneSync) {
    // However many items are left when the job is stopped, their lines reach the disk
    // with the closing line: a stop, and a quit waiting for it, take no longer for more.
    auto jobFileSyncs = [&](int items) {
        // `writeFile` returns the full path, while `plan` takes names relative to the fixture
        // root, so the prefix is cut off. The item count in each name keeps the two runs apart, as
        // in s3-0 and s40-0.
        std::vector<std::string> names;
        for (int i = 0; i < items; ++i)
            names.push_back(
                tree.writeFile("BrevantoFixtures/root/s" + std::to_string(items) + "-" + std::to_string(i),
                               "s")
                    .substr(tree.path("BrevantoFixtures/root/").size()));
        const CleanupPlan p = plan(names);
        ScanCancellation cancellation;
        operations.log.clear();
        // Cancelling once one item has begun lets that item finish and stops the rest: 2 of 3 stay
        // untried in the first run, 39 of 40 in the second.
        auto receipt = executor().run(p, confirm(p, {}), cancellation, [&](std::int64_t begun, std::int64_t) {
            if (begun == 1)
                cancellation.cancel();
        });
        if (!receipt) {
            ADD_FAILURE() << receipt.error().description();
            // The type has to match what `count_if` returns, as the lambda's return type is
            // deduced from both. A real count cannot be -1.
            return std::ptrdiff_t{-1};
        }
        EXPECT_TRUE(receipt->cancelled);
        EXPECT_EQ(receipt->movedCount(), 1);
        EXPECT_EQ(lineKinds(receipt->id).back(), "finished");
        // Counts syncs of the job file alone; those of the Trash's folders and of the information
        // file belong to the one move and are left out.
        return std::count_if(operations.log.begin(), operations.log.end(), [](const std::string& entry) {
            return entry.starts_with("fsync ") && entry.ends_with(".jsonl");
        });
    };
    // A sync for each untried item would make the second count 37 higher than the first, 39
    // against 2.
    const auto few = jobFileSyncs(3);
    EXPECT_EQ(jobFileSyncs(40), few);
}

TEST_F(CleanupExecutorTest, MovesEachItemWithItsInformationFileAndJournalsEveryStep) {
    tree.writeFile("BrevantoFixtures/root/Old/inner.txt", "inner");
    tree.writeFile("BrevantoFixtures/root/a b%.txt", "a");
    tree.writeFile("BrevantoFixtures/root/b.txt", "b");
    tree.writeFile("BrevantoFixtures/root/Docs/z.pdf", "z");
    const CleanupPlan p = plan({"Old", "a b%.txt", "b.txt", "Docs/z.pdf"});
    // Positions serve as item ids from here on, in the deselection of item 2 and in the expected
    // outcomes, so the order of the plan is checked first.
    ASSERT_EQ(p.items.size(), 4u);
    ASSERT_EQ(p.items[0].location.name(), "Old");
    ASSERT_EQ(p.items[3].location.name(), "z.pdf");
    // A folder's contents changing after the review does not keep it from the Trash.
    tree.writeFile("BrevantoFixtures/root/Old/inner.txt", "edited");
    // For a plain file a change like this counts as modified after the review and keeps it in
    // place, as the "appended to" case below shows. A folder is held to its identity, not to its
    // contents.
    tree.writeFile("BrevantoFixtures/root/Old/new.txt", "new");

    ScanCancellation cancellation;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    auto receipt =
        executor().run(p, confirm(p, {2}), cancellation, [&](std::int64_t begun, std::int64_t count) {
            calls.emplace_back(begun, count);
            // By now items 0 and 1 have been moved and item 2 was deselected, so the stop falls on
            // item 3 alone.
            if (begun == 3)
                cancellation.cancel();
        });
    ASSERT_TRUE(receipt) << receipt.error().description();

    // Progress still reaches 4 of 4 after the stop, because items that are skipped count as well.
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // The two moved items each have an intent followed by a result. The deselected and the stopped
    // item have a bare result, since an intent announces a move and none was tried for them.
    EXPECT_EQ(lineKinds(receipt->id), (std::vector<std::string>{"started", "intent", "result", "intent",
                                                                "result", "result", "result", "finished"}));
    EXPECT_EQ(outcomeOf(*receipt, 0), movedAs("Old"));
    EXPECT_EQ(outcomeOf(*receipt, 1), movedAs("a b%.txt"));
    EXPECT_EQ(outcomeOf(*receipt, 2), skipped(SkipReason::deselected, "Deselected in the review."));
    EXPECT_EQ(outcomeOf(*receipt, 3), skipped(SkipReason::cancelled, "Stopped before this item."));
    EXPECT_TRUE(receipt->cancelled);
    EXPECT_FALSE(receipt->wasInterrupted);

    EXPECT_EQ(contentsOf(trashed("Old/new.txt")), "new");
    EXPECT_EQ(contentsOf(trashed("a b%.txt")), "a");
    EXPECT_EQ(contentsOf(infoFile("Old")), infoTextFor(item("Old")));
    EXPECT_EQ(contentsOf(infoFile("a b%.txt")), infoTextFor(item("a b%.txt")));
    // The expected text above is built with `percentEncoded`, so a mistake there could pass
    // unnoticed. Here the encoding is spelled out: the space becomes %20, the percent sign %25,
    // and the slash stays.
    EXPECT_NE(contentsOf(infoFile("a b%.txt")).find("/a%20b%25.txt\n"), std::string::npos);
    EXPECT_EQ(namesIn(tree.path("trash/info")),
              (std::set<std::string>{"Old.trashinfo", "a b%.txt.trashinfo"}));
    EXPECT_TRUE(entryExists(item("b.txt")));
    EXPECT_TRUE(entryExists(item("Docs/z.pdf")));

    // The intent records what tells the object and its information file from later ones.
    auto records = journal().records(receipt->id).records;
    // Record 0 is the start, so record 1 is the intent of the first item, Old.
    const auto* intent = std::get_if<JournalRecord::Intent>(&records[1].value);
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->trashName, "Old");
    EXPECT_EQ(intent->trashInfo, infoTextFor(item("Old")));
    struct statx status {};
    // A rename keeps the inode, so the object in the Trash still has the birth time that was
    // recorded before the move.
    ASSERT_EQ(::statx(AT_FDCWD, trashed("Old").c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status), 0);
    // Some file systems keep no birth time. The kernel then leaves this bit out of the mask and
    // the field must not be read.
    if (status.stx_mask & STATX_BTIME) {
        ASSERT_TRUE(intent->birthTime);
        // Doubles near 1.7e9 seconds lie about 2.4e-7 apart, so nanoseconds cannot be compared
        // exactly; a microsecond leaves room for the rounding.
        EXPECT_NEAR(*intent->birthTime,
                    static_cast<double>(status.stx_btime.tv_sec) + status.stx_btime.tv_nsec / 1e9, 1e-6);
    }
}

TEST_F(CleanupExecutorTest, EachMoveIsAnnouncedReservedRenamedSyncedAndRecordedInThisOrder) {
    tree.writeFile("BrevantoFixtures/root/Docs/a.txt", "a");
    const CleanupPlan p = plan({"Docs/a.txt"});
    const std::string jobFolder = tree.path("journal");
    // Cleared after planning, so that the log holds the job's own calls and nothing from setting
    // it up.
    operations.log.clear();
    CleanupReceipt receipt = runJob(p);
    // The name of the job file depends on the receipt's id, which is known after the run; that is
    // why the log is filtered afterwards instead of while it grows.
    const std::string jobFile = jobFolder + "/" + CleanupJournal::fileName(receipt.id);
    std::vector<std::string> steps;
    for (const std::string& entry : operations.log)
        if (entry == "fsync " + jobFile || entry.starts_with("link ") || entry.starts_with("rename ") ||
            entry == "fsync " + tree.path("trash/info") || entry == "fsync " + tree.path("trash/files") ||
            entry == "fsync " + item("Docs"))
            steps.push_back(entry);
    // The intent is on disk before anything appears in the Trash, so a job cut off after the
    // rename can still be traced. The information file is linked and its folder synced before the
    // item arrives, so the item does not lie there undescribed. The result follows once both
    // folders the rename touched are synced; written earlier, it could claim a move that a power
    // loss undoes.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "fsync " + jobFile, // started
                         "fsync " + jobFile, // intent
                         "link a.txt.trashinfo", "fsync " + tree.path("trash/info"), "rename a.txt a.txt",
                         "fsync " + tree.path("trash/files"), "fsync " + item("Docs"),
                         "fsync " + jobFile, // result
                         "fsync " + jobFile, // finished
                     }));
}

// MARK: Checks before each move

TEST_F(CleanupExecutorTest, AnItemThatNoLongerPassesItsChecksStaysWhereItIs) {
    using Change =
        std::function<void(CleanupExecutorTest&, CleanupPlan&, CleanupExecutor&, const std::string&)>;
    // `change` runs after planning and before confirming, so each case gets past the checks on the
    // whole job and is stopped by the check on its item. `folder` makes the item a directory,
    // which the cases about applications need.
    struct Case {
        const char* name;
        bool folder;
        Change change;
        ItemOutcome outcome;
    } cases[] = {
        {"removed", false, [](auto&, auto&, auto&, const std::string& path) { ::unlink(path.c_str()); },
         skipped(SkipReason::missing, "It no longer exists.")},
        {"its folder removed", false,
         [](auto& t, auto&, auto&, const std::string& path) {
             ::unlink(path.c_str());
             ::rmdir(t.tree.path("BrevantoFixtures/root/" + std::string("its folder removed")).c_str());
         },
         skipped(SkipReason::missing, "A folder on the way no longer exists.")},
        {"its folder replaced", false,
         [](auto& t, auto&, auto&, const std::string& path) {
             std::string folder = t.item("its folder replaced");
             ::rename(folder.c_str(), (folder + ".old").c_str());
             // The old folder still exists under its new name, so the new one cannot have been
             // given its inode and the identities are sure to differ. `writeFile` takes a path
             // relative to the temporary folder, hence the cut.
             t.tree.writeFile(path.substr(t.tree.root().size() + 1), "same name, other folder");
         },
         skipped(SkipReason::parentChanged,
                 "A folder on the way (level 1) was replaced or moved since the review.")},
        {"replaced by a new file", false,
         [](auto& t, auto&, auto&, const std::string& path) {
             // Made before the old one goes, so that it cannot get the old inode.
             t.tree.writeFile(path.substr(t.tree.root().size() + 1) + ".new", "content");
             ::rename((path + ".new").c_str(), path.c_str());
         },
         skipped(SkipReason::identityChanged, "Another item now has this name; it was left alone.")},
        {"appended to", false,
         [](auto&, auto&, auto&, const std::string& path) { std::ofstream(path, std::ios::app) << "more"; },
         skipped(SkipReason::contentChanged, "It was modified after the review.")},
        {"recorded under another root", false,
         [](auto& t, CleanupPlan& p, auto&, const std::string&) {
             // Describes the very same file from one folder further up: "root" moves from the
             // recorded root into the components. The full path stays equal, so the refusal rests
             // on the recorded root.
             auto& location = p.items[0].location;
             location.components.insert(location.components.begin(), "root");
             location.root = RawPath(t.tree.path("BrevantoFixtures"));
         },
         skipped(SkipReason::outsideScope, "It is outside the folders Brevanto may change.")},
        {"the fixture unmarked", false,
         [](auto& t, auto&, auto&, const std::string&) { ::unlink(t.item(".brevanto-fixture").c_str()); },
         skipped(SkipReason::outsideScope, "The fixture root is not marked as a test fixture.")},
        {"folders on the way incomplete", false,
         [](auto&, CleanupPlan& p, auto&, const std::string&) { p.items[0].ancestors.pop_back(); },
         skipped(SkipReason::parentChanged, "The plan's record of the folders on the way is incomplete.")},
        {"protected since", false,
         [](auto&, auto&, CleanupExecutor& e, const std::string& path) {
             // The plan was made while the path was still allowed. The executor has to ask its own
             // policy again instead of relying on the one used for planning.
             e.policy = ProtectedPathPolicy({RawPath(path)});
         },
         skipped(SkipReason::protectedLocation, "It holds Brevanto's own records.")},
        {"made immutable", false,
         [](auto& t, auto&, auto&, const std::string&) {
             // The flag is faked because setting it on a real file takes a privilege that tests
             // normally lack. The mask bit is needed too: it says that the file system reports the
             // attribute at all.
             t.operations.adjustStatx = [](int, const std::string& asked, struct statx& out) {
                 if (asked == "item") {
                     out.stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
                     out.stx_attributes |= STATX_ATTR_IMMUTABLE;
                 }
             };
         },
         skipped(SkipReason::protectedFlags, "It is locked (immutable or append-only).")},
        {"unreadable", false,
         [](auto& t, auto&, auto&, const std::string&) {
             // Simulated, since file permissions would not stop a test run as root. An error code
             // returned here makes the call fail; nullopt lets it through. An item that cannot be
             // examined counts as failed, not as skipped.
             t.operations.statxError = [](const std::string& asked) {
                 return asked == "item" ? std::optional<int>(EACCES) : std::nullopt;
             };
         },
         failed(EACCES, "It cannot be read: " + strerrorOf(EACCES) + ".")},
        {"its application running", true,
         [](auto&, CleanupPlan& p, CleanupExecutor& e, const std::string& path) {
             // Two of the three listed processes count: 1 runs from inside the item and 2 is the
             // item itself. The path of 3 ends in "item2", so comparing by text prefix would
             // wrongly report 3.
             p.items[0].mustNotBeRunning = RawPath(path);
             // The item itself runs too (a bundle may be a program); a sibling that
             // shares its first bytes does not count.
             e.processes = std::make_shared<test::FixedProcessListing>(
                 ProcessSnapshot{{{1, RawPath(path).appending("bin").appending("tool")},
                                  {2, RawPath(path)},
                                  {3, RawPath(path + "2")}}});
         },
         skipped(SkipReason::running, "It is running (2 process(es)). Quit it and review again.")},
        {"its processes unlisted", true,
         [](auto&, CleanupPlan& p, CleanupExecutor& e, const std::string& path) {
             // Without a process list the item is treated as running; taking a missing list for an
             // empty one would let a running application go.
             p.items[0].mustNotBeRunning = RawPath(path);
             e.processes = std::make_shared<test::FixedProcessListing>(std::nullopt);
         },
         skipped(SkipReason::running, "It cannot be told whether it is running. Quit it and review again.")},
        {"part of the system", true,
         [](auto&, CleanupPlan& p, CleanupExecutor& e, const std::string& path) {
             p.items[0].mustNotBeRunning = RawPath(path);
             e.signatures = std::make_shared<SigningReader>(CodeSigner::applePlatform);
         },
         skipped(SkipReason::protectedLocation, "It is part of the operating system.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works in a folder named after it, such as "removed/item". The last name is the
        // same throughout because the faked `statx` answers recognise the item by it.
        const std::string relative = std::string(c.name) + "/item";
        tree.writeFile("BrevantoFixtures/root/" + relative + (c.folder ? "/inside" : ""), "content");
        CleanupPlan p = plan({relative});
        CleanupExecutor e = executor();
        // Has to come before `confirm` below: a plan changed after its confirmation would be
        // refused as a whole, and the check on the item would not be reached.
        c.change(*this, p, e, item(relative));
        ScanCancellation never;
        auto receipt = e.run(p, confirm(p), never);
        // These callbacks belong to the fixture, not to the executor. Left in place, they would
        // also hit the next case, whose item has the same name.
        operations.adjustStatx = nullptr;
        operations.statxError = nullptr;
        // One case deletes this marker. Without it the later items would be refused as outside the
        // scope, whatever their own case is about.
        tree.writeFile("BrevantoFixtures/root/.brevanto-fixture");
        ASSERT_TRUE(receipt) << receipt.error().description();
        EXPECT_EQ(outcomeOf(*receipt, 0), c.outcome);
        EXPECT_TRUE(namesIn(tree.path("trash/files")).empty());
        EXPECT_TRUE(namesIn(tree.path("trash/info")).empty());
    }
    // What was only looked at is where it was.
    EXPECT_EQ(contentsOf(item("appended to/item")), "contentmore");
    EXPECT_TRUE(entryExists(item("its application running/item/inside")));
}

TEST_F(CleanupExecutorTest, ATrashThatARenameCannotReachIsNotUsed) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.makeDirectory("real-trash");
    tree.makeSymlink("linked-trash", tree.path("real-trash"));
    const CleanupPlan p = plan({"a.txt"});
    // Runs the same plan against a given Trash. This can be repeated because each run is expected
    // to leave a.txt where it is; a refused job gives nullopt, which matches no expected outcome.
    auto outcome = [&](std::shared_ptr<const TrashLocating> locator) {
        ScanCancellation never;
        auto receipt = executor(std::move(locator)).run(p, confirm(p), never);
        return receipt ? outcomeOf(*receipt, 0) : std::nullopt;
    };
    EXPECT_EQ(outcome(std::make_shared<FixedTrashLocator>(RawPath(tree.path("linked-trash")))),
              skipped(SkipReason::trashUnavailable, noTrashText));

    // Another user's, as the kernel would say.
    const std::string files = tree.path("trash/files");
    // An empty name means that the open folder itself is being asked about, so its path comes from
    // the descriptor. One more than the real user id is enough to make the Trash someone else's.
    operations.adjustStatx = [&](int dirfd, const std::string& name, struct statx& out) {
        if (name.empty() && test::FakeFileOperations::pathOf(dirfd) == files)
            out.stx_uid += 1;
    };
    EXPECT_EQ(outcome(nullptr), skipped(SkipReason::trashUnavailable, noTrashText));
    operations.adjustStatx = nullptr;
    EXPECT_TRUE(entryExists(item("a.txt")));
    // The Trash's subfolder must not have been created through the link, even though the link was
    // then refused.
    EXPECT_FALSE(entryExists(tree.path("real-trash/files")));

    // Another mount: a file system of its own, and a bind mount, which shares the device
    // but not the mount, so a rename into it would fail.
    tree.makeDirectory("other");
    tree.makeDirectory("bound");
    // The steps report through a number instead of test assertions: 1 and 2 are mounts that
    // failed, 3 is a wrong outcome, 4 means that something was moved, and 0 is success. No number
    // at all means that the namespace could not be made.
    auto result = test::inPrivateMountNamespace([&]() -> int {
        if (::mount("tmpfs", tree.path("other").c_str(), "tmpfs", 0, "mode=0700") != 0)
            return 1;
        // Binds the Trash that is otherwise used, so the folder itself has no flaw; being reached
        // through another mount is what rules it out.
        if (::mount(tree.path("trash").c_str(), tree.path("bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return 2;
        for (const char* folder : {"other", "bound"}) {
            auto got = outcome(std::make_shared<FixedTrashLocator>(RawPath(tree.path(folder))));
            if (got != skipped(SkipReason::trashUnavailable, noTrashText))
                return 3;
        }
        return entryExists(item("a.txt")) && namesIn(tree.path("trash/files")).empty() ? 0 : 4;
    });
    if (!result)
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    EXPECT_EQ(*result, 0);
}

TEST_F(CleanupExecutorTest, AnItemOnAnotherMountGoesIntoThatMountsOwnTrashAndComesBack) {
    // A volume's own Trash carries the user id in its name; for user 1000 it is ".Trash-1000" at
    // the top of the mount.
    const std::string uid = std::to_string(::getuid());
    auto result = test::inPrivateMountNamespace([&]() -> int {
        // The fixture root is a file system of its own; the data folder is not on it.
        if (::mount("tmpfs", rootPath().bytes().c_str(), "tmpfs", 0, "mode=0755") != 0)
            return 1;
        // The new mount covers what the fixture had set up in this folder, its marker included.
        // Without a new marker the item would be outside the scope.
        tree.writeFile("BrevantoFixtures/root/.brevanto-fixture");
        tree.writeFile("BrevantoFixtures/root/Docs/a b.txt", "a");
        const CleanupPlan p = plan({"Docs/a b.txt"});
        ScanCancellation never;
        auto receipt = executor(std::make_shared<SystemTrashLocator>(RawPath(tree.path("data")),
                                                                     static_cast<std::uint32_t>(::getuid())))
                           .run(p, confirm(p), never);
        const std::string own = item(".Trash-" + uid);
        if (!receipt || !receipt->entries.at(0).isInTrash() || !entryExists(own + "/files/a b.txt"))
            return 2;
        // Its path is written relative to the top of its mount, as other volumes' Trashes do.
        if (contentsOf(own + "/info/a b.txt.trashinfo") !=
            "[Trash Info]\nPath=Docs/a%20b.txt\nDeletionDate=2023-11-14T22:13:20\n")
            return 3;
        // The user's main Trash lies on the other file system, where a rename cannot reach; it
        // must not even be created.
        if (entryExists(tree.path("data/Trash")))
            return 4;
        // The information file holds a path relative to the mount, yet the item has to return to
        // its full path. Afterwards neither it nor its information file may remain in the Trash.
        auto back = recovery().restore(receipt->id);
        if (!back || back->at(0) != RestoreOutcome{RestoreOutcome::Restored{RawPath(item("Docs/a b.txt"))}})
            return 5;
        return contentsOf(item("Docs/a b.txt")) == "a" && namesIn(own + "/files").empty() &&
                       namesIn(own + "/info").empty()
                   ? 0
                   : 6;
    });
    if (!result)
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    EXPECT_EQ(*result, 0);
}

TEST_F(CleanupExecutorTest, TheTrashOfAMovedDataFolderIsNeverMovedAndStaysListed) {
    // The last step asks a separate program whether it still lists the item, so the test needs
    // that program installed.
    if (!test::outputOf({"trash-list", "--version"}))
        GTEST_SKIP() << "trash-cli is not installed (scripts/install-deps)";
    const RawPath home(tree.path("home"));
    const std::string data = tree.path("home/data");
    tree.makeDirectory("home/data");
    const std::uint32_t uid = static_cast<std::uint32_t>(::getuid());
    ScanCancellation never;

    // An item trashed before, into the Trash of the data folder the user moved.
    tree.writeFile("BrevantoFixtures/root/earlier.txt", "earlier");
    const CleanupPlan earlier = plan({"earlier.txt"});
    auto first = executor(std::make_shared<SystemTrashLocator>(RawPath(data), uid, operations))
                     .run(earlier, confirm(earlier), never);
    ASSERT_TRUE(first) << first.error().description();
    ASSERT_EQ(first->movedCount(), 1);
    ASSERT_TRUE(entryExists(data + "/Trash/info/earlier.txt.trashinfo"));

    // Stands in for the environment, so the data folder of whoever runs the test has no influence.
    // Names other than XDG_DATA_HOME count as unset.
    const auto environment = [&](std::string_view name) -> std::optional<std::string> {
        return name == "XDG_DATA_HOME" ? std::optional<std::string>(data) : std::nullopt;
    };
    const MutationScope scope = MutationScope::user(home, false);
    const std::vector<RawPath> own = {RawPath(tree.path("journal"))};
    const ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(home, own, environment);
    const std::string managed = "The system manages it (Trash or backups).";
    const auto noMeasure = [](const std::vector<RawPath>&) { return std::map<RawPath, ItemMeasurement>{}; };
    // Asks for the folder that holds the information files. If it were moved, the item trashed
    // before would still lie in files, but nothing would say where it came from.
    const std::vector<CleanupRequest> requests = {CleanupRequest{
        RawPath(data + "/Trash/info"), CleanupOrigin{}, RiskLevel::reviewRequired, std::nullopt, {}}};
    const Date now = Date::fromSecondsSince1970(fixedTime);

    // Planned for this user: blocked.
    const CleanupPlan blocked = CleanupPlanner(scope, policy, noMeasure).makePlan("Test", requests, now);
    EXPECT_TRUE(blocked.items.empty());
    ASSERT_EQ(blocked.blocked.size(), 1u);
    EXPECT_EQ(blocked.blocked[0].reason, managed);

    // Planned by a policy that knew only the default folders, and run for this user: the
    // executor's own check leaves it where it is.
    const CleanupPlan unaware =
        CleanupPlanner(scope, ProtectedPathPolicy(own).withUserHome(home, {}, {}), noMeasure)
            .makePlan("Test", requests, now);
    // This planner was not told about the moved data folder, so it lets the request through. The
    // test depends on that: a request blocked here would not reach the executor's check.
    ASSERT_EQ(unaware.items.size(), 1u) << unaware.blocked.front().reason;
    // Built by hand because this job needs the scope and the policy of the made-up home, not those
    // of the fixture. Its policy knows the moved data folder, unlike the one the plan was made
    // with.
    CleanupExecutor forUser(scope, policy, journal(),
                            std::make_shared<SystemTrashLocator>(RawPath(data), uid, operations),
                            std::make_shared<test::FixedProcessListing>(), ApplicationRegistry::live());
    // Set separately, as the constructor does not take it. The executor keeps a pointer, so the
    // object has to outlive it; as a member of the fixture it does.
    forUser.operations = &operations;
    auto second = forUser.run(unaware, confirm(unaware), never);
    ASSERT_TRUE(second) << second.error().description();
    EXPECT_EQ(outcomeOf(*second, 0), skipped(SkipReason::protectedLocation, managed));
    EXPECT_EQ(namesIn(data + "/Trash/files"), std::set<std::string>{"earlier.txt"});

    // The desktop's tools still list what was trashed before.
    auto listed = test::outputOf({"trash-list"}, {"HOME=" + home.bytes(), "XDG_DATA_HOME=" + data,
                                                  "PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    ASSERT_TRUE(listed);
    // The space before the path and the line break after it make this match a whole path, not a
    // part of a longer one.
    EXPECT_NE(listed->find(" " + item("earlier.txt") + "\n"), std::string::npos) << *listed;
}

// MARK: Names in the Trash

TEST_F(CleanupExecutorTest, ATakenNameLeadsToTheNextCandidateAndNothingThereIsReplaced) {
    tree.writeFile("BrevantoFixtures/root/report.pdf", "mine");
    tree.writeFile("BrevantoFixtures/root/x.txt", "x");
    tree.writeFile("BrevantoFixtures/root/full.txt", "f");
    // The names are taken in three ways: report.pdf by an item without an information file, x.txt
    // by an information file without an item, and full.txt by items under each candidate name that
    // `trashNames` gives for the fixed time.
    tree.writeFile("trash/files/report.pdf", "theirs");
    tree.writeFile("trash/info/x.txt.trashinfo", "an information file without its item");
    for (const std::string& name :
         CleanupExecutor::trashNames("full.txt", Date::fromSecondsSince1970(fixedTime)))
        tree.writeFile("trash/files/" + name, "taken");
    const CleanupPlan p = plan({"full.txt", "report.pdf", "x.txt"});
    CleanupReceipt receipt = runJob(p);

    EXPECT_EQ(outcomeOf(receipt, 0), failed(EEXIST, "No free name was found in the Trash."));
    // The second candidate puts the time of the job between the name and the extension, so the
    // file still opens as a PDF.
    EXPECT_EQ(outcomeOf(receipt, 1), movedAs("report 22.13.20.pdf"));
    EXPECT_EQ(outcomeOf(receipt, 2), movedAs("x 22.13.20.txt"));
    EXPECT_EQ(contentsOf(trashed("report.pdf")), "theirs");
    EXPECT_EQ(contentsOf(trashed("report 22.13.20.pdf")), "mine");
    EXPECT_EQ(contentsOf(tree.path("trash/info/x.txt.trashinfo")), "an information file without its item");
    EXPECT_TRUE(entryExists(infoFile("x 22.13.20.txt")));
    EXPECT_EQ(contentsOf(item("full.txt")), "f");
    EXPECT_EQ(namesIn(tree.path("trash/info")),
              (std::set<std::string>{"report 22.13.20.pdf.trashinfo", "x 22.13.20.txt.trashinfo",
                                     "x.txt.trashinfo"}));
    // One intent per name tried: the taken information file's name was announced too.
    EXPECT_EQ(lineKinds(receipt.id), (std::vector<std::string>{"started", "result", "intent", "result",
                                                               "intent", "intent", "result", "finished"}));
}

// MARK: Hooks and races

TEST_F(CleanupExecutorTest, AFailingHookStopsTheJobAfterTheItemsIntent) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.writeFile("BrevantoFixtures/root/b.txt", "b");
    tree.writeFile("BrevantoFixtures/root/c.txt", "c");
    const CleanupPlan p = plan({"a.txt", "b.txt", "c.txt"});
    CleanupExecutor e = executor();
    int calls = 0;
    e.hooks.beforeMove = [&](const CleanupItem&) -> std::expected<void, CleanupError> {
        // The first call lets a.txt go; the second fails for b.txt, so c.txt is not reached.
        if (++calls == 2)
            return std::unexpected(CleanupError::journalWriteFailed("hook"));
        return {};
    };
    ScanCancellation never;
    auto receipt = e.run(p, confirm(p), never);
    // An error in a hook ends the whole job without a receipt, although a.txt has already been
    // moved. What happened has to be read from the journal.
    ASSERT_FALSE(receipt);
    EXPECT_EQ(receipt.error(), CleanupError::journalWriteFailed("hook"));
    std::vector<Uuid> jobs = journal().jobIDs();
    ASSERT_EQ(jobs.size(), 1u);
    // The last line is the intent for b.txt, with neither a result nor a closing line after it:
    // the picture of an interrupted job.
    EXPECT_EQ(lineKinds(jobs[0]), (std::vector<std::string>{"started", "intent", "result", "intent"}));
    EXPECT_EQ(namesIn(tree.path("trash/files")), (std::set<std::string>{"a.txt"}));
    EXPECT_EQ(namesIn(tree.path("trash/info")), (std::set<std::string>{"a.txt.trashinfo"}));
    EXPECT_TRUE(entryExists(item("b.txt")));
    EXPECT_TRUE(entryExists(item("c.txt")));
}

TEST_F(CleanupExecutorTest, AFolderOnTheWaySwappedBeforeTheTreeCheckDoesNotLetAProtectedTreeGo) {
    tree.writeFile("BrevantoFixtures/root/dir/picked/notes.txt", "n");
    const CleanupPlan p = plan({"dir/picked"});
    // Since the review the folder came to hold something protected.
    tree.writeFile("BrevantoFixtures/root/dir/picked/login.keychain-db", "keys");
    // After the walk has opened the folders on the way, the folder that holds the item
    // is moved aside and a clean one of the same name is put in its place.
    const std::string picked = item("dir/picked");
    bool swapped = false;
    // Runs just before a folder is opened; nullopt lets the real call go ahead. It waits for the
    // item itself, by which time the folders above it are already open.
    operations.beforeOpenat2 = [&](const std::string& path) -> std::optional<int> {
        if (path == picked && !swapped) {
            swapped = true;
            // A folder that is already open is still the same folder after a rename. A check that
            // goes on from it sees dir.real and the protected file; one that starts again from the
            // path would see clean.txt and let the item go.
            EXPECT_EQ(::rename(item("dir").c_str(), item("dir.real").c_str()), 0);
            tree.writeFile("BrevantoFixtures/root/dir/picked/clean.txt", "c");
        }
        return std::nullopt;
    };
    CleanupReceipt receipt = runJob(p);
    operations.beforeOpenat2 = nullptr;
    // The protected file would be found without any swap as well, so the outcome alone does not
    // prove that the race took place.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(outcomeOf(receipt, 0),
              skipped(SkipReason::protectedLocation, "This folder contains protected or unverified data."));
    EXPECT_EQ(contentsOf(item("dir.real/picked/login.keychain-db")), "keys");
    EXPECT_TRUE(namesIn(tree.path("trash/files")).empty());
}

TEST_F(CleanupExecutorTest, AnObjectSwappedInDuringTheMoveIsPutBack) {
    struct Case {
        const char* name;
        bool after;         // swapped in the Trash after the rename, else at its place before it
        bool nameTakenBack; // its old name taken again, so the other object cannot go back
    } cases[] = {{"before", false, false}, {"after", true, false}, {"blocked", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string relative = std::string(c.name) + ".txt";
        const std::string path = item(relative);
        tree.writeFile("BrevantoFixtures/root/" + relative, "reviewed");
        const CleanupPlan p = plan({relative});
        CleanupExecutor e = executor();
        // Renames the reviewed file out of the way instead of deleting it, so its inode stays in
        // use and the new file cannot be given the same one.
        auto swap = [&](const std::string& at) {
            EXPECT_EQ(::rename(at.c_str(), tree.path(relative + ".stash").c_str()), 0);
            tree.writeFile(at.substr(tree.root().size() + 1), "other");
            // By now the rename has freed the old name. Taking it again blocks the way back, as
            // putting an item back must not replace what is there.
            if (c.nameTakenBack)
                tree.writeFile("BrevantoFixtures/root/" + relative, "third");
        };
        (c.after ? e.hooks.afterMove
                 : e.hooks.beforeMove) = [&](const CleanupItem&) -> std::expected<void, CleanupError> {
            // In the "before" case the other file is at the item's place when the rename runs, so
            // it is the one that lands in the Trash. In the other two it takes the place of the
            // item already there.
            swap(c.after ? trashed(relative) : path);
            return {};
        };
        ScanCancellation never;
        auto receipt = e.run(p, confirm(p), never);
        ASSERT_TRUE(receipt);
        // The reviewed file must come through unharmed in each case, even though the executor has
        // lost track of it.
        EXPECT_EQ(contentsOf(tree.path(relative + ".stash")), "reviewed");
        if (c.nameTakenBack) {
            EXPECT_EQ(
                outcomeOf(*receipt, 0),
                failed(EIO, "It was replaced during the move and the other item could not be put back; it is "
                            "in the Trash as " +
                                relative + "."));
            // Three files are now in play, and none may be lost: the reviewed one in the stash,
            // "other" in the Trash and "third" at the old name.
            EXPECT_EQ(contentsOf(trashed(relative)), "other");
            EXPECT_EQ(contentsOf(path), "third");
            EXPECT_TRUE(entryExists(infoFile(relative))) << "it describes what is in the Trash";
        } else {
            EXPECT_EQ(outcomeOf(*receipt, 0),
                      skipped(SkipReason::changedDuringMove,
                              "It was replaced during the move; the other item was put back."));
            EXPECT_EQ(contentsOf(path), "other");
            EXPECT_FALSE(entryExists(trashed(relative)));
            // Once the other file is back, an information file left behind would describe
            // something the Trash does not hold.
            EXPECT_FALSE(entryExists(infoFile(relative)));
        }
    }
}

// MARK: Refused renames

TEST_F(CleanupExecutorTest, ARenameTheFileSystemRefusesIsNeverReplacedByAnotherWayOfMoving) {
    // Starts with the closing bracket because it is appended to the system's error text, which the
    // expected details put in brackets.
    const std::string linuxNotAllowed = "); it may need administrator rights.";
    struct Case {
        const char* call; // the call that fails
        int error;
        std::string detail;
    } cases[] = {
        {"renameat2", EXDEV, "It could not be moved: " + strerrorOf(EXDEV) + "."},
        {"renameat2", ENOSPC, "It could not be moved: " + strerrorOf(ENOSPC) + "."},
        {"renameat2", EINVAL, "It could not be moved: " + strerrorOf(EINVAL) + "."},
        {"renameat2", EACCES, "The system did not allow moving it (" + strerrorOf(EACCES) + linuxNotAllowed},
        {"renameat2", EPERM, "The system did not allow moving it (" + strerrorOf(EPERM) + linuxNotAllowed},
        {"linkat", EXDEV, "It could not be moved: " + strerrorOf(EXDEV) + "."},
        {"linkat", ENOSPC, "It could not be moved: " + strerrorOf(ENOSPC) + "."},
        {"fsync", EIO, "It could not be moved: " + strerrorOf(EIO) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + strerrorOf(c.error));
        // The position in the table gives each case its own file, from "item 0.txt" on. The faked
        // calls below recognise the file by the prefix "item ".
        const std::string relative = "item " + std::to_string(&c - cases) + ".txt";
        tree.writeFile("BrevantoFixtures/root/" + relative, "keep me");
        const CleanupPlan p = plan({relative});
        int renames = 0;
        operations.beforeCall = [&](std::string_view call, const std::string& name) -> std::optional<int> {
            // Counts before the filter below, so a second rename would be noticed whatever name it
            // was tried with.
            renames += call == "renameat2";
            if (call != c.call)
                return std::nullopt;
            // The item's own name, or its information file's while it has no name yet.
            bool target = call == "fsync" ? name.ends_with(" (deleted)") : name.starts_with("item ");
            // An open file without a name shows up with " (deleted)" after its path, which marks
            // the information file before it is linked. The journal's files have names, so their
            // syncs go through and the job can still record the failure.
            return target ? std::optional<int>(c.error) : std::nullopt;
        };
        operations.log.clear();
        CleanupReceipt receipt = runJob(p);
        operations.beforeCall = nullptr;
        EXPECT_EQ(outcomeOf(receipt, 0), failed(c.error, c.detail));
        // The information file is synced and linked before the item is renamed, so a failure in
        // either of those steps means that no rename is tried at all.
        EXPECT_EQ(renames, std::string_view(c.call) == "renameat2" ? 1 : 0) << "one rename, nothing instead";
        EXPECT_EQ(contentsOf(item(relative)), "keep me");
        EXPECT_TRUE(namesIn(tree.path("trash/files")).empty());
        // In the rename cases the information file already had its name in the Trash when the move
        // failed, so it has to be removed again.
        EXPECT_TRUE(namesIn(tree.path("trash/info")).empty());
        for (const std::string& entry : operations.log) {
            // A hard link to the item or a newly created file would be the start of a copy. What
            // may be linked is an information file, and what may be created is the job file and
            // the lock.
            EXPECT_FALSE(entry.starts_with("link ") && !entry.ends_with(".trashinfo")) << entry;
            EXPECT_FALSE(entry.starts_with("create ") && !entry.ends_with(".jsonl") &&
                         entry != "create cleanup.lock")
                << entry;
        }
    }
}

// MARK: Space

TEST_F(CleanupExecutorTest, SpaceIsReadOncePerMount) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.writeFile("BrevantoFixtures/root/b.txt", "b");
    const CleanupPlan p = plan({"a.txt", "b.txt"});
    std::vector<SpaceObservation> space = CleanupExecutor::observeSpace(p.items);
    // Both items lie on the same mount, so they share one observation; counting them separately
    // would report the same free space twice.
    ASSERT_EQ(space.size(), 1u);
    EXPECT_TRUE(space[0].mountPath.isPrefix(rootPath()));
    // No job runs between the readings, so the values before and after have to be equal.
    EXPECT_EQ(space[0].freeBefore, space[0].freeAfter);
    EXPECT_EQ(space[0].availableBefore, space[0].availableAfter);
    EXPECT_GT(space[0].availableBefore.value_or(0), 0);

    CleanupPlan elsewhere = p;
    // The root of the second item does not exist, so its mount cannot be found. The first item
    // must still get its observation, and the call must not fail as a whole.
    elsewhere.items[1].location.root = RawPath(tree.path("missing"));
    EXPECT_EQ(CleanupExecutor::observeSpace(elsewhere.items).size(), 1u) << "an unreadable root is left out";
}

} // namespace
