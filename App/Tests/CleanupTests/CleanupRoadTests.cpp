// The whole road of an interactive cleanup on the real engine, in a temporary home
// folder: review, confirmation, the job on its own thread, the journal, the Trash the
// desktop's tools read, the callbacks, the history and the free space recorded.

#include "CleanupHome.h"
#include "Model/HistoryModel.h"
#include "TestSupport/FakeHistoryStore.h"

#include <QSignalSpy>
#include <QStandardPaths>

namespace brevanto::test {
namespace {

// Takes two interactive cleanups from review to their end through CleanupHome, which makes the
// model and records the stages, callbacks and receipts as they come. The first test moves two
// files and then compares the same job from several sides: the session's receipt, the job file,
// the Trash, the callbacks, the measured free space and the receipts list. The second confirms in
// safe mode, checks that the refusal left nothing on disk, and confirms the same review again
// after moving is allowed. In both, reviewed() has to come before confirmed(), which acts on the
// plan the review made.
const QString safeModeText =
    QStringLiteral("Safe mode is on, so nothing was moved. Turn it off in Settings to allow cleanup.");

TEST(CleanupRoad, TwoConfirmedFilesGoToTheHomeTrashWithEveryStepJournalled) {
    CleanupHome world;
    const std::string first = world.file("work/first.log", "one");
    const std::string second = world.file("work/second.log", "two");
    CleanupModel& model = world.make();
    auto history = std::make_shared<test::FakeHistoryStoreOpener>();
    HistoryModel historyModel(history, world.clock);
    ASSERT_TRUE(settle(historyModel.open(std::nullopt)));
    // Attached before the job runs, because the measurement checked further down is stored through
    // this history.
    model.setHistory(&historyModel);
    // Set up before the review, so the count of 1 at the end covers the whole job and not just its
    // last part.
    QSignalSpy receiptsChanged(&model, &CleanupModelInterface::receiptsChanged);

    const CleanupSession& session = world.reviewed({first, second});
    ASSERT_EQ(session.plan.items.size(), 2u);
    EXPECT_TRUE(session.plan.blocked.empty());
    EXPECT_EQ(session.plan.title, "Move 2 items to the Trash");
    // Nothing has been left out yet, so the selection and the whole plan must give the same byte
    // figure.
    EXPECT_EQ(session.selectedBytes(), session.plan.measuredBytes());
    ASSERT_TRUE(world.confirmed());

    // The least a job of two items can show is reviewing, running(0, 2) and finished. How many
    // running steps come between is left open, so the checks below fix the two ends and the kind
    // of what lies between them.
    ASSERT_GE(world.stages.size(), 3u);
    EXPECT_EQ(world.stages[0], "reviewing");
    EXPECT_EQ(world.stages[1], "running(0, 2)");
    EXPECT_EQ(world.stages.back(), "finished");
    // Written as i + 1 < size() so that the last stage, finished, stays out of the loop without
    // subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < world.stages.size(); ++i)
        EXPECT_TRUE(world.stages[i].starts_with("running(")) << world.stages[i];
    ASSERT_TRUE(model.session());
    ASSERT_TRUE(model.session()->receipt);
    EXPECT_FALSE(model.session()->error);
    EXPECT_EQ(model.session()->receipt->movedCount(), 2);

    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    ASSERT_EQ(world.jobFiles().size(), 1u);
    // An intent line goes before the result line of the same item, so two items give two pairs
    // between started and finished. Lines grouped as two intents followed by two results would
    // fail here.
    EXPECT_EQ(CleanupHome::lineKinds(world.jobFiles().front()),
              (std::vector<std::string>{"started", "intent", "result", "intent", "result", "finished"}));
    // The desktop's own tool lists both (scripts/install-deps installs it).
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) {
        auto listed = world.trashList();
        ASSERT_TRUE(listed);
        // The space before and the newline after the path pin it to the end of a listed line, so a
        // longer path that starts with the same text does not match.
        EXPECT_TRUE(listed->contains(QString::fromStdString(" " + first + "\n"))) << listed->toStdString();
        EXPECT_TRUE(listed->contains(QString::fromStdString(" " + second + "\n"))) << listed->toStdString();
    }

    EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
    ASSERT_EQ(world.finished.size(), 1u);
    // Both callbacks get the same receipt, and its id ties them to the one the session shows.
    EXPECT_EQ(world.finished.front(), world.completed.front());
    EXPECT_EQ(world.finished.front().id, model.session()->receipt->id);
    // The moved paths keep the order in which they were selected, first before second.
    EXPECT_EQ(world.finished.front().movedPaths(), (std::vector<RawPath>{RawPath(first), RawPath(second)}));
    EXPECT_FALSE(world.finished.front().isScheduled);

    // The free space the job observed, stored through the history.
    ASSERT_EQ(model.recoveryMeasurements().size(), 1u);
    const RecoveryMeasurement& measured = model.recoveryMeasurements().front();
    EXPECT_EQ(measured.cleanupReceiptID, model.session()->receipt->id);
    EXPECT_EQ(measured.confidence, EvidenceConfidence::measured);
    EXPECT_TRUE(measured.freeBefore && measured.freeAfter);
    EXPECT_TRUE(measured.possibleConcurrentChanges);
    EXPECT_FALSE(measured.volumeID);
    // The model has the measurement at once, but the write to the store may come later, so the
    // call is awaited rather than read straight away.
    EXPECT_TRUE(eventually([&] { return history->store->recordRecoveryMeasurementCall.calls == 1; }));

    // Cleanup History lists the job.
    ASSERT_TRUE(eventually([&] { return model.receipts().size() == 1; }));
    EXPECT_EQ(model.receipts().front().id, model.session()->receipt->id);
    EXPECT_EQ(receiptsChanged.count(), 1);

    model.dismiss();
    EXPECT_FALSE(model.session());
}

TEST(CleanupRoad, InSafeModeTheJobIsRefusedBeforeAnythingIsWritten) {
    CleanupHome world;
    const std::string item = world.file("work/kept.log");
    CleanupModel& model = world.make(true);
    EXPECT_FALSE(model.isEnabled());
    EXPECT_TRUE(model.scope().isSafeMode);

    // The review does not look at the switch: the plan is made and shown.
    ASSERT_EQ(world.reviewed({item}).plan.items.size(), 1u);
    ASSERT_TRUE(world.confirmed());
    ASSERT_TRUE(model.session());
    // A refusal puts the session back to reviewing instead of ending it. The plan and the
    // selection survive, which is what lets the second confirmation below work without a new
    // review.
    EXPECT_TRUE(model.session()->stage.is(CleanupModelInterface::Stage::reviewing));
    EXPECT_EQ(model.session()->error, safeModeText);
    EXPECT_FALSE(model.session()->receipt);
    EXPECT_TRUE(exists(item));
    EXPECT_TRUE(world.jobFiles().empty());
    // Not even an empty Trash folder may be left behind, so the refusal has to come before the
    // Trash is prepared.
    EXPECT_FALSE(exists(world.trashFolder()));
    EXPECT_TRUE(world.callbacks.empty());
    EXPECT_TRUE(model.recoveryMeasurements().empty());

    // Allowed now, the same review can be confirmed again.
    model.setEnabled(true);
    ASSERT_TRUE(world.confirmed());
    EXPECT_TRUE(model.session()->stage.is(CleanupModelInterface::Stage::finished));
    // The text of the earlier refusal must be gone once a later confirmation succeeds, or the
    // finished job would still show it.
    EXPECT_FALSE(model.session()->error);
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(world.callbacks, (std::vector<std::string>{"finished", "completed"}));
}

} // namespace
} // namespace brevanto::test
