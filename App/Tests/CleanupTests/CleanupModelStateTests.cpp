// The review session's states and what each action does in each of them, on the real
// engine in a temporary home folder; a held job keeps a session running while the
// action is tried.

#include "CleanupHome.h"
#include "HeldJob.h"

namespace brevanto::test {
namespace {

using Stage = CleanupModelInterface::Stage;

// The state bring() puts the model in, and below it the action act() then tries. A row pairs one
// of each.
enum class From { noSession, planning, reviewing, running, finished };
enum class Act { review, toggle, confirm, confirmNoneSelected, dismiss, lateProgress };

struct Row {
    const char* name;
    From from;
    Act act;
    /// The session right after the action: its stage and the title of its plan.
    const char* stageAfter;
    // Empty when there is no session, as titleOf() gives it.
    const char* titleAfter;
    /// Once everything has settled: the stage, and how many jobs ran.
    const char* stageAtEnd;
    // Counts the job bring() ran to reach the finished state too, so dismissing a finished session
    // expects 1 although the action starts nothing.
    int jobs;
};

// The title tells which review a session belongs to: bring() reviews first.log and the review
// action asks for second.log. A dropped review therefore leaves the first title, or none while
// planning.
const char* const first = "Move first.log to the Trash";
const char* const second = "Move second.log to the Trash";

// To read a row: AReviewWhileRunningIsDropped holds a job on first.log, asks for second.log, and
// must still see running(0, 1) with the first title. Once released, the same session ends as
// finished with 1 job run.
const Row rows[] = {
    {"AReviewOpensWithoutASession", From::noSession, Act::review, "reviewing", second, "reviewing", 0},
    {"AReviewWhilePlanningIsDropped", From::planning, Act::review, "none", "", "reviewing", 0},
    {"AReviewWhileReviewingIsDropped", From::reviewing, Act::review, "reviewing", first, "reviewing", 0},
    {"AReviewWhileRunningIsDropped", From::running, Act::review, "running(0, 1)", first, "finished", 1},
    {"AReviewReplacesAFinishedOne", From::finished, Act::review, "reviewing", second, "reviewing", 1},
    {"ToggleLeavesAnItemOutWhileReviewing", From::reviewing, Act::toggle, "reviewing", first, "reviewing", 0},
    {"ToggleChangesNothingWhileRunning", From::running, Act::toggle, "running(0, 1)", first, "finished", 1},
    {"ToggleChangesNothingOnceFinished", From::finished, Act::toggle, "finished", first, "finished", 1},
    {"ConfirmStartsTheJob", From::reviewing, Act::confirm, "running(0, 1)", first, "finished", 1},
    {"ConfirmWithNothingSelectedDoesNothing", From::reviewing, Act::confirmNoneSelected, "reviewing", first,
     "reviewing", 0},
    {"ConfirmWhileRunningStartsNoSecondJob", From::running, Act::confirm, "running(0, 1)", first, "finished",
     1},
    {"ConfirmOnceFinishedDoesNothing", From::finished, Act::confirm, "finished", first, "finished", 1},
    {"ConfirmWithoutASessionDoesNothing", From::noSession, Act::confirm, "none", "", "none", 0},
    {"DismissClosesAReview", From::reviewing, Act::dismiss, "none", "", "none", 0},
    {"DismissWhileRunningNeitherClosesNorStops", From::running, Act::dismiss, "running(0, 1)", first,
     "finished", 1},
    {"DismissClosesAFinishedOne", From::finished, Act::dismiss, "none", "", "none", 1},
    {"ALateProgressReportIsDropped", From::finished, Act::lateProgress, "finished", first, "finished", 1},
};

class CleanupModelState : public testing::TestWithParam<Row> {
protected:
    CleanupHome world;
    test::HeldJob job;
    // world is declared above and so is built before these files are written into its home.
    std::string firstItem = world.file("work/first.log", "one");
    std::string secondItem = world.file("work/second.log", "two");

    void SetUp() override {
        world.seams.runJob = job.runner();
        world.make();
    }

    static std::string titleOf(const std::optional<CleanupSession>& session) {
        return session ? session->plan.title : "";
    }

    // Leaves the model in the given state for act() to work on. Running and finished take the same
    // road through a review and a confirmation; they differ in whether the job is held.
    void bring(From from) {
        CleanupModel& model = *world.model;
        switch (from) {
        case From::noSession:
            return;
        case From::planning:
            // Not waited for: the plan is still being made when the action comes.
            model.reviewManualSelection({RawPath(firstItem)});
            ASSERT_TRUE(model.isPlanning());
            return;
        case From::reviewing:
            world.reviewed({firstItem});
            return;
        case From::running:
            world.reviewed({firstItem});
            // Held before confirm(), so the job cannot end before the action is tried. The test
            // releases it after its first checks.
            job.hold();
            model.confirm();
            ASSERT_TRUE(eventually([&] { return job.started() == 1; }));
            return;
        case From::finished:
            world.reviewed({firstItem});
            ASSERT_TRUE(world.confirmed());
            ASSERT_TRUE(model.session()->stage.is(Stage::finished));
            return;
        }
    }

    void act(Act act) {
        CleanupModel& model = *world.model;
        switch (act) {
        case Act::review:
            // A dropped review settles too, without waiting for the plan in progress: the planning
            // row still expects no session right after this.
            ASSERT_TRUE(settle(model.reviewManualSelection({RawPath(secondItem)})));
            return;
        case Act::toggle:
            // Toggling needs a session with an item in it, so a row with this action, or with
            // confirmNoneSelected, must start from reviewing, running or finished.
            model.toggle(model.session()->plan.items.front());
            return;
        case Act::confirm:
            model.confirm();
            return;
        case Act::confirmNoneSelected:
            // The review holds one item, so toggling it leaves nothing selected for confirm() to
            // move.
            model.toggle(model.session()->plan.items.front());
            model.confirm();
            return;
        case Act::dismiss:
            model.dismiss();
            return;
        case Act::lateProgress: {
            // The job has ended; its progress function is called once more, from the
            // thread the job ran on in the application, here the test's.
            CleanupExecutor::Progress progress = job.progress();
            ASSERT_TRUE(progress);
            // A report of 0 of 1 would turn the finished stage back into a running one if it were
            // accepted. Processing events gives a posted report its chance to arrive before the
            // checks.
            progress(0, 1);
            QCoreApplication::processEvents();
            return;
        }
        }
    }
};

TEST_P(CleanupModelState, EachActionDoesWhatItsStateAllows) {
    const Row& row = GetParam();
    CleanupModel& model = *world.model;
    bring(row.from);
    // A copy, not a reference, so that it still holds the old state after the action.
    std::optional<CleanupSession> before = model.session();
    act(row.act);
    EXPECT_EQ(CleanupHome::stageText(model.session()), row.stageAfter);
    EXPECT_EQ(titleOf(model.session()), row.titleAfter);

    // Whatever was planning, running or posted settles.
    job.release();
    // Both conditions matter: the planning row has no session yet, and the running rows have one
    // that is still busy. With no session and no planning the wait ends at once.
    ASSERT_TRUE(eventually([&] {
        return !model.isPlanning() && !(model.session() && model.session()->stage.is(Stage::running));
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(CleanupHome::stageText(model.session()), row.stageAtEnd);
    EXPECT_EQ(job.started(), row.jobs);
    // Three independent counts must agree with the row: jobs started, journal files on disk and
    // finished callbacks. A second confirmation that got through would make the first of them 2.
    EXPECT_EQ(world.jobFiles().size(), static_cast<size_t>(row.jobs));
    EXPECT_EQ(world.finished.size(), static_cast<size_t>(row.jobs));

    if (row.act == Act::toggle && row.from == From::reviewing) {
        // The one item of the plan has the id 0, and toggling it put that id among the excluded.
        EXPECT_EQ(model.session()->excluded, std::set<std::int64_t>{0});
    }
    if (row.from == From::planning) { // the first review, not the dropped one
        EXPECT_EQ(titleOf(model.session()), first);
    }
    if (row.from == From::running && row.act == Act::dismiss) { // the job was not stopped
        EXPECT_TRUE(model.session()->receipt && model.session()->receipt->movedCount() == 1);
    }
    if (row.from == From::finished && (row.act == Act::toggle || row.act == Act::lateProgress)) {
        // The whole session is compared, which also catches a change that the stage and title
        // would not show, such as an item newly excluded.
        EXPECT_EQ(model.session(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CleanupModelState, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace brevanto::test
