/*
 * Exercises undoing a cleanup job and settling one that stopped midway, against real files and a
 * real journal in a temporary tree. A typical test plans items, moves them to the Trash with the
 * executor, disturbs the files, the Trash or the journal, then calls recovery and compares both
 * the returned outcomes and what is on disk. The journal is the state shared by these steps: an
 * intent line announces a move and a later line gives its result, so an intent without a result is
 * what reconciliation has to settle. The killed-job tests repeat this for every durable step by
 * running the work in a forked child, and need reconciliation to run before the final restore. The
 * last test checks the same results against the desktop's own Trash tools, and skips itself where
 * those are not installed.
 */
#include "CleanupEngine/CleanupRecovery.h"
#include "CleanupJobFixture.h"
#include "ProcessHelpers.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevanto;
using test::contentsOf;
using test::entryExists;
using test::identityOf;
using test::namesIn;

namespace {

// These texts are compared as part of whole outcomes, so a change of wording in the recovery code
// has to be made here as well. This one is also used in the case table to tell items that count as
// gone from those that will be tried again.
const std::string notInTrash = "It is no longer in the Trash (the Trash was emptied or it was moved).";
const std::string changedInTrash = "It changed since it was moved, so it was left in the Trash.";
const std::string infoChanged =
    "Its information file in the Trash changed since it was moved, so it was left in the Trash.";
const std::string trashGone = "Its Trash folder is no longer available (the volume may be disconnected).";
const std::string folderGone = "Its original folder no longer exists or is now a link; use the file manager.";
const std::string stillInPlace = "The job stopped before moving it; it is still in place.";
const std::string neither = "The job stopped while moving it, and it is neither in place nor in the Trash.";

// Builds the complete expected outcome, so a comparison checks the kind of result and its path
// together. An item that came back under a numbered name does not equal this even if the path
// matched; that needs restoredAs.
RestoreOutcome restored(const std::string& path) {
    return RestoreOutcome{RestoreOutcome::Restored{RawPath(path)}};
}
RestoreOutcome restoredAs(const std::string& path) {
    return RestoreOutcome{RestoreOutcome::RestoredAs{RawPath(path)}};
}
RestoreOutcome unavailable(const std::string& detail) {
    return RestoreOutcome{RestoreOutcome::Unavailable{detail}};
}

// Adds lookups by item name and a way to falsify what the file system reports about a Trash entry.
// Ids depend on the plan, so tests with several items look them up by name rather than assume
// their order.
class CleanupRecoveryTest : public test::CleanupJobTest {
public:
    /// The job's entry of the item with this name.
    static const CleanupReceipt::Entry& entryOf(const CleanupReceipt& receipt, std::string_view name) {
        // Matches the last path component only and takes the first hit, so items of one job need
        // distinct names even when they lie in different folders. The result refers into the
        // receipt passed in, which must outlive it.
        for (const auto& entry : receipt.entries)
            if (entry.item.location.name() == name)
                return entry;
        // Throwing ends the test as failed at once, instead of letting it go on with the wrong
        // entry.
        throw std::runtime_error("no such item");
    }
    static std::int64_t idOf(const CleanupReceipt& receipt, std::string_view name) {
        return entryOf(receipt, name).item.id;
    }
    // A job without a receipt gives an empty one here, so entryOf throws for it, while indexing
    // its entries directly needs a job known to have some.
    CleanupReceipt receiptOf(const Uuid& job) { return journal().receipt(job).value_or(CleanupReceipt{}); }
    // Comparing this before and after a call shows whether the call wrote to the journal, which
    // the outcomes alone do not reveal.
    std::size_t lineCount(const Uuid& job) { return lineKinds(job).size(); }

    /// Makes the entry `name` of the Trash read as having `inode` (and, when given, that
    /// birth time), as a later object that got the inode of an earlier one would.
    void forgeTrashEntry(std::string_view name, std::uint64_t inode, std::optional<double> birth = {}) {
        // The hook outlives this call, so it needs its own copy of the name; the string_view may
        // point to text that is gone by then.
        std::string forged(name);
        // Matches on the name alone and ignores the directory, so an entry of the same name
        // elsewhere is falsified too. The hook stays active until adjustStatx is reset, which the
        // caller has to do before it looks at other results.
        operations.adjustStatx = [forged, inode, birth](int, const std::string& asked, struct statx& out) {
            if (asked != forged)
                return;
            out.stx_ino = inode;
            // Without a birth time the real one is left as it is, so the inode is the only forged
            // field.
            if (birth) {
                out.stx_btime.tv_sec = static_cast<std::int64_t>(*birth);
                out.stx_btime.tv_nsec = 0;
                // The mask bit marks the birth time as supplied. Setting it makes the forged time
                // count even on a file system that reports none.
                out.stx_mask |= STATX_BTIME;
            }
        };
    }
    /// The job whose plan this is.
    Uuid jobOf(const CleanupPlan& plan) {
        // A run that is stopped returns an error and no job id, so the job has to be found through
        // the plan its receipt names. With no match the result is a default Uuid.
        for (const Uuid& id : journal().jobIDs())
            if (auto receipt = journal().receipt(id); receipt && receipt->plan.id == plan.id)
                return id;
        return Uuid{};
    }
};

// MARK: Names

TEST(RestoreNames, TheOwnNameThenNumberedRestoredVariantsThatFit) {
    auto names = CleanupRecovery::restoreNames("report.pdf");
    // The own name plus twenty variants: the first has no number and the others count from 2 to
    // 20.
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names[0], "report.pdf");
    EXPECT_EQ(names[1], "report (restored).pdf");
    EXPECT_EQ(names[2], "report (restored 2).pdf");
    EXPECT_EQ(names[20], "report (restored 20).pdf");
    // A leading dot does not start an extension here, so the suffix goes at the very end of the
    // name.
    EXPECT_EQ(CleanupRecovery::restoreNames(".profile")[1], ".profile (restored)");
    EXPECT_EQ(CleanupRecovery::restoreNames(".profile")[2], ".profile (restored 2)");
    // Too long for a variant: only the own name.
    EXPECT_EQ(CleanupRecovery::restoreNames(std::string(250, 'n')),
              std::vector<std::string>{std::string(250, 'n')});
    // Some variants fit, the longer ones are left out.
    auto mixed = CleanupRecovery::restoreNames(std::string(238, 'n') + ".txt");
    // The limit is 255 bytes. 238 letters, 13 for " (restored 9)" and 4 for ".txt" make exactly
    // 255, and number 10 would need 256. That leaves the own name, the unnumbered variant and
    // numbers 2 to 9, ten in all.
    EXPECT_EQ(mixed.size(), 10u);
    EXPECT_EQ(mixed.back(), std::string(238, 'n') + " (restored 9).txt"); // 255 bytes
}

// MARK: Restore

TEST_F(CleanupRecoveryTest, ItemsComeBackUnderTheirNameOrARestoredOneAndTheirInformationFileGoes) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.writeFile("BrevantoFixtures/root/Docs/report.pdf", "mine");
    tree.writeFile("BrevantoFixtures/root/Folder/inner.txt", "inner");
    tree.writeFile("BrevantoFixtures/root/t.txt", "t");
    const CleanupReceipt job = runJob(plan({"Folder", "a.txt", "t.txt", "Docs/report.pdf"}));
    ASSERT_EQ(job.movedCount(), 4);

    // One item, named.
    auto first = recovery().restore(job.id, std::set<std::int64_t>{idOf(job, "a.txt")});
    ASSERT_TRUE(first) << first.error().description();
    EXPECT_EQ(*first,
              (std::map<std::int64_t, RestoreOutcome>{{idOf(job, "a.txt"), restored(item("a.txt"))}}));
    EXPECT_EQ(contentsOf(item("a.txt")), "a");
    EXPECT_FALSE(entryExists(trashed("a.txt")));
    EXPECT_FALSE(entryExists(infoFile("a.txt")));

    // Its own name taken: the first free restored name; every name taken: it stays.
    tree.writeFile("BrevantoFixtures/root/Docs/report.pdf", "new");
    // Occupies all 21 candidates, the own name included, so no place is left for t.txt. The
    // expected result is then a failure with EEXIST, with the item and its information file
    // untouched in the Trash.
    for (const std::string& name : CleanupRecovery::restoreNames("t.txt"))
        tree.writeFile("BrevantoFixtures/root/" + name, "taken");
    // Without a set, each item still in the Trash is tried. One failure does not stop the others,
    // and a.txt is missing from the map because it is already back.
    auto rest = recovery().restore(job.id);
    ASSERT_TRUE(rest) << rest.error().description();
    EXPECT_EQ(*rest,
              (std::map<std::int64_t, RestoreOutcome>{
                  {idOf(job, "Folder"), restored(item("Folder"))},
                  {idOf(job, "t.txt"), RestoreOutcome{RestoreOutcome::Failed{
                                           EEXIST, "The original name and every alternative are taken."}}},
                  {idOf(job, "report.pdf"), restoredAs(item("Docs/report (restored).pdf"))},
              }));
    EXPECT_EQ(contentsOf(item("Folder/inner.txt")), "inner");
    EXPECT_EQ(contentsOf(item("Docs/report.pdf")), "new");
    EXPECT_EQ(contentsOf(item("Docs/report (restored).pdf")), "mine");
    EXPECT_EQ(namesIn(tree.path("trash/files")), (std::set<std::string>{"t.txt"}));
    EXPECT_EQ(namesIn(tree.path("trash/info")), (std::set<std::string>{"t.txt.trashinfo"}));

    // Restored items are not tried again; the one still in the Trash is; an empty set tries none.
    const std::size_t lines = lineCount(job.id);
    // An empty set is not the same as no set: it selects nothing, so the map is empty and the
    // journal gets no line.
    auto again = recovery().restore(job.id, std::set<std::int64_t>{});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(lineCount(job.id), lines);
    ::unlink(item("t.txt").c_str());
    auto last = recovery().restore(job.id);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (std::map<std::int64_t, RestoreOutcome>{{idOf(job, "t.txt"), restored(item("t.txt"))}}));
    // One attempt costs two lines, the intent before the move back and the outcome after it.
    EXPECT_EQ(lineCount(job.id), lines + 2);

    const CleanupReceipt after = receiptOf(job.id);
    // The failed attempt is kept beside the later successful one, and it is the last one that
    // decides where the item is.
    EXPECT_EQ(entryOf(after, "t.txt").restores.size(), 2u);
    for (const auto& entry : after.entries)
        EXPECT_FALSE(entry.isInTrash()) << entry.item.location.name();
}

TEST_F(CleanupRecoveryTest, OnlyTheMovedObjectComesBackAndNeverPastAnotherInformationFile) {
    // writeFile takes paths relative to the tree's root while infoFile gives a full one; the extra
    // character dropped is the slash after the root.
    const auto infoOf = [](auto& t, const char* name) {
        return t.infoFile(name).substr(t.tree.root().size() + 1);
    };
    // Well formed but describing another path, so it differs from the job's file by content and
    // not by being malformed.
    const std::string foreignInfo = "[Trash Info]\nPath=/elsewhere\nDeletionDate=2024-01-01T00:00:00\n";
    struct Case {
        const char* name;
        // Runs between the move to the Trash and the restore, with the job's entry at hand for
        // cases that need the recorded identity.
        std::function<void(CleanupRecoveryTest&, const CleanupReceipt::Entry&)> change;
        std::optional<std::string> unavailableDetail; // absent: it comes back
    } cases[] = {
        {"deleted from the Trash",
         [](auto& t, auto&) {
             ::unlink(t.trashed("deleted from the Trash").c_str());
             ::unlink(t.infoFile("deleted from the Trash").c_str());
         },
         notInTrash},
        // Its information file then describes nothing: it goes, as the desktop would
        // otherwise list an item that is not there; another program's stays.
        {"deleted from the Trash, its information file left",
         [](auto& t, auto&) {
             ::unlink(t.trashed("deleted from the Trash, its information file left").c_str());
         },
         notInTrash},
        {"deleted from the Trash, another information file under its name",
         [&](auto& t, auto&) {
             ::unlink(t.trashed("deleted from the Trash, another information file under its name").c_str());
             t.tree.writeFile(infoOf(t, "deleted from the Trash, another information file under its name"),
                              foreignInfo);
         },
         notInTrash},
        // Still under its name in the Trash but no longer what was moved: left there,
        // and said so, beside a status that reads "in the Trash".
        {"edited in the Trash",
         [](auto& t, auto&) {
             t.tree.writeFile(t.trashed("edited in the Trash").substr(t.tree.root().size() + 1), "edited");
         },
         changedInTrash},
        {"replaced in the Trash",
         [](auto& t, auto&) {
             // Renaming a different file over the trashed one keeps the name and the job's
             // information file but changes the object, so neither a name check nor an information
             // file check would notice.
             const std::string at = t.trashed("replaced in the Trash");
             t.tree.writeFile("other", "other");
             ::rename(t.tree.path("other").c_str(), at.c_str());
         },
         changedInTrash},
        {"its inode given to a later file",
         [&](auto& t, const auto& entry) {
             // Emptied, and another object of that name trashed with its own information file.
             const std::string at = t.trashed("its inode given to a later file");
             ::unlink(at.c_str());
             t.tree.writeFile(at.substr(t.tree.root().size() + 1), "a later file");
             t.tree.writeFile(infoOf(t, "its inode given to a later file"), foreignInfo);
             // With the recorded inode forged, the inode check alone would accept this file. Both
             // the object and its information file differ from what was moved, and the expected
             // message is the one about the item, so that difference is reported first.
             t.forgeTrashEntry("its inode given to a later file", entry.item.expected.identity.inode);
         },
         changedInTrash},
        // The object is what was moved, but the information file beside it is not the one
        // the job wrote: said so, not that the item changed.
        {"a later file alike but for its information file",
         [&](auto& t, const auto& entry) {
             t.tree.writeFile(infoOf(t, "a later file alike but for its information file"), foreignInfo);
             // The object was never replaced here, so this is the inode it was moved with and the
             // information file beside it is the only difference left.
             t.forgeTrashEntry("a later file alike but for its information file",
                               entry.item.expected.identity.inode);
         },
         infoChanged},
        {"another information file under that name",
         [&](auto& t, auto&) {
             t.tree.writeFile(infoOf(t, "another information file under that name"), foreignInfo);
         },
         infoChanged},
        {"a later file alike but for its birth",
         [](auto& t, const auto& entry) {
             // Everything but the birth time agrees with the record, and the job's information
             // file is still there. This case fails if the birth time is dropped from the
             // comparison.
             t.forgeTrashEntry("a later file alike but for its birth", entry.item.expected.identity.inode,
                               1'800'000'000.0);
         },
         changedInTrash},
        // Removed by hand or by a tool: the object alone still tells it, and nothing else
        // could put it back.
        {"its information file removed",
         [](auto& t, auto&) { ::unlink(t.infoFile("its information file removed").c_str()); }, std::nullopt},
        {"its information folder removed",
         [](auto& t, auto&) { ::rename(t.tree.path("trash/info").c_str(), t.tree.path("info.old").c_str()); },
         std::nullopt},
        {"its Trash folder gone",
         [](auto& t, auto&) {
             ::rename(t.tree.path("trash/files").c_str(), t.tree.path("trash/files.old").c_str());
             // An empty folder now stands at the old path. The path exists, but it is not the
             // folder the item was moved into, so the answer must be that the Trash folder is
             // unavailable and not that the item was deleted; the latter would stop further
             // attempts.
             t.tree.makeDirectory("trash/files");
         },
         trashGone},
        {"its folder gone", [](auto& t, auto&) { ::rmdir(t.item("its folder gone").c_str()); }, folderGone},
        {"its folder now a link",
         [](auto& t, auto&) {
             ::rmdir(t.item("its folder now a link").c_str());
             // The link's target is a real, writable directory, so a restore that followed links
             // would succeed and put the file in the wrong place.
             t.tree.makeDirectory("elsewhere");
             t.tree.makeSymlink("BrevantoFixtures/root/its folder now a link", t.tree.path("elsewhere"));
         },
         folderGone},
    };
    // The cases share one tree and one Trash, so each must leave both usable for the next and for
    // the checks after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name serves as both folder and file name. That gives each item a folder of
        // its own, which is empty once the item has moved and so can be removed with rmdir, and a
        // Trash name no other case uses.
        const std::string relative = std::string(c.name) + "/" + c.name;
        tree.writeFile("BrevantoFixtures/root/" + relative, std::string("content of ") + c.name);
        // Taken before the move, so that a restored file can be compared with the original content
        // rather than with itself.
        const std::optional<std::string> digest = test::sha256sumOf(item(relative));
        ASSERT_TRUE(digest);
        const CleanupReceipt job = runJob(plan({relative}));
        ASSERT_TRUE(job.entries.at(0).isInTrash());
        c.change(*this, job.entries[0]);
        auto outcomes = recovery().restore(job.id);
        // The forged values must be gone before the checks below, which read the same names.
        operations.adjustStatx = nullptr;
        if (entryExists(tree.path("trash/files.old"))) {
            ::rmdir(tree.path("trash/files").c_str());
            ::rename(tree.path("trash/files.old").c_str(), tree.path("trash/files").c_str());
        }
        if (entryExists(tree.path("info.old")))
            ::rename(tree.path("info.old").c_str(), tree.path("trash/info").c_str());
        ASSERT_TRUE(outcomes) << outcomes.error().description();
        if (!c.unavailableDetail) {
            // A plan with one item gives it the id 0.
            EXPECT_EQ(*outcomes, (std::map<std::int64_t, RestoreOutcome>{{0, restored(item(relative))}}));
            EXPECT_EQ(test::sha256sumOf(item(relative)), digest);
            EXPECT_FALSE(entryExists(trashed(c.name)));
            EXPECT_FALSE(receiptOf(job.id).entries[0].isInTrash());
            continue;
        }
        EXPECT_EQ(*outcomes,
                  (std::map<std::int64_t, RestoreOutcome>{{0, unavailable(*c.unavailableDetail)}}));
        EXPECT_FALSE(entryExists(item(relative))) << "nothing was moved back";
        // An attempt that found the item unavailable is recorded as well, not just returned.
        EXPECT_FALSE(receiptOf(job.id).entries[0].restores.empty());
        // Gone from the Trash, it is no longer shown there; anything else is tried again
        // next time.
        const bool gone = *c.unavailableDetail == notInTrash;
        // Only the message that the item is no longer in the Trash is final. With a missing Trash
        // folder, for example, the item still counts as being in the Trash, so a later restore
        // tries it again once the folder is back.
        EXPECT_EQ(receiptOf(job.id).entries[0].isInTrash(), !gone);
        EXPECT_EQ(receiptOf(job.id).entries[0].isGoneFromTrash(), gone);
    }
    // What was there stays there.
    EXPECT_FALSE(entryExists(infoFile("deleted from the Trash, its information file left")));
    // A file the job did not write stays even when the object under its name is gone, whereas the
    // job's own leftover file is removed.
    EXPECT_EQ(contentsOf(infoFile("deleted from the Trash, another information file under its name")),
              foreignInfo);
    EXPECT_TRUE(entryExists(infoFile("replaced in the Trash")));
    EXPECT_EQ(contentsOf(trashed("its inode given to a later file")), "a later file");
    EXPECT_EQ(contentsOf(trashed("replaced in the Trash")), "other");
    EXPECT_EQ(contentsOf(trashed("edited in the Trash")), "edited");
    EXPECT_TRUE(entryExists(infoFile("edited in the Trash")));
    EXPECT_TRUE(entryExists(infoFile("a later file alike but for its birth")));
    EXPECT_EQ(contentsOf(infoFile("another information file under that name")), foreignInfo);
    EXPECT_TRUE(entryExists(trashed("another information file under that name")));
}

TEST_F(CleanupRecoveryTest, OnlyTheJournalMakesARestoreFail) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    const CleanupReceipt job = runJob(plan({"a.txt"}));
    const std::size_t lines = lineCount(job.id);
    {
        // The lock is held until the end of this block. Restoring then reports that another job is
        // running, while reconciliation just settles nothing and returns an empty list.
        auto held = journal().lock();
        ASSERT_TRUE(held);
        auto busy = recovery().restore(job.id);
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error(), CleanupError::anotherJobRunning());
        EXPECT_TRUE(recovery().reconcileInterruptedJobs().empty());
    }
    // A refused restore must not leave an intent behind, or the next reconciliation would find a
    // move back that was never begun.
    EXPECT_EQ(lineCount(job.id), lines);

    const Uuid damaged = Uuid::random();
    // A complete line that does not parse, under the file name the journal expects for this id.
    tree.writeFile("journal/" + CleanupJournal::fileName(damaged), "{not a record\n");
    auto unreadable = recovery().restore(damaged);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), CleanupError::journalUnavailable("the job's records cannot be read."));

    CleanupRecovery failing = recovery();
    // Lets one more record through, the intent, and fails the outcome that follows. The file has
    // moved by then, so the journal is one step behind the disk.
    failing.journal.failAfterRecords = 1;
    auto cut = failing.restore(job.id);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, CleanupError::Kind::journalWriteFailed);
    EXPECT_EQ(lineKinds(job.id).back(), "restoreIntent");
    // It was moved back before the line failed: reconciliation records that.
    EXPECT_EQ(contentsOf(item("a.txt")), "a");
    // The returned list names jobs whose cleanup was interrupted. This job had finished and only
    // its restore was cut short, so it is settled without being listed; the receipt below shows
    // that the outcome was added.
    EXPECT_TRUE(recovery().reconcileInterruptedJobs().empty());
    EXPECT_EQ(receiptOf(job.id).entries[0].restores, std::vector<RestoreOutcome>{restored(item("a.txt"))});
}

// MARK: Reconciliation

TEST_F(CleanupRecoveryTest, AnInterruptedMoveIsSettledByWhereTheItemIsAndItsInformationFileWithIt) {
    // Each job stops after its only item's intent; `change` then plays what came after.
    struct Case {
        const char* name;
        bool moved; // stopped after the rename, else before anything was reserved
        std::function<void(CleanupRecoveryTest&, const JournalRecord::Intent&)> change;
        // A function of the intent because the expected Trash name and identity are known only
        // after the job has run.
        std::function<ItemOutcome(const JournalRecord::Intent&)> outcome;
        bool infoAfter; // the item's information file is there afterwards
    } cases[] = {
        {"before the rename", false, nullptr,
         [](auto&) {
             return ItemOutcome{ItemOutcome::Skipped{SkipReason::stoppedAfterError, stillInPlace}};
         },
         false},
        {"with its information file reserved", false,
         [](auto& t, const auto& intent) {
             // Writes exactly the text recorded in the intent, which is how reconciliation can
             // tell that the reservation is the job's own and remove it once the item proves to be
             // in place.
             t.tree.writeFile(t.infoFile(intent.trashName).substr(t.tree.root().size() + 1),
                              *intent.trashInfo);
         },
         [](auto&) {
             return ItemOutcome{ItemOutcome::Skipped{SkipReason::stoppedAfterError, stillInPlace}};
         },
         false},
        {"with another program's information file", false,
         [](auto& t, const auto& intent) {
             // The content differs from the intent's, so the file belongs to someone else and must
             // survive although the item never left its place.
             t.tree.writeFile(t.infoFile(intent.trashName).substr(t.tree.root().size() + 1), "theirs");
         },
         [](auto&) {
             return ItemOutcome{ItemOutcome::Skipped{SkipReason::stoppedAfterError, stillInPlace}};
         },
         true},
        {"after the rename", true, nullptr,
         [](const auto& i) {
             return ItemOutcome{ItemMovedToTrash{i.trash, i.trashIdentity, i.trashName}};
         },
         true},
        {"after the rename, its information file lost", true,
         [](auto& t, const auto& intent) { ::unlink(t.infoFile(intent.trashName).c_str()); },
         [](const auto& i) {
             return ItemOutcome{ItemMovedToTrash{i.trash, i.trashIdentity, i.trashName}};
         },
         true},
        {"after the rename, then moved elsewhere", true,
         [](auto& t, const auto& intent) {
             ::rename(t.trashed(intent.trashName).c_str(), t.tree.path("moved away").c_str());
         },
         [](auto&) { return ItemOutcome{ItemOutcome::Unknown{neither}}; }, false},
        // Another object took the item's place before the rename, which moved it into the
        // Trash under the name: the information file describes what is there, and stays.
        {"after the rename, another object moved", true,
         [](auto& t, const auto& intent) {
             ::rename(t.trashed(intent.trashName).c_str(), t.tree.path("swapped away").c_str());
             // The name is occupied but the identity is not the recorded one, so the result is
             // unknown and not moved. Checking the name alone would claim a stranger's file as the
             // job's item.
             t.tree.writeFile(t.trashed(intent.trashName).substr(t.tree.root().size() + 1), "other");
         },
         [](auto&) { return ItemOutcome{ItemOutcome::Unknown{neither}}; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string relative = std::string(c.name) + ".txt";
        tree.writeFile("BrevantoFixtures/root/" + relative, "content");
        const CleanupPlan p = plan({relative});
        CleanupExecutor e = executor();
        // Returning an error from a hook stops the run with the intent as the last record. Before
        // the move that leaves the item in place, after it the item is in the Trash; the journal
        // looks alike in both, so only the disk can decide.
        auto stop = [](const CleanupItem&) -> std::expected<void, CleanupError> {
            return std::unexpected(CleanupError::journalWriteFailed("stopped"));
        };
        (c.moved ? e.hooks.afterMove : e.hooks.beforeMove) = stop;
        ScanCancellation never;
        ASSERT_FALSE(e.run(p, confirm(p), never));
        const Uuid job = jobOf(p);
        auto records = journal().records(job).records;
        // std::get throws if the last record is anything but an intent, which would mean the job
        // did not stop where the case needs it to.
        const auto intent = std::get<JournalRecord::Intent>(records.back().value);
        ASSERT_TRUE(intent.trashInfo);
        if (c.change)
            c.change(*this, intent);

        // Jobs from earlier cases were settled in their own round, so just this one may be listed.
        EXPECT_EQ(recovery().reconcileInterruptedJobs(), std::vector<Uuid>{job});
        const CleanupReceipt settled = receiptOf(job);
        EXPECT_EQ(settled.entries[0].outcome, c.outcome(intent));
        EXPECT_TRUE(settled.entries[0].reconciled);
        EXPECT_TRUE(settled.wasInterrupted);
        // The stopped job wrote no finish of its own, so this time comes from the settling.
        EXPECT_EQ(settled.finishedAt, Date::fromSecondsSince1970(fixedTime + 60));
        EXPECT_EQ(entryExists(infoFile(intent.trashName)), c.infoAfter);
        if (c.moved && c.infoAfter) {
            // Compared by content because in one case the file had been deleted and was written
            // anew.
            EXPECT_EQ(contentsOf(infoFile(intent.trashName)), *intent.trashInfo);
        }

        // Settled once: a second reconciliation leaves it alone.
        const std::size_t lines = lineCount(job);
        EXPECT_TRUE(recovery().reconcileInterruptedJobs().empty());
        EXPECT_EQ(lineCount(job), lines);
    }
    EXPECT_EQ(contentsOf(infoFile("with another program's information file.txt")), "theirs");
    EXPECT_EQ(contentsOf(tree.path("moved away")), "content");
}

TEST_F(CleanupRecoveryTest, AFinishedJobIsNeverReconciledAndAJournalFailureIsSettledLater) {
    tree.writeFile("BrevantoFixtures/root/a.txt", "a");
    tree.writeFile("BrevantoFixtures/root/b.txt", "b");
    const CleanupReceipt finished = runJob(plan({"a.txt"}));
    const std::size_t lines = lineCount(finished.id);

    // The result of a move that happened could not be written.
    const CleanupPlan p = plan({"b.txt"});
    CleanupExecutor e = executor();
    // The third record, the result of the move, fails, so the item is in the Trash while the
    // journal knows only the intent.
    e.journal.failAfterRecords = 2; // started, intent
    ScanCancellation never;
    auto cut = e.run(p, confirm(p), never);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, CleanupError::Kind::journalWriteFailed);
    EXPECT_TRUE(entryExists(trashed("b.txt")));

    std::vector<Uuid> settled = recovery().reconcileInterruptedJobs();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NE(settled[0], finished.id);
    // A finished job gets no further line from a reconciliation that settles another one.
    EXPECT_EQ(lineCount(finished.id), lines);
    const CleanupReceipt receipt = receiptOf(settled[0]);
    EXPECT_TRUE(receipt.entries[0].isInTrash());
    auto back = recovery().restore(settled[0]);
    ASSERT_TRUE(back);
    // Once settled, the item can be restored like that of an ordinary job, and its information
    // file goes with it.
    EXPECT_EQ(back->at(0), restored(item("b.txt")));
    EXPECT_FALSE(entryExists(infoFile("b.txt")));
}

TEST_F(CleanupRecoveryTest, AMoveBackThatWasNeverRecordedIsSettledWhereTheItemIs) {
    for (const char* name : {"back.txt", "renamed.txt", "still.txt"})
        tree.writeFile("BrevantoFixtures/root/" + std::string(name), name);
    const CleanupReceipt job = runJob(plan({"back.txt", "renamed.txt", "still.txt"}));
    // Each announced as moving back; two were moved back before the process stopped.
    {
        // The block ends the writer's life before reconciliation needs the journal.
        auto writer = journal().writer(job.id, false);
        ASSERT_TRUE(writer);
        for (const auto& entry : job.entries)
            ASSERT_TRUE(writer->append(
                {JournalRecord::RestoreIntent{entry.item.id, Date::fromSecondsSince1970(fixedTime)}}));
    }
    ASSERT_EQ(::rename(trashed("back.txt").c_str(), item("back.txt").c_str()), 0);
    // Takes the own name with a different object, so reconciliation has to find the item by
    // identity among the restored variants; a check that the original name exists would record the
    // wrong path.
    tree.writeFile("BrevantoFixtures/root/renamed.txt", "taken meanwhile");
    ASSERT_EQ(::rename(trashed("renamed.txt").c_str(), item("renamed (restored).txt").c_str()), 0);

    EXPECT_TRUE(recovery().reconcileInterruptedJobs().empty()) << "no job was interrupted";
    const CleanupReceipt after = receiptOf(job.id);
    EXPECT_EQ(entryOf(after, "back.txt").restores, std::vector<RestoreOutcome>{restored(item("back.txt"))});
    EXPECT_EQ(entryOf(after, "renamed.txt").restores,
              std::vector<RestoreOutcome>{restoredAs(item("renamed (restored).txt"))});
    // An announced move back that did not happen gets no outcome. The item keeps counting as in
    // the Trash, so the next restore picks it up.
    EXPECT_TRUE(entryOf(after, "still.txt").restores.empty());
    // Reconciliation also finishes the clean-up the stopped restore missed: the two items that are
    // back lose their information files.
    EXPECT_EQ(namesIn(tree.path("trash/info")), (std::set<std::string>{"still.txt.trashinfo"}));

    // The one still in the Trash is found there by the next restore; the others are back.
    auto outcomes = recovery().restore(job.id);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(*outcomes, (std::map<std::int64_t, RestoreOutcome>{
                             {idOf(job, "still.txt"), restored(item("still.txt"))}}));
    EXPECT_TRUE(namesIn(tree.path("trash/files")).empty());
    EXPECT_TRUE(namesIn(tree.path("trash/info")).empty());
}

// MARK: Killed jobs

/// Runs `body` in a forked child that the kernel kills right after the `step`-th durable
/// step (a sync, a rename, a link or an unlink) of the world's file operations; the log
/// entry of that step, or absent when the child ran to its end first.
std::optional<std::string> killedAfter(test::CleanupWorld& world, int step,
                                       const std::function<void()>& body) {
    // Carries the name of the step out of the child, whose memory is lost when it dies.
    int report[2];
    if (::pipe(report) != 0)
        return std::nullopt;
    // The child works on a copy of the world's memory but on the same files. The parent therefore
    // sees what the child left on disk and nothing of its counters or hooks.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        int steps = 0;
        // Other log entries are not counted, so step numbers refer only to points where the state
        // on disk may have changed durably.
        world.operations.onLog = [&](const std::string& entry) {
            if (!entry.starts_with("fsync ") && !entry.starts_with("rename ") &&
                !entry.starts_with("link ") && !entry.starts_with("unlink "))
                return;
            if (++steps == step) {
                // Must come before the kill. SIGKILL cannot be caught, so no destructor or handler
                // runs and the files stay exactly as that step left them, while bytes already in
                // the pipe remain readable for the parent.
                [[maybe_unused]] ssize_t told = ::write(report[1], entry.data(), entry.size());
                ::kill(::getpid(), SIGKILL);
            }
        };
        // When fewer than `step` steps happen, the body returns and the child leaves through
        // _exit, which skips destructors and exit handlers. Otherwise the child would clean up the
        // tree the parent still needs.
        body();
        ::_exit(0);
    }
    ::close(report[1]);
    // The parent has closed its own write end, or the loop below would never see the end of the
    // pipe after the child is gone.
    std::string entry;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        entry.append(buffer, static_cast<size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return entry;
    // Any other ending, such as a crash or an exception, fails the test here. The absent result
    // also ends the caller's loop, so a failing child cannot make it run on.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return std::nullopt;
}

/// Nothing lost and everything described: every item is in place or in the Trash, each
/// Trash entry has its information file and each information file its entry, and the
/// receipt says where each item is.
void expectSettled(test::CleanupWorld& world, const std::vector<std::string>& names,
                   const std::string& orphan) {
    std::set<std::string> inPlace = namesIn(world.item(""));
    // A marker in the root folder, not one of the items, so it must not enter the count below.
    inPlace.erase(".brevanto-fixture");
    std::set<std::string> inTrash = namesIn(world.tree.path("trash/files"));
    std::set<std::string> described;
    // The orphan belongs to no entry and would break the comparison of the two sets; the other
    // files are reduced to the entry names they describe.
    for (const std::string& info : namesIn(world.tree.path("trash/info")))
        if (info != orphan)
            described.insert(info.substr(0, info.size() - std::string_view(".trashinfo").size()));
    // A lost item makes the sum too small and one present on both sides makes it too large.
    EXPECT_EQ(inPlace.size() + inTrash.size(), names.size());
    // Equality covers both directions: an entry without an information file and an information
    // file without an entry each make the sets differ.
    EXPECT_EQ(described, inTrash);
    for (const Uuid& job : world.journal().jobIDs()) {
        std::optional<CleanupReceipt> receipt = world.journal().receipt(job);
        // A journal file without a receipt holds no job to check; the count above still covers the
        // items.
        if (!receipt)
            continue;
        EXPECT_TRUE(receipt->finishedAt) << "finished or settled";
        for (const auto& entry : receipt->entries) {
            const std::string name(entry.item.location.name());
            if (entry.isInTrash()) {
                const auto& moved = std::get<ItemMovedToTrash>(entry.outcome->value);
                // A rename keeps the inode, so the object in the Trash must still carry the
                // identity recorded when the plan was made.
                EXPECT_EQ(identityOf(world.trashed(moved.trashName)), entry.item.expected.identity) << name;
            } else if (!entry.restores.empty() && entry.restores.back().didRestore()) {
                // Nothing takes the original names in the killed-job tests, so a restored item
                // must be back under its own name.
                EXPECT_TRUE(inPlace.contains(name)) << name;
            } else {
                // What remains are items the job never moved. An unknown outcome is not accepted
                // for them, since nothing but the job touched the files and their place can always
                // be determined.
                EXPECT_TRUE(!entry.outcome || !entry.outcome->isMoved()) << name;
                EXPECT_FALSE(entry.outcome &&
                             std::holds_alternative<ItemOutcome::Unknown>(entry.outcome->value))
                    << name;
                EXPECT_TRUE(inPlace.contains(name)) << name;
            }
        }
    }
}

TEST(KilledCleanup, AJobKilledAfterAnyStepIsSettledWithNothingLost) {
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    const std::string orphan = "b.txt.trashinfo"; // someone else's, so b.txt is announced twice
    int kills = 0;
    std::set<std::size_t> afterLines;
    // No upper bound is needed: each round kills one step later, until the child reaches its end
    // first and the loop stops.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        // A fresh world per round, so that a given step number means the same point of the job
        // each time.
        test::CleanupWorld world;
        for (const std::string& name : names)
            world.tree.writeFile("BrevantoFixtures/root/" + name, name);
        world.tree.writeFile("trash/info/" + orphan, "not ours");
        // Planned before the fork, so the steps counted in the child are those of the run alone.
        const CleanupPlan p = world.plan(names);
        std::optional<std::string> killedAt = killedAfter(world, step, [&] {
            ScanCancellation never;
            (void)world.executor().run(p, world.confirm(p), never);
        });
        if (!killedAt)
            break;
        ++kills;
        world.operations.onLog = nullptr;
        // The step concerned the journal file itself, so the number of records now readable tells
        // after which line the job died. Collecting these numbers shows that no position between
        // two lines was skipped.
        if (killedAt->ends_with(".jsonl"))
            afterLines.insert(world.journal().records(world.journal().jobIDs().at(0)).records.size());
        world.recovery().reconcileInterruptedJobs();
        expectSettled(world, names, orphan);
        EXPECT_EQ(test::contentsOf(world.tree.path("trash/info/" + orphan)), "not ours");
        // Whatever moved can be put back. (Killed before its first line, a job file
        // holds no job.)
        for (const Uuid& job : world.journal().jobIDs()) {
            // Restoring a job file that holds no job would be an error, so only those with a
            // receipt are restored.
            if (world.journal().receipt(job)) {
                ASSERT_TRUE(world.recovery().restore(job));
            }
        }
        std::set<std::string> inPlace = namesIn(world.item(""));
        for (const std::string& name : names)
            EXPECT_TRUE(inPlace.contains(name)) << name;
        EXPECT_TRUE(namesIn(world.tree.path("trash/files")).empty());
        // Stops at the first step that fails, which keeps the trace pointing at it instead of
        // repeating the failure for each later step.
        if (::testing::Test::HasFailure())
            break;
    }
    // A full job writes started, four intents, three results and finished: killed after each.
    EXPECT_EQ(afterLines, (std::set<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Nine kills follow journal lines; the moves themselves are steps too, so there must be more.
    EXPECT_GT(kills, 9);
}

TEST(KilledCleanup, ARestoreKilledAfterAnyStepIsSettledWithNothingLost) {
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    int kills = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        test::CleanupWorld world;
        for (const std::string& name : names)
            world.tree.writeFile("BrevantoFixtures/root/" + name, name);
        const CleanupPlan p = world.plan(names);
        ScanCancellation never;
        // The job runs to its end in the parent, so only the steps of the restore are counted in
        // the child.
        auto job = world.executor().run(p, world.confirm(p), never);
        ASSERT_TRUE(job);
        std::optional<std::string> killedAt =
            killedAfter(world, step, [&] { (void)world.recovery().restore(job->id); });
        if (!killedAt)
            break;
        ++kills;
        world.operations.onLog = nullptr;
        world.recovery().reconcileInterruptedJobs();
        expectSettled(world, names, "");
        // Completes whatever the killed restore left undone; after settling, this must not fail
        // whichever step was last.
        ASSERT_TRUE(world.recovery().restore(job->id));
        std::set<std::string> inPlace = namesIn(world.item(""));
        for (const std::string& name : names)
            EXPECT_TRUE(inPlace.contains(name)) << name;
        EXPECT_TRUE(namesIn(world.tree.path("trash/files")).empty());
        EXPECT_TRUE(namesIn(world.tree.path("trash/info")).empty());
        if (::testing::Test::HasFailure())
            break;
    }
    // Three items with an intent and an outcome each make six journal lines, and the moves back
    // add further steps.
    EXPECT_GT(kills, 6);
}

// MARK: The desktop's Trash tools

TEST(DesktopTrash, MovedItemsAreListedByTheDesktopToolsAndItsRestoreIsRespected) {
    // All tools are needed, since each listing is checked in two of them. Skipping keeps the test
    // from failing on a machine that lacks one.
    if (!test::outputOf({"trash-list", "--version"}) || !test::outputOf({"gio", "--version"}) ||
        !test::outputOf({"dbus-run-session", "--version"}) || !entryExists("/usr/libexec/gvfsd-trash"))
        GTEST_SKIP() << "trash-cli, gio, gvfs or dbus-run-session is not installed (scripts/install-deps)";
    test::CleanupWorld world;
    const std::vector<std::string> names = {"Folder", "a b.txt", "notes.txt", "report.pdf", "z.txt"};
    // The folder gets a file inside, which also creates it; the other items hold their own name as
    // content, so a mix-up would show.
    for (const std::string& name : names)
        world.tree.writeFile("BrevantoFixtures/root/" + name + (name == "Folder" ? "/inner" : ""), name);
    world.tree.makeDirectory("home");
    const CleanupPlan p = world.plan(names);
    // Uses the real locator on a data folder inside the tree. The tools are given the same folder
    // through XDG_DATA_HOME, so both sides work on one Trash and the user's own home Trash is not
    // the target.
    CleanupExecutor executor = world.executor(std::make_shared<SystemTrashLocator>(
        RawPath(world.tree.path("data")), static_cast<std::uint32_t>(::getuid()), world.operations));
    ScanCancellation never;
    auto job = executor.run(p, world.confirm(p), never);
    ASSERT_TRUE(job) << job.error().description();
    ASSERT_EQ(job->movedCount(), 5);

    const std::vector<std::string> environment = {"HOME=" + world.tree.path("home"),
                                                  "XDG_DATA_HOME=" + world.tree.path("data"),
                                                  "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    // Each call gets a session bus of its own, so services started through it inherit this
    // environment and not that of the user's desktop session.
    auto gio = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"dbus-run-session", "--", "gio"});
        return test::outputOf(arguments, environment);
    };
    // The separator before the path and the line break after it keep one name from matching as
    // part of a longer one. A tool that gives no output counts as not listing the item, and any
    // disagreement between the two is a failure in itself.
    auto listedByBoth = [&](const std::string& name) {
        auto listed = test::outputOf({"trash-list"}, environment);
        auto gioListed = gio({"trash", "--list"});
        const std::string path = world.item(name);
        bool inList = listed && listed->find(" " + path + "\n") != std::string::npos;
        bool inGio = gioListed && gioListed->find("\t" + path + "\n") != std::string::npos;
        EXPECT_EQ(inList, inGio) << name;
        return inList && inGio;
    };
    for (const std::string& name : names)
        EXPECT_TRUE(listedByBoth(name)) << name;

    CleanupRecovery recovery = world.recovery();
    // Gives a set of one id, the form restore takes. A name the job does not have gives an empty
    // set, which selects nothing.
    const auto id = [&](std::string_view name) {
        for (const auto& entry : job->entries)
            if (entry.item.location.name() == name)
                return std::set<std::int64_t>{entry.item.id};
        return std::set<std::int64_t>{};
    };
    // Put back by trash-cli: then it is no longer in the Trash for Brevanto either.
    auto restoredByTool = test::outputOf({"trash-restore", world.item("notes.txt")}, environment, "0\n");
    ASSERT_TRUE(restoredByTool);
    // The tool's output is not proof that the file came back, so the content is checked before
    // relying on it.
    ASSERT_EQ(test::contentsOf(world.item("notes.txt")), "notes.txt") << *restoredByTool;
    auto notes = recovery.restore(job->id, id("notes.txt"));
    ASSERT_TRUE(notes);
    // The item is in its place again, yet the outcome is unavailable: recovery answers for the
    // Trash and does not claim a restore it did not make.
    EXPECT_EQ(notes->begin()->second, unavailable(notInTrash));

    // Deleted from the Trash by hand: once a restore finds it gone, the tools no longer
    // list it either.
    ASSERT_EQ(::unlink((world.tree.path("data/Trash/files/z.txt")).c_str()), 0);
    auto deleted = recovery.restore(job->id, id("z.txt"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->begin()->second, unavailable(notInTrash));
    // The restore attempt removed the information file left behind, which is what the tools build
    // their lists from.
    EXPECT_FALSE(listedByBoth("z.txt"));

    // Put back by Brevanto: the tools no longer list it.
    auto ab = recovery.restore(job->id, id("a b.txt"));
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->begin()->second, restored(world.item("a b.txt")));
    EXPECT_FALSE(listedByBoth("a b.txt"));
    EXPECT_TRUE(listedByBoth("report.pdf"));

    // A new file under the old name forces the numbered variant; the check of the content below
    // shows that the trashed file went there and the new one was not replaced.
    world.tree.writeFile("BrevantoFixtures/root/report.pdf", "new");
    auto report = recovery.restore(job->id, id("report.pdf"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->begin()->second, restoredAs(world.item("report (restored).pdf")));
    EXPECT_EQ(test::contentsOf(world.item("report (restored).pdf")), "report.pdf");

    // Emptied by the file manager. Only where the Trash it empties holds nothing but this
    // test's items: it empties the Trash of every mount it knows.
    auto listed = gio({"trash", "--list"});
    ASSERT_TRUE(listed);
    // Each line has to name a path under this tree's root. A single line from elsewhere is enough
    // to leave the Trash alone, because emptying cannot be limited to some items.
    std::istringstream lines(*listed);
    bool onlyOurs = true;
    for (std::string line; std::getline(lines, line);)
        onlyOurs = onlyOurs && line.find("\t" + world.tree.root() + "/") != std::string::npos;
    if (!onlyOurs)
        GTEST_SKIP() << "the desktop's Trash holds other items; it is not emptied";
    ASSERT_TRUE(gio({"trash", "--empty"}));
    // Those found gone before are not looked for again.
    auto rest = recovery.restore(job->id);
    ASSERT_TRUE(rest);
    // Only the folder was still counted as in the Trash: two items had come back and two were
    // recorded as gone, so one id is left to report.
    EXPECT_EQ(*rest,
              (std::map<std::int64_t, RestoreOutcome>{{*id("Folder").begin(), unavailable(notInTrash)}}));
    // Emptying the Trash must not reach files that were put back, whichever program did it.
    for (const char* kept : {"a b.txt", "notes.txt", "report.pdf", "report (restored).pdf"})
        EXPECT_TRUE(entryExists(world.item(kept))) << kept;
}

} // namespace
