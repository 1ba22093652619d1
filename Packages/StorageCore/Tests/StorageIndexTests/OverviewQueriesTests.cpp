/*
 * Checks the figures of a storage overview: bytes per file type, bytes by age, large files left
 * untouched, and the quick wins a clean-up can offer. The query tests describe a scan through
 * FixtureScan or raw rows, store it in an in-test index and then run OverviewQueries on that
 * index's connection. Ages are counted from one fixed instant instead of the clock, so bands and
 * months come out the same on every run. Expected figures are worked out apart from the queries,
 * by hand or by the helpers below. Further tests cover the tables of places and the desktop folder
 * settings from which quick wins are built.
 */
#include "FixtureScan.h"
#include "QueryFixture.h"
#include "StorageIndex/OverviewQueries.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sys/stat.h>

namespace brevanto {
namespace {

using test::FixtureScan;
using test::QueryFixture;
using Band = AgeHistogram::Band;
using Kind = QuickWin::Kind;

constexpr uint32_t hiddenFlag = 0x400;
constexpr uint32_t incompleteFlag = 0x200;
// Held as a double so that ages with a fraction, such as 7.01 or 730.5 days, survive both the
// multiplication and the division.
constexpr double day = 86'400;
// 2024-06-15 12:00:00 UTC.
constexpr double now = 1'718'452'800;

/// Year and month of a UTC instant by the days-to-civil algorithm, apart from the
/// calendar the histogram is given.
AgeHistogram::Month civilMonth(double seconds) {
    // A cast alone rounds toward zero and would put -1 second on 1 January 1970. Shifting negative
    // values first rounds whole seconds down: (-1 - 86400 + 1) / 86400 gives day -1, which is 31
    // December 1969.
    int64_t days = static_cast<int64_t>(seconds >= 0 ? seconds / day : (seconds - day + 1) / day);
    // Moves the start of counting from 1 January 1970 to 1 March of year 0, so that a leap day
    // comes last in its year. For the fixed instant above, day 19889 becomes 739357.
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    // The Gregorian calendar repeats after 400 years, or 146097 days. Day 739357 lies in era 5
    // with 8872 days left over, which the next lines turn into year 24 of the era and day 106 of a
    // year that begins in March.
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are numbered from March as 0. Day 106 gives (530 + 2) / 153 = 3, and the next line
    // makes that 6, June.
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February are the last two months of a year counted from March, so they belong to
    // the following civil year and need one added.
    int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month};
}

/// The band of an age by the edges written out here: 7, 30, 91, 365 and 730 days.
Band expectedBand(double ageDays) {
    // Each edge is the last age that still belongs to its band, and the loop takes the first edge
    // that is not below the age. The order must therefore stay ascending: 30.5 days passes 7 and
    // 30 and stops at 91, the quarter.
    const std::pair<double, Band> edges[] = {
        {7, Band::week}, {30, Band::month}, {91, Band::quarter}, {365, Band::year}, {730, Band::twoYears}};
    for (auto [edge, band] : edges)
        if (ageDays <= edge)
            return band;
    return Band::older;
}

// One file as the test expects it to be counted. The group is stated by hand instead of being
// asked from the code under test, and an empty mtime means that the scan knows no time for the
// file.
struct Generated {
    std::string name;
    FileTypeGroup group;
    int64_t bytes;
    std::optional<double> mtime;
};

/// A few hundred files of every group, hidden ones among them, in nested folders,
/// with ages across all bands, a few in the future and a few without a time.
std::vector<Generated> generatedFiles() {
    const std::pair<std::string_view, FileTypeGroup> kinds[] = {
        {"mp4", FileTypeGroup::video},     {"MKV", FileTypeGroup::video},    {"mp3", FileTypeGroup::audio},
        {"png", FileTypeGroup::image},     {"pdf", FileTypeGroup::document}, {"zip", FileTypeGroup::archive},
        {"iso", FileTypeGroup::diskImage}, {"cpp", FileTypeGroup::code},     {"dat", FileTypeGroup::other},
        {"", FileTypeGroup::other},
    };
    std::vector<Generated> files;
    // A fixed seed and a plain generator give the same files on every run and platform, so a
    // failure can be repeated. The shift drops the low bits, which repeat after short periods in a
    // generator of this type.
    uint64_t state = 42;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (int i = 0; i < 400; ++i) {
        const auto& [extension, group] = kinds[next() % std::size(kinds)];
        std::string name =
            "d" + std::to_string(i % 7) + "/e" + std::to_string(i % 3) + "/f" + std::to_string(i);
        // This replaces the nested path, so every eleventh file lies directly in d1 under a name
        // with a leading dot. The caller finds these files by the "/." in their names and flags
        // them as hidden.
        if (i % 11 == 0)
            name = "d1/.hidden" + std::to_string(i);
        if (!extension.empty())
            name += "." + std::string(extension);
        int64_t bytes = static_cast<int64_t>(next() % 100'000) * 4096;
        // Ages run up to just under 1000 days, well past the last edge at 730, so the oldest band
        // gets files too. The day is written out as an integer here because % does not take a
        // double.
        std::optional<double> mtime = now - static_cast<double>(next() % (1000 * 86'400));
        // The first match wins. File 0 is divisible by all three numbers and ends up without a
        // time; below 400 no other index meets two of the conditions. Two days ahead is beyond the
        // tolerated day, half a day is within it.
        if (i % 37 == 0)
            mtime.reset();
        else if (i % 41 == 0)
            mtime = now + 2 * day;
        else if (i % 43 == 0)
            mtime = now + day / 2;
        files.push_back({name, group, bytes, mtime});
    }
    return files;
}

TEST(OverviewQueries, TotalsAndHistogramOfAGeneratedScanMatchAnIndependentCount) {
    QueryFixture index;
    FixtureScan scan(1, "/data");
    auto files = generatedFiles();
    for (const auto& file : files)
        scan.add(file.name, file.bytes, file.mtime,
                 file.name.find("/.") != std::string::npos ? hiddenFlag : 0);
    // A folder named like a video is not a video.
    scan.folder("clips.mp4");
    // The file inside is counted by its own ending, under code, and the folder adds nothing to the
    // video figures. The matching entry in files has to be added by hand, since the generator
    // knows nothing of it.
    scan.add("clips.mp4/inner.bin", 8192, now);
    files.push_back({"clips.mp4/inner.bin", FileTypeGroup::code, 8192, now});
    scan.write(index);

    std::map<FileTypeGroup, std::pair<int64_t, int64_t>> expectedTypes;
    AgeHistogram expected;
    for (const auto& file : files) {
        auto& [bytes, count] = expectedTypes[file.group];
        bytes += file.bytes;
        count += 1;
        expected.totalBytes += file.bytes;
        // Files without a time, or dated more than a day ahead, count as undated: they stay in the
        // total but enter no band and no month. Leaving the loop early keeps an empty mtime from
        // being read below.
        if (!file.mtime || *file.mtime > now + day) {
            expected.undatedBytes += file.bytes;
            continue;
        }
        // A file half a day ahead has an age of -0.5 days, which is raised to 0 and so falls into
        // the first band. Its month still comes from its real time.
        expected.bands[expectedBand(std::max(0.0, (now - *file.mtime) / day))] += file.bytes;
        expected.months[civilMonth(*file.mtime)] += file.bytes;
    }

    OverviewQueries queries(index.connection());
    auto totals = queries.fileTypeTotals(1);
    ASSERT_TRUE(totals) << totals.error().text();
    // The sizes are compared first because the lookups below use operator[], which would quietly
    // add a zero entry for a group that nobody expected.
    ASSERT_EQ(totals->size(), expectedTypes.size());
    for (size_t i = 0; i < totals->size(); ++i) {
        const auto& total = (*totals)[i];
        EXPECT_EQ(total.bytes, expectedTypes[total.group].first) << rawValue(total.group);
        EXPECT_EQ(total.files, expectedTypes[total.group].second) << rawValue(total.group);
        if (i > 0) {
            // Totals must come in falling order of bytes; equal neighbours are allowed here, and
            // their order is settled in the test of tied types.
            EXPECT_GE((*totals)[i - 1].bytes, total.bytes);
        }
    }

    auto histogram = queries.ageHistogram(1, std::nullopt, Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(histogram) << histogram.error().text();
    // Compares bands, months, undated bytes and the total in one go. The two checks after it make
    // sure that the generated files really reach the undated case and all six bands, without which
    // the comparison would prove less than it seems.
    EXPECT_EQ(*histogram, expected);
    EXPECT_GT(histogram->undatedBytes, 0);
    EXPECT_EQ(histogram->bands.size(), 6u);
}

TEST(OverviewQueries, BandEdges) {
    struct Case {
        double ageDays;
        Band band;
    };
    // Pairs of ages on either side of each edge show that the edge itself belongs to the younger
    // band: 91 is still the quarter, 91.01 already the year.
    const Case cases[] = {
        {0, Band::week},       {7.0, Band::week},     {7.01, Band::month},  {30, Band::month},
        {30.5, Band::quarter}, {91, Band::quarter},   {91.01, Band::year},  {365, Band::year},
        {366, Band::twoYears}, {730, Band::twoYears}, {730.5, Band::older}, {10'000, Band::older},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeHistogram::bandOf(c.ageDays), c.band) << c.ageDays;

    // The loop below uses the raw value as the index into this list, so the entries must stand in
    // raw order from 0 to 5.
    const std::pair<Band, std::string_view> titles[] = {
        {Band::week, "Last 7 days"},        {Band::month, "8\u201330 days"},
        {Band::quarter, "1\u20133 months"}, {Band::year, "3\u201312 months"},
        {Band::twoYears, "1\u20132 years"}, {Band::older, "Over 2 years"},
    };
    for (int raw = 0; raw < 6; ++raw) {
        auto band = AgeHistogram::bandFromRaw(raw);
        ASSERT_TRUE(band);
        EXPECT_EQ(rawValue(*band), raw);
        EXPECT_EQ(AgeHistogram::title(*band), titles[raw].second);
        EXPECT_EQ(*band, titles[raw].first);
    }
    EXPECT_FALSE(AgeHistogram::bandFromRaw(-1));
    EXPECT_FALSE(AgeHistogram::bandFromRaw(6));
}

TEST(OverviewQueries, HistogramEdgesTimesInTheFutureAndFilesWithoutATime) {
    QueryFixture index;
    FixtureScan scan(1, "/r");
    const std::pair<double, Band> exactAges[] = {
        {7, Band::week}, {30, Band::month}, {91, Band::quarter}, {365, Band::year}, {730, Band::twoYears}};
    int i = 0;
    // Sizes are distinct powers of two, from 2 for the week to 32 for two years, so a file put in
    // the wrong band changes the sums in a way that shows which one it was.
    for (auto [age, band] : exactAges)
        scan.add("exact" + std::to_string(i++), 1 << (rawValue(band) + 1), now - age * day);
    scan.add("older", 1000, now - 730.5 * day);
    scan.add("halfDayAhead", 3, now + day / 2);
    scan.add("twoDaysAhead", 5000, now + 2 * day);
    scan.add("noTime", 7000);
    scan.write(index);

    OverviewQueries queries(index.connection());
    auto histogram = queries.ageHistogram(1, std::nullopt, Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(histogram) << histogram.error().text();
    // The week holds the 2 bytes aged exactly seven days and the 3 bytes dated half a day ahead.
    // The 5000 bytes two days ahead and the 7000 without a time make up the 12'000 undated bytes
    // checked next.
    std::map<Band, int64_t> bands{{Band::week, 2 + 3}, {Band::month, 4},     {Band::quarter, 8},
                                  {Band::year, 16},    {Band::twoYears, 32}, {Band::older, 1000}};
    EXPECT_EQ(histogram->bands, bands);
    EXPECT_EQ(histogram->undatedBytes, 12'000);
    EXPECT_EQ(histogram->totalBytes, 2 + 3 + 4 + 8 + 16 + 32 + 1000 + 12'000);
    int64_t inMonths = 0;
    for (const auto& [month, bytes] : histogram->months)
        inMonths += bytes;
    // Every dated byte must land in exactly one month, so the months add up to the total less the
    // undated bytes.
    EXPECT_EQ(inMonths, histogram->totalBytes - histogram->undatedBytes);
    // Seven days before 15 June is 8 June and half a day after is 16 June, so both files fall in
    // June. The file aged 30 days is already in May.
    EXPECT_EQ(histogram->months.at({2024, 6}), 2 + 3);

    // A calendar that cannot place a time leaves the file in its band and the total.
    auto noMonths = queries.ageHistogram(1, std::nullopt, Date{now},
                                         [](Date) { return std::optional<AgeHistogram::Month>(); });
    ASSERT_TRUE(noMonths);
    EXPECT_TRUE(noMonths->months.empty());
    EXPECT_EQ(noMonths->bands, bands);
    EXPECT_EQ(noMonths->totalBytes, histogram->totalBytes);
}

/// Sets the time zone for one test and puts the old one back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the environment changes.
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so later
    // tests don't inherit the zone. The second tzset makes the C library take up the restored
    // value.
    ~TimeZoneScope() {
        saved_ ? ::setenv("TZ", saved_->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all. The destructor then removes the variable, since an empty
    // TZ is not the same as none.
    std::optional<std::string> saved_;
};

TEST(OverviewQueries, MonthCalendarsInUtcAndInTheLocalZone) {
    struct Case {
        const char* zone; // POSIX zones: "XST5" is five hours behind UTC, "YST-9" nine ahead
        double seconds;
        std::optional<AgeHistogram::Month> utc;
        std::optional<AgeHistogram::Month> local;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // At 02:00Z on 1 July it is still 21:00 on 30 June five hours behind, and at 20:00Z on 31
    // December it is already 05:00 on 1 January nine hours ahead. The time of -1 checks rounding
    // before 1970. Values that are not finite or far out of range must give no month instead of a
    // made-up one.
    const Case cases[] = {
        {"XST5", 1'719'799'200, AgeHistogram::Month{2024, 7},
         AgeHistogram::Month{2024, 6}}, // 2024-07-01 02:00Z
        {"YST-9", 1'704'052'800, AgeHistogram::Month{2023, 12},
         AgeHistogram::Month{2024, 1}}, // 2023-12-31 20:00Z
        {"UTC0", -1, AgeHistogram::Month{1969, 12}, AgeHistogram::Month{1969, 12}},
        {"UTC0", 0, AgeHistogram::Month{1970, 1}, AgeHistogram::Month{1970, 1}},
        {"XST5", 951'782'400, AgeHistogram::Month{2000, 2},
         AgeHistogram::Month{2000, 2}}, // 2000-02-29 00:00Z
        {"UTC0", nan, std::nullopt, std::nullopt},
        {"UTC0", inf, std::nullopt, std::nullopt},
        {"UTC0", -1e300, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TimeZoneScope zone(c.zone);
        EXPECT_EQ(AgeHistogram::utcMonth(Date{c.seconds}), c.utc) << c.zone << " " << c.seconds;
        EXPECT_EQ(AgeHistogram::localMonth(Date{c.seconds}), c.local) << c.zone << " " << c.seconds;
    }

    // The histogram takes its months from the calendar it is given.
    QueryFixture index;
    FixtureScan scan(1, "/r");
    scan.add("f", 100, 1'719'799'200);
    scan.write(index);
    OverviewQueries queries(index.connection());
    // Stays in force for the whole loop, so the one stored file is July in the UTC calendar and
    // June in the local one. Only the calendar passed in differs between the two rounds.
    TimeZoneScope zone("XST5");
    const std::pair<AgeHistogram::Calendar, AgeHistogram::Month> calendars[] = {
        {AgeHistogram::utcMonth, {2024, 7}}, {AgeHistogram::localMonth, {2024, 6}}};
    for (const auto& [calendar, month] : calendars) {
        auto histogram = queries.ageHistogram(1, std::nullopt, Date{1'719'799'200 + day}, calendar);
        ASSERT_TRUE(histogram) << histogram.error().text();
        EXPECT_EQ(histogram->months, (std::map<AgeHistogram::Month, int64_t>{{month, 100}}));
    }
}

TEST(OverviewQueries, HistogramOfAFolderCountsItsSubtreeOnly) {
    QueryFixture index;
    FixtureScan scan(1, "/r");
    scan.add("a/one", 100, now - day);
    scan.add("a/b/two", 200, now - 40 * day, hiddenFlag);
    // A file without a time, two levels below the folder, adds to the total of 700 and to the
    // undated 400 but to no band. The hidden file of 200 bytes counts like any other and, at 40
    // days, falls in the quarter.
    scan.add("a/b/c/three", 400);
    scan.add("z/outside", 800, now - day);
    scan.folder("empty/inner");
    scan.write(index);

    OverviewQueries queries(index.connection());
    auto a = queries.ageHistogram(1, scan.id("a"), Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(a) << a.error().text();
    EXPECT_EQ(a->totalBytes, 700);
    EXPECT_EQ(a->undatedBytes, 400);
    EXPECT_EQ(a->bands, (std::map<Band, int64_t>{{Band::week, 100}, {Band::quarter, 200}}));

    // A folder that holds no files and an id that the scan lacks both give an empty histogram, not
    // an error.
    for (int64_t folder : {scan.id("empty"), int64_t{9999}}) {
        auto none = queries.ageHistogram(1, folder, Date{now}, AgeHistogram::utcMonth);
        ASSERT_TRUE(none);
        EXPECT_EQ(*none, AgeHistogram{});
    }
    // A file given as the folder counts itself.
    auto file = queries.ageHistogram(1, scan.id("z/outside"), Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->totalBytes, 800);
}

TEST(OverviewQueries, HistogramOfADamagedTreeWithAParentCycleEnds) {
    QueryFixture index;
    // Folders 2 and 3 name each other as parent, so a walk down from 2 comes back to 2. It ends
    // only if nodes already reached are not followed again, and the total of 10 shows that file 4
    // is counted once.
    index.insert(1, {
                        {.id = 1, .name = "/r", .kind = NodeKind::directory},
                        {.id = 2, .parent = 3, .name = "a", .kind = NodeKind::directory, .depth = 1},
                        {.id = 3, .parent = 2, .name = "b", .kind = NodeKind::directory, .depth = 2},
                        {.id = 4, .parent = 3, .name = "f", .allocated = 10, .mtime = now, .depth = 3},
                    });
    OverviewQueries queries(index.connection());
    auto histogram = queries.ageHistogram(1, 2, Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(histogram) << histogram.error().text();
    EXPECT_EQ(histogram->totalBytes, 10);
}

TEST(OverviewQueries, EmptyScanAndTypesOfEqualOrNoBytes) {
    QueryFixture index;
    OverviewQueries queries(index.connection());
    // Nothing has been written for scan 1 at this point, so an unknown scan gives an empty result
    // and not an error.
    auto none = queries.fileTypeTotals(1);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    auto histogram = queries.ageHistogram(1, std::nullopt, Date{now}, AgeHistogram::utcMonth);
    ASSERT_TRUE(histogram);
    EXPECT_EQ(*histogram, AgeHistogram{});

    FixtureScan scan(2, "/r");
    scan.add("song.mp3", 500);
    scan.add("film.mov", 300);
    scan.add("film2.mp4", 200);
    // Two documents with no bytes between them leave their type out of the result altogether,
    // though it has files. The hidden picture does count, with its 100 bytes.
    scan.add("empty.pdf", 0);
    scan.add("empty2.pdf", 0);
    scan.add("hidden/.x.png", 100, std::nullopt, hiddenFlag);
    scan.write(index);
    auto totals = queries.fileTypeTotals(2);
    ASSERT_TRUE(totals);
    // Video and audio tie at 500; video comes first in the groups' order.
    std::vector<FileTypeTotal> expected{
        {FileTypeGroup::video, 500, 2}, {FileTypeGroup::audio, 500, 1}, {FileTypeGroup::image, 100, 1}};
    EXPECT_EQ(*totals, expected);
}

TEST(OverviewQueries, LongAggregationsCanBeCancelled) {
    QueryFixture index;
    // The rows must outnumber the interval between two cancellation checks, or a run could finish
    // without ever asking the token. Ten more than one interval is enough to reach the first
    // check.
    std::vector<test::NodeRow> rows{{.id = 1, .name = "/r", .kind = NodeKind::directory}};
    for (int64_t i = 0; i < OverviewQueries::rowsBetweenCancellationChecks + 10; ++i)
        rows.push_back(
            {.id = i + 2, .parent = 1, .name = "f" + std::to_string(i), .allocated = 1, .depth = 1});
    index.insert(1, rows);
    OverviewQueries queries(index.connection());

    test::CountdownToken token{.after = 1};
    auto totals = queries.fileTypeTotals(1, token);
    ASSERT_FALSE(totals);
    EXPECT_TRUE(totals.error().isCancelled());
    // One poll shows that the aggregation stops at the first check that reports cancellation and
    // does not go on asking.
    EXPECT_EQ(token.polls, 1);

    test::CountdownToken later{.after = 1};
    auto histogram = queries.ageHistogram(1, std::nullopt, Date{now}, AgeHistogram::utcMonth, later);
    ASSERT_FALSE(histogram);
    EXPECT_TRUE(histogram.error().isCancelled());

    test::FlagToken never;
    auto all = queries.fileTypeTotals(1, never);
    ASSERT_TRUE(all);
    // With a token that is never raised the checks must lose no rows. The folder in the first row
    // is not counted as a file, and names without an ending all fall in one group, so the front
    // entry holds them all.
    EXPECT_EQ(all->front().files, OverviewQueries::rowsBetweenCancellationChecks + 10);
}

TEST(OverviewQueries, LargeUntouchedFiles) {
    QueryFixture index;
    FixtureScan scan(1, "/r");
    // The cut-off is exclusive and the minimum size inclusive: the file dated exactly at the
    // cut-off stays out, while one of exactly 1000 bytes from a second earlier is in. Files of 999
    // bytes or without a time are left out as well.
    const double cutOff = now - 365 * day;
    int64_t atMinimum = scan.add("atMinimum", 1000, cutOff - 1);
    int64_t atCutOff = scan.add("atCutOff", 5000, cutOff);
    scan.add("noTime", 9000);
    scan.add("small", 999, cutOff - day);
    int64_t big = scan.add("big", 8000, cutOff - day);
    int64_t tieA = scan.add("tieA", 3000, cutOff - day);
    int64_t tieB = scan.add("tieB", 3000, cutOff - 2 * day, hiddenFlag);
    scan.folder("oldFolder");
    scan.add("oldFolder/recent", 4000, now);
    scan.write(index);
    (void)atCutOff;

    OverviewQueries queries(index.connection());
    auto files = queries.largeUntouchedFiles(1, Date{cutOff}, 1000, 10);
    ASSERT_TRUE(files) << files.error().text();
    // Largest first, with the tie at 3000 bytes settled in favour of tieA although tieB is older.
    // Being hidden does not keep tieB out. With a limit of 2, in the next check, the cut falls
    // inside the tie, so the order has to be fixed for the result to be stable.
    EXPECT_EQ(test::ids(*files), (std::vector<int64_t>{big, tieA, tieB, atMinimum}));
    auto two = queries.largeUntouchedFiles(1, Date{cutOff}, 1000, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(test::ids(*two), (std::vector<int64_t>{big, tieA}));
    // Zero and negative limits both mean no files; -1 must not be taken as "no limit".
    for (int64_t limit : {0, -1}) {
        auto none = queries.largeUntouchedFiles(1, Date{cutOff}, 1000, limit);
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->empty()) << limit;
    }
}

TEST(OverviewQueries, QuickWinsOfTheDarwinPlaces) {
    QueryFixture index;
    FixtureScan scan(1, "/Users/u");
    scan.folder("Downloads"); // present but empty
    scan.add(".Trash", 4096); // a file, not a folder
    scan.add("Library/Caches/app/blob", 3000);
    scan.add("Library/Caches/app/blob2", 1000);
    // The two files above already brought this folder about; naming it again sets the flag on it.
    // It comes back as partial in the expected win, since the folder's figure is only what could
    // be read.
    scan.folder("Library/Caches", incompleteFlag);
    scan.add("Library/Developer/CoreSimulator/Devices/d", 5000);
    scan.add("Library/Developer/Xcode/DerivedData/P/x", 4000);
    scan.add("Movies/big.mov", 2'000'000);
    scan.write(index);

    OverviewQueries queries(index.connection());
    auto wins = queries.quickWins(1, QuickWinLocations::darwinTable(RawPath("/Users/u")), 1'000'000);
    ASSERT_TRUE(wins) << wins.error().text();
    // Wins come in falling order of bytes. An empty Downloads folder and a Trash that is a file
    // give no win at all. The large files have no node of their own, because they are gathered
    // from the whole scan and not from one folder.
    std::vector<QuickWin> expected{
        {Kind::largeFiles, 2'000'000, 1, std::nullopt, false},
        {Kind::simulators, 5000, 1, scan.id("Library/Developer/CoreSimulator"), false},
        // Caches and Logs tie with derived data: the table's order decides.
        {Kind::cachesAndLogs, 4000, 2, scan.id("Library/Caches"), true},
        {Kind::derivedData, 4000, 1, scan.id("Library/Developer/Xcode/DerivedData"), false},
    };
    EXPECT_EQ(*wins, expected);
}

TEST(OverviewQueries, QuickWinPlacesThatCannotBeUsedAreLeftOut) {
    struct Case {
        uint32_t flags;
        bool found;
    };
    // The flag sits on the place itself, not on the file in it. The file's 100 bytes are far below
    // the minimum for large files, so any win in the result can only be Downloads.
    const Case cases[] = {
        {0, true},
        {0x8, false} /* dataless */,
        {0x40, false} /* unreadable */,
        {0x80, false} /* mount point skipped */,
        {0x1000, false} /* excluded */,
        {hiddenFlag, true},
    };
    for (const auto& c : cases) {
        QueryFixture index;
        FixtureScan scan(1, "/Users/u");
        scan.add("Downloads/a.iso", 100);
        scan.folder("Downloads", c.flags);
        scan.write(index);
        OverviewQueries queries(index.connection());
        auto wins = queries.quickWins(1, QuickWinLocations::darwinTable(RawPath("/Users/u")), 1'000'000);
        ASSERT_TRUE(wins);
        EXPECT_EQ(wins->size(), c.found ? 1u : 0u) << c.flags;
    }
}

TEST(OverviewQueries, LargeFilesWinIsPartialWhenTheCapIsReached) {
    struct Case {
        int qualifying;
        int64_t items;
        bool partial;
    };
    // At most 500 files are gathered. Reaching exactly 500 already counts as partial, because the
    // query can't tell whether more would have qualified; 499 is known to be complete.
    const Case cases[] = {{600, 500, true}, {500, 500, true}, {499, 499, false}};
    for (const auto& c : cases) {
        QueryFixture index;
        FixtureScan scan(1, "/r");
        for (int i = 0; i < c.qualifying; ++i)
            scan.add("big" + std::to_string(i), 1000 + i);
        for (int i = 0; i < 20; ++i)
            scan.add("small" + std::to_string(i), 10);
        scan.write(index);
        OverviewQueries queries(index.connection());
        auto wins = queries.quickWins(1, QuickWinLocations{}, 1000);
        ASSERT_TRUE(wins);
        ASSERT_EQ(wins->size(), 1u);
        const QuickWin& win = wins->front();
        EXPECT_EQ(win.kind, Kind::largeFiles);
        EXPECT_EQ(win.items, c.items) << c.qualifying;
        EXPECT_EQ(win.partial, c.partial) << c.qualifying;
        EXPECT_FALSE(win.nodeID);
        int64_t sum = 0;
        // The cap must keep the largest files. Of 600 these are numbers 100 to 599, with 1100 to
        // 1599 bytes; a sum over any other 500 would be smaller.
        for (int i = c.qualifying - static_cast<int>(c.items); i < c.qualifying; ++i)
            sum += 1000 + i;
        EXPECT_EQ(win.bytes, sum);
    }
}

// Brevanto's own databases (its index, history and their journals) are never a large file
// to clean up; a cap reached counts them all the same, since files beyond it may qualify.
TEST(OverviewQueries, LargeFilesLeaveOutWhatLiesAtOrBelowTheLeftOutPaths) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    scan.add(".local/share/Brevanto/Index/index.sqlite", 5'000'000);
    scan.add(".local/share/Brevanto/Index/index.sqlite-wal", 2'000'000);
    scan.add(".local/share/Brevanto/History/history.sqlite", 1'500'000);
    scan.add(".local/share/BrevantoNot/other.db", 1'200'000); // a prefix by bytes only
    scan.add("Videos/film.mkv", 3'000'000);
    scan.add("named.sqlite", 1'100'000);
    scan.write(index);
    OverviewQueries queries(index.connection());

    struct Case {
        const char* what;
        std::vector<RawPath> leftOut;
        int64_t bytes;
        int64_t items;
    };
    // Leaving out the data folder removes 8'500'000 bytes in three files. BrevantoNot stays in,
    // which shows that paths are matched by whole components and not by leading bytes. A path that
    // names a single file works like a folder, and one that the scan lacks changes nothing.
    const Case cases[] = {
        {"nothing left out", {}, 13'800'000, 6},
        {"the data folder", {RawPath("/home/u/.local/share/Brevanto")}, 5'300'000, 3},
        {"a database named by itself, and a path the scan lacks",
         {RawPath("/home/u/named.sqlite"), RawPath("/elsewhere/index.sqlite")},
         12'700'000,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wins = queries.quickWins(1, QuickWinLocations{}, 1'000'000, c.leftOut);
        ASSERT_TRUE(wins) << wins.error().text();
        ASSERT_EQ(wins->size(), 1u);
        EXPECT_EQ(wins->front(), (QuickWin{Kind::largeFiles, c.bytes, c.items, std::nullopt, false}));
    }

    // Only Brevanto's own databases are large: no quick win at all.
    QueryFixture fresh;
    FixtureScan machine(1, "/home/u");
    machine.add(".local/share/Brevanto/Index/index.sqlite", 5'000'000);
    machine.add("notes.txt", 100);
    machine.write(fresh);
    const std::vector<RawPath> own{RawPath("/home/u/.local/share/Brevanto")};
    auto none = OverviewQueries(fresh.connection()).quickWins(1, QuickWinLocations{}, 1'000'000, own);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // With the cap reached the figure stays a lower bound, left-out files counted in.
    QueryFixture capped;
    FixtureScan many(1, "/r");
    // By far the largest file here, so it is sure to take one of the 500 places under the cap.
    // Together with the 499 files below it the cap is reached; were it judged after leaving this
    // file out, 499 would look like a complete count.
    many.add("own/index.sqlite", 100'000);
    for (int i = 0; i < 499; ++i)
        many.add("big" + std::to_string(i), 1000 + i);
    many.write(capped);
    const std::vector<RawPath> ownFolder{RawPath("/r/own")};
    auto partial = OverviewQueries(capped.connection()).quickWins(1, QuickWinLocations{}, 1000, ownFolder);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->size(), 1u);
    EXPECT_EQ(partial->front().items, 499);
    EXPECT_TRUE(partial->front().partial);
}

TEST(OverviewQueries, QuickWinsOfTheLinuxPlaces) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    scan.add("Téléchargements/setup.run", 7000);
    scan.add("Downloads/old.zip", 50'000); // not the folder the user chose
    scan.add(".local/share/Trash/files/doc.pdf", 3000);
    scan.add(".local/share/Trash/info/doc.pdf.trashinfo", 4096);
    scan.add(".cache/thumbnails/x.png", 6000);
    // Folders of the other platform's tools found in a Linux home are not theirs.
    scan.add("Library/Developer/CoreSimulator/x", 9000);
    scan.add("Library/Developer/Xcode/DerivedData/x", 9000);
    scan.write(index);

    const RawPath home("/home/u");
    // The environment function answers nothing, which keeps the variables of the machine running
    // the test out of it. The name in the text is split in two literals because a hex escape
    // swallows every hex digit after it, and the "c" that follows is one.
    auto folders = XdgFolders::forHome(
        home, [](std::string_view) { return std::optional<std::string>(); },
        std::string("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9"
                    "chargements\"\n"));
    auto table = QuickWinLocations::linuxTable(home, folders);
    OverviewQueries queries(index.connection());
    auto wins = queries.quickWins(1, table, 1'000'000);
    ASSERT_TRUE(wins) << wins.error().text();
    // The trash counts only what lies under files, so the 4096 bytes of records in info are
    // missing from its 3000. Downloads is the folder named in the settings, and the English-named
    // one beside it is ignored.
    std::vector<QuickWin> expected{
        {Kind::downloads, 7000, 1, scan.id("Téléchargements"), false},
        {Kind::cachesAndLogs, 6000, 1, scan.id(".cache"), false},
        {Kind::trash, 3000, 1, scan.id(".local/share/Trash/files"), false},
    };
    EXPECT_EQ(*wins, expected);
}

// A large file in the Downloads folder is one of the large files and part of Downloads:
// the total frees it once, and never more than the scan measured. So does a place inside
// another one, or the same folder chosen for two places.
TEST(OverviewQueries, QuickWinsCountEachFileOnceInTheirTotal) {
    struct Case {
        const char* what;
        const char* downloadFolder;
        std::vector<QuickWin> expected;
    };
    // The last number of each win is the part of its bytes that another win already covers. In the
    // second case the wins add up to 4'810'000; less 1'100'000 and 1'190'000 that leaves
    // 2'520'000, the true size of the files. When two places share one folder, the later one in
    // the table carries the overlap.
    const Case cases[] = {
        {"a large file in Downloads",
         "Downloads",
         {{Kind::largeFiles, 2'400'000, 2, std::nullopt, false, 1'100'000},
          {Kind::downloads, 1'190'000, 2, std::nullopt, false, 0},
          {Kind::cachesAndLogs, 30'000, 1, std::nullopt, false, 0}}},
        {"Downloads inside the cache folder",
         ".cache/dl",
         {{Kind::largeFiles, 2'400'000, 2, std::nullopt, false, 1'100'000},
          {Kind::cachesAndLogs, 1'220'000, 3, std::nullopt, false, 0},
          {Kind::downloads, 1'190'000, 2, std::nullopt, false, 1'190'000}}},
        {"the cache folder chosen for the downloads",
         ".cache",
         {{Kind::largeFiles, 2'400'000, 2, std::nullopt, false, 1'100'000},
          {Kind::downloads, 1'220'000, 3, std::nullopt, false, 0},
          {Kind::cachesAndLogs, 1'220'000, 3, std::nullopt, false, 1'220'000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string downloads = c.downloadFolder;
        QueryFixture index;
        FixtureScan scan(1, "/home/u");
        scan.add(downloads + "/disk.iso", 1'100'000);
        scan.add(downloads + "/setup.tar.gz", 90'000);
        scan.add(".cache/thumbnails/x.png", 30'000);
        scan.add("Videos/holiday.mkv", 1'300'000);
        scan.add("notes.txt", 100);
        scan.write(index);
        const int64_t measured = 1'100'000 + 90'000 + 30'000 + 1'300'000 + 100;

        const RawPath home("/home/u");
        auto folders = XdgFolders::forHome(
            home, [](std::string_view) { return std::optional<std::string>(); },
            "XDG_DOWNLOAD_DIR=\"$HOME/" + downloads + "\"\n");
        auto wins = OverviewQueries(index.connection())
                        .quickWins(1, QuickWinLocations::linuxTable(home, folders), 1'000'000);
        ASSERT_TRUE(wins) << wins.error().text();
        std::vector<QuickWin> expected = c.expected;
        // Node ids are known only once the scan has been built, so they are filled in here for the
        // wins that stand for a folder. The large files keep none.
        for (QuickWin& win : expected)
            if (win.kind == Kind::downloads)
                win.nodeID = scan.id(downloads);
            else if (win.kind == Kind::cachesAndLogs)
                win.nodeID = scan.id(".cache");
        EXPECT_EQ(*wins, expected);
        EXPECT_EQ(quickWinsTotal(*wins), 1'100'000 + 90'000 + 30'000 + 1'300'000);
        EXPECT_LE(quickWinsTotal(*wins), measured);
    }
}

TEST(OverviewQueries, LocationTables) {
    const RawPath home("/Users/u");
    auto darwin = QuickWinLocations::darwinTable(home);
    // The places are read by position below, so their order matters: downloads, trash, caches and
    // logs, simulators, derived data. The Linux table keeps the same five and leaves the last two
    // without locations.
    ASSERT_EQ(darwin.places.size(), 5u);
    EXPECT_EQ(darwin.places[2].locations,
              (std::vector<RawPath>{RawPath("/Users/u/Library/Caches"), RawPath("/Users/u/Library/Logs")}));
    EXPECT_EQ(darwin.places[4].locations,
              (std::vector<RawPath>{RawPath("/Users/u/Library/Developer/Xcode/DerivedData")}));

    auto environment = [](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME")
            return "/data/u";
        if (name == "XDG_CACHE_HOME")
            return "relative/cache"; // invalid, ignored
        return std::nullopt;
    };
    const RawPath linuxHome("/home/u");
    auto folders = XdgFolders::forHome(linuxHome, environment, std::nullopt);
    auto linuxTable = QuickWinLocations::linuxTable(linuxHome, folders);
    ASSERT_EQ(linuxTable.places.size(), 5u);
    std::vector<Kind> kinds;
    for (const auto& place : linuxTable.places)
        kinds.push_back(place.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::downloads, Kind::trash, Kind::cachesAndLogs, Kind::simulators,
                                        Kind::derivedData}));
    EXPECT_EQ(linuxTable.places[0].locations, (std::vector<RawPath>{RawPath("/home/u/Downloads")}));
    EXPECT_EQ(linuxTable.places[1].locations, (std::vector<RawPath>{RawPath("/data/u/Trash/files")}));
    EXPECT_EQ(linuxTable.places[2].locations, (std::vector<RawPath>{RawPath("/home/u/.cache")}));
    EXPECT_TRUE(linuxTable.places[3].locations.empty());
    EXPECT_TRUE(linuxTable.places[4].locations.empty());
}

TEST(OverviewQueries, UserDirsFile) {
    const RawPath home("/home/u");
    // Each line tries one rule of the format. Leading blanks, spaces around the equals sign and
    // escaped quotes are accepted. Dropped are a path that starts with "~", a variable that merely
    // begins with HOME, a value whose closing quote is missing, and a key without the XDG_ prefix
    // and _DIR ending. The keys returned have lost both.
    const std::string text = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "  XDG_DOWNLOAD_DIR = \"$HOME/My \\\"Files\\\"\"\n"
                             "XDG_MUSIC_DIR=\"/srv/music\"\n"
                             "XDG_VIDEOS_DIR=\"$HOME\"\n"
                             "XDG_PICTURES_DIR=\"~/Pictures\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOMEX/T\"\n"
                             "XDG_PUBLICSHARE_DIR=\"$HOME/Public\n"
                             "NOT_XDG=\"$HOME/x\"\n";
    auto entries = XdgFolders::parseUserDirs(text, home);
    std::map<std::string, RawPath, std::less<>> expected{
        {"DESKTOP", RawPath("/home/u/Desktop")},
        {"DOWNLOAD", RawPath("/home/u/My \"Files\"")},
        {"MUSIC", RawPath("/srv/music")},
        {"VIDEOS", home},
    };
    EXPECT_EQ(entries, expected);

    struct Case {
        std::optional<std::string> file;
        std::optional<RawPath> download;
    };
    // Without a file, or with one that doesn't mention the folder, the default under home applies.
    // An entry pointing at home gives no folder at all, so a clean-up never takes the whole home
    // for downloads.
    const Case cases[] = {
        {std::nullopt, RawPath("/home/u/Downloads")},
        {std::string("XDG_MUSIC_DIR=\"$HOME/M\"\n"), RawPath("/home/u/Downloads")},
        {std::string("XDG_DOWNLOAD_DIR=\"/mnt/dl\"\n"), RawPath("/mnt/dl")},
        // Pointing the folder at home switches it off.
        {std::string("XDG_DOWNLOAD_DIR=\"$HOME/\"\n"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto folders = XdgFolders::forHome(home, {}, c.file);
        EXPECT_EQ(folders.downloadFolder, c.download) << c.file.value_or("(no file)");
        EXPECT_EQ(folders.configHome, RawPath("/home/u/.config"));
        EXPECT_EQ(folders.dataHome, RawPath("/home/u/.local/share"));
        EXPECT_EQ(folders.cacheHome, RawPath("/home/u/.cache"));
    }
}

TEST(OverviewQueries, UserDirsFileIsReadFromTheConfigurationFolderOnlyWhenItIsAFile) {
    enum class Shape { file, missing, folder, pipe };
    struct Case {
        Shape shape;
        RawPath download;
    };
    const Case cases[] = {
        {Shape::file, RawPath("/home/u/Dl")},
        {Shape::missing, RawPath("/home/u/Downloads")},
        {Shape::folder, RawPath("/home/u/Downloads")},
        // A pipe in the file's place gives the default at once instead of waiting.
        {Shape::pipe, RawPath("/home/u/Downloads")},
    };
    for (const auto& c : cases) {
        test::TempTree tree;
        std::string config = tree.makeDirectory("config");
        switch (c.shape) {
        case Shape::file:
            tree.writeFile("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n");
            break;
        case Shape::missing:
            break;
        case Shape::folder:
            tree.makeDirectory("config/user-dirs.dirs");
            break;
        case Shape::pipe:
            // Opening a pipe for reading normally waits until someone opens it for writing. Nobody
            // does so here, and code that simply opened the path would hang the test instead of
            // failing it.
            ASSERT_EQ(::mkfifo(tree.path("config/user-dirs.dirs").c_str(), 0600), 0);
            break;
        }
        // The value is copied on the next line, before setenv can make this pointer invalid.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // This form takes only the home folder and reads the process environment and the file
        // itself, which is why the variable has to be set for real. "$HOME" in the file still
        // stands for the home passed in.
        auto folders = XdgFolders::forHome(RawPath("/home/u"));
        // Put back before the checks, so that a failing one can't leave the variable pointing into
        // a temporary tree.
        saved ? ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(folders.configHome, RawPath(config));
        EXPECT_EQ(folders.downloadFolder, c.download) << static_cast<int>(c.shape);
    }
}

TEST(OverviewQueries, QuickWinKindsByText) {
    std::vector<std::string_view> texts;
    for (Kind kind : allCases<Kind>())
        texts.push_back(rawValue(kind));
    EXPECT_EQ(texts, (std::vector<std::string_view>{"downloads", "trash", "cachesAndLogs", "simulators",
                                                    "derivedData", "largeFiles"}));
    EXPECT_EQ(enumFromRaw<Kind>("trash"), Kind::trash);
    // The texts are matched with their exact case, and an unknown one gives no value rather than a
    // default.
    EXPECT_FALSE(enumFromRaw<Kind>("Trash"));
}

} // namespace
} // namespace brevanto
