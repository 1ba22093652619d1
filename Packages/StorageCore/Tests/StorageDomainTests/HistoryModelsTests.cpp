/*
 * Tests the two kinds of history: comparing two size snapshots folder by folder, and summing
 * cleanup receipts into calendar weeks. In a comparison a folder missing from a snapshot is known
 * only to lie between 0 and that snapshot's threshold, so changes are ranges and rows are ranked
 * by the part that is certain. The weekly sums depend on the local time zone of the process, so
 * those tests hold a TimeZoneScope while they call summarize. The long test near the end checks
 * summarize against a plain count by local date, in several zones and for every first weekday.
 */
#include "CalendarTestSupport.h"
#include "StorageDomain/HistoryModels.h"
#include "TestSupport/TimeZoneScope.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <unordered_set>

using namespace brevanto;

namespace {

using Value = SnapshotComparison::Value;

// Snapshots made here share one scopeKey, without which make would refuse to compare them, and one
// allocatedBytes total. A test that needs another scope or a changed total overwrites the field
// afterwards.
StorageSnapshot snapshot(double takenAt, std::int64_t threshold,
                         std::vector<StorageSnapshot::Entry> entries) {
    StorageSnapshot s;
    s.id = static_cast<std::int64_t>(takenAt);
    s.scopeKey = "scope";
    s.title = "Home";
    s.takenAt = Date::fromSecondsSince1970(takenAt);
    s.isComplete = true;
    s.allocatedBytes = 1'000'000'000;
    s.threshold = threshold;
    s.entries = std::move(entries);
    return s;
}

StorageSnapshot::Entry entry(const char* path, std::int64_t bytes, std::int64_t depth = 1) {
    return {RawPath(path), depth, bytes};
}

// The result points into c.rows, so it is valid only while that comparison lives and its rows are
// not changed. It is null when the path has no row, and tests that dereference it for several
// checks assert it first.
const SnapshotComparison::Row* rowFor(const SnapshotComparison& c, const char* path) {
    for (const auto& row : c.rows)
        if (row.path == RawPath(path))
            return &row;
    return nullptr;
}

const char* const incompleteCaveat =
    "One of the scans stopped early, so part of the difference is what it did not reach.";
const char* const rangeCaveat = "Folders below the recording threshold are shown as ranges: only the part of "
                                "the change that is certain is "
                                "counted.";

using brevanto::test::haveZone;
using brevanto::test::LocalDate;
using brevanto::test::localDate;
using brevanto::test::TimeZoneScope;
using brevanto::test::utc;

// Europe/Berlin from the zone database, or the same rules written out where the
// database is not installed.
const char* berlin() {
    // In the POSIX form the sign counts westward, so CET-1 is one hour ahead of UTC. M3.5.0 is the
    // last Sunday of March, at 02:00 by default, and M10.5.0/3 is the last Sunday of October at
    // 03:00.
    return haveZone("Europe/Berlin") ? "Europe/Berlin" : "CET-1CEST,M3.5.0,M10.5.0/3";
}

// Builds an entry that was moved to the trash. The device is fixed at 1, so the inode alone
// decides whether two entries are the same object. A missing byte count means the item was not
// measured, and complete set to false means the measurement covers only part of it.
CleanupReceipt::Entry moved(std::uint64_t inode, std::optional<std::int64_t> bytes, bool complete = true,
                            std::vector<RestoreOutcome> restores = {}) {
    CleanupReceipt::Entry e;
    e.item.expected.identity = FileIdentity{1, inode};
    e.item.measuredBytes = bytes;
    e.item.measurementComplete = complete;
    e.outcome = ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/home/u/.local/share/Trash")}};
    e.restores = std::move(restores);
    return e;
}

CleanupReceipt receipt(Date startedAt, std::vector<CleanupReceipt::Entry> entries, bool scheduled = false) {
    return CleanupReceipt{.startedAt = startedAt, .entries = std::move(entries), .isScheduled = scheduled};
}

// Weekdays are numbered from 1 for Sunday, so 2 is Monday.
constexpr WeekCalendar monday{2};
constexpr WeekCalendar sunday{1};

} // namespace

// MARK: Size snapshots

TEST(StorageSnapshot, Threshold) {
    // The threshold is the total divided by 2000 with the remainder dropped, but at least
    // 10,000,000. At 20,000,000,000 the two meet; 1,999 bytes more still give the same result, and
    // 1,000,000,000,000 gives 500,000,000. Zero and negative totals get the minimum.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 10'000'000},
        {-5, 10'000'000},
        {19'999'999'999, 10'000'000},
        {20'000'000'000, 10'000'000},
        {20'000'001'999, 10'000'000},
        {1'000'000'000'000, 500'000'000},
        {INT64_MAX, INT64_MAX / 2000},
    };
    for (const auto& [total, threshold] : cases)
        EXPECT_EQ(StorageSnapshot::thresholdForTotal(total), threshold) << total;
    EXPECT_EQ(encodeJson(StorageSnapshot::Source::tracking), "\"tracking\"");
    EXPECT_EQ(decodeJson<StorageSnapshot::Source>("\"scan\""), StorageSnapshot::Source::scan);
    EXPECT_FALSE(decodeJson<StorageSnapshot::Source>("\"Scan\""));
}

TEST(SnapshotComparison, WorkedCases) {
    // Not recorded below 10,000,000, then recorded with 25,000,000: certainly +15,000,000.
    auto older = snapshot(100, 10'000'000, {entry("/h/gone", 40'000'000)});
    auto newer = snapshot(200, 12'000'000, {entry("/h/new", 25'000'000)});
    auto c = SnapshotComparison::make(older, newer, 1'000'000, 200);
    ASSERT_TRUE(c);
    const auto* grown = rowFor(*c, "/h/new");
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->before, Value::notRecorded(10'000'000));
    EXPECT_EQ(grown->after, Value::recorded(25'000'000));
    // The folder held between 0 and 10,000,000 before, so the growth lies between 25,000,000 -
    // 10,000,000 and 25,000,000 - 0. The certain change is the end of the range nearer to zero.
    EXPECT_EQ(grown->changeRange(), (Int64Range{15'000'000, 25'000'000}));
    EXPECT_EQ(grown->certainChange(), 15'000'000);
    EXPECT_FALSE(grown->isExact());
    // Recorded with 40,000,000, then missing below 12,000,000: certainly −28,000,000.
    const auto* shrunk = rowFor(*c, "/h/gone");
    ASSERT_TRUE(shrunk);
    // The order turns round for shrinkage: the low end assumes nothing is left, 0 - 40,000,000,
    // and the high end assumes just under the threshold, 12,000,000 - 40,000,000.
    EXPECT_EQ(shrunk->changeRange(), (Int64Range{-40'000'000, -28'000'000}));
    EXPECT_EQ(shrunk->certainChange(), -28'000'000);
    // Largest change first, growth and shrinkage in one order.
    ASSERT_EQ(c->rows.size(), 2u);
    EXPECT_EQ(c->rows[0].path, RawPath("/h/gone"));
    EXPECT_EQ(c->caveats, (std::vector<std::string>{rangeCaveat}));
}

TEST(SnapshotComparison, RowArithmetic) {
    struct Case {
        Value before;
        Value after;
        Int64Range range;
        std::int64_t certain;
        bool exact;
    };
    // A range runs from after.lower() - before.upper() to after.upper() - before.lower(). The
    // first case gives 4,000,000 - 10,000,000 and 4,000,000 - 0; as zero lies inside, no change is
    // certain. Two unrecorded values are not exact even with equal thresholds, since either may be
    // anything up to 3. In the last case the true difference does not fit in 64 bits and is held
    // at INT64_MAX; plain wrapping would give -1.
    const Case cases[] = {
        {Value::notRecorded(10'000'000), Value::recorded(4'000'000), {-6'000'000, 4'000'000}, 0, false},
        {Value::recorded(5), Value::recorded(9), {4, 4}, 4, true},
        {Value::recorded(9), Value::recorded(5), {-4, -4}, -4, true},
        {Value::recorded(7), Value::recorded(7), {0, 0}, 0, true},
        {Value::notRecorded(3), Value::notRecorded(3), {-3, 3}, 0, false},
        {Value::recorded(INT64_MIN), Value::recorded(INT64_MAX), {INT64_MAX, INT64_MAX}, INT64_MAX, true},
    };
    for (const auto& c : cases) {
        SnapshotComparison::Row row{RawPath("/p"), 1, c.before, c.after};
        EXPECT_EQ(row.changeRange(), c.range);
        EXPECT_EQ(row.certainChange(), c.certain);
        EXPECT_EQ(row.isExact(), c.exact);
    }
    EXPECT_EQ(Value::notRecorded(10).lower(), 0);
    EXPECT_EQ(Value::notRecorded(10).upper(), 10);
    EXPECT_EQ(Value::recorded(10).lower(), 10);
}

TEST(SnapshotComparison, DifferentScopesGiveNone) {
    auto a = snapshot(100, 10'000'000, {});
    auto b = snapshot(200, 10'000'000, {});
    b.scopeKey = "other";
    // The scope is checked in both argument orders, and empty entry lists do not turn a mismatch
    // into an empty comparison.
    EXPECT_FALSE(SnapshotComparison::make(a, b, 0, 10));
    EXPECT_FALSE(SnapshotComparison::make(b, a, 0, 10));
}

TEST(SnapshotComparison, WithItself) {
    auto s = snapshot(100, 10'000'000, {entry("/h/a", 50'000'000), entry("/h/b", 20'000'000)});
    auto c = SnapshotComparison::make(s, s, 0, 200);
    ASSERT_TRUE(c);
    // A minimum change of 0 does not let unchanged folders through: a row needs a certain change
    // other than zero.
    EXPECT_TRUE(c->rows.empty());
    EXPECT_TRUE(c->caveats.empty());
    EXPECT_EQ(c->totalChange(), 0);
    s.isComplete = false;
    c = SnapshotComparison::make(s, s, 0, 200);
    // Both sides are incomplete here, yet the caveat appears once.
    EXPECT_EQ(c->caveats, (std::vector<std::string>{incompleteCaveat}));
}

TEST(SnapshotComparison, ArgumentOrderDoesNotMatter) {
    auto older = snapshot(100, 10'000'000, {entry("/h/a", 50'000'000), entry("/h/b", 20'000'000, 2)});
    auto newer = snapshot(200, 10'000'000, {entry("/h/a", 80'000'000), entry("/h/c", 30'000'000)});
    newer.allocatedBytes = 1'100'000'000;
    auto forward = SnapshotComparison::make(older, newer, 1'000'000, 200);
    auto backward = SnapshotComparison::make(newer, older, 1'000'000, 200);
    ASSERT_TRUE(forward && backward);
    EXPECT_EQ(*forward, *backward);
    EXPECT_EQ(forward->older, older);
    // The total comes from allocatedBytes, 1,100,000,000 - 1,000,000,000, and not from the rows.
    // Their certain changes are +30,000,000, +20,000,000 and -10,000,000, which add up to only
    // 40,000,000.
    EXPECT_EQ(forward->totalChange(), 100'000'000);
    // The folder is held by the older snapshot alone, so its depth has to be taken from there.
    EXPECT_EQ(rowFor(*forward, "/h/b")->depth, 2);
    // Equal times: the first argument is the older one.
    auto twin = newer;
    twin.takenAt = older.takenAt;
    EXPECT_EQ(SnapshotComparison::make(older, twin, 0, 10)->older, older);
    // With equal times nothing but the position decides, so swapping the arguments swaps older and
    // newer. This is the one case where the order of arguments shows.
    EXPECT_EQ(SnapshotComparison::make(twin, older, 0, 10)->older, twin);
}

TEST(SnapshotComparison, MinimumChangeLimitAndOrder) {
    // The minimum change is inclusive and applies to the size of the change in either direction.
    // With 1,000,000 asked for, exact at +1,000,000 and down at -1,000,000 stay, while under at
    // +999,999 is dropped.
    auto older =
        snapshot(100, 1'000,
                 {entry("/h/exact", 10'000'000), entry("/h/under", 10'000'000), entry("/h/down", 10'000'000),
                  entry("/h/b", 5'000'000), entry("/h/a", 5'000'000), entry("/h/dup", 1'000'000)});
    auto newer =
        snapshot(200, 1'000,
                 {entry("/h/exact", 11'000'000), entry("/h/under", 10'999'999), entry("/h/down", 9'000'000),
                  entry("/h/b", 3'000'000), entry("/h/a", 7'000'000), entry("/h/dup", 1'000'000)});
    // A path held twice counts with its first entry.
    older.entries.push_back(entry("/h/dup", 99'000'000));
    // If the second entry for dup were used, the change would be 1,000,000 - 99,000,000, and dup
    // would head the list instead of being absent.
    auto c = SnapshotComparison::make(older, newer, 1'000'000, 200);
    ASSERT_TRUE(c);
    std::vector<std::string> order;
    for (const auto& row : c->rows)
        order.push_back(row.path.bytes());
    // 2,000,000 each for a (growth) and b (shrinkage): ordered by path alone.
    EXPECT_EQ(order, (std::vector<std::string>{"/h/a", "/h/b", "/h/down", "/h/exact"}));
    EXPECT_EQ(rowFor(*c, "/h/down")->certainChange(), -1'000'000);
    EXPECT_TRUE(c->caveats.empty());

    auto limited = SnapshotComparison::make(older, newer, 1'000'000, 2);
    EXPECT_EQ(limited->rows.size(), 2u);
    auto all = SnapshotComparison::make(older, newer, 0, 200);
    EXPECT_EQ(all->rows.size(), 5u); // under joins; dup has no change
}

TEST(SnapshotComparison, NoCertainChangeIsNoRow) {
    // Recorded in one snapshot only, not above the other's threshold.
    auto older = snapshot(100, 10'000'000, {});
    auto newer = snapshot(200, 10'000'000, {entry("/h/small", 10'000'000)});
    // Before is 0 to 10,000,000 and after is 10,000,000, so the range is 0 to 10,000,000 and
    // nothing is certain. The negative minimum does not admit such a folder, and without a
    // qualifying row the range caveat is left out as well.
    auto c = SnapshotComparison::make(older, newer, -5, 200);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->rows.empty());
    EXPECT_TRUE(c->caveats.empty());
}

TEST(SnapshotComparison, CaveatsInOrderAndLimitZero) {
    auto older = snapshot(100, 10'000'000, {});
    older.coverageGaps = 3;
    auto newer = snapshot(200, 10'000'000, {entry("/h/new", 25'000'000)});
    newer.coverageGaps = 5;
    newer.isComplete = false;
    // The limit of 0 removes the rows only after the caveats are settled: the new folder still
    // brings in the range caveat although no row is returned. An empty row list therefore does not
    // mean that nothing changed.
    auto c = SnapshotComparison::make(older, newer, 1'000'000, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->rows.empty());
    EXPECT_EQ(c->caveats, (std::vector<std::string>{
                              incompleteCaveat,
                              "The scans could not read the same folders (3 vs 5 unreadable), which "
                              "changes the totals without any real growth.",
                              rangeCaveat}));
}

TEST(SnapshotComparison, EqualityAndHashing) {
    auto older = snapshot(100, 10'000'000, {entry("/h/a", 50'000'000)});
    auto newer = snapshot(200, 10'000'000, {entry("/h/a", 80'000'000)});
    auto c = *SnapshotComparison::make(older, newer, 0, 10);
    auto d = *SnapshotComparison::make(older, newer, 0, 10);
    EXPECT_EQ(c, d);
    EXPECT_EQ(std::hash<SnapshotComparison>{}(c), std::hash<SnapshotComparison>{}(d));
    // The same number means different things: exactly 5 bytes against anything from 0 to 5.
    EXPECT_NE(Value::recorded(5), Value::notRecorded(5));
    std::unordered_set<StorageSnapshot> snapshots{older, newer, older};
    EXPECT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(c.rows[0].id(), RawPath("/h/a"));
}

// MARK: Free space and weekly totals

TEST(SpaceSample, EqualityAndHashing) {
    SpaceSample a{"v", Date::fromSecondsSince1970(5), 100, 40};
    EXPECT_FALSE(a.importantAvailableBytes);
    auto b = a;
    // An absent value is not the same as one that happens to equal the plain available bytes.
    b.importantAvailableBytes = 40;
    EXPECT_NE(a, b);
    std::unordered_set<SpaceSample> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(GivenBackWeek, NoWeeksOrOneWeek) {
    auto now = utc(2024, 5, 15, 12);
    std::vector receipts{receipt(now, {moved(1, 100)})};
    // Zero or fewer weeks give an empty list, even though the receipt lies in the current week.
    EXPECT_TRUE(GivenBackWeek::summarize(receipts, 0, now, monday).empty());
    EXPECT_TRUE(GivenBackWeek::summarize(receipts, -3, now, monday).empty());
    // Week borders follow the local zone, so the scope has to be in place before summarize runs
    // and until its result is checked against UTC midnights.
    TimeZoneScope zone("UTC0");
    auto one = GivenBackWeek::summarize(receipts, 1, now, monday);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].weekStart, utc(2024, 5, 13)); // the Monday
    EXPECT_EQ(one[0].bytes, 100);
    EXPECT_EQ(one[0].items, 1);
    EXPECT_EQ(one[0].jobs, 1);
    EXPECT_EQ(one[0].id(), one[0].weekStart);
}

TEST(GivenBackWeek, CountsAsTheJournalSays) {
    TimeZoneScope zone("UTC0");
    auto now = utc(2024, 5, 15, 12);
    auto thisWeek = utc(2024, 5, 14, 9);
    std::vector receipts{
        // Two links of one object: two items, their bytes once, one job.
        receipt(thisWeek, {moved(1, 100), moved(1, 100), moved(2, 50)}),
        // Restored as itself or under another name: nothing, not even a job.
        receipt(thisWeek,
                {moved(3, 1000, true, {RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}}}),
                 moved(4, 1000, true, {RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/b 2")}}})}),
        // Restore attempts that did not restore leave the item counted.
        receipt(thisWeek,
                {moved(5, 7, true,
                       {RestoreOutcome{RestoreOutcome::Unavailable{}},
                        RestoreOutcome{RestoreOutcome::Failed{}}})},
                true),
        // Outcomes other than a move, or none, count nothing.
        receipt(thisWeek,
                [] {
                    // The entries start out as moved, and then each outcome is replaced. With 500
                    // bytes apiece, one counted by mistake would show in the sums below.
                    std::vector<CleanupReceipt::Entry> entries(4, moved(6, 500));
                    entries[0].outcome = ItemOutcome{ItemOutcome::Skipped{}};
                    entries[1].outcome = ItemOutcome{ItemOutcome::Failed{}};
                    entries[2].outcome = ItemOutcome{ItemOutcome::Unknown{}};
                    entries[3].outcome = std::nullopt;
                    return entries;
                }()),
        // Later than now but in the same week still counts.
        receipt(utc(2024, 5, 19, 23, 59), {moved(7, 3)}),
        // Outside the window: before the oldest week, after the week of now.
        receipt(utc(2024, 4, 1), {moved(8, 1'000'000)}),
        receipt(utc(2024, 5, 20, 0, 1), {moved(9, 1'000'000)}),
    };
    auto weeks = GivenBackWeek::summarize(receipts, 2, now, monday);
    ASSERT_EQ(weeks.size(), 2u);
    // A week without receipts still gets an element, so the result has one element per week asked
    // for, oldest first.
    EXPECT_EQ(weeks[0], (GivenBackWeek{utc(2024, 5, 6), 0, 0, 0, 0, false}));
    // The first receipt gives 100 + 50 bytes and 3 items, the failed restores 7 bytes and 1 item,
    // and the late one 3 bytes and 1 item: 160 bytes, 5 items, 3 jobs. Only the receipt with
    // failed restores was scheduled. The restored items and the other outcomes add neither bytes
    // nor a job.
    EXPECT_EQ(weeks[1], (GivenBackWeek{utc(2024, 5, 13), 160, 5, 3, 1, false}));
}

TEST(GivenBackWeek, MissingOrPartialMeasurementsMarkALowerBound) {
    TimeZoneScope zone("UTC0");
    auto now = utc(2024, 5, 15, 12);
    // An unmeasured item adds no bytes but still counts as an item. The flag tells a reader that 0
    // is a minimum and not a measured result.
    auto unmeasured = GivenBackWeek::summarize({receipt(now, {moved(1, std::nullopt)})}, 1, now, monday);
    EXPECT_EQ(unmeasured[0].bytes, 0);
    EXPECT_EQ(unmeasured[0].items, 1);
    EXPECT_TRUE(unmeasured[0].isLowerBound);
    auto partial = GivenBackWeek::summarize({receipt(now, {moved(1, 40, false)})}, 1, now, monday);
    EXPECT_EQ(partial[0].bytes, 40);
    EXPECT_TRUE(partial[0].isLowerBound);
    auto scheduled = GivenBackWeek::summarize({receipt(now, {moved(1, 40)}, true)}, 1, now, monday);
    EXPECT_EQ(scheduled[0].jobs, 1);
    EXPECT_EQ(scheduled[0].scheduledJobs, 1);
    EXPECT_FALSE(scheduled[0].isLowerBound);
}

TEST(GivenBackWeek, FirstWeekdayDecidesTheWeek) {
    TimeZoneScope zone("UTC0");
    auto now = utc(2024, 5, 15, 12);                                      // a Wednesday
    std::vector receipts{receipt(utc(2024, 5, 12, 10), {moved(1, 100)})}; // the Sunday before
    // Weeks from Monday begin on 6 and 13 May, so Sunday 12 May closes the older one. Weeks from
    // Sunday begin on 5 and 12 May, so the same receipt opens the current one.
    auto mondayWeeks = GivenBackWeek::summarize(receipts, 2, now, monday);
    auto sundayWeeks = GivenBackWeek::summarize(receipts, 2, now, sunday);
    EXPECT_EQ(mondayWeeks[0].weekStart, utc(2024, 5, 6));
    EXPECT_EQ(mondayWeeks[0].bytes, 100);
    EXPECT_EQ(mondayWeeks[1].bytes, 0);
    EXPECT_EQ(sundayWeeks[1].weekStart, utc(2024, 5, 12));
    EXPECT_EQ(sundayWeeks[0].bytes, 0);
    EXPECT_EQ(sundayWeeks[1].bytes, 100);
}

TEST(GivenBackWeek, WeeksStayOnLocalMidnightAcrossDaylightSavingChanges) {
    TimeZoneScope zone(berlin());
    // Summer time begins on Sunday 31 March 2024 and ends on Sunday 27 October 2024.
    auto now = utc(2024, 4, 10, 10);
    std::vector receipts{
        // Monday 1 April, 00:30 local summer time (22:30 UTC the day before): adding
        // 604,800 seconds to the week before would put this in the wrong week.
        receipt(utc(2024, 3, 31, 22, 30), {moved(1, 10)}),
        // Sunday 31 March, 23:30 local (21:30 UTC): still the week of 25 March.
        receipt(utc(2024, 3, 31, 21, 30), {moved(2, 20)}),
        // Monday 25 March, 00:10 local winter time.
        receipt(utc(2024, 3, 24, 23, 10), {moved(3, 40)}),
    };
    auto weeks = GivenBackWeek::summarize(receipts, 4, now, monday);
    ASSERT_EQ(weeks.size(), 4u);
    EXPECT_EQ(weeks[0].weekStart, utc(2024, 3, 17, 23)); // Monday 18 March, 00:00 CET
    EXPECT_EQ(weeks[1].weekStart, utc(2024, 3, 24, 23)); // Monday 25 March, 00:00 CET
    EXPECT_EQ(weeks[2].weekStart, utc(2024, 3, 31, 22)); // Monday 1 April, 00:00 CEST
    EXPECT_EQ(weeks[3].weekStart, utc(2024, 4, 7, 22));  // Monday 8 April, 00:00 CEST
    EXPECT_EQ(weeks[1].weekStart.secondsSince(weeks[0].weekStart), 604'800);
    // The week of 25 March contains the night the clocks go forward, so its seven local days last
    // 601,200 seconds. Week starts have to be found by calendar date; stepping by a fixed length
    // would miss local midnight by an hour.
    EXPECT_EQ(weeks[2].weekStart.secondsSince(weeks[1].weekStart), 604'800 - 3'600);
    // 20 from the last half hour of Sunday and 40 from the first minutes of Monday 25 March, each
    // from its own receipt.
    EXPECT_EQ(weeks[1].bytes, 60);
    EXPECT_EQ(weeks[1].jobs, 2);
    EXPECT_EQ(weeks[2].bytes, 10);
    EXPECT_EQ(weeks[2].jobs, 1);

    // And back to winter time: the week of 21 October is an hour longer.
    auto autumn = GivenBackWeek::summarize({receipt(utc(2024, 10, 27, 23, 30), {moved(1, 5)})}, 3,
                                           utc(2024, 10, 30, 12), monday);
    ASSERT_EQ(autumn.size(), 3u);
    EXPECT_EQ(autumn[1].weekStart, utc(2024, 10, 20, 22)); // Monday 21 October, 00:00 CEST
    EXPECT_EQ(autumn[2].weekStart, utc(2024, 10, 27, 23)); // Monday 28 October, 00:00 CET
    EXPECT_EQ(autumn[2].weekStart.secondsSince(autumn[1].weekStart), 604'800 + 3'600);
    // 23:30 UTC on 27 October is 00:30 on Monday in winter time, half an hour into the newest
    // week.
    EXPECT_EQ(autumn[2].bytes, 5);
}

namespace {

// Seconds east of UTC at the instant t, daylight saving included. localtime_r works in the zone of
// the process, so the answer depends on the TimeZoneScope in force.
long offsetAt(std::int64_t t) {
    std::time_t time = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&time, &tm);
    return tm.tm_gmtoff;
}

// Instants to start receipts at between two times: a steady beat that meets every hour
// of the day, and the seconds around every change of the zone's offset.
std::vector<std::int64_t> receiptTimes(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> times;
    // The step is 14,833 seconds. Six steps exceed a day by 2,598 seconds, so the time of day
    // drifts and does not settle on a few fixed hours.
    for (std::int64_t t = from; t < to; t += 4 * 3600 + 7 * 60 + 13)
        times.push_back(t);
    for (std::int64_t t = from; t < to; t += 3600) {
        if (offsetAt(t) == offsetAt(t + 3600))
            continue;
        std::int64_t before = t, after = t + 3600;
        // Halves the hour while before keeps the old offset and after has a different one. When
        // they are one second apart, after is the first second of the new offset.
        while (after - before > 1) {
            std::int64_t middle = before + (after - before) / 2;
            (offsetAt(middle) != offsetAt(t) ? after : before) = middle;
        }
        // The distances cover the last second before the change, the change itself, and points
        // about half an hour, an hour and more away, where a local time may be skipped or
        // repeated.
        for (std::int64_t d : {-3601, -1801, -1, 0, 1, 1799, 3599, 3600, 5400})
            times.push_back(after + d);
    }
    return times;
}

} // namespace

TEST(GivenBackWeek, EveryReceiptLandsInTheWeekOfItsLocalDate) {
    const std::int64_t from = static_cast<std::int64_t>(utc(2009, 12, 1).secondsSince1970);
    const std::int64_t to = static_cast<std::int64_t>(utc(2026, 1, 10).secondsSince1970);
    constexpr std::int64_t week = 7 * 86'400;
    // The zones differ in how they change. Havana moves its clocks at midnight, so a local day
    // there can begin at 01:00 or have midnight twice, and Apia left out a whole date in 2011.
    for (const char* name : {"UTC", "Europe/Berlin", "America/Havana", "Pacific/Apia", "Asia/Gaza"}) {
        SCOPED_TRACE(name);
        if (!haveZone(name)) {
            GTEST_SKIP() << "no zone " << name;
        }
        TimeZoneScope zone(name);
        auto times = receiptTimes(from, to);
        std::vector<LocalDate> dates;
        for (auto t : times)
            dates.push_back(localDate(t));
        for (int firstWeekday = 1; firstWeekday <= 7; ++firstWeekday) {
            WeekCalendar calendar{firstWeekday};
            // Steps back from a date to the first day of its week. Days are running numbers and
            // weekday counts from 0 for Sunday, hence firstWeekday - 1. For a Wednesday (3) and
            // weeks from Monday, (3 - 1 + 7) % 7 is 2 days back. Adding 7 keeps the left side of %
            // from going negative: a Sunday gives (0 - 1 + 7) % 7, which is 6.
            auto firstDay = [&](const LocalDate& d) {
                return d.day - (d.weekday - (firstWeekday - 1) + 7) % 7;
            };
            // The step of 50 weeks is shorter than the 54-week window, so neighbouring windows
            // overlap and no week between them is passed over.
            for (std::int64_t now = from + 5 * week; now < to - week; now += 50 * week) {
                // The straightforward sum: receipts by the first day of their local week.
                std::map<std::int64_t, std::int64_t> expected;
                std::vector<CleanupReceipt> receipts;
                for (std::size_t i = 0; i < times.size(); ++i) {
                    // The receipts reach beyond the window on both sides, so summarize has to
                    // leave some of them out itself.
                    if (times[i] < now - 56 * week || times[i] > now + 2 * week)
                        continue;
                    // Each receipt holds one object with its own inode and one byte. Nothing is
                    // merged as a duplicate, and items, jobs and bytes of a week must all equal
                    // its number of receipts.
                    receipts.push_back(
                        receipt(Date::fromSecondsSince1970(static_cast<double>(times[i])), {moved(i, 1)}));
                    expected[firstDay(dates[i])] += 1;
                }
                auto weeks =
                    GivenBackWeek::summarize(receipts, 54, Date::fromSecondsSince1970(now), calendar);
                ASSERT_EQ(weeks.size(), 54u);
                std::int64_t current = firstDay(localDate(now));
                std::int64_t counted = 0, inWindow = 0;
                for (std::size_t k = 0; k < weeks.size(); ++k) {
                    // The last element is the week of now, and earlier ones go back seven days
                    // each: k = 53 gives current, and k = 0 gives current - 371.
                    std::int64_t first = current - 7 * static_cast<std::int64_t>(weeks.size() - 1 - k);
                    auto start = static_cast<std::int64_t>(weeks[k].weekStart.secondsSince1970);
                    // The week starts at the first instant of its first day, or of the
                    // day after where that day was left out.
                    ASSERT_LT(localDate(start - 1).day, first) << firstWeekday << " " << now << " " << k;
                    // The local day may be later than first, not just equal to it. Apia had no 30
                    // December 2011, a Friday, so with weeks from Friday that week starts on
                    // Saturday the 31st.
                    ASSERT_GE(localDate(start).day, first) << firstWeekday << " " << now << " " << k;
                    ASSERT_LT(localDate(start).day, first + 7) << firstWeekday << " " << now << " " << k;
                    // For a week without receipts operator[] adds an entry of 0, which leaves the
                    // sum below unchanged.
                    ASSERT_EQ(weeks[k].items, expected[first]) << firstWeekday << " " << now << " " << k;
                    ASSERT_EQ(weeks[k].jobs, expected[first]);
                    ASSERT_EQ(weeks[k].bytes, expected[first]);
                    counted += weeks[k].items;
                }
                for (const auto& [first, count] : expected)
                    if (first >= current - 53 * 7 && first <= current)
                        inWindow += count;
                // Compares the two totals over the whole window, with the expected one chosen by
                // day number from current - 371 to current.
                ASSERT_EQ(counted, inWindow) << firstWeekday << " " << now;
            }
        }
    }
}

TEST(GivenBackWeek, TheWindowIsClampedToTheWeeksTheHistoryKeeps) {
    TimeZoneScope zone("UTC0");
    auto now = utc(2024, 5, 15, 12);
    // The current week starts on 13 May 2024, and 53 weeks before that is 8 May 2023. Of the two
    // receipts only the one of 10 May falls inside.
    std::vector receipts{receipt(utc(2023, 5, 10), {moved(1, 7)}), receipt(utc(2023, 5, 1), {moved(2, 9)})};
    // 54 is the limit itself; the larger requests give the same weeks. INT64_MAX shows that the
    // count is limited before it enters date arithmetic, where a multiplication by seven days
    // would overflow.
    for (std::int64_t asked : {std::int64_t{54}, std::int64_t{55}, std::int64_t{1'000'000}, INT64_MAX}) {
        auto weeks = GivenBackWeek::summarize(receipts, asked, now, monday);
        ASSERT_EQ(weeks.size(), static_cast<std::size_t>(GivenBackWeek::maximumWeeks)) << asked;
        EXPECT_EQ(weeks.front().weekStart, utc(2023, 5, 8));
        EXPECT_EQ(weeks.front().bytes, 7); // the receipt of 1 May lies before the oldest week
        EXPECT_EQ(weeks.back().weekStart, utc(2024, 5, 13));
    }
}

TEST(GivenBackWeek, EqualityAndHashing) {
    GivenBackWeek a{Date::fromSecondsSince1970(0), 1, 1, 1, 0, false};
    auto b = a;
    // The flag takes part in equality, so the same sums with and without it are two different
    // weeks in a set.
    b.isLowerBound = true;
    EXPECT_NE(a, b);
    std::unordered_set<GivenBackWeek> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}
