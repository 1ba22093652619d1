// Cleanup History: loading the jobs and settling interrupted ones, restore, the free-space
// re-check and the banner.

#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupEngine/PlanDigest.h"
#include "CleanupHome.h"
#include "Model/HistoryModel.h"
#include "TestSupport/FakeHistoryStore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <condition_variable>

namespace brevanto::test {
namespace {

using Stage = CleanupModelInterface::Stage;

/// A world whose one finished job moved these files, open on the sheet.
struct MovedWorld : CleanupHome {
    std::vector<std::string> items;

    explicit MovedWorld(std::vector<std::pair<std::string, std::string>> files) {
        for (const auto& [name, contents] : files)
            items.push_back(file("work/" + name, contents));
        make();
        reviewed(items);
        EXPECT_TRUE(confirmed());
        EXPECT_EQ(model->session()->receipt->movedCount(), static_cast<std::int64_t>(items.size()));
        EXPECT_TRUE(eventually([this] { return model->receipts().size() == 1; }));
        finished.clear();
        completed.clear();
        callbacks.clear();
    }
    Uuid job() const { return model->session()->receipt->id; }
};

TEST(CleanupHistory, ARestoreSaysWhatCameBackRenamedAndNotAndRefreshesTheOpenReceipt) {
    MovedWorld world({{"a.txt", "first file"}, {"b.txt", "second file"}, {"c.txt", "third file"}});
    CleanupModel& model = *world.model;
    const Uuid job = world.job();
    world.file("work/b.txt", "a new b");
    ASSERT_EQ(::unlink((world.trashFolder() + "/files/c.txt").c_str()), 0);

    ASSERT_TRUE(settle(model.restore(job, std::nullopt)));
    EXPECT_EQ(
        model.historyMessage(),
        QStringLiteral("Restored 2 items. 1 got a new name because the original name was taken. 1 could not "
                       "be restored; see each item."));
    EXPECT_EQ(contentsOf(world.items[0]), "first file");
    EXPECT_EQ(contentsOf(world.homePath("work/b (restored).txt")), "second file");
    EXPECT_EQ(contentsOf(world.items[1]), "a new b");
    EXPECT_FALSE(exists(world.items[2]));
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) {
        auto listed = world.trashList();
        ASSERT_TRUE(listed);
        // What came back is no longer listed, nor is the one deleted from the Trash by hand.
        for (const std::string& back : world.items)
            EXPECT_FALSE(listed->contains(QString::fromStdString(" " + back + "\n")))
                << listed->toStdString();
    }

    // The sheet still shows the job: its receipt is the reloaded one, and the
    // application model hears of the restore, not of a new job.
    ASSERT_TRUE(model.session());
    EXPECT_TRUE(model.session()->stage.is(Stage::finished));
    ASSERT_TRUE(model.session()->receipt);
    EXPECT_EQ(*model.session()->receipt, model.receipts().front());
    EXPECT_EQ(model.session()->receipt->entries[0].restores.size(), 1u);
    EXPECT_EQ(world.callbacks, std::vector<std::string>{"finished"});
    EXPECT_EQ(world.finished.front().id, job);
}

TEST(CleanupHistory, ARestoreWhileAnotherHoldsTheJournalChangesNothing) {
    MovedWorld world({{std::string("a.txt"), std::string("a")}});
    CleanupModel& model = *world.model;
    auto lock = model.journal().lock();
    ASSERT_TRUE(lock);
    ASSERT_TRUE(settle(model.restore(world.job(), std::vector<int64_t>{0})));
    EXPECT_EQ(model.historyMessage(),
              QStringLiteral("Another cleanup or restore is running. Try again when it has finished."));
    EXPECT_FALSE(exists(world.items[0]));
    EXPECT_TRUE(model.receipts().front().entries[0].restores.empty());
}

TEST(CleanupHistory, ARestoreOrJobMeetingThisProcesssOwnHistoryReadWaitsForIt) {
    MovedWorld world({{std::string("a.txt"), std::string("a")}});
    CleanupModel& model = *world.model;
    // This process's history read, settling jobs under the journal's lock, as the one
    // that follows every job does: an Undo pressed at once meets it.
    std::optional<std::unique_lock<std::mutex>> turn(CleanupModel::journalTurn());
    std::optional<std::expected<CleanupJournal::Lock, CleanupError>> lock(model.journal().lock());
    ASSERT_TRUE(*lock);
    QFuture<void> restoring = model.restore(world.job(), std::nullopt);
    // Time for the restore to meet the lock; it then waits for the read's turn.
    QTest::qWait(100);
    EXPECT_FALSE(restoring.isFinished());
    lock.reset();
    turn.reset();
    ASSERT_TRUE(settle(restoring));
    EXPECT_EQ(model.historyMessage(), QStringLiteral("Restored 1 item."));
    EXPECT_TRUE(exists(world.items[0]));

    // A job confirmed meanwhile goes ahead the same way.
    world.reviewed({world.items[0]});
    turn.emplace(CleanupModel::journalTurn());
    lock.emplace(model.journal().lock());
    model.confirm();
    QTest::qWait(100);
    EXPECT_TRUE(model.session()->stage.is(Stage::running));
    lock.reset();
    turn.reset();
    ASSERT_TRUE(eventually([&] { return model.session()->stage.is(Stage::finished); }));
    EXPECT_FALSE(model.session()->error);
    EXPECT_EQ(model.session()->receipt->movedCount(), 1);
}

/// Jobs that stopped in the middle of a move, as a crash leaves them.
void interruptedJobs(CleanupHome& world, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string item = world.file("work/stuck" + std::to_string(i) + ".log");
        CleanupSetup setup = world.model->setup();
        CleanupPlan plan =
            CleanupPlanner(setup.scope(), setup.policy())
                .makePlan("Stuck", {CleanupRequest{RawPath(item), {}, RiskLevel::reviewRequired, {}, {}}},
                          Date::now());
        ASSERT_EQ(plan.items.size(), 1u);
        CleanupExecutor executor = setup.executor();
        executor.hooks.beforeMove = [](const CleanupItem&) -> std::expected<void, CleanupError> {
            return std::unexpected(CleanupError::journalWriteFailed("the power went"));
        };
        ASSERT_FALSE(executor.run(plan, confirmationOf(plan, Date::now(), {}, false), ScanCancellation()));
    }
}

TEST(CleanupHistory, SettledInterruptedJobsAreCountedOnTheBanner) {
    const std::pair<int, const char*> cases[] = {
        {0, nullptr},
        {1, "1 cleanup was interrupted. What happened to each item is shown in Cleanup History."},
        {2, "2 cleanups were interrupted. What happened to each item is shown in Cleanup History."},
    };
    for (const auto& [count, banner] : cases) {
        SCOPED_TRACE(count);
        CleanupHome world;
        CleanupModel& model = world.make();
        interruptedJobs(world, count);
        // A banner from before: a restore refused while the journal is held, whose own
        // load could settle nothing either.
        {
            auto lock = model.journal().lock();
            ASSERT_TRUE(settle(model.restore(Uuid::random(), std::nullopt)));
        }
        const std::optional<QString> before = model.historyMessage();
        ASSERT_TRUE(before);

        ASSERT_TRUE(settle(model.loadHistory()));
        EXPECT_EQ(model.receipts().size(), static_cast<size_t>(count));
        for (const CleanupReceipt& receipt : model.receipts())
            EXPECT_TRUE(receipt.wasInterrupted);
        const std::optional<QString> expected = banner ? std::optional(QString::fromUtf8(banner)) : before;
        EXPECT_EQ(model.historyMessage(), expected);
        // Loaded again, nothing is left to settle and the banner stays.
        ASSERT_TRUE(settle(model.loadHistory()));
        EXPECT_EQ(model.historyMessage(), expected);
        model.dismissHistoryMessage();
        EXPECT_FALSE(model.historyMessage());
    }
}

/// A history reader whose first read waits until the test lets it go.
struct HeldReads {
    struct State {
        std::mutex mutex; // guards the fields below
        std::condition_variable changed;
        bool holdFirst = true;
        int reads = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    ~HeldReads() { release(); }
    /// The first read finds one job and one interrupted; the later ones two jobs.
    CleanupModel::ReadHistory reader() {
        return [state = state](const CleanupJournal&) {
            std::unique_lock lock(state->mutex);
            const int read = ++state->reads;
            state->changed.notify_all();
            CleanupReceipt older;
            older.id = Uuid::random();
            if (read == 1) {
                state->changed.wait(lock, [&] { return !state->holdFirst; });
                return CleanupModel::HistoryRead{{older.id}, {older}};
            }
            CleanupReceipt newer;
            newer.id = Uuid::random();
            return CleanupModel::HistoryRead{{}, {newer, older}};
        };
    }
    void release() {
        std::lock_guard lock(state->mutex);
        state->holdFirst = false;
        state->changed.notify_all();
    }
};

TEST(CleanupHistory, OnlyTheNewestBegunLoadPublishesItsJobs) {
    CleanupHome world;
    HeldReads reads;
    world.seams.readHistory = reads.reader();
    CleanupModel& model = world.make();
    QSignalSpy changed(&model, &CleanupModelInterface::receiptsChanged);

    QFuture<void> older = model.loadHistory();
    ASSERT_TRUE(eventually([&] { return reads.state->reads == 1; }));
    ASSERT_TRUE(settle(model.loadHistory()));
    EXPECT_EQ(model.receipts().size(), 2u);
    reads.release();
    ASSERT_TRUE(settle(older));
    // The load begun first ended last: its one job is not shown, but what it settled is.
    EXPECT_EQ(model.receipts().size(), 2u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.historyMessage());
}

struct RecheckWorld : CleanupHome {
    std::shared_ptr<test::FakeHistoryStoreOpener> stores = std::make_shared<test::FakeHistoryStoreOpener>();
    std::unique_ptr<HistoryModel> history;
    std::optional<FreeSpace> space = FreeSpace{4'000'000'000, 5'000'000'000};

    RecheckWorld() {
        seams.readFreeSpace = [this](const RawPath& path) -> std::optional<FreeSpace> {
            read.push_back(path);
            return space;
        };
        make();
        history = std::make_unique<HistoryModel>(stores, clock);
        EXPECT_TRUE(settle(history->open(std::nullopt)));
        model->setHistory(history.get());
    }
    std::vector<RawPath> read; // the paths asked for, on the pool (read after it settled)
};

TEST(CleanupHistory, ARecheckReplacesItsMeasurementAndComparesWithTheFreeSpaceBefore) {
    RecheckWorld world;
    CleanupModel& model = *world.model;
    // As recorded for a receipt without space observations.
    RecoveryMeasurement measurement = RecoveryMeasurement::afterCleanup(
        Uuid::random(), Uuid::random(), RawPath("/"), world.clock->now(), world.clock->now(), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, 100);
    ASSERT_TRUE(settle(model.recheckRecovery(measurement)));
    EXPECT_EQ(world.read, std::vector<RawPath>{RawPath("/")});
    EXPECT_EQ(
        model.recheckMessage(),
        QStringLiteral(
            "Free space rechecked: unknown than before the cleanup (observed, not exclusive to Brevanto)."));
    ASSERT_EQ(model.recoveryMeasurements().size(), 1u);
    EXPECT_EQ(model.recoveryMeasurements().front(),
              measurement.rechecked(world.clock->now(), 5'000'000'000, 4'000'000'000));
    EXPECT_TRUE(eventually([&] { return world.stores->store->recordRecoveryMeasurementCall.calls == 1; }));

    // Again, with a figure from before: one measurement per id, the newest first.
    measurement.freeBefore = 6'250'000'000;
    world.clock->advance(60);
    world.space = FreeSpace{1, 7'000'000'000};
    ASSERT_TRUE(settle(model.recheckRecovery(measurement)));
    ASSERT_EQ(model.recoveryMeasurements().size(), 1u);
    EXPECT_EQ(model.recoveryMeasurements().front().recheckedAt, world.clock->now());
    EXPECT_EQ(model.recheckMessage(),
              QStringLiteral("Free space rechecked: 750 MB more free than before the cleanup (observed, not "
                             "exclusive to Brevanto)."));
    EXPECT_TRUE(eventually([&] { return world.stores->store->recordRecoveryMeasurementCall.calls == 2; }));

    // A volume that cannot be read leaves the measurement as it was.
    world.space.reset();
    measurement.mountPath = RawPath("/media/gone");
    const auto kept = model.recoveryMeasurements();
    ASSERT_TRUE(settle(model.recheckRecovery(measurement)));
    EXPECT_EQ(model.recheckMessage(), QStringLiteral("Free space could not be read again for /media/gone."));
    EXPECT_EQ(model.recoveryMeasurements(), kept);
    QCoreApplication::processEvents();
    EXPECT_EQ(world.stores->store->recordRecoveryMeasurementCall.calls, 2);
}

TEST(CleanupHistory, TheFreeSpaceReadAgainIsWhatDfReports) {
    test::TempTree tree;
    auto space = FreeSpace::read(RawPath(tree.root()));
    ASSERT_TRUE(space);
    EXPECT_GE(space->free, space->available);
    auto df = test::toolOutput(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"),
                                                      QString::fromStdString(tree.root())});
    if (!df)
        GTEST_SKIP() << "df is not installed";
    const QStringList lines = df->trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // Other work on this file system moves the figure a little between the two readings.
    EXPECT_NEAR(static_cast<double>(lines[1].trimmed().toLongLong()), static_cast<double>(space->available),
                1'000'000.0);
    EXPECT_FALSE(FreeSpace::read(RawPath(tree.path("missing"))));
}

} // namespace
} // namespace brevanto::test
