// The foreground scan from its start to the scan on screen, with the real scanner on a
// small temporary tree and a fake index and writer.

#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeScanWriter.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::settle;

// Kept apart from testing::Test so that a test with a table of cases can build a fresh set-up for
// each row, with its own tree, fakes and model.
struct RunSetup {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("photos");
    AppModelFixture fixture;
    // These references point into fakes that the fixture's openers own, so the fixture has to be
    // declared before them.
    test::FakeStorageIndex& index = *fixture.indexOpener->index;
    test::FakeHistoryStore& history = *fixture.historyOpener->store;
    std::shared_ptr<test::FakeScanWriter> writer = std::make_shared<test::FakeScanWriter>();
    // Declared last, so the model is destroyed before the writer and the fixture it works with.
    std::unique_ptr<AppModel> model;

    explicit RunSetup(int processors = 4) {
        tree.writeFile("photos/a.jpg", "aaaa");
        tree.writeFile("photos/trip/b.jpg", "bbbbbbbb");
        // The count is captured by value, since the function outlives the constructor's parameter.
        fixture.processorCount = [processors] { return processors; };
        model = fixture.make();
        index.writer = writer;
        // Scans get the id 7 until a test changes the answer, and the row read back for it says
        // completed whatever the scanner did. How a scan really ended is therefore read from
        // writer->finished(), while session()->id tells which scan is shown.
        index.beginScanCall.answer = 7;
        index.scanCall.answer =
            std::optional<ScanSession>(test::storedScan(7, ScanState::completed, roots()));
        model->setIndex(fixture.indexOpener->index);
        model->setSelection(ScanTarget::folder(RawPath(folder)));
    }
    std::vector<ScanRoot> roots() const { return {ScanRoot{RawPath(folder)}}; }
    /// Requests a scan and hands back its task.
    QFuture<void> scan() {
        // Returns while the scan may still be running, so a test can stop it or look at the model
        // before it settles the future.
        EXPECT_TRUE(settle(model->requestScan()));
        return model->scanTask();
    }
    // The set-up leaves history closed. A test that expects a snapshot has to call this before its
    // scan.
    void openHistory() {
        EXPECT_TRUE(settle(model->history().open(std::nullopt)));
        ASSERT_TRUE(model->history().store());
    }
};

struct ScanRunTest : testing::Test, RunSetup {};

TEST_F(ScanRunTest, AScanIsStoredShownAndRecorded) {
    model->exclude(RawPath(folder + "/trip"));
    openHistory();
    StorageSnapshot snapshot;
    snapshot.scopeKey = folder;
    // The fake index hands out this snapshot instead of building one. That it turns up in
    // history.recorded shows the way from the index to the store.
    index.makeSnapshotCall.answer = std::optional<StorageSnapshot>(snapshot);
    ASSERT_TRUE(settle(scan()));

    ASSERT_EQ(index.begun.size(), 1u);
    const ScanOptions& options = index.begun[0].first;
    EXPECT_EQ(options.roots, roots());
    EXPECT_EQ(options.reader, DirectoryReaderKind::bulk);
    // Four workers come from the four processors the set-up reports by default.
    EXPECT_EQ(options.maxConcurrency, 4);
    EXPECT_FALSE(options.crossMountPoints);
    EXPECT_EQ(options.exclusions, std::vector<RawPath>{RawPath(folder + "/trip")});
    EXPECT_FALSE(index.begun[0].second.has_value());

    // The writer stops the scan through its token, and watches the same free space as the
    // preflight.
    ASSERT_TRUE(index.writerSpace.has_value());
    EXPECT_EQ(index.writerSpace->minimumFreeBytes, 1'000'000'000);
    // The figure is changed after the scan is over, and the writer's function is asked again. An
    // answer of 123 shows that it reads the probe at each call instead of keeping a number from
    // the start.
    fixture.probes->setAvailableBytes(123);
    EXPECT_EQ(index.writerSpace->availableBytes(RawPath("/x")), 123);
    ASSERT_TRUE(writer->finished().has_value());
    // This state comes from the real scanner's summary, unlike the session below, which is the
    // fake index's row.
    EXPECT_EQ(writer->finished()->state, ScanState::completed);
    EXPECT_GT(writer->nodes.load(), 0);

    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    EXPECT_FALSE(model->errorMessage().has_value());
    ASSERT_TRUE(model->session().has_value());
    EXPECT_EQ(model->session()->id, 7);
    EXPECT_TRUE(model->coverage().has_value());
    EXPECT_EQ(fixture.pages->explorer->scanID(), 7);
    EXPECT_EQ(index.pruneScansCall.calls, 1);
    ASSERT_EQ(index.snapshotsMade.size(), 1u);
    EXPECT_EQ(index.snapshotsMade[0], std::make_pair(std::string("photos"), StorageSnapshot::Source::scan));
    EXPECT_EQ(history.recorded.size(), 1u);
}

// The Overview groups the startup disk by category from the System Data report: a scan of
// that disk brings a new report along, a scan of a folder does not.
TEST_F(ScanRunTest, AScanOfTheStartupDiskMeasuresItsCategoriesWithIt) {
    test::RecordingSystemDataModel& systemData = *fixture.pages->systemData;
    // The row for scan 7 has the photos folder as its root, so no report is measured.
    ASSERT_TRUE(settle(scan()));
    ASSERT_EQ(model->session()->id, 7);
    EXPECT_EQ(systemData.passes, 0);

    // The selection is still the photos folder; only the row read back for scan 8 names the roots
    // of the startup disk. So the roots of the stored scan decide whether a report is due, not the
    // selection.
    index.beginScanCall.answer = 8;
    index.scanCall.answer = std::optional<ScanSession>(
        test::storedScan(8, ScanState::completed, model->resolver().startupVolumeGroupRoots()));
    // Asked for before the scan is shown: the Overview never says they are unavailable.
    std::vector<bool> refreshingWhenShown;
    // Notes at the moment of the signal whether a report is already under way. Comparing with a
    // list of one true also checks that the session changes once in this scan.
    QObject::connect(model.get(), &AppModel::sessionChanged, model.get(),
                     [&] { refreshingWhenShown.push_back(model->isRefreshingSystemData()); });
    ASSERT_TRUE(settle(scan()));
    ASSERT_EQ(model->session()->id, 8);
    // The report may still be running when the scan's task is over, so its count and its end are
    // waited for separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return systemData.passes == 1; }));
    EXPECT_EQ(refreshingWhenShown, std::vector<bool>{true});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingSystemData(); }));
}

TEST_F(ScanRunTest, WorkersFollowTheProcessorsWithinTwoToEight) {
    // One processor is raised to the minimum of two workers, four give four, and twelve are cut to
    // the maximum of eight.
    for (auto [processors, workers] : {std::pair{1, 2}, {4, 4}, {12, 8}}) {
        SCOPED_TRACE(processors);
        // The processor count is a constructor argument, so each row needs its own set-up in place
        // of the one this test inherits.
        RunSetup t(processors);
        ASSERT_TRUE(settle(t.scan()));
        EXPECT_EQ(t.index.begun.at(0).first.maxConcurrency, workers);
    }
}

TEST_F(ScanRunTest, AStartOnTheDrivesPageOpensTheExplorer) {
    // A start leaves the drives page for the Explorer, while a user on the Overview stays there.
    for (auto [from, to] : {std::pair{Page::drives, Page::explorer}, {Page::overview, Page::overview}}) {
        RunSetup t;
        t.model->setPage(from);
        ASSERT_TRUE(settle(t.scan()));
        EXPECT_EQ(t.model->page(), to);
    }
}

TEST_F(ScanRunTest, HowAScanThatEndsBadlyIsReported) {
    struct Case {
        const char* name;
        // Changes the fakes after the model is set up and before the scan is requested.
        std::function<void(RunSetup&)> arrange;
        QString message;
        // Whether the new scan takes the place of scan 3 on screen. It is false where the failure
        // comes before there is anything to show.
        bool shown;
    };
    const Case cases[] = {
        {"no scan row",
         [](RunSetup& t) {
             // With no row there is no id to write under, so the scan ends before the writer is
             // used.
             t.index.beginScanCall.answer = std::unexpected(SQLiteError{13, "database or disk is full"});
         },
         "Scan failed: SQLite error 13: database or disk is full", false},
        {"no writer",
         [](RunSetup& t) {
             // Here the row is made but nothing can be written to it, and the outcome for the user
             // is the same as without a row.
             t.index.writer = std::unexpected(SQLiteError{14, "unable to open database file"});
         },
         "Scan failed: SQLite error 14: unable to open database file", false},
        {"the writer stopped",
         [](RunSetup& t) {
             // The scan was under way, so what was found is shown, and the writer's own text is
             // added to the general sentence.
             t.writer->setWriteFailure("Index write failed: SQLite error 10: disk I/O error");
         },
         "The scan was stopped and its results are incomplete. Index write failed: SQLite error 10: disk I/O "
         "error",
         true},
        {"the writer refused the summary", [](RunSetup& t) { t.writer->finishAnswer = false; },
         "The scan could not start. See Coverage for details.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup t;
        // An older scan and a notice are put in place first, so that the checks can tell what a
        // bad end keeps and what it clears. The notice goes in each case; scan 3 goes only when
        // scan 7 is shown.
        t.model->setSession(test::storedScan(3, ScanState::completed, t.roots()));
        t.model->setNoticeMessage(QStringLiteral("old notice"));
        c.arrange(t);
        ASSERT_TRUE(settle(t.scan()));
        EXPECT_EQ(t.model->activity(), AppModel::Activity::idle);
        EXPECT_EQ(t.model->errorMessage(), c.message);
        EXPECT_FALSE(t.model->noticeMessage().has_value());
        // For "no writer" the session stays 3 and nothing is pruned; for "the writer stopped" it
        // becomes 7 and old scans are pruned once.
        EXPECT_EQ(t.model->session()->id, c.shown ? 7 : 3);
        EXPECT_EQ(t.index.pruneScansCall.calls, c.shown ? 1 : 0);
    }
}

TEST_F(ScanRunTest, AConfirmedScanOfAFolderRemovedMeanwhileFailsButIsShownAndRecorded) {
    openHistory();
    index.makeSnapshotCall.answer = std::optional<StorageSnapshot>(StorageSnapshot{});
    // This is enough space for the request not to be refused but little enough for the model to
    // ask first. No scan is started yet, which leaves the gap in which the folder is removed.
    fixture.probes->setAvailableBytes(4'000'000'000);
    ASSERT_TRUE(settle(model->requestScan()));
    ASSERT_TRUE(model->spaceConfirmation().has_value());
    std::filesystem::remove_all(folder);
    model->confirmScan(*model->spaceConfirmation());
    // The task belongs to the confirmed scan, so it is read after confirmScan and not after the
    // request.
    ASSERT_TRUE(settle(model->scanTask()));
    // A root that is gone still gives the writer a summary, so there is a scan to show and to
    // record, with its reasons in Coverage.
    EXPECT_EQ(writer->finished()->state, ScanState::failed);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("The scan could not start. See Coverage for details."));
    EXPECT_EQ(model->session()->id, 7);
    EXPECT_EQ(history.recorded.size(), 1u);
}

TEST_F(ScanRunTest, StoppingAScan) {
    // With the writer held at its first batch the scan cannot end by itself, so the activity can
    // be checked without a race.
    writer->firstBatch.close();
    QFuture<void> running = scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    model->cancelScan();
    EXPECT_EQ(model->activity(), AppModel::Activity::cancelling);
    // Stopping twice, or stopping while stopping, changes nothing.
    model->cancelScan();
    EXPECT_EQ(model->activity(), AppModel::Activity::cancelling);
    // The model stays in cancelling until the held batch is let go, so the checks of that state
    // have to come before this.
    writer->firstBatch.open();
    ASSERT_TRUE(settle(running));
    EXPECT_EQ(writer->finished()->state, ScanState::cancelled);
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_EQ(model->session()->id, 7);
    // A stopped scan is followed by pruning just as a completed one is.
    EXPECT_EQ(index.pruneScansCall.calls, 1);
    // With no scan running a stop does nothing, and above all does not leave the model in
    // cancelling.
    model->cancelScan();
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
}

// Deleting the old scans of a large tree takes seconds: a stop is over, and the stopped
// scan on screen, before they are deleted.
TEST_F(ScanRunTest, AStopEndsAndShowsTheScanBeforeOldScansArePruned) {
    // The prune call stays pending until release(), which opens up the time between the end of the
    // scan and the end of its task.
    index.pruneScansCall.holds = true;
    writer->firstBatch.close();
    QFuture<void> running = scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    model->cancelScan();
    writer->firstBatch.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.pruneScansCall.pendingCount() == 1; }));
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    ASSERT_TRUE(model->session().has_value());
    EXPECT_EQ(model->session()->id, 7);
    // The task covers the pruning too, so it is still running although the activity is idle and
    // the scan is shown.
    EXPECT_FALSE(running.isFinished());
    index.pruneScansCall.release();
    ASSERT_TRUE(settle(running));
    EXPECT_EQ(index.pruneScansCall.calls, 1);
}

// A scan started while old scans are being deleted waits for them before it writes: a
// stop meanwhile ends it at once, with no scan row made.
TEST_F(ScanRunTest, AScanStartedWhileOldScansArePrunedWaitsAndAStopEndsItAtOnce) {
    index.pruneScansCall.holds = true;
    QFuture<void> first = scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.pruneScansCall.pendingCount() == 1; }));
    ASSERT_EQ(model->activity(), AppModel::Activity::idle);
    // The model is idle again, so a new request is accepted although the task of the first scan
    // has not finished.
    QFuture<void> second = scan();
    EXPECT_EQ(model->activity(), AppModel::Activity::scanning);
    // Turns the event loop for a while, so that a row made too early would have time to show up.
    // The one row in begun is that of the first scan.
    QTest::qWait(50);
    EXPECT_EQ(index.begun.size(), 1u) << "no row while the old scans go";
    model->cancelScan();
    ASSERT_TRUE(settle(second)) << "stopped while the old scans still go";
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    EXPECT_EQ(index.begun.size(), 1u);
    // Stopping the second scan leaves the deletion of the first one alone.
    EXPECT_EQ(index.pruneScansCall.pendingCount(), 1u);
    // Cleared before the release, which lets go only the call now pending. Otherwise the pruning
    // after the last scan would be held as well, and its wait would not end.
    index.pruneScansCall.holds = false;
    index.pruneScansCall.release();
    ASSERT_TRUE(settle(first));

    // Once they are gone, a scan begins as ever.
    ASSERT_TRUE(settle(scan()));
    // These are the rows of the first and the third scan; the second was stopped before it made
    // one.
    EXPECT_EQ(index.begun.size(), 2u);
}

TEST_F(ScanRunTest, TheSnapshotIsTitledAfterTheTargetAsItWasAtTheStart) {
    openHistory();
    writer->firstBatch.close();
    QFuture<void> running = scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    // The selection cannot change while the scan runs; the target's record can.
    model->setSelection(ScanTarget::folder(RawPath("/elsewhere/other")));
    writer->firstBatch.open();
    ASSERT_TRUE(settle(running));
    ASSERT_EQ(index.snapshotsMade.size(), 1u);
    // The selection is /elsewhere/other by now, yet the title is the last part of the folder that
    // the scan was started on.
    EXPECT_EQ(index.snapshotsMade[0].first, "photos");
}

TEST_F(ScanRunTest, WhatTheHistorySnapshotNeeds) {
    // No open history store: no snapshot is made.
    ASSERT_TRUE(settle(scan()));
    EXPECT_TRUE(index.snapshotsMade.empty());
    // Missing history takes nothing from the scan itself, which is shown as usual.
    EXPECT_EQ(model->session()->id, 7);

    openHistory();
    // A snapshot can fail in two places, first when the index makes it and then when the store
    // records it. Both are reported as a problem of the history, under the same opening words.
    index.makeSnapshotCall.answer = std::unexpected(SQLiteError{11, "database disk image is malformed"});
    ASSERT_TRUE(settle(scan()));
    EXPECT_EQ(model->history().problem(),
              QStringLiteral("The scan could not be added to history: SQLite error 11: "
                             "database disk image is malformed"));
    // The index answers properly again, so the next failure can only come from the store.
    index.makeSnapshotCall.answer = std::optional<StorageSnapshot>(StorageSnapshot{});
    history.recordCall.answer = std::unexpected(SQLiteError{13, "database or disk is full"});
    ASSERT_TRUE(settle(scan()));
    EXPECT_EQ(
        model->history().problem(),
        QStringLiteral("The scan could not be added to history: SQLite error 13: database or disk is full"));
}

TEST_F(ScanRunTest, ShowingAScanTheIndexNoLongerHolds) {
    model->setSession(test::storedScan(3, ScanState::completed, roots()));
    // The read of the row succeeds and finds nothing, while the coverage read fails. The message
    // is made from that second error.
    index.scanCall.answer = std::optional<ScanSession>();
    index.coverageCall.answer = std::unexpected(IndexError::scanNotFound(9));
    ASSERT_TRUE(settle(model->show(9)));
    // Scan 3 was on screen before. It is taken away too, so the error does not stand beside
    // figures of another scan.
    EXPECT_FALSE(model->session().has_value());
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Could not read scan results: Scan 9 is not in the index."));
    EXPECT_FALSE(fixture.pages->explorer->scanID().has_value());
}

TEST_F(ScanRunTest, ProgressThatComesAfterTheEndIsNotShown) {
    QSignalSpy changes(model.get(), &AppModel::progressChanged);
    std::vector<AppModel::Activity> whileChanging;
    // A signal that comes with no progress is a clearing and is left out, as it may rightly come
    // when the model is idle.
    QObject::connect(model.get(), &AppModel::progressChanged, [&] {
        if (model->progress())
            whileChanging.push_back(model->activity());
    });
    ASSERT_TRUE(settle(scan()));
    // Whatever the model holds at the end is the yardstick; the test asks only that it no longer
    // changes.
    std::optional<ScanProgress> last = model->progress();
    // The scanner reports once more at its end, which may come after the finish.
    QTest::qWait(50);
    EXPECT_EQ(model->progress(), last);
    for (AppModel::Activity activity : whileChanging)
        EXPECT_NE(activity, AppModel::Activity::idle);
}

} // namespace
} // namespace brevanto
