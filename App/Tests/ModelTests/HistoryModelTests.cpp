// The history model on a real history store in a temporary folder, and on a fake one
// where a failure or the order of answers matters.

#include "Model/HistoryModel.h"
#include "Model/HistoryStoreAdapter.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

using test::await;
using test::settle;

// The real store keeps what its retention allows by the real time: the tests' dates are
// seconds after the start of the run.
const double start = Date::now().secondsSince1970;

// The single entry is as large as the whole snapshot, so the change between two snapshots of a
// scope shows up in one row. Both default sizes keep it above the threshold: 50 million bytes
// against 10 million.
StorageSnapshot snapshot(std::string scope, double secondsAfterStart, int64_t bytes = 50'000'000) {
    StorageSnapshot s;
    s.scopeKey = std::move(scope);
    s.title = s.scopeKey;
    s.takenAt = Date::fromSecondsSince1970(start + secondsAfterStart);
    s.allocatedBytes = bytes;
    s.threshold = 10'000'000;
    s.entries = {{RawPath("/data/big"), 1, bytes}};
    return s;
}

// A volume with readable figures, so a sample of it can be stored; tests that need one without
// them blank the capacity.
Volume sampledVolume() {
    Volume v;
    v.id = "uuid:ROOT";
    v.capacity.totalBytes = 500'000'000'000;
    v.capacity.freeBytes = 120'000'000'000;
    return v;
}

/// A history model over a real store in a temporary folder.
struct RealHistory : testing::Test {
    // Members go in reverse order, so the model is destroyed before the work its opener was given
    // and before the folder its files are in.
    test::TempTree tree;
    AsyncWork work;
    std::shared_ptr<test::FakeClock> clock =
        std::make_shared<test::FakeClock>(Date::fromSecondsSince1970(start));
    HistoryModel model{std::make_shared<HistoryStoreAdapter::Opener>(work), clock};

    void SetUp() override {
        ASSERT_TRUE(settle(model.open(RawPath(tree.path("Index/index.sqlite")))));
        ASSERT_TRUE(model.store());
    }
    // Writes to the store behind the model's back, so the model does not list the snapshot until
    // something makes it reload. A failed write is reported as a test failure and gives 0.
    int64_t add(StorageSnapshot s) {
        auto id = await(model.store()->record(std::move(s)));
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    /// Also waits for the comparison of the choices made before: the reload's own load
    /// is the newest.
    void reload() { ASSERT_TRUE(settle(model.reload())); }
};

TEST_F(RealHistory, OpensBesideTheIndexTheLaunchKeyNames) {
    // The launch key names the index file, Index/index.sqlite, and only its folder is used: the
    // history becomes Index/history.sqlite.
    EXPECT_EQ(model.store()->url(), RawPath(tree.path("Index/history.sqlite")));
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("Index/history.sqlite").c_str(), &st), 0);
    // The mask strips the file type from the mode and leaves the permission bits. Only the owner
    // may read or write the history.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(model.problem().has_value());
}

TEST(HistoryModelOpening, OpensAtTheDefaultPlaceWithoutALaunchKey) {
    test::TempTree tree;
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.path("data"));
    AsyncWork work;
    HistoryModel model(std::make_shared<HistoryStoreAdapter::Opener>(work),
                       std::make_shared<test::FakeClock>());
    ASSERT_TRUE(settle(model.open(std::nullopt)));
    ASSERT_TRUE(model.store());
    EXPECT_EQ(model.store()->url(), RawPath(tree.path("data/Brevanto/History/history.sqlite")));
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("data/Brevanto/History").c_str(), &st), 0);
    // The folder made for the history is closed to other users as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RealHistory, TheDefaultPairToCompare) {
    // No snapshot: nothing to compare.
    reload();
    // With nothing listed there is no default on either side, and the reload still has to finish.
    EXPECT_FALSE(model.compareNewer().has_value());
    EXPECT_FALSE(model.compareOlder().has_value());
    EXPECT_FALSE(model.comparison().has_value());

    // One snapshot: the newer side only.
    int64_t first = add(snapshot("/data", 1000));
    reload();
    EXPECT_EQ(model.compareNewer(), first);
    // The only snapshot becomes the newer side. It must not be offered as its own older side.
    EXPECT_FALSE(model.compareOlder().has_value());
    EXPECT_FALSE(model.comparison().has_value());

    // Several of another scope, then a newest one whose scope has no older snapshot.
    add(snapshot("/other", 2000));
    add(snapshot("/other", 3000));
    // A choice that is still listed survives a reload, so it is taken back here to let the reload
    // pick the default again.
    model.setCompareNewer(std::nullopt);
    int64_t lonely = add(snapshot("/lonely", 4000));
    reload();
    EXPECT_EQ(model.compareNewer(), lonely);
    // Three older snapshots are listed by now, but none has the scope of the newest, and the
    // default never pairs two scopes.
    EXPECT_FALSE(model.compareOlder().has_value());
    EXPECT_FALSE(model.comparison().has_value());

    // A new snapshot of a scope with an older one: the two are compared.
    model.setCompareNewer(std::nullopt);
    int64_t second = add(snapshot("/data", 5000, 80'000'000));
    reload();
    EXPECT_EQ(model.compareNewer(), second);
    // The older side is found by scope, past the three snapshots of other scopes taken in between.
    EXPECT_EQ(model.compareOlder(), first);
    ASSERT_TRUE(model.comparison().has_value());
    EXPECT_EQ(model.comparison()->older.id, first);
    EXPECT_EQ(model.comparison()->newer.id, second);
    ASSERT_EQ(model.comparison()->rows.size(), 1u);
    // The one entry grew from 50 million to 80 million bytes, which gives 30 million.
    EXPECT_EQ(model.comparison()->rows[0].certainChange(), 30'000'000);
    EXPECT_EQ(model.snapshots().size(), 5u);
    // Two snapshots have the scope of the first, itself included. No id, or an id that is not
    // listed, gives an empty list rather than an error.
    EXPECT_EQ(model.comparable(first).size(), 2u);
    EXPECT_TRUE(model.comparable(std::nullopt).empty());
    EXPECT_TRUE(model.comparable(9999).empty());
}

TEST_F(RealHistory, ChoicesThatAreStillListedStay) {
    int64_t a = add(snapshot("/data", 1000));
    int64_t b = add(snapshot("/data", 2000));
    int64_t other = add(snapshot("/other", 3000));
    reload();
    EXPECT_EQ(model.compareNewer(), other);

    // A listed newer choice stays, and the older one with it, even of another scope.
    model.setCompareNewer(b);
    model.setCompareOlder(other);
    reload();
    EXPECT_EQ(model.compareNewer(), b);
    EXPECT_EQ(model.compareOlder(), other);
    EXPECT_FALSE(model.comparison().has_value());

    // The same snapshot on both sides compares nothing.
    model.setCompareOlder(b);
    EXPECT_FALSE(model.comparison().has_value());

    // Back to an earlier snapshot of the same scope, which makes the pair comparable again.
    model.setCompareOlder(a);
    reload();
    EXPECT_TRUE(model.comparison().has_value());
}

TEST_F(RealHistory, ASampleWithinTheIntervalIsNotStoredAndReloadsNothing) {
    Volume root = sampledVolume();
    // The first sample of a volume has no earlier one to be too close to, so it is stored and
    // shown.
    ASSERT_TRUE(settle(model.recordSample(root)));
    EXPECT_EQ(model.sampleVolumeID(), "uuid:ROOT");
    ASSERT_EQ(model.samples().size(), 1u);
    EXPECT_EQ(model.samples()[0].availableBytes, 120'000'000'000);

    QSignalSpy reloaded(&model, &HistoryModel::snapshotsChanged);
    // A probe: it is in the store but not in the model's list, so it appears only if the next
    // sample causes a reload.
    add(snapshot("/data", 1000));
    // One second short of the hour: the sample is refused and nothing is reloaded.
    clock->advance(3599);
    ASSERT_TRUE(settle(model.recordSample(root)));
    EXPECT_EQ(model.samples().size(), 1u);
    // Had it reloaded, the new snapshot would be listed.
    EXPECT_TRUE(model.snapshots().empty());
    EXPECT_EQ(reloaded.count(), 0);

    // Now exactly 3600 seconds after the first sample. The limit itself is enough, so this one is
    // stored, and the reload that follows also brings in the probe.
    clock->advance(1);
    ASSERT_TRUE(settle(model.recordSample(root)));
    EXPECT_EQ(model.samples().size(), 2u);
    EXPECT_EQ(model.snapshots().size(), 1u);
}

TEST_F(RealHistory, AVolumeWhoseFiguresCouldNotBeReadGivesNoSample) {
    Volume share = sampledVolume();
    share.capacity = VolumeCapacity{};
    // Marks the figures as unread. Stored as they stand, they would show up as a real change in
    // free space.
    share.capacity.isKnown = false;
    ASSERT_TRUE(settle(model.recordSample(share)));
    EXPECT_TRUE(model.samples().empty());
    // Read again, its figures are a sample as any other.
    ASSERT_TRUE(settle(model.recordSample(sampledVolume())));
    EXPECT_EQ(model.samples().size(), 1u);
}

TEST_F(RealHistory, ClearingEmptiesEverything) {
    add(snapshot("/data", 1000));
    add(snapshot("/data", 2000));
    ASSERT_TRUE(settle(model.recordSample(sampledVolume())));
    reload();
    // Makes sure there is a pair and a comparison to lose before the clear.
    ASSERT_TRUE(model.comparison().has_value());

    ASSERT_TRUE(settle(model.clear()));
    EXPECT_TRUE(model.snapshots().empty());
    EXPECT_TRUE(model.samples().empty());
    EXPECT_FALSE(model.compareNewer().has_value());
    EXPECT_FALSE(model.compareOlder().has_value());
    EXPECT_FALSE(model.comparison().has_value());
    EXPECT_FALSE(model.problem().has_value());
}

TEST_F(RealHistory, ACheckpointIsKeptPerVolumeAndReplaced) {
    HistoryStoreInterface& store = *model.store();
    // A failed read is reported and then folded into "no checkpoint", so the checks below compare
    // one plain optional.
    auto checkpoint = [&](std::string volume) {
        auto read = await(store.checkpoint(std::move(volume)));
        EXPECT_TRUE(read.has_value());
        return read.value_or(std::nullopt);
    };
    EXPECT_EQ(checkpoint("volume-a"), std::nullopt);
    ASSERT_TRUE(
        await(store.setCheckpoint("volume-a", 1'767'000'000'123'456'789, Date::fromSecondsSince1970(5))));
    ASSERT_TRUE(await(store.setCheckpoint("volume-b", 7, Date::fromSecondsSince1970(6))));
    ASSERT_TRUE(
        await(store.setCheckpoint("volume-a", 1'767'000'000'999'000'000, Date::fromSecondsSince1970(7))));
    // The second write for this volume replaced the first, and the write for the other volume in
    // between disturbed neither.
    EXPECT_EQ(checkpoint("volume-a"), 1'767'000'000'999'000'000u);
    EXPECT_EQ(checkpoint("volume-b"), 7u);
    EXPECT_EQ(checkpoint(""), std::nullopt);
}

// MARK: Failures and the order of answers, on a fake store

struct FakeStoreHistory {
    std::shared_ptr<test::FakeHistoryStoreOpener> opener = std::make_shared<test::FakeHistoryStoreOpener>();
    test::FakeHistoryStore& store = *opener->store;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    HistoryModel model{opener, clock};
};

// The parts sit in a plain struct, so the test below can also build a fresh set of them for each
// of its cases.
struct FakeHistory : testing::Test, FakeStoreHistory {};

// Opening can fail at several steps: finding the place, opening the store, its schema, and
// pruning. Each failure has to end the same way, with no store kept and the step's own error
// behind the same opening words.
TEST_F(FakeHistory, WhatAFailedOpeningSays) {
    struct Case {
        const char* name;
        std::function<void(FakeStoreHistory&)> arrange;
        QString problem;
    };
    const Case cases[] = {
        {"no default place",
         [](FakeStoreHistory& t) {
             t.opener->defaultPath =
                 std::unexpected(IndexError::fileSystem("find the home folder", RawPath(""), ENOENT));
         },
         "History could not be opened: Could not find the home folder : No such file or directory."},
        {"the store cannot be opened",
         [](FakeStoreHistory& t) {
             t.opener->openCall.answer = std::unexpected(SQLiteError{26, "file is not a database"});
         },
         "History could not be opened: SQLite error 26: file is not a database"},
        {"a newer store",
         [](FakeStoreHistory& t) {
             t.opener->openCall.answer = std::unexpected(IndexError::schemaTooNew(9, 2));
         },
         "History could not be opened: The history was created by a newer version (schema 9, this build "
         "supports 2)."},
        {"pruning fails",
         [](FakeStoreHistory& t) {
             // Here the store did open. Pruning counts as part of the opening, so its failure
             // drops the store again.
             t.store.pruneCall.answer = std::unexpected(SQLiteError{5, "database is locked"});
         },
         "History could not be opened: SQLite error 5: database is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so a failure arranged for one does not carry over to the next.
        FakeStoreHistory t;
        c.arrange(t);
        ASSERT_TRUE(settle(t.model.open(std::nullopt)));
        EXPECT_FALSE(t.model.store());
        EXPECT_EQ(t.model.problem(), c.problem);
        // The opening ended before the lists were loaded, so no snapshots were read.
        EXPECT_EQ(t.store.snapshotsCall.calls, 0);
        // A closed history does nothing.
        ASSERT_TRUE(settle(t.model.recordSample(sampledVolume())));
        EXPECT_TRUE(t.store.samplesGiven.empty());
    }
}

TEST_F(FakeHistory, FailedReadsShowNothingAndSayNothing) {
    // The opening succeeds and only the read after it fails. So the store stays, the list is empty
    // and no problem is shown, unlike the failed openings above.
    store.snapshotsCall.answer = std::unexpected(SQLiteError{11, "malformed"});
    ASSERT_TRUE(settle(model.open(std::nullopt)));
    ASSERT_TRUE(model.store());
    EXPECT_TRUE(model.snapshots().empty());
    EXPECT_FALSE(model.problem().has_value());

    // A failed sample write counts as a refused sample: it reloads only while no sample
    // is shown.
    store.recordSampleCall.answer = std::unexpected(SQLiteError{13, "full"});
    // Opening has already read the snapshots, so the reload is counted from here.
    int reads = store.snapshotsCall.calls;
    ASSERT_TRUE(settle(model.recordSample(sampledVolume())));
    EXPECT_EQ(store.snapshotsCall.calls, reads + 1);
    EXPECT_EQ(store.samplesCall.calls, 1);
}

TEST_F(FakeHistory, AFailedClearKeepsTheListsAndSaysSo) {
    store.snapshotsCall.answer = std::vector<StorageSnapshot>{snapshot("/data", 1000)};
    ASSERT_TRUE(settle(model.open(std::nullopt)));
    // Kept from before the clear, to show that a failed one leaves the choice as it was.
    std::optional<int64_t> newer = model.compareNewer();
    store.clearCall.answer = std::unexpected(SQLiteError{8, "attempt to write a readonly database"});
    ASSERT_TRUE(settle(model.clear()));
    EXPECT_EQ(model.problem(),
              QStringLiteral("History could not be cleared: SQLite error 8: attempt to write a "
                             "readonly database"));
    // The lists still match the store, whose rows were not deleted.
    EXPECT_EQ(model.snapshots().size(), 1u);
    EXPECT_EQ(model.compareNewer(), newer);
}

TEST_F(FakeHistory, OnlyTheNewestComparisonLoadPublishes) {
    StorageSnapshot a = snapshot("/data", 1000, 10'000'000), b = snapshot("/data", 2000, 20'000'000),
                    c = snapshot("/data", 3000, 40'000'000);
    a.id = 1;
    b.id = 2;
    c.id = 3;
    ASSERT_TRUE(settle(model.open(std::nullopt)));
    // With reads held, each load stops at its first one until it is released, so the test decides
    // whose answers come first.
    store.snapshotCall.holds = true;
    // Only one side is chosen so far, so no load starts yet.
    model.setCompareOlder(1);
    model.setCompareNewer(2); // first load: reads 1, then 2
    model.setCompareNewer(3); // second load: reads 1, then 3
    // One read for each load, both for snapshot 1: a load asks for its newer side only once the
    // older one has come.
    ASSERT_EQ(store.snapshotCall.pendingCount(), 2u);

    // The second load's answers come first.
    store.snapshotCall.answer = a;
    // Lets the second load's read of 1 through. The load then asks for 3, which becomes the newest
    // pending read, so the next releaseLast() answers that one and leaves the first load waiting.
    store.snapshotCall.releaseLast();
    store.snapshotCall.answer = c;
    store.snapshotCall.releaseLast();
    ASSERT_TRUE(model.comparison().has_value());
    EXPECT_EQ(model.comparison()->newer.id, 3);

    // The first load's answers come late and are for choices no longer made.
    store.snapshotCall.answer = a;
    store.snapshotCall.release();
    store.snapshotCall.answer = b;
    store.snapshotCall.release();
    ASSERT_TRUE(model.comparison().has_value());
    // Had the late load published, the newer side would now be 2.
    EXPECT_EQ(model.comparison()->newer.id, 3);
}

} // namespace
} // namespace brevanto
