// How a job ends: an uninstall that closes its sheet by itself, a job the user stops, a
// quit during a job, a journal that fails during a job or is held by another, and the
// free space recorded for a receipt.

#include "CleanupEngine/CleanupJournal.h"
#include "CleanupHome.h"
#include "HeldJob.h"
#include "InventoryRecords.h"

namespace brevanto::test {
namespace {

using Stage = CleanupModelInterface::Stage;
using Share = FootprintItem::Share;
using Proposal = UninstallStep::Proposal;

/// An application bundle in the home's applications folder with its settings and cache.
struct UninstallWorld : CleanupHome {
    // The base class is built first, so its tree and file() are ready here. The members then
    // initialise in this order, which puts the bundle directory in place before the program is
    // written into it.
    std::string bundle = tree.makeDirectory("home/Applications/Tool.app");
    std::string program = file("Applications/Tool.app/tool", "#!/bin/sh\n");
    std::string settings = file(".config/tool/settings.ini");
    std::string cache = file(".cache/tool/blob");

    // The steps name the folders .config/tool and .cache/tool, while the members settings and
    // cache name a file inside each. Moving a folder therefore makes the file's path vanish too,
    // which is what the tests look for. settingsSelected changes one flag; the bundle and the
    // cache are selected either way.
    UninstallPlan plan(bool settingsSelected = true) const {
        const RawPath app(bundle);
        return uninstallPlan(application(app, "Tool"), UninstallPlan::Verdict::reviewable,
                             {
                                 step(footprintItem(app, AssociatedItemKind::bundle, Share::exclusive),
                                      Proposal::moveToTrash, true, "It."),
                                 step(footprintItem(RawPath(home + "/.config/tool"),
                                                    AssociatedItemKind::preferences, Share::exclusive),
                                      Proposal::preserveByDefault, settingsSelected, "Settings."),
                                 step(footprintItem(RawPath(home + "/.cache/tool"),
                                                    AssociatedItemKind::caches, Share::exclusive),
                                      Proposal::moveToTrash, true, "Cache."),
                             });
    }
};

TEST(CleanupJob, AnUninstallThatMovedEverythingSelectedClosesItself) {
    // Leaving the settings out must not keep the sheet open: what counts is that the selected
    // items were moved, not that the whole plan was.
    for (bool settingsSelected : {true, false}) {
        SCOPED_TRACE(settingsSelected ? "all selected" : "settings left out");
        // A new home for each pass, because the first pass moves the files away.
        UninstallWorld world;
        CleanupModel& model = world.make();
        ASSERT_TRUE(settle(model.reviewUninstall(world.plan(settingsSelected))));
        ASSERT_TRUE(model.session());
        EXPECT_EQ(model.session()->plan.title, "Uninstall Tool");
        // A deselected item stays in the plan and is listed in excluded instead, so there are 3
        // items in both passes with 0 or 1 excluded. The blocked count is printed on failure to
        // show whether an item was refused.
        EXPECT_EQ(model.session()->plan.items.size(), 3u) << model.session()->plan.blocked.size();
        EXPECT_EQ(model.session()->excluded.size(), settingsSelected ? 0u : 1u);
        model.confirm();
        // The session itself has to go, so there is no finished stage to look at afterwards. The
        // receipt is read from what the finished callback collected.
        ASSERT_TRUE(eventually([&] { return !model.session(); }));
        EXPECT_FALSE(exists(world.bundle));
        EXPECT_FALSE(exists(world.cache));
        EXPECT_EQ(exists(world.settings), !settingsSelected);
        // Closed, and still handed on.
        EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
        // The bundle and the cache make 2, and the settings folder makes 3 when it is selected.
        EXPECT_EQ(world.finished.front().movedCount, settingsSelected ? 3 : 2);
    }
}

TEST(CleanupJob, AnUninstallWithASelectedItemNotMovedStaysOnItsReceipt) {
    UninstallWorld world;
    CleanupModel& model = world.make();
    ASSERT_TRUE(settle(model.reviewUninstall(world.plan())));
    // The settings vanish after the review and before the job, so the plan still holds them as a
    // selected item. The file goes first because rmdir removes an empty directory only.
    ASSERT_EQ(::unlink(world.settings.c_str()), 0);
    ASSERT_EQ(::rmdir((world.home + "/.config/tool").c_str()), 0);
    ASSERT_TRUE(world.confirmed());
    ASSERT_TRUE(model.session());
    // Two of the three selected items were moved, so the session stays open on its receipt instead
    // of closing as it does when everything selected went.
    EXPECT_TRUE(model.session()->stage.is(Stage::finished));
    EXPECT_EQ(model.session()->receipt->movedCount(), 2);
    EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
}

TEST(CleanupJob, AnApplicationReviewThatIsNotReviewableOpensNothing) {
    UninstallWorld world;
    CleanupModel& model = world.make();
    UninstallPlan plan = world.plan();
    // The steps are the same ones that open a review in the tests above; with the verdict as the
    // one difference, the refusal can come from nothing else.
    plan.verdict = UninstallPlan::Verdict::vendorWorkflow;
    ASSERT_TRUE(settle(model.reviewUninstall(plan)));
    EXPECT_FALSE(model.session());
    EXPECT_FALSE(model.isPlanning());

    // The refused review leaves no planning behind that would block this one. A cache review takes
    // the application and its footprint, not the verdict, and an empty footprint still opens a
    // session, with an empty plan.
    ASSERT_TRUE(settle(model.reviewCaches(plan.application, ApplicationFootprint())));
    ASSERT_TRUE(model.session());
    EXPECT_EQ(model.session()->plan.title, "Clean caches of Tool");
    EXPECT_TRUE(model.session()->plan.items.empty());
}

TEST(CleanupJob, AStoppedJobLeavesTheRestStoppedBeforeTheirItem) {
    CleanupHome world;
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(world.file("work/" + std::to_string(i) + ".log"));
    // The user presses Stop while the first item is being moved.
    world.seams.runJob =
        [&world](CleanupExecutor executor, const CleanupPlan& plan, const CleanupConfirmation& confirmation,
                 const ScanCancellation& cancellation, const CleanupExecutor::Progress& progress) {
            // The token is fetched when the job runs, not when the seam is set, because confirming
            // replaces the model's token. One taken earlier would cancel nothing in this job.
            std::shared_ptr<ScanCancellation> token = world.model->cancellation();
            // The hook cancels but returns success, so the first item's move goes ahead. The
            // cancellation takes effect before the second item.
            executor.hooks.beforeMove = [token](const CleanupItem&) -> std::expected<void, CleanupError> {
                token->cancel();
                return {};
            };
            return executor.run(plan, confirmation, cancellation, progress);
        };
    CleanupModel& model = world.make();
    world.reviewed(items);
    // Kept to show that confirming gives the job a token of its own, so a stop belongs to one job
    // and does not carry over to another.
    std::shared_ptr<ScanCancellation> before = model.cancellation();
    ASSERT_TRUE(world.confirmed());
    EXPECT_NE(model.cancellation(), before);
    const CleanupReceipt& receipt = *model.session()->receipt;
    EXPECT_TRUE(receipt.cancelled);
    // Items the job never reached are on the receipt as well: entry 0 is moved, entries 1 and 2
    // are skipped as cancelled, and their files are still in place.
    ASSERT_EQ(receipt.entries.size(), 3u);
    EXPECT_TRUE(receipt.entries[0].outcome->isMoved());
    for (size_t i = 1; i < 3; ++i) {
        const auto* skipped = std::get_if<ItemOutcome::Skipped>(&receipt.entries[i].outcome->value);
        ASSERT_TRUE(skipped);
        EXPECT_EQ(skipped->reason, SkipReason::cancelled);
        EXPECT_TRUE(exists(items[i]));
    }
    EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
}

TEST(CleanupJob, QuittingDuringAJobStopsItAfterTheItemBeingMoved) {
    CleanupHome world;
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(world.file("work/" + std::to_string(i) + ".log"));
    test::HeldJob job;
    world.seams.runJob = job.runner(true);
    CleanupModel& model = world.make();
    world.reviewed(items);
    // The hold comes before confirm(), otherwise the job could be over before the model is
    // destroyed. Waiting for started() to reach 1 then makes sure the job is really under way.
    job.hold();
    model.confirm();
    ASSERT_TRUE(eventually([&] { return job.started() == 1; }));

    // The application model goes at the end of the run, then the pool, which waits for
    // the job's thread; nothing is delivered to the model gone.
    world.model.reset();
    // The release has to come between the two resets. With the model already gone the job finishes
    // unobserved, and resetting the pool first would wait for a job that is still held.
    job.release();
    world.work.reset();
    ASSERT_EQ(world.jobFiles().size(), 1u);
    std::vector<std::string> kinds = CleanupHome::lineKinds(world.jobFiles().front());
    EXPECT_EQ(kinds.back(), "finished");
    // A second journal opened on the same folder reads what the job left on disk, since the model
    // that ran it no longer exists. Its receipt must agree with the files: one moved, two
    // untouched.
    auto receipts = CleanupJournal(RawPath(world.journalFolder()), 0).receipts();
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(receipts.front().cancelled);
    EXPECT_EQ(receipts.front().movedCount(), 1);
    EXPECT_FALSE(exists(items[0]));
    EXPECT_TRUE(exists(items[1]));
    EXPECT_TRUE(exists(items[2]));
    EXPECT_TRUE(world.callbacks.empty());
}

TEST(CleanupJob, AJobRefusedWhileAnotherHoldsTheJournalCanBeConfirmedAgain) {
    CleanupHome world;
    const std::string item = world.file("work/a.log");
    CleanupModel& model = world.make();
    world.reviewed({item});
    {
        // The lock lives until the end of this block, so the first confirmation meets a held
        // journal and the second, after the brace, a free one.
        auto lock = model.journal().lock();
        ASSERT_TRUE(lock);
        // confirmed() is true here although the job was refused, so the outcome has to be read
        // from the session: back to reviewing, with an error and no receipt.
        ASSERT_TRUE(world.confirmed());
        EXPECT_TRUE(model.session()->stage.is(Stage::reviewing));
        EXPECT_EQ(model.session()->error,
                  QStringLiteral("Another cleanup or restore is running. Try again when it has finished."));
        EXPECT_FALSE(model.session()->receipt);
        EXPECT_TRUE(exists(item));
        EXPECT_TRUE(world.callbacks.empty());
    }
    ASSERT_TRUE(world.confirmed());
    EXPECT_TRUE(model.session()->stage.is(Stage::finished));
    // The refusal's message must not survive into the job that succeeds.
    EXPECT_FALSE(model.session()->error);
    EXPECT_FALSE(exists(item));
}

TEST(CleanupJob, AJournalThatFailsDuringTheJobEndsItWithTheErrorAndWhatWasJournalled) {
    CleanupHome world;
    const std::string kept = world.file("work/a.log");
    const std::string other = world.file("work/b.log");
    // The started line, the first item's intent and result; the second intent fails.
    world.seams.runJob = [](CleanupExecutor executor, const CleanupPlan& plan,
                            const CleanupConfirmation& confirmation, const ScanCancellation& cancellation,
                            const CleanupExecutor::Progress& progress) {
        // The executor is taken by value, so it can be changed here before it runs. a.log uses up
        // the three records, and the fourth, for b.log, is the one that fails.
        executor.journal.failAfterRecords = 3;
        return executor.run(plan, confirmation, cancellation, progress);
    };
    CleanupModel& model = world.make();
    world.reviewed({kept, other});
    ASSERT_TRUE(world.confirmed());
    ASSERT_TRUE(model.session());
    // A failed job ends as finished with both an error and a receipt, so the one item that was
    // moved can still be seen. The callbacks and the recovery measurement follow as they do for a
    // complete job.
    EXPECT_TRUE(model.session()->stage.is(Stage::finished));
    ASSERT_TRUE(model.session()->error);
    EXPECT_TRUE(model.session()->error->startsWith(
        QStringLiteral("The cleanup stopped because a record could not be written")))
        << model.session()->error->toStdString();
    ASSERT_TRUE(model.session()->receipt);
    EXPECT_EQ(model.session()->receipt->movedCount(), 1);
    EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
    EXPECT_EQ(model.recoveryMeasurements().size(), 1u);
    // The history that follows settles the unfinished item and says so.
    ASSERT_TRUE(eventually([&] { return model.historyMessage().has_value(); }));
    EXPECT_EQ(
        *model.historyMessage(),
        QStringLiteral("1 cleanup was interrupted. What happened to each item is shown in Cleanup History."));
}

TEST(CleanupJob, AReceiptWithoutASpaceReadingIsRecordedWithTheConfidenceOfNoFigures) {
    CleanupHome world;
    const std::string item = world.file("work/a.log");
    world.seams.runJob = [](const CleanupExecutor& executor, const CleanupPlan& plan,
                            const CleanupConfirmation& confirmation, const ScanCancellation& cancellation,
                            const CleanupExecutor::Progress& progress) -> CleanupModel::JobResult {
        auto receipt = executor.run(plan, confirmation, cancellation, progress);
        if (receipt) {
            // The receipt is altered after a real run, so the item is truly moved and just the
            // space readings and the end time are lacking. An error from the run is passed on as
            // it is.
            receipt->space.clear();
            receipt->finishedAt.reset();
        }
        return receipt;
    };
    CleanupModel& model = world.make();
    world.reviewed({item});
    ASSERT_TRUE(world.confirmed());
    ASSERT_EQ(model.recoveryMeasurements().size(), 1u);
    const RecoveryMeasurement& m = model.recoveryMeasurements().front();
    // With no reading to name a volume, the measurement falls back to the root mount, leaves all
    // four figures empty and says its confidence is unknown.
    EXPECT_EQ(m.mountPath, RawPath("/"));
    EXPECT_FALSE(m.freeBefore || m.freeAfter || m.availableBefore || m.availableAfter);
    EXPECT_EQ(m.confidence, EvidenceConfidence::unknown);
    EXPECT_EQ(m.observedBeforeAt, model.session()->receipt->startedAt);
    // The receipt has no end time, so the clock's time stands in for it. The comparison holds as
    // long as the test's clock has not moved since the measurement was recorded.
    EXPECT_EQ(m.observedAfterAt, world.clock->now());
    EXPECT_EQ(m.bytesMovedToTrash, model.session()->receipt->bytesMovedToTrash());
}

} // namespace
} // namespace brevanto::test
