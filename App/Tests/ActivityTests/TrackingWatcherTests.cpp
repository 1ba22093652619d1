// The tracking model over the real inotify watcher and a real history store in a
// temporary folder: the checkpoint a rescan keeps finds, at the next start, what changed
// while nothing watched; and where the user's watch limit (lowered in a user namespace of
// the test's own) leaves a folder partly watched, the status says so and stays.

#include "ChangeMonitor/FileEventWatcher.h"
#include "ChangeMonitorTests/EventCollector.h"
#include "Model/HistoryStoreAdapter.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"
#include "TrackingFixture.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

constexpr int deadline = 30'000;

/// The system's file events, with a hold on the newest watcher so that a test can hand
/// on what the latency still keeps back.
class FlushableFileEvents final : public FileEvents {
public:
    std::unique_ptr<ChangeWatcher> watcher(std::vector<RawPath> roots,
                                           ChangeWatcher::Handler handler) override {
        std::unique_ptr<ChangeWatcher> made = system_->watcher(std::move(roots), std::move(handler));
        newest = made.get();
        return made;
    }
    std::uint64_t currentEventID() override { return system_->currentEventID(); }
    bool isMissing(const RawPath& path) override { return system_->isMissing(path); }

    /// Valid while the model that asked for it tracks.
    ChangeWatcher* newest = nullptr;

private:
    std::shared_ptr<FileEvents> system_ = systemFileEvents();
};

class TrackingWatcher : public test::TrackingTest {
protected:
    TrackingWatcher() {
        fileEvents = flushable;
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
    std::shared_ptr<FlushableFileEvents> flushable = std::make_shared<FlushableFileEvents>();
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

TEST_F(TrackingWatcher, AFolderWhosePathWentAndCameBackIsTrackedAgainWithoutARestart) {
    const RawPath gone(tree.makeDirectory("t/a/b"));
    const RawPath other(tree.makeDirectory("other"));
    tree.writeFile("t/a/b/before");
    if (!history->store()) {
        ASSERT_TRUE(test::settle(history->open(RawPath(tree.path("Index/index.sqlite")))));
    }
    defaults->setValue(TrackingModel::foldersKey,
                       QByteArray::fromStdString(encodeJson(std::vector<RawPath>{gone, other})));
    TrackingModel& model = running();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().isDirty(); }, deadline));
    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    ASSERT_FALSE(model.ledger().isDirty());

    // The tracked folder goes with its parent, as `rm -rf t/a` does.
    std::filesystem::remove_all(tree.path("t/a"));
    flushable->newest->flush();
    const QString missing =
        QStringLiteral("The tracked folder b is missing. Tracking resumes when it is back.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == missing; }, deadline))
        << model.status().value_or(QString()).toStdString();
    const std::int64_t ofTheGone = model.ledger().changeCount(gone);

    // Meanwhile 50 files written in the other, each made and written as `echo` does.
    for (int i = 0; i < 50; ++i)
        test::appendTo(tree.writeFile("other/echo" + std::to_string(i), "x\n"), "y\n");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().changeCount(other) == 50; }, deadline))
        << model.ledger().changeCount(other) << " changes noted, one a file";
    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    EXPECT_EQ(rescanned.back(), other) << "the missing one is not scanned";
    EXPECT_EQ(model.ledger().changeCount(other), 0);
    EXPECT_EQ(model.ledger().changeCount(), ofTheGone) << "the other's rescan reset its own count";

    // Back, as `mkdir -p t/a/b` makes it: watched again at once, no restart.
    tree.makeDirectory("t/a/b");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == std::nullopt; }, deadline))
        << model.status().value_or(QString()).toStdString();
    EXPECT_TRUE(model.ledger().mustRescan().contains(gone)) << "a folder back is another folder";
    for (int i = 0; i < 50; ++i)
        test::appendTo(tree.writeFile("t/a/b/echo" + std::to_string(i), "x\n"), "y\n");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().changeCount(gone) >= ofTheGone + 50; }, deadline))
        << model.ledger().changeCount(gone);
    EXPECT_LE(model.ledger().changeCount(gone), ofTheGone + 52)
        << "the files, and the folders on the way back";
    ASSERT_FALSE(model.ledger().busiestAreas().empty());
    EXPECT_EQ(model.ledger().busiestAreas().front().path, gone);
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
                       "(user.max_inotify_watches).");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == limited; }, deadline))
        << model.status().value_or(QString()).toStdString();

    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    EXPECT_EQ(rescanned, std::vector<RawPath>{watched});
    EXPECT_EQ(model.status(), limited) << "it stays after the rescan";
    EXPECT_EQ(model.ledger().changedRoots(), std::set<RawPath>{watched}) << "rescanned again at the interval";
}

TEST_F(TrackingWatcher, TheBusiestFoldersAreTheFoldersWhereFilesWereMade) {
    RawPath watched(tree.makeDirectory("watched"));
    TrackingModel& model = tracking(watched);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().isDirty(); }, deadline));
    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    ASSERT_FALSE(model.ledger().isDirty());

    for (int i = 0; i < 10'000; ++i)
        tree.writeFile("watched/a/b/file" + std::to_string(i) + ".bin");
    tree.writeFile("watched/c/one.bin");
    // What the latency keeps back goes out now.
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().changeCount() >= 10'004; }, deadline));

    std::vector<std::pair<QString, std::int64_t>> busiest;
    for (const ChangeLedger::Area& area : model.ledger().busiestAreas())
        busiest.emplace_back(TrackingModel::relative(area.path, model.folders()), area.events);
    ASSERT_FALSE(busiest.empty());
    EXPECT_EQ(busiest.front().first, QStringLiteral("watched \u203A a \u203A b"));
    // A file made while the new folder was being listed may be counted twice.
    EXPECT_GE(busiest.front().second, 10'000);
    EXPECT_LE(busiest.front().second, 10'100);
    std::set<QString> names;
    for (const auto& [name, events] : busiest) {
        names.insert(name);
        EXPECT_FALSE(name.endsWith(QStringLiteral(".bin"))) << name.toStdString() << " is a file";
    }
    // The making of a and c counts for the tracked folder, that of b for a.
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("watched"), QStringLiteral("watched \u203A a"),
                                        QStringLiteral("watched \u203A a \u203A b"),
                                        QStringLiteral("watched \u203A c")}));
}

TEST_F(TrackingWatcher, ADeletedFolderIsMissingUntilItIsMadeAgainThenTrackedAgain) {
    tree.makeDirectory("watched/inner");
    RawPath watched(tree.path("watched"));
    TrackingModel& model = tracking(watched);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().isDirty(); }, deadline));
    ASSERT_TRUE(test::settle(model.rescanChanged(clock->now())));
    rescanned.clear();

    std::filesystem::remove_all(tree.path("watched"));
    const QString missing =
        QStringLiteral("The tracked folder watched is missing. Tracking resumes when it is back.");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == missing; }, deadline))
        << model.status().value_or(QString()).toStdString();
    EXPECT_FALSE(model.ledger().mustRescan().empty());
    ASSERT_TRUE(test::settle(model.tickNow(clock->now())));
    EXPECT_TRUE(rescanned.empty()) << "nothing to scan";
    EXPECT_EQ(model.status(), missing) << "not that another scan is running";

    tree.makeDirectory("watched");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() == std::nullopt; }, deadline))
        << model.status().value_or(QString()).toStdString();
    ASSERT_TRUE(test::settle(model.tickNow(clock->now())));
    EXPECT_EQ(rescanned, std::vector<RawPath>{watched});
    EXPECT_FALSE(model.ledger().isDirty());
    tree.writeFile("watched/back");
    flushable->newest->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ledger().isDirty(); }, deadline)) << "watched again";
    EXPECT_EQ(model.ledger().busiestAreas().front().path, watched);
}

} // namespace
} // namespace brevanto
