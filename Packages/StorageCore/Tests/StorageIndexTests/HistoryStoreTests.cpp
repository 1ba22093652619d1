/*
 * Tests the history store against real SQLite files in temporary folders: opening and upgrading,
 * file modes, round trips, pruning, sample spacing, checkpoints, recovery measurements and calls
 * from several threads. The fixture holds the store under test and a second connection to the same
 * file. Tests drive the store through its own calls and use the second connection to plant rows or
 * to count what is left. Times are mostly offsets from the constant now, so that a row's age
 * against the retention limits is exact.
 */
#include "StorageIndex/HistoryStore.h"
#include "StorageIndex/SQLiteConnection.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <thread>

namespace brevanto {
namespace {

using Source = StorageSnapshot::Source;

constexpr double hour = 3600;
constexpr double day = 86'400;
// 2024-06-15 12:00:00 UTC.
constexpr double now = 1'718'452'800;

// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one of
// those also fails a comparison with 0700 or 0600. If lstat fails, the zeroed struct gives mode 0.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Leaves every other field at its default, so a test sets just the fields it is about.
StorageSnapshot snapshotOf(std::string scope, double takenAt) {
    StorageSnapshot snapshot;
    snapshot.scopeKey = std::move(scope);
    snapshot.title = "T";
    snapshot.takenAt = Date{takenAt};
    return snapshot;
}

// The sizes are fixed, so two samples differ only in volume and time.
SpaceSample sampleAt(double takenAt, std::string volume = "v1") {
    return SpaceSample{std::move(volume), Date{takenAt}, 1000, 400, std::nullopt};
}

/// A store in a temporary folder whose clock the test sets.
class HistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = tree.path("History/history.sqlite");
        // The lambda reads the member at each call, so a test can move the time after the store is
        // open by assigning to clock.
        auto opened = HistoryStore::open(RawPath(path), Retention::extended, [this] { return Date{clock}; });
        ASSERT_TRUE(opened) << historyFailureText(opened.error());
        store = std::move(*opened);
        // Opened after the store, which has created the folder and the tables by then.
        auto side = SQLiteConnection::open(RawPath(path), false);
        ASSERT_TRUE(side);
        direct.emplace(std::move(*side));
    }

    // A query that yields no value gives -1, which no count(*) can equal.
    int64_t count(const std::string& query) { return direct->scalarInt(query).value().value_or(-1); }

    // The expectation doesn't end the test; a failed recording gives -1, which a later check on
    // the id can catch.
    int64_t record(const StorageSnapshot& snapshot) {
        auto id = store->record(snapshot);
        EXPECT_TRUE(id) << id.error().text();
        return id.value_or(-1);
    }

    // Ids come in the store's order, newest first. The limit of 10,000 is far above the 1000
    // snapshots that the retention keeps, so a short list means pruning and not a cut-off listing.
    std::vector<int64_t> snapshotIDs(const std::optional<std::string>& scope = std::nullopt) {
        auto listed = store->snapshots(scope, 10'000);
        EXPECT_TRUE(listed);
        std::vector<int64_t> ids;
        for (const auto& s : listed.value_or(std::vector<StorageSnapshot>{}))
            ids.push_back(s.id);
        return ids;
    }

    // Members are destroyed in reverse order, so the second connection and the store go before the
    // folder that holds their file.
    test::TempTree tree;
    std::string path;
    double clock = now;
    std::unique_ptr<HistoryStore> store;
    std::optional<SQLiteConnection> direct;
};

TEST(HistoryStore, FoldersAndFilesArePrivateWhateverTheUmask) {
    // With umask 0 nothing is taken from the mode asked for at creation, and with 022 a default
    // 0777 would still become 0755. Neither yields 0700 by itself, so the store has to ask for
    // private modes.
    for (mode_t mask : {mode_t{0}, mode_t{022}}) {
        test::TempTree tree;
        mode_t old = ::umask(mask);
        {
            auto store = HistoryStore::open(RawPath(tree.path("data/Brevanto/History/history.sqlite")));
            ASSERT_TRUE(store) << historyFailureText(store.error());
            // The write makes sure the -wal and -shm files exist. They are checked while the store
            // is open, because SQLite normally removes them when the last connection closes.
            ASSERT_TRUE((*store)->recordSample(sampleAt(now)));
            for (const char* folder : {"data", "data/Brevanto", "data/Brevanto/History"})
                EXPECT_EQ(modeOf(tree.path(folder)), 0700u) << folder << " umask " << std::oct << mask;
            for (const char* file : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
                EXPECT_EQ(modeOf(tree.path("data/Brevanto/History/") + file), 0600u)
                    << file << " umask " << std::oct << mask;
        }
        ::umask(old);
    }
}

TEST(HistoryStore, ANewFileIsAtVersionTwoAndAVersionOneFileIsUpgraded) {
    test::TempTree tree;
    RawPath file(tree.path("history.sqlite"));
    {
        auto store = HistoryStore::open(file);
        ASSERT_TRUE(store);
    }
    auto connection = SQLiteConnection::open(file, false);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->scalarInt("PRAGMA user_version").value(), 2);
    // The five are snapshots, snapshot_entries, space_samples, recovery_measurements and
    // checkpoints.
    EXPECT_EQ(connection->scalarInt("SELECT count(*) FROM sqlite_schema WHERE type = 'table'").value(), 5);
    EXPECT_EQ(connection
                  ->scalarInt("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                              "('snapshots_scope', 'recovery_measurements_receipt')")
                  .value(),
              2);
    // Turns the file back into a version one file: the table goes, its index goes with it, and the
    // version is set back. Opening the store again has to make the table anew.
    ASSERT_TRUE(connection->execute("DROP TABLE recovery_measurements; PRAGMA user_version = 1;"));
    {
        auto store = HistoryStore::open(file);
        ASSERT_TRUE(store) << historyFailureText(store.error());
    }
    // The connection stayed open across the upgrade and reads the new version from the file.
    EXPECT_EQ(connection->scalarInt("PRAGMA user_version").value(), 2);
    EXPECT_EQ(connection->scalarInt("SELECT count(*) FROM recovery_measurements").value(), 0);
}

TEST(HistoryStore, ANewerFileIsRefusedAndLeftByteForByteUnchanged) {
    test::TempTree tree;
    std::string file = tree.path("history.sqlite");
    {
        // A file of a later build, in the library's default journal mode.
        auto connection = SQLiteConnection::open(RawPath(file), false);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute("CREATE TABLE future(x); INSERT INTO future VALUES(1); "
                                        "PRAGMA user_version = 3;"));
    }
    // Read after the block above has closed its connection, so all of its changes are in the main
    // file.
    std::string before = fileBytes(file);
    auto store = HistoryStore::open(RawPath(file));
    ASSERT_FALSE(store);
    ASSERT_TRUE(std::holds_alternative<IndexError>(store.error()));
    EXPECT_EQ(std::get<IndexError>(store.error()), IndexError::schemaTooNew(3, 2));
    EXPECT_EQ(historyFailureText(store.error()),
              "The history was created by a newer version (schema 3, this build supports 2).");
    // Switching the file to write-ahead logging would already change its header, so the version
    // has to be checked before the journal mode is set.
    EXPECT_EQ(fileBytes(file), before);
    struct stat st {};
    // A failing stat means that no -wal file was left beside the refused file.
    EXPECT_NE(::stat((file + "-wal").c_str(), &st), 0);
}

TEST(HistoryStore, DefaultLocations) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    auto url = HistoryStore::defaultURL();
    // Put back before the first assertion, so a failure here can't leave the test's value to later
    // tests.
    saved ? ::setenv("XDG_DATA_HOME", saved->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, RawPath("/data/me/Brevanto/History/history.sqlite"));
    const std::pair<RawPath, RawPath> beside[] = {
        {RawPath("/tmp/x/index.sqlite"), RawPath("/tmp/x/history.sqlite")},
        {RawPath("/index.sqlite"), RawPath("/history.sqlite")},
        {RawPath("db/index.sqlite"), RawPath("db/history.sqlite")},
        // A bare name stays in the working folder, never the root.
        {RawPath("index.sqlite"), RawPath("history.sqlite")},
    };
    for (const auto& [index, history] : beside)
        EXPECT_EQ(HistoryStore::urlBeside(index), history) << index.bytes();
}

TEST(HistoryStore, RetentionIsAValueWithEqualityAndHashing) {
    Retention copy = Retention::extended;
    // In order: the maximum age, the snapshots kept per scope, the snapshots kept over all scopes,
    // and the least time between two samples of a volume.
    EXPECT_EQ(copy, (Retention{366 * day, 120, 1000, hour}));
    EXPECT_EQ(std::hash<Retention>{}(copy), std::hash<Retention>{}(Retention::extended));
    copy.sampleInterval = 60;
    EXPECT_NE(copy, Retention::extended);
}

TEST(HistoryStore, EveryPruningWriteDropsRowsOlderThanTheMaximumAgeButNoCheckpoint) {
    using Trigger = std::function<bool(HistoryStore&)>;
    // Each trigger runs on a fresh file and returns true only if its call succeeded. For a sample,
    // value_or(false) also demands that it was stored, since a refused sample prunes nothing.
    const std::pair<std::string_view, Trigger> triggers[] = {
        {"prune", [](HistoryStore& s) { return s.prune(Date{now}).has_value(); }},
        {"setRetention", [](HistoryStore& s) { return s.setRetention(Retention::extended).has_value(); }},
        {"record", [](HistoryStore& s) { return s.record(snapshotOf("/new", now)).has_value(); }},
        {"recordSample",
         [](HistoryStore& s) { return s.recordSample(sampleAt(now, "fresh")).value_or(false); }},
        {"recordRecoveryMeasurement",
         [](HistoryStore& s) {
             RecoveryMeasurement m = RecoveryMeasurement::afterCleanup(
                 *Uuid::parse("00000000-0000-4000-8000-000000000001"),
                 *Uuid::parse("11111111-0000-4000-8000-000000000001"), RawPath("/home"), Date{now - 10},
                 Date{now}, 100, 200, 90, 190, 100);
             return s.recordRecoveryMeasurement(m, Date{now}).has_value();
         }},
    };
    // The limit is 366 days, so these two times lie one day on either side of it.
    const double old = now - 367 * day;
    const double kept = now - 365 * day;
    for (const auto& [name, trigger] : triggers) {
        test::TempTree tree;
        RawPath file(tree.path("history.sqlite"));
        auto opened = HistoryStore::open(file, Retention::extended, [] { return Date{now}; });
        ASSERT_TRUE(opened) << historyFailureText(opened.error());
        auto direct = SQLiteConnection::open(file, false);
        ASSERT_TRUE(direct);
        // std::to_string writes six decimals. These times are whole seconds, so the text reads
        // back as the same double and the equality test on taken_at below holds.
        auto at = [](double t) { return std::to_string(t); };
        // Planted through the second connection, because recording through the store would prune
        // the old rows before the trigger under test runs.
        ASSERT_TRUE(
            direct->execute("INSERT INTO snapshots(id, scope_key, title, taken_at, complete, coverage_gaps, "
                            "allocated, logical, "
                            "files, threshold, source) VALUES(1, '/a', 'T', " +
                            at(old) + ", 1, 0, 0, 0, 0, 0, 'scan'), (2, '/a', 'T', " + at(kept) +
                            ", 1, 0, 0, 0, 0, 0, 'scan');"
                            "INSERT INTO snapshot_entries VALUES(1, x'2f61', 1, 5), (2, x'2f61', 1, 5);"
                            "INSERT INTO space_samples VALUES('v', " +
                            at(old) + ", 1, 1, NULL), ('v', " + at(kept) +
                            ", 1, 1, NULL);"
                            "INSERT INTO recovery_measurements VALUES('OLD', 'R', " +
                            at(old) + ", x'7b7d'), ('KEPT', 'R', " + at(kept) +
                            ", x'7b7d');"
                            "INSERT INTO checkpoints VALUES('UUID', 9, " +
                            at(now - 1000 * day) + ");"));
        ASSERT_TRUE(trigger(**opened)) << name;
        auto count = [&](const std::string& sql) { return direct->scalarInt(sql).value().value_or(-1); };
        // One second before the kept time: this matches the row of 367 days but neither the kept
        // one nor what the trigger itself adds.
        const std::string older = " < " + at(kept - 1);
        EXPECT_EQ(count("SELECT count(*) FROM snapshots WHERE taken_at" + older), 0) << name;
        // The entries have no time of their own and must go with their snapshot.
        EXPECT_EQ(count("SELECT count(*) FROM snapshot_entries WHERE snapshot_id = 1"), 0) << name;
        EXPECT_EQ(count("SELECT count(*) FROM space_samples WHERE taken_at" + older), 0) << name;
        EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements WHERE recorded_at" + older), 0) << name;
        EXPECT_EQ(count("SELECT count(*) FROM snapshots WHERE id = 2"), 1) << name;
        EXPECT_EQ(count("SELECT count(*) FROM snapshot_entries WHERE snapshot_id = 2"), 1) << name;
        EXPECT_EQ(count("SELECT count(*) FROM space_samples WHERE taken_at = " + at(kept)), 1) << name;
        EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements WHERE id = 'KEPT'"), 1) << name;
        // The checkpoint is 1000 days old, far beyond the limit, and still has its value.
        EXPECT_EQ((*opened)->checkpoint("UUID").value(), 9u) << name;
    }
}

TEST_F(HistoryStoreTest, SnapshotsRoundTripWithTheirEntries) {
    StorageSnapshot snapshot = snapshotOf("/a", now - day);
    snapshot.title = "Home";
    snapshot.volumeID = "vol";
    snapshot.scanID = 42;
    snapshot.isComplete = true;
    snapshot.coverageGaps = 2;
    snapshot.allocatedBytes = 900;
    snapshot.logicalBytes = 800;
    snapshot.files = 12;
    snapshot.threshold = 10'000'000;
    snapshot.source = Source::tracking;
    // The second path holds a byte that is not valid UTF-8, so paths have to be stored as bytes
    // and not as text.
    snapshot.entries = {{RawPath("/a/x"), 1, 500},
                        {RawPath("/a/\xff"), 1, 300},
                        {RawPath("/a/x/y"), 2, 400},
                        {RawPath("/a/x"), 1, 1}}; // a repeated path keeps its first entry
    int64_t id = record(snapshot);
    ASSERT_GT(id, 0);

    auto back = store->snapshot(id);
    // The outer value tells whether the call succeeded, the inner one whether there is such a
    // snapshot.
    ASSERT_TRUE(back && *back);
    StorageSnapshot expected = snapshot;
    expected.id = id;
    // The entries were given with sizes 500, 300, 400 and 1 and are expected as 500, 400, 300.
    // Largest first and byte order of the paths both give this order, so the test doesn't tell
    // them apart.
    expected.entries = {{RawPath("/a/x"), 1, 500}, {RawPath("/a/x/y"), 2, 400}, {RawPath("/a/\xff"), 1, 300}};
    EXPECT_EQ(**back, expected);

    StorageSnapshot bare = snapshotOf("/b", now);
    int64_t bareID = record(bare);
    auto bareBack = store->snapshot(bareID);
    ASSERT_TRUE(bareBack && *bareBack);
    // Values that were not set come back as absent, not as an empty text or 0.
    EXPECT_FALSE((*bareBack)->volumeID);
    EXPECT_FALSE((*bareBack)->scanID);
    EXPECT_EQ((*bareBack)->source, Source::scan);

    // Headers of every scope, newest first, without entries; or of one scope.
    auto all = store->snapshots(std::nullopt, 10);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].id, bareID);
    EXPECT_EQ((*all)[1].id, id);
    EXPECT_TRUE((*all)[1].entries.empty());
    EXPECT_EQ(snapshotIDs("/a"), std::vector<int64_t>{id});
    EXPECT_EQ(store->snapshots(std::nullopt, 1)->size(), 1u);

    ASSERT_TRUE(store->deleteSnapshot(id));
    auto gone = store->snapshot(id);
    ASSERT_TRUE(gone);
    // Asking for a deleted snapshot is not an error; the call succeeds and holds nothing.
    EXPECT_FALSE(*gone);
    EXPECT_EQ(count("SELECT count(*) FROM snapshot_entries"), 0);
}

TEST_F(HistoryStoreTest, StoredTextsAndNullsReadBackSoundly) {
    // Planted directly to get values the tests never write through the store: no volume or scan,
    // complete as 2, an unknown source and an empty path.
    ASSERT_TRUE(direct->execute(
        "INSERT INTO snapshots(id, scope_key, title, volume_id, taken_at, scan_id, complete, coverage_gaps, "
        "allocated, logical, files, threshold, source) VALUES(7, 's', 't', NULL, 5, NULL, 2, 0, 0, 0, 0, 0, "
        "'somethingElse');"
        "INSERT INTO snapshot_entries VALUES(7, x'', 1, 5);"));
    auto back = store->snapshot(7);
    ASSERT_TRUE(back && *back);
    // An unknown source reads as a scan, and a complete value of 2 counts as true.
    EXPECT_EQ((*back)->source, Source::scan);
    EXPECT_TRUE((*back)->isComplete);
    ASSERT_EQ((*back)->entries.size(), 1u);
    EXPECT_TRUE((*back)->entries[0].path.empty());
}

TEST_F(HistoryStoreTest, TheOldestOf121SnapshotsOfAScopeGoes) {
    std::vector<int64_t> ids;
    // The times run hourly from 200 to 80 hours before now, so ids[0] is the oldest, and the 121st
    // recording pushes it over the limit of 120 per scope.
    for (int i = 0; i < 121; ++i)
        ids.push_back(record(snapshotOf("/scope", now - 200 * hour + i * hour)));
    // Older than everything in "/scope" but alone in its own scope, so it must stay: the limit of
    // 120 counts each scope by itself.
    record(snapshotOf("/other", now - 500 * hour));
    auto kept = snapshotIDs("/scope");
    ASSERT_EQ(kept.size(), 120u);
    // Newest first, so the last one is the oldest survivor, ids[1].
    EXPECT_EQ(kept.back(), ids[1]);
    EXPECT_EQ(kept.front(), ids[120]);
    EXPECT_EQ(snapshotIDs("/other").size(), 1u);

    // On equal times the smaller id goes first.
    int64_t a = record(snapshotOf("/tie", now));
    std::vector<int64_t> tied;
    // With the first one this makes 121 snapshots at the same time, so time alone can't choose
    // which one goes.
    for (int i = 0; i < 120; ++i)
        tied.push_back(record(snapshotOf("/tie", now)));
    auto tieKept = snapshotIDs("/tie");
    ASSERT_EQ(tieKept.size(), 120u);
    EXPECT_EQ(std::find(tieKept.begin(), tieKept.end(), a), tieKept.end());
    EXPECT_EQ(count("SELECT count(*) FROM snapshot_entries WHERE snapshot_id = " + std::to_string(a)), 0);
}

TEST_F(HistoryStoreTest, OfAThousandAndOneSnapshotsOverManyScopesTheOldestGoes) {
    // A thousand snapshots, ten in each of a hundred scopes, one minute apart; the
    // smallest id is the newest.
    ASSERT_TRUE(direct->execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)\n"
        "INSERT INTO snapshots(id, scope_key, title, taken_at, complete, coverage_gaps, allocated, logical, "
        "files, threshold, source)\n"
        "SELECT i + 1, '/s' || (i % 100), 'T', " +
        std::to_string(now - hour) +
        " - i * 60, 1, 0, 0, 0, 0, 0, 'scan' FROM n;"
        "INSERT INTO snapshot_entries VALUES(1000, x'2f61', 1, 5);"));
    // The row with id i + 1 lies i minutes before now - hour, so id 1000 is the oldest although
    // its id is the largest. Ten per scope stays far below 120, so only the overall limit of 1000
    // can act.
    ASSERT_EQ(snapshotIDs().size(), 1000u);
    int64_t newest = record(snapshotOf("/new", now));
    auto kept = snapshotIDs();
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), newest);
    EXPECT_EQ(std::find(kept.begin(), kept.end(), 1000), kept.end());
    // Id 1000 went to make room for the new one, so id 999 is now the oldest.
    EXPECT_EQ(kept.back(), 999);
    EXPECT_EQ(count("SELECT count(*) FROM snapshot_entries WHERE snapshot_id = 1000"), 0);
}

TEST_F(HistoryStoreTest, TheOldestSnapshotsOverAllScopesGo) {
    Retention small = Retention::extended;
    small.maxSnapshots = 5;
    store->assignRetention(small);
    std::vector<int64_t> ids;
    // Six scopes with one snapshot each: the limit per scope never acts, and the sixth recording
    // removes ids[0], the oldest over all scopes.
    for (int i = 0; i < 6; ++i)
        ids.push_back(record(snapshotOf("/s" + std::to_string(i), now - 10 * hour + i * hour)));
    auto kept = snapshotIDs();
    EXPECT_EQ(kept, (std::vector<int64_t>{ids[5], ids[4], ids[3], ids[2], ids[1]}));

    // Assigning does not prune; setting does.
    small.maxSnapshots = 2;
    store->assignRetention(small);
    EXPECT_EQ(store->retention(), small);
    EXPECT_EQ(snapshotIDs().size(), 5u);
    ASSERT_TRUE(store->setRetention(small));
    // With a limit of 2 the two newest stay, and the call itself prunes without waiting for the
    // next recording.
    EXPECT_EQ(snapshotIDs(), (std::vector<int64_t>{ids[5], ids[4]}));
}

TEST_F(HistoryStoreTest, OldRowsGoButCheckpointsStay) {
    // The clock goes back too, so rows of this date are new when they are recorded and not pruned
    // at once.
    clock = now - 400 * day;
    record(snapshotOf("/a", now - 400 * day));
    ASSERT_TRUE(store->recordSample(sampleAt(now - 400 * day)).value());
    ASSERT_TRUE(store->setCheckpoint("UUID-OLD", 5, Date{now - 1000 * day}));
    clock = now;
    // The clock now stands 400 days later, so this recording finds the earlier rows over the limit
    // of 366 days. Its own snapshot, at 365 days, is within it.
    record(snapshotOf("/a", now - 365 * day));
    // The old snapshot and sample went with the recording; the checkpoint stays.
    EXPECT_EQ(snapshotIDs().size(), 1u);
    EXPECT_EQ(count("SELECT count(*) FROM space_samples"), 0);
    EXPECT_EQ(store->checkpoint("UUID-OLD").value(), 5u);

    // Two days on, the remaining snapshot is 367 days old and goes as well.
    ASSERT_TRUE(store->prune(Date{now + 2 * day}));
    EXPECT_EQ(snapshotIDs().size(), 0u);
    EXPECT_EQ(store->checkpoint("UUID-OLD").value(), 5u);
}

TEST_F(HistoryStoreTest, SamplesCloserThanAnHourApartAreRefusedEitherWay) {
    ASSERT_TRUE(store->recordSample(sampleAt(now)).value());
    struct Case {
        double offset;
        bool stored;
    };
    // The refused offsets come first, because the first stored sample changes what the later ones
    // are measured against. The loop over v1 therefore ends at 3600, and the case before the
    // latest sample is tried on v2 further down.
    const Case cases[] = {{3599, false}, {-10, false}, {-3599, false},
                          {0, false},    {3600, true}, {-3600, true}};
    for (const auto& c : cases) {
        // std::to_string gives each offset a volume name of its own, such as "v3599.000000", so
        // none of these samples has an earlier one in its volume.
        auto stored = store->recordSample(sampleAt(now + c.offset, "v" + std::to_string(c.offset)));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(*stored) << "another volume is not held back";
    }
    for (const auto& c : cases) {
        auto before = store->samples("v1", Date{0});
        auto stored = store->recordSample(sampleAt(now + c.offset));
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, c.stored) << c.offset;
        auto after = store->samples("v1", Date{0});
        // A refused sample must leave the list as it was, not replace a stored one.
        EXPECT_EQ(after->size(), before->size() + (c.stored ? 1 : 0)) << c.offset;
        if (c.stored)
            break; // the next cases would be judged against this one
    }
    auto samples = store->samples("v1", Date{0});
    ASSERT_TRUE(samples);
    ASSERT_EQ(samples->size(), 2u);
    EXPECT_EQ((*samples)[0].takenAt, Date{now});
    EXPECT_EQ((*samples)[1].takenAt, Date{now + 3600});
    EXPECT_EQ((*samples)[1].volumeID, "v1");
    // The start time of now + 1 leaves out the sample at now and keeps the one an hour later.
    EXPECT_EQ(store->samples("v1", Date{now + 1})->size(), 1u);

    // A whole interval before the latest sample is far enough.
    ASSERT_TRUE(store->recordSample(sampleAt(now, "v2")).value());
    // One second short of the interval is refused and exactly 3600 is accepted, the same bound as
    // for later samples.
    EXPECT_FALSE(store->recordSample(sampleAt(now - 3599, "v2")).value());
    EXPECT_TRUE(store->recordSample(sampleAt(now - 3600, "v2")).value());
}

TEST_F(HistoryStoreTest, ARefusedSampleWritesAndPrunesNothing) {
    // Set back so that the snapshot survives its own recording and is over the age limit once the
    // clock returns to now.
    clock = now - 400 * day;
    record(snapshotOf("/old", now - 400 * day));
    ASSERT_TRUE(store->recordSample(sampleAt(now)).value());
    clock = now;
    ASSERT_FALSE(store->recordSample(sampleAt(now + 10)).value());
    // The snapshot is 400 days old by the clock, so a refused sample that still pruned would have
    // removed it.
    EXPECT_EQ(snapshotIDs().size(), 1u);
    // A full hour after the stored sample, so this one is written, and the pruning that comes with
    // it removes the snapshot.
    ASSERT_TRUE(store->recordSample(sampleAt(now + hour)).value());
    EXPECT_EQ(snapshotIDs().size(), 0u);
}

TEST_F(HistoryStoreTest, ASampleAtTheSameTimeReplacesTheStoredOne) {
    Retention unthrottled = Retention::extended;
    // With an interval of 0 a second sample at the same time is no longer refused, so the
    // replacing itself can be tested.
    unthrottled.sampleInterval = 0;
    store->assignRetention(unthrottled);
    ASSERT_TRUE(store->recordSample(sampleAt(now)).value());
    SpaceSample second{"v1", Date{now}, 2000, 700, 650};
    ASSERT_TRUE(store->recordSample(second).value());
    auto samples = store->samples("v1", Date{0});
    ASSERT_TRUE(samples);
    // One sample is left and it equals the second in all its values; nothing of the first is
    // merged in.
    EXPECT_EQ(*samples, std::vector<SpaceSample>{second});
}

TEST_F(HistoryStoreTest, CheckpointsKeepAllSixtyFourBits) {
    // A volume without a checkpoint is a successful answer that holds nothing, so it can't be
    // mistaken for a checkpoint of 0.
    EXPECT_EQ(store->checkpoint("A").value(), std::nullopt);
    // This is 2^64 - 6, above the largest signed 64-bit integer that SQLite holds; the same bits
    // read as signed are -6. Clipping it, or passing it through a double, would change the value.
    const uint64_t large = std::numeric_limits<uint64_t>::max() - 5;
    ASSERT_TRUE(store->setCheckpoint("A", large, Date{now}));
    EXPECT_EQ(store->checkpoint("A").value(), large);
    ASSERT_TRUE(store->setCheckpoint("A", 7, Date{now}));
    EXPECT_EQ(store->checkpoint("A").value(), 7u);
    // Setting it again overwrote the one row for "A" instead of adding a second.
    EXPECT_EQ(count("SELECT count(*) FROM checkpoints"), 1);
}

TEST_F(HistoryStoreTest, CountsAndClear) {
    EXPECT_EQ(store->counts().value(), (HistoryCounts{0, 0, 0}));
    StorageSnapshot snapshot = snapshotOf("/a", now);
    snapshot.entries = {{RawPath("/a/x"), 1, 5}, {RawPath("/a/y"), 1, 4}};
    record(snapshot);
    ASSERT_TRUE(store->recordSample(sampleAt(now)).value());
    ASSERT_TRUE(store->setCheckpoint("A", 1, Date{now}));
    // Its time is one second after 1970, so a pruning write would remove it. It is planted after
    // the snapshot and the sample for that reason.
    ASSERT_TRUE(direct->execute("INSERT INTO recovery_measurements VALUES('X', 'Y', 1, x'7b7d')"));
    // One snapshot, two entries and one sample. Checkpoints and recovery measurements are not part
    // of these counts, so they are counted by query after the clearing.
    EXPECT_EQ(store->counts().value(), (HistoryCounts{1, 2, 1}));

    ASSERT_TRUE(store->clear());
    EXPECT_EQ(store->counts().value(), (HistoryCounts{0, 0, 0}));
    EXPECT_EQ(count("SELECT count(*) FROM checkpoints"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 0);
}

// Both numbers must be single digits: eleven zeros and one digit fill the twelve places of the
// last UUID group. Equal arguments give equal measurements, so tests call this again to get the
// expected value or a receipt's id.
RecoveryMeasurement measurementOf(int receipt, int n) {
    RecoveryMeasurement m = RecoveryMeasurement::afterCleanup(
        *Uuid::parse("00000000-0000-4000-8000-" + std::string(11, '0') + std::to_string(n)),
        *Uuid::parse("11111111-0000-4000-8000-" + std::string(11, '0') + std::to_string(receipt)),
        RawPath("/home"), Date{now - 10}, Date{now}, 100, 200, 90, 190, 100);
    return m;
}

TEST_F(HistoryStoreTest, RecoveryMeasurementsByReceiptAndNewestFirst) {
    ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(1, 1), Date{now - 30}));
    ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(2, 2), Date{now - 20}));
    ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(1, 3), Date{now - 10}));
    auto ofFirst = store->recoveryMeasurements(measurementOf(1, 1).cleanupReceiptID);
    ASSERT_TRUE(ofFirst);
    // The measurements of one receipt come oldest first, while the recent ones below come newest
    // first and stop at the limit, which leaves out the one recorded at now - 30.
    EXPECT_EQ(*ofFirst, (std::vector<RecoveryMeasurement>{measurementOf(1, 1), measurementOf(1, 3)}));
    auto recent = store->recentRecoveryMeasurements(2);
    ASSERT_TRUE(recent);
    EXPECT_EQ(*recent, (std::vector<RecoveryMeasurement>{measurementOf(1, 3), measurementOf(2, 2)}));

    // Recording again replaces the payload only.
    RecoveryMeasurement rechecked = measurementOf(1, 1).rechecked(Date{now}, 300, 280);
    // The id stays the same but the receipt differs, which shows whether recording again also
    // changes the stored receipt column.
    rechecked.cleanupReceiptID = measurementOf(9, 9).cleanupReceiptID;
    ASSERT_TRUE(store->recordRecoveryMeasurement(rechecked, Date{now}));
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 3);
    // The row keeps its first recording time and its first receipt, although the second call
    // passed now and receipt 9.
    EXPECT_EQ(
        count("SELECT count(*) FROM recovery_measurements WHERE recorded_at = " + std::to_string(now - 30) +
              " AND cleanup_receipt_id = '" + measurementOf(1, 1).cleanupReceiptID.text() + "'"),
        1);
    ofFirst = store->recoveryMeasurements(measurementOf(1, 1).cleanupReceiptID);
    ASSERT_TRUE(ofFirst);
    // Found under receipt 1 though its payload names receipt 9: the lookup goes by the column and
    // the values come from the payload. It also keeps its place before the one recorded at now -
    // 10.
    EXPECT_EQ(*ofFirst, (std::vector<RecoveryMeasurement>{rechecked, measurementOf(1, 3)}));
}

TEST_F(HistoryStoreTest, RecoveryPayloadsUseTheDefaultFormAndBadOnesAreSkipped) {
    {
        // The caller's date style is in force for both the write and the read, and neither may
        // depend on it.
        JsonDateStyleScope callerStyle(JsonDateStyle::iso8601);
        ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(1, 1), Date{now}));
        auto back = store->recoveryMeasurements(measurementOf(1, 1).cleanupReceiptID);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, std::vector<RecoveryMeasurement>{measurementOf(1, 1)});
    }
    auto payload = direct->prepare("SELECT payload FROM recovery_measurements");
    ASSERT_TRUE(payload);
    ASSERT_TRUE(payload->step().value());
    Json stored = Json::parse(payload->columnBlob(0));
    // A plain number of seconds from the reference date. Under the caller's style it would have
    // been an ISO 8601 text.
    EXPECT_EQ(stored["observedAfterAt"], now - Date::referenceDateOffset);

    ASSERT_TRUE(direct->execute("INSERT INTO recovery_measurements VALUES('A', '" +
                                measurementOf(1, 1).cleanupReceiptID.text() + "', 1, 'not json')"));
    auto back = store->recoveryMeasurements(measurementOf(1, 1).cleanupReceiptID);
    ASSERT_TRUE(back);
    // The unreadable row has the same receipt, yet it is left out and the call still succeeds with
    // the good one.
    EXPECT_EQ(back->size(), 1u);

    // A measurement that has no JSON form is refused before anything is written.
    RecoveryMeasurement bad = measurementOf(1, 2);
    // These bytes are not valid UTF-8, so a JSON string can't hold them.
    bad.volumeID = std::string("\xff\xfe");
    auto refused = store->recordRecoveryMeasurement(bad, Date{now});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<JsonError>(refused.error()));
    // The good row and the planted one. The planted one's time is 1, so the refused call can't
    // have pruned either.
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 2);
}

TEST_F(HistoryStoreTest, OldRecoveryMeasurementsArePruned) {
    // The date passed in is stored, but the age is judged by the store's clock at now. The row is
    // 367 days old at once and goes within the same call, which still succeeds.
    ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(1, 1), Date{now - 367 * day}));
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 0);
    ASSERT_TRUE(store->recordRecoveryMeasurement(measurementOf(1, 2), Date{now - 365 * day}));
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 1);
    // Moves the row recorded at 365 days to 367 days, over the limit of 366.
    ASSERT_TRUE(store->prune(Date{now + 2 * day}));
    EXPECT_EQ(count("SELECT count(*) FROM recovery_measurements"), 0);
}

TEST_F(HistoryStoreTest, CallsFromSeveralThreadsAreSerialised) {
    std::atomic<int> failures = 0;
    std::vector<std::jthread> threads;
    // Each thread has its own scope and volume. Its samples lie exactly one hour apart, so none is
    // refused for coming too close to another.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < 10; ++i) {
                StorageSnapshot snapshot = snapshotOf("/t" + std::to_string(t), now - i);
                snapshot.entries = {{RawPath("/t/" + std::to_string(i)), 1, i}};
                if (!store->record(snapshot))
                    ++failures;
                // Counts errors only. A refused sample would not raise this number but would show
                // in the final counts.
                if (!store->recordSample(sampleAt(now + i * hour, "vol" + std::to_string(t))))
                    ++failures;
                if (!store->snapshots(std::nullopt, 5))
                    ++failures;
            }
        });
    // Destroying a jthread joins it, so all the work is done before the results are read.
    threads.clear();
    EXPECT_EQ(failures, 0);
    // Four threads of ten rounds give 40 snapshots with one entry each and 40 samples. Ten per
    // scope and 40 in all stay below the limits, so a lower number means a lost write.
    EXPECT_EQ(store->counts().value(), (HistoryCounts{40, 40, 40}));
}

} // namespace
} // namespace brevanto
