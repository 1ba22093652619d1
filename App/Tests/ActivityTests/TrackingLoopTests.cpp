// The working side of change tracking over fakes: where the stream starts and what it
// marks, when a tick rescans, what holds it back, how a rescan ends (the record of the
// run, the ledger, the checkpoint) and the tick loop's timing.

#include "Activity/TrackingTexts.h"
#include "TrackingFixture.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::documents;
using test::home;
using test::projects;
using test::runQueued;
using test::scanned;
using Interval = TrackingModelInterface::Interval;

// Drives a tracking model by hand: a test delivers file events, lets the queued calls take them
// in, runs a tick and then reads the ledger, the status text, the preferences and the fake store.
// Delivered events reach the ledger only once queued calls have run, so `runQueued` stands between
// a delivery and a check of what it did. Rescans answer from `answers` in the order they are
// asked, or wait in `heldRescans` until released. Time moves only through the fake clock, while
// work on the thread pool needs real waiting. The constructor puts the first automatic tick a
// billion seconds away; a test that wants the loop sets `firstCheck` before it makes the model.
class TrackingLoop : public test::TrackingTest {
protected:
    /// The tick loop stays out of the way unless a test asks for it.
    TrackingLoop() { firstCheck = 1'000'000'000; }

    /// Tracking of Documents and Projects, with the history store open.
    TrackingModel& tracked() {
        // Projects is stored ahead of Documents, while rescans are expected with Documents first,
        // so a test can tell the stored order from byte order. The value has to be in place before
        // `running()` switches tracking on.
        defaults->setValue(TrackingModel::foldersKey,
                           QByteArray::fromStdString(encodeJson(std::vector<RawPath>{projects, documents})));
        // The store is opened before tracking starts, because the start asks it for the
        // checkpoint. A second call in the same test finds the store open and does nothing.
        openHistory();
        return running();
    }
    // A failed assertion in this helper leaves the helper only; the test goes on with its next
    // line.
    void tick(TrackingModel& tracking) { ASSERT_TRUE(test::settle(tracking.tickNow(clock->now()))); }
    /// The ledger as after a rescan at `at`, with no folder marked.
    void rescannedAt(TrackingModel& tracking, Date at) {
        // Covers both folders with the default answer, and so also stores a checkpoint: tests that
        // count `checkpointsSet` after this helper start from one, not zero.
        ASSERT_TRUE(test::settle(tracking.rescanChanged(at)));
        ASSERT_FALSE(tracking.ledger().isDirty());
        // Forgets these two scans, so that later checks of `rescanned` see only what the test
        // itself caused.
        rescanned.clear();
    }
    // The store belongs to the fixture and outlives a model, so a test that makes several models
    // has to clear the recorded calls between them.
    test::FakeHistoryStore& store() { return *historyOpener->store; }
};

// Follows a start without a checkpoint from end to end: no position to resume from, hence both
// folders marked, hence a tick that rescans them without waiting for an interval, hence a first
// checkpoint.
TEST_F(TrackingLoop, AFirstStartMarksEveryFolderAndTheFirstTickRescansThemAndKeepsTheCheckpoint) {
    TrackingModel& tracking = tracked();
    ASSERT_EQ(events->starts.size(), 1u);
    EXPECT_EQ(store().checkpointsAsked, std::vector<std::string>{""}) << "no volume stored: the empty text";
    EXPECT_EQ(events->starts[0].since, std::nullopt);
    EXPECT_EQ(events->starts[0].latencySeconds, 30.0);
    // The first of these is the fixture's `ownData`. Files the app writes there would otherwise
    // count as changes whenever a tracked folder contains them.
    EXPECT_EQ(events->starts[0].exclude, (std::vector<RawPath>{RawPath("/home/tester/.local/share/Brevanto"),
                                                               RawPath("/fake/History")}));
    EXPECT_EQ(tracking.ledger().mustRescan(), (std::set<RawPath>{documents, projects}));
    EXPECT_EQ(tracking.ledger().reasons().at(documents),
              "Brevanto does not know what changed while it was not watching");

    // Answers go out in scan order: 40 files for Documents, 2 for Projects, which gives the 42 in
    // the record of the run.
    answers = {scanned(40), scanned(2)};
    // The fake raises the position by one with each answer, so a checkpoint of exactly 7,000 is
    // the first one handed out; asking again after the scans would give 7,001 or more.
    events->position = 7'000;
    tick(tracking);
    EXPECT_EQ(rescanned, (std::vector<RawPath>{documents, projects})) << "in byte order";
    EXPECT_FALSE(tracking.ledger().isDirty());
    ASSERT_TRUE(tracking.lastRun());
    EXPECT_EQ(tracking.lastRun()->state, "completed");
    EXPECT_EQ(tracking.lastRun()->files, 42);
    EXPECT_EQ(tracking.lastRescanAt(), clock->now());
    ASSERT_EQ(store().checkpointsSet.size(), 1u);
    EXPECT_EQ(store().checkpointsSet[0].volumeUUID, "volume-1");
    EXPECT_EQ(store().checkpointsSet[0].eventID, 7'000u) << "the position taken before the first scan";
    EXPECT_EQ(defaults->text(TrackingModel::checkpointUUIDKey), QStringLiteral("volume-1"));
    // The record is read back from the preferences as well, since that copy is what a later model
    // has to go by.
    EXPECT_EQ(decodeJson<TrackingLastRun>(defaults->data(TrackingModel::lastRunKey)->toStdString()),
              *tracking.lastRun());
    EXPECT_EQ(tracking.status(), std::nullopt);
    EXPECT_FALSE(tracking.isRescanning());
}

// A checkpoint has two halves: the volume's identity in the preferences and the event position in
// the history store. Resuming without marks needs both, and the volume found at the start must
// match the stored one.
TEST_F(TrackingLoop, WithTheStoredIdAndVolumeNoFolderIsMarked) {
    defaults->setValue(TrackingModel::checkpointUUIDKey, QStringLiteral("volume-1"));
    store().checkpointCall.answer = std::optional<std::uint64_t>(6'543);
    TrackingModel& tracking = tracked();
    EXPECT_EQ(store().checkpointsAsked, std::vector<std::string>{"volume-1"});
    EXPECT_EQ(events->starts[0].since, 6'543u);
    EXPECT_EQ(events->starts[0].storedUUID, "volume-1");
    EXPECT_FALSE(tracking.ledger().isDirty());

    // A checkpoint of another volume, or one that cannot be read, marks every folder.
    tracking.setEnabled(false);
    // No rescan has run, so the preferences still say volume-1. The fake then reports that the
    // history does not match, and position 6,543 is worth nothing on another volume.
    events->volumeUUID = "volume-2";
    tracking.setEnabled(true);
    runQueued();
    EXPECT_EQ(tracking.ledger().mustRescan().size(), 2u);
    tracking.setEnabled(false);
    events->volumeUUID = "volume-1";
    // The volume matches again here, so the failed read alone causes the marks. An error is
    // treated like an absent checkpoint: the stream starts without a position.
    store().checkpointCall.answer = std::unexpected(SQLiteError{11, "malformed"});
    tracking.setEnabled(true);
    runQueued();
    EXPECT_EQ(events->starts.back().since, std::nullopt);
    EXPECT_EQ(tracking.ledger().mustRescan().size(), 2u);
}

// Two kinds of change are told apart: an ordinary event makes a folder changed and waits for the
// interval, while lost events mark it as one that must be rescanned, and that is due at once.
TEST_F(TrackingLoop, WithinTheIntervalEventsWaitButAMarkedFolderDoesNot) {
    TrackingModel& tracking = tracked();
    tracking.setInterval(Interval::sixHours);
    // Starts the six hours; the first event then comes three hours in, well inside the interval.
    rescannedAt(tracking, clock->now());
    clock->advance(3 * 3600);

    events->change(RawPath("/home/tester/Documents/a/b/c"), 9'000);
    runQueued();
    ASSERT_TRUE(tracking.ledger().isDirty());
    tick(tracking);
    EXPECT_TRUE(rescanned.empty()) << "ordinary events wait for the interval";

    // Dropped events mean that nobody knows what changed in Projects, so it is marked. Documents
    // goes along in the same run, although its own change would still have waited.
    events->deliver({ChangeEvents::make(projects, 9'001, ChangeEventFlags::kernelDropped)});
    runQueued();
    tick(tracking);
    EXPECT_EQ(rescanned, (std::vector<RawPath>{documents, projects})) << "a marked folder does not wait";

    rescanned.clear();
    events->change(RawPath("/home/tester/Projects/x"), 9'500);
    runQueued();
    // The interval now counts from the run just made, not from the one three hours earlier: 21,599
    // seconds after it nothing is due, at 21,600 the folder is.
    clock->advance(6 * 3600 - 1);
    tick(tracking);
    EXPECT_TRUE(rescanned.empty());
    clock->advance(1);
    runQueued();
    tick(tracking);
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects}) << "due once the interval has passed";
}

// A last rescan may lie ahead of the present, for instance after the system clock was set back.
// Until the clock reaches it, even a mark does not make a tick rescan.
TEST_F(TrackingLoop, ALastRescanInTheFutureHoldsEvenAMarkedFolder) {
    TrackingModel& tracking = tracked();
    rescannedAt(tracking, clock->now().adding(3600));
    events->deliver({ChangeEvents::make(projects, 9'001, ChangeEventFlags::mustScanSubdirectories)});
    runQueued();
    tick(tracking);
    EXPECT_TRUE(rescanned.empty());
    // Brings the clock exactly to the time of the last rescan. No time has passed since then, yet
    // the marked folder goes, because a mark does not wait for the interval.
    clock->advance(3600);
    tick(tracking);
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects});
}

TEST_F(TrackingLoop, EachPostponementHasItsTextAndLeavesTheLedgerButTheButtonStillRescans) {
    struct Case {
        PowerReading reading;
        const char* status;
    };
    // Each reading drops the condition that named the one before, so the rows also fix the
    // precedence: power saver first, then heat, then battery. With all three true only power saver
    // is named.
    const Case cases[] = {
        {{true, true, true}, "Rescan postponed: power saver mode is on."},
        {{false, true, true}, "Rescan postponed: the computer is running hot."},
        {{false, false, true}, "Rescan postponed: the computer is on battery."},
    };
    TrackingModel& tracking = tracked();
    // A copy, taken while both folders are marked from the first start. A postponed tick has to
    // leave the ledger equal to it, or the work put off would be forgotten.
    ChangeLedger marked = tracking.ledger();
    for (const Case& c : cases) {
        power->readCall.answer = c.reading;
        tick(tracking);
        EXPECT_EQ(tracking.status(), QString::fromUtf8(c.status));
        EXPECT_TRUE(rescanned.empty());
        EXPECT_EQ(tracking.ledger(), marked);
    }
    // The macOS wordings never show up in the status checked above, so they are compared directly.
    EXPECT_EQ(Postponement::powerSaver.darwinText, "Low Power Mode is on");
    EXPECT_EQ(Postponement::hot.darwinText, "the Mac is running hot");
    EXPECT_EQ(Postponement::battery.darwinText, "the Mac is on battery");

    // `rescanChanged` is called without a tick, and the reading still says battery. The run goes
    // ahead and takes the postponement text away with it.
    ASSERT_TRUE(test::settle(tracking.rescanChanged(clock->now())));
    EXPECT_EQ(rescanned.size(), 2u) << "the button rescans whatever the power";
    EXPECT_EQ(tracking.status(), std::nullopt);

    power->readCall.answer = PowerReading{};
    // The clock has not moved since the last run, so the folder has to be marked for the next tick
    // to have a reason to rescan.
    events->deliver({ChangeEvents::make(projects, 9'001, ChangeEventFlags::mustScanSubdirectories)});
    runQueued();
    tick(tracking);
    EXPECT_EQ(rescanned.size(), 3u) << "nothing holds it back";
}

// The first answer is for Documents, the second for Projects. A scan that was declined or
// cancelled leaves its folder changed; one that was interrupted or has gaps counts as covering it,
// but lowers the state to partial.
TEST_F(TrackingLoop, HowARunEndsDecidesItsStateTheLedgerAndTheCheckpoint) {
    struct Case {
        const char* name;
        std::deque<std::optional<ScanSession>> answers;
        std::optional<std::string> state; // absent: no record of the run
        std::set<RawPath> stillChanged;
        std::optional<QString> status;
    };
    // Where the first scan does not come about, the run ends there. Going on to Projects would get
    // the fixture's default answer of ten files and take that folder out of `stillChanged`.
    const Case cases[] = {
        {"both completed", {scanned(1), scanned(2)}, "completed", {}, std::nullopt},
        {"a coverage gap", {scanned(1), scanned(2, ScanState::completed, 1)}, "partial", {}, std::nullopt},
        {"an interrupted scan",
         {scanned(1, ScanState::interrupted), scanned(2)},
         "partial",
         {},
         std::nullopt},
        {"the second declined", {scanned(1), std::nullopt}, "postponed", {projects}, std::nullopt},
        {"the second cancelled",
         {scanned(1), scanned(0, ScanState::cancelled)},
         "partial",
         {projects},
         std::nullopt},
        {"the first declined",
         {std::nullopt},
         std::nullopt,
         {documents, projects},
         QStringLiteral("Rescan postponed: another scan is running.")},
        {"the first cancelled",
         {scanned(0, ScanState::cancelled)},
         std::nullopt,
         {documents, projects},
         QStringLiteral("Rescan postponed: another scan is running.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh preferences make each row a first start with both folders marked. Kept ones would
        // carry over the checkpoint and the time of the last rescan, whose absence is checked
        // below.
        defaults = std::make_shared<test::RecordingPreferences>();
        // The store is shared by all rows, so what an earlier one recorded is dropped before
        // counting.
        historyOpener->store->checkpointsSet.clear();
        TrackingModel& tracking = tracked();
        answers = c.answers;
        tick(tracking);
        EXPECT_EQ(tracking.lastRun() ? std::optional<std::string>(tracking.lastRun()->state) : std::nullopt,
                  c.state);
        EXPECT_EQ(tracking.ledger().changedRoots(), c.stillChanged);
        EXPECT_EQ(tracking.status(), c.status);
        // The checkpoint moves only when no folder is left changed. Moved past a folder that was
        // not covered, it would let the next start resume after that folder's changes and lose
        // them.
        bool whole = c.stillChanged.empty();
        EXPECT_EQ(store().checkpointsSet.size(), whole ? 1u : 0u);
        EXPECT_EQ(defaults->contains(TrackingModel::checkpointUUIDKey), whole);
        // A run that covered nothing leaves no time of a last rescan either, so the interval does
        // not begin to count from it.
        EXPECT_EQ(defaults->contains(TrackingModel::lastRescanKey), c.state.has_value());
        EXPECT_FALSE(tracking.isRescanning());
    }
}

// The position taken before the first scan draws the line: a scan accounts for events up to it,
// and anything later keeps its folder changed, even if the scan happened to see it.
TEST_F(TrackingLoop, AnEventDuringTheRescanKeepsItsFolderChanged) {
    TrackingModel& tracking = tracked();
    holdRescans = true;
    events->position = 10'000;
    QFuture<void> rescanning = tracking.rescanChanged(clock->now());
    EXPECT_TRUE(tracking.isRescanning());
    // Asked while the first run is still held. The call returns a finished future at once and
    // queues nothing, as the later counts of held scans show.
    QFuture<void> again = tracking.rescanChanged(clock->now());
    EXPECT_TRUE(again.isFinished()) << "a second rescan does nothing while one runs";
    // The watcher is flushed on the pool before the first folder's scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldRescans.size() == 1; }, 30'000));

    // Identifier 10,500 lies above the 10,000 the run started from, and Documents is being scanned
    // at this moment, so finishing the scan must not clear it.
    events->change(RawPath("/home/tester/Documents/new"), 10'500);
    runQueued();
    releaseRescan(scanned(1));
    // Lets the run go on from Documents to Projects, whose scan is then the one being held.
    runQueued();
    ASSERT_EQ(heldRescans.size(), 1u);
    releaseRescan(scanned(2));
    ASSERT_TRUE(test::settle(rescanning));
    EXPECT_EQ(tracking.ledger().changedRoots(), std::set<RawPath>{documents});
    EXPECT_EQ(tracking.ledger().changeCount(), 1) << "what the folder that changed again noted since";
    EXPECT_EQ(tracking.lastRun()->state, "completed");
}

// Shows why a rescan flushes the watcher first: changes older than the run have to be in the
// ledger before the position is taken, or they arrive afterwards and look new.
TEST_F(TrackingLoop, ABatchTheLatencyHeldBackIsTakenInBeforeTheRescanTakesItsPosition) {
    TrackingModel& tracking = tracked();
    rescannedAt(tracking, clock->now());
    // One change already known makes Documents a folder to rescan; the batch held back below is
    // still unknown to the ledger.
    events->change(RawPath("/home/tester/Documents/a"), 5'000);
    runQueued();
    // 151 more changes, made before the rescan, that the watcher still holds back.
    const RawPath held("/home/tester/Documents/b");
    // One event that lists 151 file keys counts as 151 changes. Its identifier, 6,000, is below
    // the position of 10,000 that the run will take.
    events->holdBack({ChangeEvents::make(held, 6'000, 0, test::filesIn(held, 151))});
    const int flushes = events->flushes;
    events->position = 10'000;
    ASSERT_TRUE(test::settle(tracking.rescanChanged(clock->now())));
    EXPECT_EQ(events->flushes, flushes + 1);
    EXPECT_EQ(rescanned, std::vector<RawPath>{documents});
    // Had they come after the rescan, as the latency would have sent them, its folder
    // would read "151 since the last rescan" and be rescanned once more.
    events->deliverHeld();
    runQueued();
    EXPECT_FALSE(tracking.ledger().isDirty()) << tracking.ledger().changeCount() << " changes left";
    // One checkpoint comes from `rescannedAt`, the other from this run.
    ASSERT_EQ(store().checkpointsSet.size(), 2u);
    EXPECT_EQ(store().checkpointsSet.back().eventID, 10'000u);
}

// A missing folder cannot be scanned, but its changes must not be lost. It stays in the ledger and
// in the status text while the other folder is rescanned as usual, and no checkpoint is stored in
// the meantime.
TEST_F(TrackingLoop, AMissingFolderIsNamedSkippedAndRescannedOnceItIsBack) {
    TrackingModel& tracking = tracked();
    rescannedAt(tracking, clock->now());
    const QString missing =
        QStringLiteral("The tracked folder Documents is missing. Tracking resumes when it is back.");
    // Two files changed in Documents before it went, thirteen in Projects.
    const RawPath x("/home/tester/Projects/x");
    events->deliver({ChangeEvents::make(RawPath("/home/tester/Documents/a"), 7'998, 0),
                     ChangeEvents::make(RawPath("/home/tester/Documents/b"), 7'999, 0)});
    // Set before the next batch is delivered, because the status is brought up to date when that
    // batch is taken in.
    events->missing = {documents};
    events->deliver({ChangeEvents::make(documents, 8'000, ChangeEventFlags::rootChanged)});
    events->deliver({ChangeEvents::make(x, 8'001, 0, test::filesIn(x, 13))});
    runQueued();
    EXPECT_EQ(tracking.status(), missing) << "as soon as the watcher says so";
    // Two in Documents and thirteen in Projects; the event about the folder itself adds a mark but
    // nothing to the count.
    EXPECT_EQ(tracking.ledger().changeCount(), 15);

    const int looks = events->looksAgain;
    tick(tracking);
    EXPECT_EQ(events->looksAgain, looks + 1) << "each tick has the watcher look for it again";
    // Projects has only ordinary changes and no time has passed. The mark on Documents is what
    // makes the tick go ahead, and Projects is covered along with it.
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects}) << "the folder that is there";
    EXPECT_EQ(tracking.status(), missing);
    EXPECT_EQ(tracking.ledger().changedRoots(), std::set<RawPath>{documents});
    EXPECT_EQ(tracking.ledger().changeCount(), 2) << "Projects' changes went with its rescan";
    EXPECT_EQ(store().checkpointsSet.size(), 1u) << "not every changed folder was covered";
    // Every tick after: nothing to scan, and no word of another scan.
    rescanned.clear();
    // Documents is still marked, so this tick has a reason to run but no folder it can scan. That
    // must not be reported as a scan declined because of another one.
    tick(tracking);
    EXPECT_TRUE(rescanned.empty());
    EXPECT_EQ(tracking.status(), missing);
    EXPECT_FALSE(tracking.isRescanning());
    EXPECT_EQ(tracking.ledger().changeCount(), 2);

    events->missing = {projects, documents};
    events->change(RawPath("/home/tester/Projects/y"), 8'500);
    runQueued();
    EXPECT_EQ(tracking.status(),
              QStringLiteral("The tracked folders Projects, Documents are missing. Tracking "
                             "resumes when they are back."));

    // One is back, but the watcher lost sight of it: the disk has the last word.
    events->backOnDisk = {projects};
    rescanned.clear();
    tick(tracking);
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects});
    events->backOnDisk.clear();

    // Back: the watcher watches them again and says that they were replaced.
    events->missing.clear();
    // Both folders are marked, since a folder that went and came back may hold anything. The marks
    // also make the next tick rescan without waiting.
    events->deliver({ChangeEvents::make(documents, 9'000, ChangeEventFlags::rootChanged),
                     ChangeEvents::make(projects, 9'001, ChangeEventFlags::rootChanged)});
    runQueued();
    EXPECT_EQ(tracking.status(), std::nullopt);
    rescanned.clear();
    const int looksBefore = events->looksAgain;
    tick(tracking);
    EXPECT_EQ(events->looksAgain, looksBefore) << "nothing is missing";
    EXPECT_EQ(rescanned, (std::vector<RawPath>{documents, projects}));
    EXPECT_FALSE(tracking.ledger().isDirty());
    EXPECT_EQ(tracking.ledger().changeCount(), 0);
    EXPECT_EQ(tracking.status(), std::nullopt);
}

TEST_F(TrackingLoop, AHugeBatchIsTakenInInSlicesThatARescanWaitsFor) {
    TrackingModel& tracking = tracked();
    rescannedAt(tracking, clock->now());
    // 200,000 new folders, in 1,000 areas (more than the ledger keeps).
    std::vector<ChangeEvent> batch;
    // Identifiers run from 20,000 to 219,999, all below the position of 500,000 set later, so the
    // rescan can account for the whole batch.
    for (int i = 0; i < 200'000; ++i)
        batch.push_back(ChangeEvents::make(
            RawPath("/home/tester/Projects/d" + std::to_string(i % 1'000) + "/e" + std::to_string(i) + "/f"),
            20'000 + static_cast<std::uint64_t>(i), 0));
    // The reference result: the same batch taken into a copy of the ledger in one go.
    ChangeLedger expected = tracking.ledger();
    expected.ingest(batch);
    events->deliver(batch);
    // Only the calls already posted are sent, without running the event loop further, so the check
    // sees the ledger after the first slice.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(tracking.ledger().isDirty()) << "the first slice is in at once";
    // A rescan asked meanwhile covers the whole batch, not just what was in by then.
    events->position = 500'000;
    QFuture<void> rescanning = tracking.rescanChanged(clock->now());
    // Either outcome may be seen first: the complete ledger, or a finished rescan that has already
    // cleared it. Waiting for equality alone could miss the short moment in which it holds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tracking.ledger() == expected || rescanning.isFinished(); }, 60'000));
    ASSERT_TRUE(test::settle(rescanning));
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects});
    EXPECT_FALSE(tracking.ledger().isDirty());

    // Taken in alone, the slices add up to the batch taken in at once.
    events->deliver(batch);
    // Delivered events wait in the queue, so this copy is still the ledger from before the batch.
    ChangeLedger again = tracking.ledger();
    again.ingest(batch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracking.ledger() == again; }, 60'000));
    EXPECT_TRUE(tracking.ledger().overflowed());
    // Past its limit the ledger gives up detail, not the total: 500 areas are kept, while the
    // count still covers all 200,000 changes.
    EXPECT_EQ(tracking.ledger().areas().size(), 500u);
    EXPECT_EQ(tracking.ledger().changeCount(), 200'000);
}

TEST_F(TrackingLoop, TheRunRecordsItsTimeFilesAndTheMemoryItTook) {
    TrackingModel& tracking = tracked();
    holdRescans = true;
    footprint->store(2'000);
    Date started = clock->now();
    QFuture<void> rescanning = tracking.rescanChanged(started);
    // The figure before is taken once the watcher is flushed, before the first scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldRescans.size() == 1; }, 30'000));
    // Raised while the first scan is held, so that only the sampler, reading during the run, can
    // notice it.
    footprint->store(9'000);
    // The sampler's thread has read the new figure once it read twice more.
    int reads = footprintReads->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprintReads->load() >= reads + 2; }, 30'000));
    clock->advance(12.5);
    releaseRescan(scanned(5));
    ASSERT_EQ(heldRescans.size(), 1u);
    // The figure falls again before the run ends, so the 9,000 expected below has to be a
    // remembered peak, not the last reading.
    footprint->store(4'000);
    releaseRescan(scanned(6));
    ASSERT_TRUE(test::settle(rescanning));
    ASSERT_TRUE(tracking.lastRun());
    EXPECT_EQ(tracking.lastRun()->footprintBefore, 2'000);
    EXPECT_EQ(tracking.lastRun()->peakFootprint, 9'000);
    EXPECT_EQ(tracking.lastRun()->seconds, 12.5);
    EXPECT_EQ(tracking.lastRun()->files, 11);
    EXPECT_EQ(tracking.lastRun()->finishedAt, clock->now());
    // The last rescan is dated by the time passed in, 12.5 seconds before `finishedAt`. Changes
    // made during the run therefore do not shift the start of the next interval.
    EXPECT_EQ(tracking.lastRescanAt(), started);

    // A negative value makes the reader answer nothing. The record then leaves both figures absent
    // and does not show a zero that was never measured.
    footprint->store(-1);
    events->deliver({ChangeEvents::make(projects, 99'000, ChangeEventFlags::mustScanSubdirectories)});
    runQueued();
    holdRescans = false;
    ASSERT_TRUE(test::settle(tracking.rescanChanged(clock->now())));
    EXPECT_EQ(tracking.lastRun()->footprintBefore, std::nullopt);
    EXPECT_EQ(tracking.lastRun()->peakFootprint, std::nullopt);
}

// A stream that cannot be started does not end tracking: the ticks go on, and with them the
// samples of free space.
TEST_F(TrackingLoop, ARefusedStartSaysSoAndTicksStillSampleFreeSpace) {
    events->refuseStart = true;
    startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, 50'000'000'000);
    TrackingModel& tracking = tracked();
    EXPECT_EQ(tracking.status(), QStringLiteral("Tracking could not start watching the folders."));
    EXPECT_TRUE(tracking.isRunning()) << "not retried until stopped and started";
    tick(tracking);
    ASSERT_EQ(store().samplesGiven.size(), 1u);
    EXPECT_EQ(store().samplesGiven[0].volumeID, "uuid:root");

    tracking.stop();
    EXPECT_EQ(tracking.status(), std::nullopt);
}

// Where the user namespace's own limit is the one that bound, that setting is named.
TEST_F(TrackingLoop, TheWatchLimitOfTheUserNamespaceIsNamedWhereItBound) {
    // The limit is set before the model is made, but the status names it only after an event with
    // the `watchLimit` flag has been taken in.
    events->partial = {projects};
    events->limit = WatchLimit{40, WatchLimit::namespaceSetting};
    TrackingModel& tracking = tracked();
    events->deliver({ChangeEvents::make(
        projects, 8'000, ChangeEventFlags::mustScanSubdirectories | ChangeEventFlags::watchLimit)});
    runQueued();
    EXPECT_EQ(tracking.status(),
              QStringLiteral("Tracking watches only part of Projects: the system allows 40 "
                             "folder watches (user.max_inotify_watches)."));
}

// A folder watched only in part can change without an event. After its rescan it stays changed but
// loses its mark, so it is scanned again once per interval and not at every tick.
TEST_F(TrackingLoop, TheWatchLimitNamesItsFoldersAndStaysAfterTheRescan) {
    events->partial = {projects};
    events->limit = WatchLimit{50, WatchLimit::machineSetting};
    TrackingModel& tracking = tracked();
    events->deliver({ChangeEvents::make(
        projects, 8'000, ChangeEventFlags::mustScanSubdirectories | ChangeEventFlags::watchLimit)});
    runQueued();
    const QString limited =
        QStringLiteral("Tracking watches only part of Projects: the system allows 50 folder watches "
                       "(fs.inotify.max_user_watches).");
    EXPECT_EQ(tracking.status(), limited);

    tick(tracking);
    // The first start marked both folders, so Documents is scanned here too; from then on only
    // Projects comes round again.
    EXPECT_EQ(rescanned.size(), 2u);
    EXPECT_EQ(tracking.status(), limited) << "put back where a rescan clears the status";
    EXPECT_EQ(tracking.ledger().changedRoots(), std::set<RawPath>{projects})
        << "what nothing watches is rescanned at each interval";
    EXPECT_TRUE(tracking.ledger().mustRescan().empty());

    rescanned.clear();
    tick(tracking);
    EXPECT_TRUE(rescanned.empty()) << "not before the interval";
    // The tick before this came with no time passed; moving the clock by exactly the interval in
    // force makes the folder due.
    clock->advance(TrackingModel::dueAfter(tracking.interval()));
    tick(tracking);
    EXPECT_EQ(rescanned, std::vector<RawPath>{projects});

    tracking.stop();
    EXPECT_EQ(tracking.status(), std::nullopt);
}

TEST_F(TrackingLoop, TheFirstTickComesAfterTheLaunchKeysSecondsAndTheNextFiveMinutesLater) {
    struct Case {
        std::optional<long long> firstCheck;
        double expected;
    };
    // Only a positive number of seconds is used. An absent value, zero and a negative one all fall
    // back to 120 seconds.
    const Case cases[] = {{3, 3}, {std::nullopt, 120}, {0, 120}, {-4, 120}};
    startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, 50'000'000'000);
    openHistory();
    for (const Case& c : cases) {
        // Has to be set before `running()`, which copies it into the services of the new model.
        firstCheck = c.firstCheck;
        store().samplesGiven.clear();
        TrackingModel& tracking = running();
        // Stops half a second short, at 2.5 seconds in the first row, to show that the tick does
        // not come early.
        clock->advance(c.expected - 0.5);
        EXPECT_TRUE(store().samplesGiven.empty());
        clock->advance(0.5);
        runQueued();
        EXPECT_EQ(store().samplesGiven.size(), 1u) << c.expected;
        // The first tick rescans what the first start marked; the watcher is flushed on
        // the pool first, while the clock stands still.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tracking.isRescanning(); }, 30'000));
        // The clock stood still during the tick, so its end and its start coincide and the next
        // one is due 300 seconds later: none at 299, one at 300.
        clock->advance(299);
        runQueued();
        EXPECT_EQ(store().samplesGiven.size(), 1u);
        clock->advance(1);
        runQueued();
        EXPECT_EQ(store().samplesGiven.size(), 2u);
        tracking.stop();
        // Time for twelve more ticks, had the loop gone on.
        clock->advance(3600);
        runQueued();
        EXPECT_EQ(store().samplesGiven.size(), 2u) << "stopping ends the loop";
    }
}

TEST_F(TrackingLoop, AHeldTickDelaysTheNextUntilItEnds) {
    firstCheck = 10;
    // The tick stops at the reading of the power conditions and stays unfinished until the test
    // releases it.
    power->readCall.holds = true;
    TrackingModel& tracking = tracked();
    clock->advance(10);
    runQueued();
    ASSERT_EQ(power->readCall.pendingCount(), 1u);
    // Two whole intervals pass. Ticks neither overlap nor pile up, so the count of calls stays at
    // one.
    clock->advance(600);
    runQueued();
    EXPECT_EQ(power->readCall.calls, 1) << "no tick while one runs";
    power->readCall.holds = false;
    // Being on battery ends the released tick without a rescan, and the status shows that it got
    // this far.
    power->readCall.answer = PowerReading{false, false, true};
    power->readCall.release();
    runQueued();
    EXPECT_EQ(tracking.status(), QStringLiteral("Rescan postponed: the computer is on battery."));
    clock->advance(299);
    runQueued();
    EXPECT_EQ(power->readCall.calls, 1);
    clock->advance(1);
    runQueued();
    EXPECT_EQ(power->readCall.calls, 2) << "five minutes after the held tick ended";
}

TEST_F(TrackingLoop, TheLowSpaceAlertComesAtMostOnceADayBelowTenGigabytes) {
    struct Case {
        const char* name;
        std::int64_t free;
        std::optional<std::int64_t> important;
        double after; // seconds since the previous case
        bool alerts;
    };
    // The rows form one timeline. At 86,399 seconds the day is not yet over, however little is
    // free. At 86,400 it is, but exactly ten gigabytes is not below the threshold. The last row
    // then alerts at the same moment: the five gigabytes for important use take precedence over
    // the fifty free.
    const Case cases[] = {
        {"at the threshold", 9'999'999'999, std::nullopt, 0, true},
        {"again within a day", 1'000, std::nullopt, 86'399, false},
        {"a day later, above it", 10'000'000'000, std::nullopt, 1, false},
        {"the space for important use counts", 50'000'000'000, 5'000'000'000, 0, true},
    };
    notifications->allowedCall.answer = true;
    defaults->setValue(TrackingModel::lowSpaceAlertsKey, true);
    TrackingModel& tracking = tracked();
    ASSERT_EQ(tracking.notificationsAllowed(), true);
    size_t expected = 0;
    for (const Case& c : cases) {
        clock->advance(c.after);
        // The model asks for the startup volume through a hook, so a new value here is what the
        // next tick sees.
        startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, c.free);
        startup->name = "Debian";
        startup->capacity.availableForImportantUsage = c.important;
        tick(tracking);
        expected += c.alerts ? 1 : 0;
        ASSERT_EQ(notifications->posted.size(), expected) << c.name;
    }
    // 9,999,999,999 bytes round to 10.00 GB in the text, although the alert comes because the
    // figure is below ten gigabytes.
    EXPECT_EQ(notifications->posted[0],
              (test::FakeNotificationCenter::Posted{
                  QStringLiteral("low-space"), QStringLiteral("Your computer is low on space"),
                  QStringLiteral("10.00 GB is available on Debian. Open Brevanto to see what can go.")}));
    EXPECT_EQ(notifications->posted[1].body,
              QStringLiteral("5.00 GB is available on Debian. Open Brevanto to see what can go."));
    EXPECT_EQ(TrackingTexts::lowSpaceTitle.darwinText, "Your Mac is low on space");
}

// With 1,000 bytes free the space is always low enough. First the permission is lacking with
// alerts on, then alerts are off with the permission given, so either one alone prevents the
// alert.
TEST_F(TrackingLoop, NoAlertWhileAlertsAreOffOrNotificationsCannotBeShown) {
    startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, 1'000);
    notifications->allowedCall.answer = false;
    defaults->setValue(TrackingModel::lowSpaceAlertsKey, true);
    TrackingModel& tracking = tracked();
    tick(tracking);
    tracking.setLowSpaceAlerts(false);
    notifications->allowedCall.answer = true;
    tracking.stop();
    tracking.start();
    runQueued();
    tick(tracking);
    EXPECT_TRUE(notifications->posted.empty());
    // An alert that was not shown leaves no time behind; otherwise it would silence a real one for
    // a day.
    EXPECT_FALSE(defaults->contains(TrackingModel::lastLowSpaceAlertKey));
}

// A startup volume whose figures could not be read shows 0 bytes free only for want of
// figures: no alert comes, and none is counted against the day.
TEST_F(TrackingLoop, NoAlertForAVolumeWhoseFiguresCouldNotBeRead) {
    notifications->allowedCall.answer = true;
    defaults->setValue(TrackingModel::lowSpaceAlertsKey, true);
    startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, 0);
    startup->capacity = VolumeCapacity{};
    // Alerts are on and notifications allowed, so this flag alone keeps the tick from taking the
    // figures for a full disk.
    startup->capacity.isKnown = false;
    TrackingModel& tracking = tracked();
    ASSERT_EQ(tracking.notificationsAllowed(), true);
    tick(tracking);
    EXPECT_TRUE(notifications->posted.empty());
    EXPECT_FALSE(defaults->contains(TrackingModel::lastLowSpaceAlertKey));
}

TEST_F(TrackingLoop, StoppingKeepsWhatWasLearnedAndAStaleBatchIsDropped) {
    TrackingModel& tracking = tracked();
    rescannedAt(tracking, clock->now());
    // The watcher is still running and hands the batch on, but the model has only queued it when
    // `stop` comes. The batch must not reach the ledger afterwards.
    events->change(RawPath("/home/tester/Projects/a"), 9'000);
    tracking.stop();
    runQueued();
    EXPECT_FALSE(tracking.ledger().isDirty()) << "the batch of a stopped watcher";
    EXPECT_TRUE(tracking.lastRun());
    EXPECT_TRUE(tracking.lastRescanAt());

    // Made after the stop, so that it counts only the signals from the restart on.
    QSignalSpy ledgers(&tracking, &TrackingModel::ledgerChanged);
    // The rescan above stored volume-1 in the preferences. With a position to go with it the
    // restart marks nothing, and the ledger begins empty.
    store().checkpointCall.answer = std::optional<std::uint64_t>(6'000);
    tracking.start();
    runQueued();
    events->change(RawPath("/home/tester/Projects/a/b/c"), 9'001);
    events->change(RawPath("/home/tester/Projects/a/b/d"), 9'002);
    runQueued();
    EXPECT_EQ(tracking.ledger().changeCount(), 2);
    // Two changes next to each other add up in the folder that contains them.
    EXPECT_EQ(tracking.ledger().busiestAreas().front().path, RawPath("/home/tester/Projects/a/b"));
    EXPECT_EQ(ledgers.count(), 3) << "a fresh ledger, then one change a batch";
}

} // namespace
} // namespace brevanto
