// A review session's selection and its byte figures, and what the model keeps beside it:
// the switch, the chosen job and the summary the application model receives.

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupSession.h"
#include "CleanupHome.h"

#include <QSignalSpy>

namespace brevanto::test {
namespace {

// Checks the selection arithmetic of CleanupSession on plans built by hand, then what the model
// keeps around a session: the switch, the scope, the chosen job and the summary of a receipt. Plan
// items come from item(), where repeating an inode makes two items the same object, and leaving
// out the size or marking it incomplete makes a figure uncertain. The session tests and the
// receipt summary need no model object. The others make one through CleanupHome, whose preferences
// keep a list of the keys written.
CleanupItem item(std::int64_t id, std::uint64_t inode, std::optional<std::int64_t> bytes,
                 bool complete = true) {
    CleanupItem i;
    i.id = id;
    // The path comes out as /home/u/item0, /home/u/item1 and so on; the summary test further down
    // compares against exactly these.
    i.location = ScopedLocation{RawPath("/home/u"), {"item" + std::to_string(id)}};
    // The first part of the identity is the same for all items, so two of them are one object
    // exactly when their inodes match.
    i.expected.identity = FileIdentity{1, inode};
    i.measuredBytes = bytes;
    i.measurementComplete = complete;
    return i;
}

TEST(CleanupSession, TheSelectionCountsEachObjectOnceAndSaysWhenItIsALowerBound) {
    CleanupSession session;
    // Items 0 and 1 are hard links of one file.
    session.plan.items = {item(0, 10, 4096), item(1, 10, 4096), item(2, 11, 1000), item(3, 12, std::nullopt),
                          item(4, 13, 500, false)};
    session.excluded = {3, 4};
    // Items 0 and 1 share inode 10, so their 4096 bytes count once: 4096 + 1000 = 5096. Adding up
    // by item would give 9192.
    EXPECT_EQ(session.selectedBytes(), 5096);
    EXPECT_FALSE(session.selectedBytesIsLowerBound());
    // Sharing an object affects the bytes alone; both hard links stay in the list of selected
    // items, hence three.
    ASSERT_EQ(session.selectedItems().size(), 3u);
    EXPECT_EQ(session.selectedItems()[2].id, 2);

    // Item 3 is back in and has no size. It adds nothing to the sum, which stays 5096, but turns
    // the figure into a lower bound.
    session.excluded = {4};
    EXPECT_EQ(session.selectedBytes(), 5096);
    EXPECT_TRUE(session.selectedBytesIsLowerBound());
    session.excluded = {3};
    // Item 4 was measured in part. Its 500 bytes do count, 4096 + 1000 + 500 = 5596, and the true
    // size may be larger, so this is a lower bound as well.
    EXPECT_EQ(session.selectedBytes(), 5596);
    EXPECT_TRUE(session.selectedBytesIsLowerBound());

    session.excluded = {0, 1, 2, 3, 4};
    EXPECT_TRUE(session.selectedItems().empty());
    EXPECT_EQ(session.selectedBytes(), 0);
    // Uncertain items matter while they are selected. With everything left out the sum is exactly
    // 0, although items 3 and 4 are still in the plan.
    EXPECT_FALSE(session.selectedBytesIsLowerBound());
}

TEST(CleanupSession, StagesAreEqualOnlyWithTheSameCounts) {
    using Stage = CleanupSession::Stage;
    EXPECT_EQ(Stage::running(1, 3), Stage::running(1, 3));
    EXPECT_NE(Stage::running(1, 3), Stage::running(2, 3));
    EXPECT_NE(Stage::reviewing(), Stage::finished());
}

TEST(CleanupModelSwitch, SafeModeIsTheDefaultAndTheSwitchIsWrittenAtEverySet) {
    CleanupHome world;
    CleanupModel& model = world.make(true);
    EXPECT_FALSE(model.isEnabled());
    QSignalSpy changed(&model, &CleanupModel::isEnabledChanged);
    // Setting the value it already has sends no signal but still writes the key, so the choice is
    // stored even where it equals the default.
    model.setEnabled(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(world.preferences->writes, std::vector<QString>{CleanupModel::allowMovingKey});
    model.setEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(world.preferences->boolean(CleanupModel::allowMovingKey), true);
    EXPECT_FALSE(model.scope().isSafeMode);
    // The second argument is the safe mode flag: switching on keeps the user's scope and clears
    // that flag.
    EXPECT_EQ(model.scope(), MutationScope::user(RawPath(world.home), false));

    // A text that is not a Boolean is safe mode too.
    world.preferences->setValue(CleanupModel::allowMovingKey, QStringLiteral("perhaps"));
    EXPECT_FALSE(world.make(true).isEnabled());
}

TEST(CleanupModelSwitch, AFixtureRootOfTheLaunchKeysIsTheOnlyScope) {
    CleanupHome world;
    // The launch keys have to be in place before make(), which builds the model from them.
    world.arguments = {"-BrevantoCleanupFixtureRoot", world.homePath("BrevantoFixtures/root")};
    CleanupModel& model = world.make();
    EXPECT_EQ(model.fixtureRoot(), RawPath(world.homePath("BrevantoFixtures/root")));
    EXPECT_FALSE(model.fixtureTrash());
    // One root and no more: the home folder must not stay in scope beside the fixture.
    ASSERT_EQ(model.scope().roots.size(), 1u);
    EXPECT_EQ(model.scope().roots[0].kind, AuthorizedRoot::Kind::fixture);
}

TEST(CleanupModelSwitch, TheChosenJobIsToldOnlyWhenItChanges) {
    CleanupHome world;
    CleanupModel& model = world.make();
    QSignalSpy changed(&model, &CleanupModel::selectedReceiptChanged);
    const Uuid job = Uuid::random();
    model.setSelectedReceipt(job);
    // The same id a second time is not a change, so the spy below counts one signal for two calls.
    model.setSelectedReceipt(job);
    EXPECT_EQ(model.selectedReceipt(), job);
    EXPECT_EQ(changed.count(), 1);
}

TEST(CleanupModelSummary, TheApplicationModelReadsEachItemsPathOriginAndOutcome) {
    CleanupReceipt receipt;
    receipt.id = Uuid::random();
    receipt.plan.title = "Clean caches of Tool";
    receipt.isScheduled = true;
    CleanupItem moved = item(0, 1, 100);
    CleanupItem kept = item(1, 2, 50);
    // This origin is what makes the entry's flag false in the summary; the other two items keep
    // the default origin and get true.
    kept.origin.value = CleanupOrigin::ApplicationData{RawPath("/a"), AssociatedItemKind::caches};
    CleanupItem pending = item(2, 3, 10);
    receipt.entries = {
        {moved, ItemOutcome{ItemOutcome::MovedToTrash{}}, false, {}},
        {kept, ItemOutcome{ItemOutcome::Skipped{SkipReason::running, "It runs."}}, false, {}},
        {pending, std::nullopt, false, {}},
    };
    const CleanupReceiptSummary summary = CleanupModel::summary(receipt);
    EXPECT_EQ(summary.id, receipt.id);
    EXPECT_EQ(summary.planTitle, "Clean caches of Tool");
    EXPECT_TRUE(summary.isScheduled);
    // Items that were skipped or have no outcome yet count neither as moved nor in the bytes: 100
    // for the first item, without the 50 and 10 of the others.
    EXPECT_EQ(summary.movedCount, 1);
    EXPECT_EQ(summary.bytesMovedToTrash, 100);
    using Outcome = CleanupReceiptSummary::Outcome;
    EXPECT_EQ(summary.entries, (std::vector<CleanupReceiptSummary::Entry>{
                                   {RawPath("/home/u/item0"), true, Outcome::movedToTrash},
                                   {RawPath("/home/u/item1"), false, Outcome::skipped},
                                   {RawPath("/home/u/item2"), true, std::nullopt},
                               }));
}

TEST(CleanupModelSummary, RequestsOfAnotherKindGiveAnEmptyReview) {
    CleanupHome world;
    CleanupModel& model = world.make();
    const std::string item = world.file("work/a.log");
    ASSERT_TRUE(
        settle(model.review(QStringLiteral("Clean up 1 item"), CleanupRequestList(std::vector<int>{1}), {},
                            {QStringLiteral("Line.")}, false)));
    // The request list accepts a vector of any type at compile time, so a wrong one shows up at
    // run time. The session still opens, with a plan that holds no items.
    ASSERT_TRUE(model.session());
    EXPECT_TRUE(model.session()->plan.items.empty());
    // Closes the empty review, so what is checked next belongs to the second one.
    model.dismiss();

    // The application model's own list of requests, with one path that starts deselected.
    std::vector<CleanupRequest> requests{
        CleanupRequest{RawPath(item), {}, RiskLevel::rebuildable, {}, {"Note."}}};
    ASSERT_TRUE(settle(model.review(QStringLiteral("Clean up 1 item"), CleanupRequestList(requests),
                                    {RawPath(item)}, {QStringLiteral("Line.")}, true)));
    ASSERT_TRUE(model.session());
    EXPECT_EQ(model.session()->plan.title, "Clean up 1 item");
    ASSERT_EQ(model.session()->plan.items.size(), 1u);
    EXPECT_EQ(model.session()->plan.items[0].risk, RiskLevel::rebuildable);
    // The deselected path was given as a path, but the session keeps item ids, so it turns up here
    // as id 0, the plan's single item.
    EXPECT_EQ(model.session()->excluded, std::set<std::int64_t>{0});
    EXPECT_EQ(model.session()->guidance, QStringList{QStringLiteral("Line.")});
    EXPECT_TRUE(model.session()->closesWhenDone);
    EXPECT_EQ(model.sessionStage(), CleanupModelInterface::Stage::reviewing);
}

} // namespace
} // namespace brevanto::test
