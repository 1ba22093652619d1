// The tracking model over the real inotify watcher and a real history store in a
// temporary folder: the checkpoint a rescan keeps finds, at the next start, what changed
// while nothing watched; and where the user's watch limit (lowered in a user namespace of
// the test's own) leaves a folder partly watched, the status says so and stays.

#include "ChangeMonitor/FileEventWatcher.h"
#include "Model/HistoryStoreAdapter.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"
#include "TrackingFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

constexpr int deadline = 30'000;

class TrackingWatcher : public test::TrackingTest {
protected:
    TrackingWatcher() {
        fileEvents = systemFileEvents();
        firstCheck = 1'000'000'000;
        history = std::make_unique<HistoryModel>(std::make_shared<HistoryStoreAdapter::Opener>(work), clock);
    }
    /// Tracking of `folder` alone, over the history beside an index in the tree.
    TrackingModel& tracking(const RawPath& folder) {
        if (!history->store()) {
            EXPECT_TRUE(test::settle(history->open(RawPath(tree.path("Index/index.sqlite")))));
        }
        defaults->setValue(TrackingModel::foldersKey,
                           QByteArray::fromStdString(encodeJson(std::vector<RawPath>{folder})));
        return running();
    }

    test::TempTree tree;
};

TEST_F(TrackingWatcher, TheCheckpointFindsAtTheNextStartWhatChangedWhileNothingWatched) {
    tree.makeDirectory("watched/photos");
    tree.makeDirectory("watched/notes");
    RawPath watched(tree.path("watched"));
    // A folder whose times lie within the watcher's slack of a checkpoint counts as
    // changed after it: the checkpoint is taken once the tree is older than that.
    const Date made = Date::now();
    const double slack = std::chrono::duration<double>(FileEventWatcher::replaySlack()).count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Date::now().secondsSince(made) > slack + 0.5; }, deadline));
    TrackingModel& first = tracking(watched);
    // The stream starts once the checkpoint has been read on the pool.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.ledger().isDirty(); }, deadline));
    EXPECT_EQ(first.ledger().mustRescan(), std::set<RawPath>{watched}) << "no checkpoint yet";
    ASSERT_TRUE(test::settle(first.rescanChanged(clock->now())));
    std::optional<std::string> volume = FileEventWatcher::volumeUUID(watched);
    ASSERT_TRUE(volume);
    EXPECT_EQ(defaults->text(TrackingModel::checkpointUUIDKey), QString::fromStdString(*volume));
    auto stored = test::await(history->store()->checkpoint(*volume));
    ASSERT_TRUE(stored && *stored);
    first.stop();

    tree.writeFile("watched/photos/new.jpg", "taken while Brevanto was not running");
    TrackingModel& second = tracking(watched);
    EXPECT_EQ(events->made, 0) << "the real watcher";
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.ledger().isDirty(); }, deadline));
    EXPECT_TRUE(second.ledger().mustRescan().empty()) << "resumed from the checkpoint: nothing is marked";
    EXPECT_EQ(second.ledger().changedRoots(), std::set<RawPath>{watched});
    ASSERT_EQ(second.ledger().busiestAreas().size(), 1u) << "only the folder that changed";
    EXPECT_EQ(second.ledger().busiestAreas()[0].path, RawPath(tree.path("watched/photos")));
    EXPECT_EQ(second.status(), std::nullopt);
}

TEST_F(TrackingWatcher, TheWatchLimitIsNamedInTheStatusAndStaysAfterTheRescan) {
    bool goOn = false;
    test::withOwnWatchLimit(50, goOn);
    if (!goOn)
        return;
    for (int i = 0; i < 200; ++i)
        tree.makeDirectory("watched/folder" + std::to_string(i));
    RawPath watched(tree.path("watched"));
    TrackingModel& model = tracking(watched);
    const QString limited =
        QStringLiteral("Tracking watches only part of watched: the system allows 50 folder watches "
                       "(fs.inotify.max_user_watches).");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == limited; }, deadline))
        << model.status().value_or(QString()).toStdString();

    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    EXPECT_EQ(rescanned, std::vector<RawPath>{watched});
    EXPECT_EQ(model.status(), limited) << "it stays after the rescan";
    EXPECT_EQ(model.ledger().changedRoots(), std::set<RawPath>{watched}) << "rescanned again at the interval";
}

} // namespace
} // namespace brevanto
