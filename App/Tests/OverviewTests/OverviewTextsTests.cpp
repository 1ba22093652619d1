// The Overview page's texts and rules without a display: the blocks of every state, the
// last-scan line, the status lines, the fullness pill, the usage legend's figures and
// shares, the scope line and the mapping of a ring position to its segment.

#include "Overview/OverviewHero.h"
#include "Overview/OverviewTexts.h"
#include "Overview/UsageSection.h"
#include "OverviewFixture.h"

namespace brevanto {
namespace {

namespace T = OverviewTexts;
using test::Case;
using test::caseSegment;
using test::rootSegment;
using test::Segment;
using Activity = AppModel::Activity;
using Blocks = T::PageBlocks;
using Drive = Blocks::Drive;
using Result = Blocks::Result;

// Checks the page's wording and selection rules as plain function calls: a test builds a volume,
// session, usage or segment by hand, passes it in and compares the returned text or value. Most
// tests walk a table of cases, with SCOPED_TRACE naming the failing row where one is set. Within
// these tests the fixture's name hides the namespace of the same name, so the functions are
// reached through the alias T. Tests share no data, since GoogleTest builds a new fixture, and
// with it a new scope, for each one.
class OverviewTexts : public ::testing::Test {
protected:
    test::ViewTestScope scope;
};

// Four inputs decide the blocks: the selection, the listed startup disk, whether a session is
// shown, and the activity. The table crosses them, and the call after it takes the startup disk
// away.
TEST_F(OverviewTexts, BlocksOfEveryState) {
    Volume startup = test::startupDisk();
    Volume other = test::otherDisk();
    ScanTarget folder = ScanTarget::folder(RawPath("/home/tester/Projects"));
    // This local type hides the test::Case alias for the length of the test.
    struct Case {
        const char* name;
        std::optional<ScanTarget> selection;
        bool session;
        Activity activity;
        Blocks blocks;
    };
    // A session sets the first flag and the usage result; an activity other than idle sets the
    // second flag. The startup disk gets the hero, another volume the capacity section, a folder
    // neither. The not-scanned result needs an idle model without a session and a selection other
    // than the startup disk: cancelling on the startup disk therefore gives {false, true, hero,
    // none}.
    const Case cases[] = {
        {"nothing", std::nullopt, false, Activity::idle, {false, false, Drive::none, Result::none}},
        {"startup, no scan",
         ScanTarget::volume(startup),
         false,
         Activity::idle,
         {false, false, Drive::hero, Result::none}},
        {"other, no scan",
         ScanTarget::volume(other),
         false,
         Activity::idle,
         {false, false, Drive::capacity, Result::notScanned}},
        {"folder, no scan", folder, false, Activity::idle, {false, false, Drive::none, Result::notScanned}},
        {"scanning a folder", folder, false, Activity::scanning, {false, true, Drive::none, Result::none}},
        {"cancelling the startup disk",
         ScanTarget::volume(startup),
         false,
         Activity::cancelling,
         {false, true, Drive::hero, Result::none}},
        {"startup with a scan",
         ScanTarget::volume(startup),
         true,
         Activity::idle,
         {true, false, Drive::hero, Result::usage}},
        {"other with a scan",
         ScanTarget::volume(other),
         true,
         Activity::idle,
         {true, false, Drive::capacity, Result::usage}},
        {"folder with a scan", folder, true, Activity::idle, {true, false, Drive::none, Result::usage}},
        {"scanning over a scan",
         ScanTarget::volume(other),
         true,
         Activity::scanning,
         {true, true, Drive::capacity, Result::usage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T::pageBlocks(c.selection, startup, c.session, c.activity), c.blocks);
    }
    // Without a listed startup disk every volume gets the capacity section.
    EXPECT_EQ(T::pageBlocks(ScanTarget::volume(startup), std::nullopt, false, Activity::idle).drive,
              Drive::capacity);
}

TEST_F(OverviewTexts, LastScanLineOverStatesAndGaps) {
    // The date formatter is passed in, so the expected line does not depend on the locale, the
    // time zone or the date of the session.
    auto date = [](Date) { return QStringLiteral("3 Mar 2026 at 14:05"); };
    struct Case {
        ScanState state;
        std::int64_t gaps;
        const char* stateText;
    };
    // The gap count is worded for a completed scan alone: 12,345 gaps in a cancelled or
    // interrupted scan still read just "partial". One gap takes the singular, and larger counts
    // get thousands separators.
    const Case cases[] = {
        {ScanState::completed, 0, "complete"},
        {ScanState::completed, 1, "complete \u00B7 1 folder not readable"},
        {ScanState::completed, 12345, "complete \u00B7 12,345 folders not readable"},
        {ScanState::cancelled, 0, "partial"},
        {ScanState::cancelled, 12345, "partial"},
        {ScanState::failed, 1, "partial"},
        {ScanState::interrupted, 0, "partial"},
        {ScanState::interrupted, 12345, "partial"},
        {ScanState::running, 1, "partial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.stateText).toStdString() + " " + std::to_string(c.gaps));
        // The 12,345 files at the end of the line come from the session the helper builds, not
        // from the gaps, which is why they stay the same in the row with one gap.
        ScanSession session = test::finishedScan(1, c.state, c.gaps);
        EXPECT_EQ(T::lastScanLine(session, date), QStringLiteral("Last scan 3 Mar 2026 at 14:05 \u00B7 ") +
                                                      QString::fromUtf8(c.stateText) +
                                                      QStringLiteral(" \u00B7 12,345 files measured"));
    }
    // The missing end time, not the state, selects "in progress": the state here is interrupted,
    // yet without finishedAt the line has no date.
    ScanSession running = test::finishedScan(2, ScanState::interrupted);
    running.finishedAt.reset();
    running.totals.files = 52;
    EXPECT_EQ(T::lastScanLine(running, date),
              QStringLiteral("Last scan in progress \u00B7 partial \u00B7 52 files measured"));
    running.totals.files = 1;
    EXPECT_EQ(T::lastScanLine(running, date),
              QStringLiteral("Last scan in progress \u00B7 partial \u00B7 1 file measured"));
}

// Covers the status sentence together with the flag that says whether the scan is clean, so that
// the two cannot drift apart.
TEST_F(OverviewTexts, CoverageStatusAndSymbol) {
    struct Case {
        ScanState state;
        std::int64_t gaps;
        const char* text;
        bool clean;
    };
    // Clean takes both a completed state and zero gaps. The last four rows have no gaps and are
    // still not clean, because their scans did not complete.
    const Case cases[] = {
        {ScanState::completed, 0, "Every folder in scope was read.", true},
        {ScanState::completed, 1, "1 location could not be read; sizes are lower bounds.", false},
        {ScanState::completed, 2, "2 locations could not be read; sizes are lower bounds.", false},
        {ScanState::completed, 12345, "12,345 locations could not be read; sizes are lower bounds.", false},
        {ScanState::running, 0, "Running.", false},
        {ScanState::cancelled, 0, "Stopped early; results are partial.", false},
        {ScanState::failed, 0, "The scan failed; results may be incomplete.", false},
        {ScanState::interrupted, 0, "Interrupted; results are partial.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScanSession session = test::finishedScan(1, c.state, c.gaps);
        EXPECT_EQ(T::coverageStatus(session), QString::fromUtf8(c.text));
        EXPECT_EQ(T::coverageIsClean(session), c.clean);
    }
}

TEST_F(OverviewTexts, TargetNamesAndPicker) {
    // The byte 0xFF never occurs in valid UTF-8, so this name cannot be decoded as it stands. The
    // texts must show it as the visible escape \xFF rather than drop or replace it.
    ScanTarget odd = ScanTarget::folder(RawPath(std::string("/home/tester/caf\xFF")));
    EXPECT_EQ(T::targetName(odd), QStringLiteral("caf\\xFF"));
    // Fourteen characters reach just past the name: five for "Scan ", seven for the escaped name,
    // then a space and the first letter of the next word.
    EXPECT_EQ(T::notScannedText(odd).left(14), QStringLiteral("Scan caf\\xFF t"));
    EXPECT_TRUE(T::notScannedText(std::nullopt).startsWith(QStringLiteral("Scan this disk to see")));
    EXPECT_TRUE(T::notScannedText(std::nullopt).endsWith(QStringLiteral("nothing leaves this computer.")));

    // Without a selection the picker still needs a title, a symbol and an accessible name; only
    // the subtitle is empty.
    EXPECT_EQ(T::pickerTitle(std::nullopt), QStringLiteral("Choose a disk"));
    EXPECT_EQ(T::pickerSubtitle(std::nullopt), QString());
    EXPECT_EQ(T::pickerSymbol(std::nullopt), "folder");
    EXPECT_EQ(T::pickerAccessibleName(std::nullopt), QStringLiteral("Disk or folder: none"));
    Volume data = test::otherDisk();
    EXPECT_EQ(T::pickerTitle(ScanTarget::volume(data)), QStringLiteral("data"));
    EXPECT_EQ(T::pickerSubtitle(ScanTarget::volume(data)), QStringLiteral("/mnt/data"));
    EXPECT_EQ(T::pickerSymbol(ScanTarget::volume(data)), "externaldrive");
    // The copy differs from data in isLocal alone, so the change of symbol from externaldrive to
    // server.rack can come from nothing else.
    Volume network = data;
    network.isLocal = false;
    EXPECT_EQ(T::pickerSymbol(ScanTarget::volume(network)), "server.rack");
    EXPECT_EQ(T::pickerTitle(odd), QStringLiteral("caf\\xFF"));
    EXPECT_EQ(T::pickerSubtitle(odd), QStringLiteral("/home/tester/caf\\xFF"));
}

// The type is compared exactly: "apfs" brings the container sentence, while "APFS" in capitals is
// treated like ext4.
TEST_F(OverviewTexts, CapacityNoteNamesTheContainerOnlyForApfs) {
    Volume v = test::otherDisk();
    for (const char* type : {"apfs", "APFS", "ext4"}) {
        v.filesystemType = type;
        // Comparing the two booleans checks presence and absence in one statement; the streamed
        // type tells which round failed.
        EXPECT_EQ(T::capacityNote(v).startsWith(QStringLiteral("Used, free and total describe")),
                  std::string(type) == "apfs")
            << type;
    }
}

// Used over total decides, and both limits belong to the higher level: 8,499 of 10,000 gives no
// pill, 8,500 (85%) gives "Low space", 9,499 still does, and 9,500 (95%) gives "Almost full" with
// the flag set. Use above the total stays "Almost full"; a zero total or a negative use gives no
// pill instead of a meaningless share.
TEST_F(OverviewTexts, FullnessPillThresholds) {
    using Pill = T::PillText;
    EXPECT_EQ(T::fullnessPill(8'499, 10'000), std::nullopt);
    EXPECT_EQ(T::fullnessPill(8'500, 10'000), (Pill{QStringLiteral("Low space"), false}));
    EXPECT_EQ(T::fullnessPill(9'499, 10'000), (Pill{QStringLiteral("Low space"), false}));
    EXPECT_EQ(T::fullnessPill(9'500, 10'000), (Pill{QStringLiteral("Almost full"), true}));
    EXPECT_EQ(T::fullnessPill(12'000, 10'000), (Pill{QStringLiteral("Almost full"), true}));
    EXPECT_EQ(T::fullnessPill(0, 0), std::nullopt);
    EXPECT_EQ(T::fullnessPill(-5, 10), std::nullopt);
}

// Large files are worded as files over 1 GB and downloads as items, each with its own singular.
TEST_F(OverviewTexts, QuickWinTexts) {
    QuickWin downloads{QuickWin::Kind::downloads, 3'000'000'000, 1, 5, false};
    QuickWin large{QuickWin::Kind::largeFiles, 9'000'000'000, 3, std::nullopt, true};
    EXPECT_EQ(T::quickWinItems(downloads), QStringLiteral("1 item"));
    downloads.items = 1'204;
    EXPECT_EQ(T::quickWinItems(downloads), QStringLiteral("1,204 items"));
    EXPECT_EQ(T::quickWinItems(large), QStringLiteral("3 files over 1 GB"));
    large.items = 1;
    EXPECT_EQ(T::quickWinItems(large), QStringLiteral("1 file over 1 GB"));
    EXPECT_EQ(T::quickWinBytes(large, ByteUnitStyle::decimal), QStringLiteral("\u2265 9.00 GB"));
    EXPECT_EQ(T::quickWinBytes(downloads, ByteUnitStyle::decimal), QStringLiteral("3.00 GB"));
}

// percentText takes the segment, the total and a flag for the long form that names the total. The
// long form also spells the lower bound out as "at least" where the short one uses the sign.
TEST_F(OverviewTexts, FiguresAndShares) {
    const auto style = ByteUnitStyle::decimal;
    Segment plain = rootSegment(1, "Videos", 250'000'000, 0);
    Segment lower = plain;
    lower.isLowerBound = true;
    // The ends 1.001 GB and 1.004 GB both round to "1.00 GB", and both are 10.0% of 10 GB, so one
    // figure is shown instead of a range between equal texts.
    Segment sameRange = caseSegment(Case::notFound, "Not found", 1'000'000'000);
    sameRange.range = Int64Range{1'001'000'000, 1'004'000'000};
    Segment wideRange = sameRange;
    wideRange.range = Int64Range{500'000'000, 1'500'000'000};
    wideRange.isLowerBound = true;

    EXPECT_EQ(T::figure(plain, style), QStringLiteral("250 MB"));
    EXPECT_EQ(T::percentText(plain, 1'000'000'000, false, style), QStringLiteral("25.0%"));
    EXPECT_EQ(T::percentText(plain, 1'000'000'000, true, style), QStringLiteral("25.0% of 1.00 GB"));

    EXPECT_EQ(T::figure(lower, style), QStringLiteral("\u2265 250 MB"));
    EXPECT_EQ(T::percentText(lower, 1'000'000'000, false, style), QStringLiteral("\u226525.0%"));
    EXPECT_EQ(T::percentText(lower, 1'000'000'000, true, style), QStringLiteral("at least 25.0% of 1.00 GB"));

    EXPECT_EQ(T::figure(sameRange, style), QStringLiteral("1.00 GB"));
    EXPECT_EQ(T::percentText(sameRange, 10'000'000'000, false, style), QStringLiteral("10.0%"));
    EXPECT_EQ(T::figure(wideRange, style), QStringLiteral("500 MB\u20131.50 GB"));
    EXPECT_EQ(T::percentText(wideRange, 10'000'000'000, false, style), QStringLiteral("5.0%\u201315.0%"));
    EXPECT_EQ(T::percentText(wideRange, 10'000'000'000, true, style),
              QStringLiteral("5.0%\u201315.0% of 10.0 GB"));

    // A share of a zero total does not exist, so both forms return nothing rather than divide by
    // it.
    EXPECT_EQ(T::percentText(plain, 0, false, style), std::nullopt);
    EXPECT_EQ(T::percentText(plain, 0, true, style), std::nullopt);
    // 250,000,000 / 1,048,576 is about 238.4, shown as 238 MiB.
    EXPECT_EQ(T::figure(plain, ByteUnitStyle::binary), QStringLiteral("238 MiB"));
}

// The line has two parts chosen separately: the names of the measured volumes, and a continuation
// that depends on the segments and the overcount.
TEST_F(OverviewTexts, ScopeLine) {
    const auto style = ByteUnitStyle::decimal;
    OverviewUsage usage;
    usage.scope = OverviewUsage::Scope::volumes;
    usage.overcountBytes = 3'000'000'000;
    // No titles are set yet, so the general words "the scanned volumes" take their place in the
    // line.
    EXPECT_EQ(
        T::scopeLine(usage, style),
        QStringLiteral("Measured on the scanned volumes; free space is the file system's. The scan measured "
                       "3.00 GB more than the system reports in use on the scanned volumes; files may have "
                       "changed since the scan, or shared blocks were counted for each file. Neither figure "
                       "is adjusted."));
    // Three titles are joined by a comma and then "and". With the overcount back at zero the line
    // ends after its first sentence.
    usage.scannedVolumeTitles = {"Root", "Data", "Home"};
    usage.overcountBytes = 0;
    EXPECT_EQ(T::scopeLine(usage, style),
              QStringLiteral("Measured on Root, Data and Home; free space is the file system's."));
    // A not-found segment takes the other continuation, whatever the overcount.
    usage.overcountBytes = 5;
    usage.segments = {caseSegment(Case::notFound, "Not found", 10)};
    EXPECT_EQ(
        T::scopeLine(usage, style),
        QStringLiteral("Measured on Root, Data and Home; free space is the file system's. Purgeable files "
                       "and deleted-but-open files are not subtracted; the list below explains the "
                       "residual, which is not a cleanup target."));
}

// For volumes the caption is set by the scope alone. For a folder or a legacy scan it depends on
// whether the scan is complete.
TEST_F(OverviewTexts, CentreCaptionByScope) {
    OverviewUsage usage;
    usage.scope = OverviewUsage::Scope::volumes;
    EXPECT_EQ(T::centreCaption(usage), QStringLiteral("Chart total"));
    for (auto scope : {OverviewUsage::Scope::folder, OverviewUsage::Scope::legacyScan}) {
        usage.scope = scope;
        usage.scanIsComplete = true;
        EXPECT_EQ(T::centreCaption(usage), QStringLiteral("Measured"));
        usage.scanIsComplete = false;
        EXPECT_EQ(T::centreCaption(usage), QStringLiteral("Partial scan"));
    }
}

// Segments lie end to end, each covering its start but not its end: a holds 0 to 99, the empty one
// holds nothing, b holds 100 to 149 and c holds 150 to 159. At 160, the sum, and beyond it there
// is no segment to return.
TEST_F(OverviewTexts, RingPositionSelectsItsSegment) {
    std::vector<Segment> segments{rootSegment(1, "a", 100, 0), caseSegment(Case::otherScanned, "empty", 0),
                                  caseSegment(Case::notFound, "b", 50), caseSegment(Case::free, "c", 10)};
    struct Row {
        std::int64_t value;
        std::optional<Segment::Kind> kind;
    };
    const Row cases[] = {
        {0, Segment::Kind::scannedRoot(1)},
        {99, Segment::Kind::scannedRoot(1)},
        // The end of the first segment is the start of the next one with bytes.
        {100, Segment::Kind::of(Case::notFound)},
        {149, Segment::Kind::of(Case::notFound)},
        {159, Segment::Kind::of(Case::free)},
        {160, std::nullopt},
        {10'000, std::nullopt},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(T::segmentAt(segments, c.value), c.kind);
    }
}

TEST_F(OverviewTexts, RingPointMapsToBytesClockwiseFromTwelve) {
    // A square of 224 has its centre at (112, 112). The four points lie 110 from it, two inside
    // the edge, a quarter turn apart, so a total of 1,000 gives steps of 250. The corner (0, 0) is
    // about 158 away and misses the circle.
    QSizeF size(224, 224);
    EXPECT_EQ(UsageRing::bytesAt({112, 2}, size, 1000), 0);          // twelve o'clock
    EXPECT_EQ(UsageRing::bytesAt({222, 112}, size, 1000), 250);      // three
    EXPECT_EQ(UsageRing::bytesAt({112, 222}, size, 1000), 500);      // six
    EXPECT_EQ(UsageRing::bytesAt({2, 112}, size, 1000), 750);        // nine
    EXPECT_EQ(UsageRing::bytesAt({0, 0}, size, 1000), std::nullopt); // outside the circle
    // The same point as in the first check, but with a total of zero there are no bytes to map to.
    EXPECT_EQ(UsageRing::bytesAt({112, 2}, size, 0), std::nullopt);
}

TEST_F(OverviewTexts, CompactBelow660) {
    EXPECT_TRUE(T::isCompact(659));
    EXPECT_TRUE(T::isCompact(659.9));
    EXPECT_FALSE(T::isCompact(660));
}

// The investigation block appears for any one of three reasons: the first flag, the second flag,
// or a non-empty list of causes.
TEST_F(OverviewTexts, InvestigationAndAccessButton) {
    using Kind = OverviewUsage::ResidualCause::Kind;
    OverviewUsage usage;
    EXPECT_FALSE(T::showsInvestigation(usage, false, false));
    EXPECT_TRUE(T::showsInvestigation(usage, true, false));
    EXPECT_TRUE(T::showsInvestigation(usage, false, true));
    usage.causes = {{Kind::snapshots, "s", "", std::nullopt}, {Kind::purgeable, "p", "", std::nullopt}};
    EXPECT_TRUE(T::showsInvestigation(usage, false, false));
    // Denied access alone is not enough, since snapshots and purgeable space would not change with
    // more access. The offer appears once unreadable folders are among the causes, and goes again
    // when access is granted.
    EXPECT_FALSE(T::offersFullDiskAccess(usage, FullDiskAccessStatus::denied));
    usage.causes.push_back({Kind::unreadableFolders, "u", "", std::nullopt});
    EXPECT_TRUE(T::offersFullDiskAccess(usage, FullDiskAccessStatus::denied));
    EXPECT_TRUE(T::offersFullDiskAccess(usage, FullDiskAccessStatus::unknown));
    EXPECT_FALSE(T::offersFullDiskAccess(usage, FullDiskAccessStatus::granted));
}

// The three figures are the bytes, whether they are a lower bound, and the number of items.
TEST_F(OverviewTexts, CleanupGroupTexts) {
    const auto style = ByteUnitStyle::decimal;
    T::GroupFigures none{0, false, 0};
    EXPECT_EQ(T::groupSize(none, style), QStringLiteral("None found"));
    EXPECT_EQ(T::groupCount(none), QString());
    // The visible count is empty for no items, but the accessible name still says "0 items", so a
    // screen reader hears a complete statement.
    EXPECT_EQ(T::groupAccessibleName(QStringLiteral("Ready to review"), none),
              QStringLiteral("Ready to review: 0 items"));
    T::GroupFigures one{4'000'000, false, 1};
    EXPECT_EQ(T::groupSize(one, style), QStringLiteral("4.00 MB"));
    EXPECT_EQ(T::groupCount(one), QStringLiteral("1 item"));
    EXPECT_EQ(T::groupAccessibleName(QStringLiteral("Ready to review"), one),
              QStringLiteral("Ready to review: 1 item"));
    T::GroupFigures partial{0, true, 3};
    EXPECT_EQ(T::groupSize(partial, style), QStringLiteral("\u2265 0 bytes"));
    EXPECT_EQ(T::groupCount(partial), QStringLiteral("3 items"));
}

TEST_F(OverviewTexts, LeadingSystemDataBuckets) {
    using Bucket = SystemDataSummary::Bucket;
    SystemDataSummary summary;
    auto bucket = [](std::string title, SystemDataCategory category, std::optional<std::int64_t> lower,
                     bool counts) {
        // Designated initialisers set the four fields the selection can depend on here; the rest
        // of the bucket keeps its defaults.
        return Bucket{
            .category = category, .title = title, .lowerBytes = lower, .countsAsSystemData = counts};
    };
    // Four of the six must go, each for a reason of its own: unidentified although it is the
    // largest, one without a size, one of zero bytes, and one that does not count as System Data.
    // What stays is caches with 800 and logs with 100.
    summary.buckets = {bucket("unidentified", SystemDataCategory::unidentified, 900, true),
                       bucket("caches", SystemDataCategory::caches, 800, true),
                       bucket("none", SystemDataCategory::logs, std::nullopt, true),
                       bucket("zero", SystemDataCategory::logs, 0, true),
                       bucket("logs", SystemDataCategory::logs, 100, true),
                       bucket("user", SystemDataCategory::caches, 700, false)};
    std::vector<Bucket> kept = OverviewHero::leadingBuckets(summary);
    // Asserted, not expected, because the next two lines index into the result.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].title, "caches");
    EXPECT_EQ(kept[1].title, "logs");
}

} // namespace
} // namespace brevanto
