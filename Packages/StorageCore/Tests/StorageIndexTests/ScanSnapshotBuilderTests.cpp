/*
 * Checks how a scan's rows are condensed into a snapshot: a header taken from the ScanSession and
 * a list of the larger entries near the roots. The first three tests write rows with the fixtures
 * and hand the builder a session made in memory. The last goes through an opened StorageIndex,
 * from beginScan to a completed scan, then on to recommendations and a round trip through
 * HistoryStore. Results have two layers: the outer tells success from failure, the inner is empty
 * when there is no snapshot to give.
 */
#include "FixtureScan.h"
#include "QueryFixture.h"
#include "StorageIndex/HistoryStore.h"
#include "StorageIndex/ScanRecommendations.h"
#include "StorageIndex/ScanSnapshotBuilder.h"
#include "StorageIndex/StorageIndex.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace brevanto {
namespace {

using test::FixtureScan;
using test::QueryFixture;
using Source = StorageSnapshot::Source;

constexpr int64_t megabyte = 1'000'000;

// The total is whatever the test passes, not the sum of the fixture's rows, so one tree can be
// tried against several thresholds. The header test looks for the other fixed values again.
ScanSession completedScan(int64_t total, std::vector<ScanRoot> roots = {}) {
    ScanSession scan;
    scan.id = 1;
    scan.state = ScanState::completed;
    scan.totals.allocatedBytes = total;
    scan.totals.logicalBytes = total / 2;
    scan.totals.files = 77;
    scan.gapCount = 3;
    scan.volumeID = "vol";
    scan.startedAt = Date{1000};
    scan.finishedAt = Date{2000};
    scan.roots = std::move(roots);
    return scan;
}

TEST(ScanSnapshotBuilder, AGeneratedScanGivesAtMost3000EntriesTwoLevelsDeepAndFiveHundredAFolder) {
    QueryFixture index;
    FixtureScan scan(1, "/data");
    // Eight folders of 600 entries each, every entry above the threshold, some of
    // them folders with content of their own: far more than the snapshot may hold.
    for (int f = 0; f < 8; ++f)
        for (int c = 0; c < 600; ++c) {
            std::string name = "f" + std::to_string(f) + "/c" + std::to_string(c);
            // Every fiftieth entry, twelve in each folder, becomes a folder itself. Its `deep`
            // child lies three levels below the root, so it must not turn up at a depth of 2.
            if (c % 50 == 0)
                scan.add(name + "/deep/file", (1000 - c) * megabyte);
            else
                scan.add(name, (1000 - c) * megabyte);
        }
    scan.write(index);

    // A total of 50 GB puts the threshold at 50'000'000'000 / 2000 = 25 MB, while the smallest
    // entry has 1000 - 599 = 401 MB. So the limits on depth, count and children cut the list here,
    // not the size.
    auto made = ScanSnapshotBuilder(index.connection())
                    .make(completedScan(50'000 * megabyte), "Data", Source::scan, 2, 3000);
    ASSERT_TRUE(made) << made.error().text();
    ASSERT_TRUE(*made);
    const auto& entries = (*made)->entries;
    ASSERT_EQ(entries.size(), 3000u);

    std::map<std::string, int> childrenOf;
    int64_t lastDepth = 0;
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.depth == 1 || entry.depth == 2) << entry.path.bytes();
        EXPECT_GE(entry.depth, lastDepth) << "breadth first";
        lastDepth = entry.depth;
        // The root counts as one component, so /data/f0/c0 has three components at depth 2.
        EXPECT_EQ(static_cast<int64_t>(entry.path.components().size()), entry.depth + 1)
            << entry.path.bytes();
        EXPECT_GE(entry.allocatedBytes, (*made)->threshold);
        childrenOf[entry.path.parent()->bytes()] += 1;
    }
    EXPECT_EQ(childrenOf["/data"], 8);
    // The largest 500 children of each folder until the list is full, mid-folder.
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(childrenOf["/data/f" + std::to_string(f)], 500) << f;
    // The eight folders come first, then 500 children for each of f0 to f4, which makes 2508
    // entries. That leaves 492 places for f5 and none for f6.
    EXPECT_EQ(childrenOf["/data/f5"], 3000 - 8 - 5 * 500);
    EXPECT_FALSE(childrenOf.contains("/data/f6"));
    EXPECT_EQ(entries[8].path, RawPath("/data/f0/c0"));
    EXPECT_EQ(entries[8 + 499].path, RawPath("/data/f0/c499"));

    // A depth of 1 stops below the roots' children.
    auto shallow = ScanSnapshotBuilder(index.connection())
                       .make(completedScan(50'000 * megabyte), "Data", Source::scan, 1, 3000);
    ASSERT_TRUE(shallow && *shallow);
    EXPECT_EQ((*shallow)->entries.size(), 8u);
}

TEST(ScanSnapshotBuilder, TheThresholdFollowsTheScansTotal) {
    QueryFixture index;
    FixtureScan scan(1, "/r");
    scan.add("a/x", 20 * megabyte);
    scan.add("a/y", 16 * megabyte);
    scan.add("a/z", 15 * megabyte);
    scan.add("a/w", 14'999'999);
    scan.add("a/v", 20 * megabyte - 1);
    scan.add("b", 9'999'999);
    scan.write(index);

    struct Case {
        int64_t total;
        int64_t threshold;
        std::vector<std::string> entries;
    };
    // The threshold is a two-thousandth of the total, rounded down, but at least 10 MB:
    // 19'999'999'999 / 2000 gives 9'999'999, which is raised to 10'000'000, while 40'000'000'002 /
    // 2000 gives 20'000'000. An entry of exactly that size stays, as z does at 15'000'000. One
    // byte less drops out, as w does there and v at 20'000'000.
    const Case cases[] = {
        {19'999'999'999, 10'000'000, {"/r/a", "/r/a/x", "/r/a/v", "/r/a/y", "/r/a/z", "/r/a/w"}},
        {20'000'000'000, 10'000'000, {"/r/a", "/r/a/x", "/r/a/v", "/r/a/y", "/r/a/z", "/r/a/w"}},
        {30'000'000'000, 15'000'000, {"/r/a", "/r/a/x", "/r/a/v", "/r/a/y", "/r/a/z"}},
        {40'000'000'002, 20'000'000, {"/r/a", "/r/a/x"}},
    };
    for (const auto& c : cases) {
        auto made =
            ScanSnapshotBuilder(index.connection()).make(completedScan(c.total), "R", Source::scan, 2, 3000);
        ASSERT_TRUE(made && *made);
        EXPECT_EQ((*made)->threshold, c.threshold) << c.total;
        std::vector<std::string> paths;
        for (const auto& entry : (*made)->entries)
            paths.push_back(entry.path.bytes());
        EXPECT_EQ(paths, c.entries) << c.total;
    }
}

TEST(ScanSnapshotBuilder, HeaderRootsAndRunningScans) {
    QueryFixture index;
    FixtureScan first(1, "/srv/b");
    first.add("one", 30 * megabyte);
    first.write(index);
    // The second root goes in by hand with an id above the first root's, so that node order and
    // path order differ.
    index.insert(1, {{.id = 100, .name = "/srv/a", .kind = NodeKind::directory, .allocated = 50 * megabyte},
                     {.id = 101, .parent = 100, .name = "two", .allocated = 50 * megabyte, .depth = 1}});

    std::vector<ScanRoot> roots{{RawPath("/srv/b"), ScanRoot::Purpose::selected, {}},
                                {RawPath("/srv/a"), ScanRoot::Purpose::selected, {}}};
    ScanSession scan = completedScan(80 * megabyte, roots);
    auto made = ScanSnapshotBuilder(index.connection()).make(scan, "Servers", Source::tracking, 2, 3000);
    ASSERT_TRUE(made && *made);
    const StorageSnapshot& snapshot = **made;
    // The builder leaves the id at 0; the history gives out the real one when it records the
    // snapshot.
    EXPECT_EQ(snapshot.id, 0);
    EXPECT_EQ(snapshot.scopeKey, StorageIndex::scopeKey(roots));
    // The key holds the root paths sorted, so it does not depend on the order in which the roots
    // were listed, here /srv/b first.
    EXPECT_EQ(snapshot.scopeKey, "/srv/a\x1f/srv/b");
    EXPECT_EQ(snapshot.title, "Servers");
    EXPECT_EQ(snapshot.volumeID, "vol");
    EXPECT_EQ(snapshot.takenAt, Date{2000});
    EXPECT_EQ(snapshot.scanID, 1);
    EXPECT_TRUE(snapshot.isComplete);
    EXPECT_EQ(snapshot.coverageGaps, 3);
    EXPECT_EQ(snapshot.allocatedBytes, 80 * megabyte);
    EXPECT_EQ(snapshot.logicalBytes, 40 * megabyte);
    EXPECT_EQ(snapshot.files, 77);
    EXPECT_EQ(snapshot.source, Source::tracking);
    // Roots in their node order (by id), never entries themselves.
    EXPECT_EQ(snapshot.entries,
              (std::vector<StorageSnapshot::Entry>{{RawPath("/srv/b/one"), 1, 30 * megabyte},
                                                   {RawPath("/srv/a/two"), 1, 50 * megabyte}}));

    // A cancelled scan still yields a snapshot, only marked as incomplete. Without a finish date,
    // the start date becomes the date of the snapshot.
    scan.state = ScanState::cancelled;
    scan.finishedAt.reset();
    auto cancelled = ScanSnapshotBuilder(index.connection()).make(scan, "S", Source::scan, 2, 3000);
    ASSERT_TRUE(cancelled && *cancelled);
    EXPECT_FALSE((*cancelled)->isComplete);
    EXPECT_EQ((*cancelled)->takenAt, Date{1000});

    scan.state = ScanState::running;
    auto running = ScanSnapshotBuilder(index.connection()).make(scan, "S", Source::scan, 2, 3000);
    ASSERT_TRUE(running);
    // A running scan is no error: the call succeeds and gives no snapshot.
    EXPECT_FALSE(*running);
}

TEST(ScanSnapshotBuilder, ThroughTheIndexIntoTheHistory) {
    QueryFixture fixture;
    FixtureScan scan(1, "/data");
    scan.add("big/file", 40 * megabyte);
    scan.add(".vscode/extensions/a.b-1.0.0/package.json", 20 * megabyte);
    scan.add(".vscode/extensions/a.b-1.1.0/package.json", 20 * megabyte);
    scan.write(fixture);

    auto opened = StorageIndex::open(fixture.file());
    ASSERT_TRUE(opened) << failureText(opened.error());
    StorageIndex& index = **opened;
    // Nothing is stored for a scan the index does not hold.
    auto none = makeSnapshot(index, 1, "Data", Source::scan);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    auto noRecommendations = recommendations(index, 1, RawPath("/data"));
    ASSERT_TRUE(noRecommendations);
    EXPECT_TRUE(noRecommendations->empty());

    ScanOptions options({{RawPath("/data"), ScanRoot::Purpose::selected, {}}}, DirectoryReaderKind::bulk, 2,
                        false, {});
    auto id = index.beginScan(options, std::nullopt);
    ASSERT_TRUE(id);
    // The fixture's rows carry scan id 1, so the index must hand out the same id for them to
    // belong to this scan.
    ASSERT_EQ(*id, 1);
    // Beginning the scan removed the rows written before its row existed.
    scan.write(fixture);
    auto running = makeSnapshot(index, 1, "Data", Source::scan);
    ASSERT_TRUE(running);
    EXPECT_FALSE(*running);

    // Completes the scan by changing its row directly. A two-thousandth of 80 MB is only 40'000
    // bytes, so the 10 MB minimum applies.
    ASSERT_TRUE(fixture.connection().execute(
        "UPDATE scans SET state = 'completed', finished_at = 5000, allocated_bytes = 80000000 WHERE id = 1"));
    auto made = makeSnapshot(index, 1, "Data", Source::scan);
    ASSERT_TRUE(made) << made.error().text();
    ASSERT_TRUE(*made);
    // The four are big, big/file, .vscode and .vscode/extensions, 40 MB each. The two version
    // folders have 20 MB, enough for the threshold, but lie three levels down.
    EXPECT_EQ((*made)->entries.size(), 4u);
    EXPECT_EQ((*made)->takenAt, Date{5000});

    auto found = recommendations(index, 1, RawPath("/data"));
    ASSERT_TRUE(found) << found.error().text();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().versions.size(), 1u);

    test::TempTree tree;
    auto history = HistoryStore::open(RawPath(tree.path("History/history.sqlite")), Retention::extended,
                                      [] { return Date{6000}; });
    ASSERT_TRUE(history) << historyFailureText(history.error());
    auto recorded = (*history)->record(**made);
    ASSERT_TRUE(recorded) << recorded.error().text();
    auto back = (*history)->snapshot(*recorded);
    ASSERT_TRUE(back && *back);
    StorageSnapshot expected = **made;
    expected.id = *recorded;
    std::stable_sort(expected.entries.begin(), expected.entries.end(),
                     [](const auto& a, const auto& b) { return a.allocatedBytes > b.allocatedBytes; });
    // Entries of equal size may come back in any order.
    auto key = [](const StorageSnapshot& s) {
        std::set<std::pair<int64_t, std::string>> set;
        for (const auto& e : s.entries)
            set.emplace(e.allocatedBytes, e.path.bytes() + "#" + std::to_string(e.depth));
        return set;
    };
    EXPECT_EQ(key(**back), key(expected));
    (*back)->entries.clear();
    // The entries were compared as sets above, so both lists are emptied to let == check the
    // remaining fields.
    expected.entries.clear();
    EXPECT_EQ(**back, expected);
}

} // namespace
} // namespace brevanto
