// The texts of the Coverage inspector and the rules of the investigation panel, without
// a display.

#include "Coverage/CoverageTexts.h"
#include "Coverage/InvestigationRules.h"
#include "CoverageFixture.h"

#include <QLocale>
#include <cerrno>
#include <cstring>

namespace brevanto {
namespace {

using namespace CoverageTexts;
using test::issue;
using test::notFoundSegment;
using test::summaryOf;
using test::usageWith;

// Checks exact strings and row lists returned by plain functions, so no model or widget is built.
// Inputs come from the fixture helpers `issue`, `summaryOf`, `usageWith` and `notFoundSegment`,
// and each test compares what one function makes of them. The first half covers the inspector's
// titles, explanations, root descriptions and samples; the second half covers the figures, rows
// and retry outcomes of the panel. The tests share nothing but the process-wide default locale,
// which one of them changes and puts back.
TEST(CoverageTexts, KindsAreInDeclarationOrderWithLinuxWording) {
    // Entry i of the table must hold the kind whose enum value is i. Moving a row, or adding an
    // enumerator in the middle without its row, breaks this.
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(static_cast<size_t>(kinds[i].kind), i);
    EXPECT_EQ(title(CoverageIssueKind::permissionDenied), "Permission denied");
    EXPECT_EQ(title(CoverageIssueKind::mountPointSkipped), "Other volume (not crossed)");
    EXPECT_EQ(title(CoverageIssueKind::timedOut), "Did not open in time");
    EXPECT_EQ(explanation(CoverageIssueKind::permissionDenied), "The folder's permissions denied access.");
    QString timedOut = explanation(CoverageIssueKind::timedOut);
    EXPECT_TRUE(timedOut.startsWith("Opening it took over 15 seconds, so it was skipped."));
    // Each word is streamed into the failure, so a macOS phrase that slips into the Linux text is
    // named.
    for (const char* mac : {"macOS", "prompt", "Full Disk Access"})
        EXPECT_FALSE(timedOut.contains(mac)) << mac;
    EXPECT_EQ(explanation(CoverageIssueKind::excluded), "Excluded by you.");
    // The macOS wording is kept beside it.
    EXPECT_EQ(kinds[0].explanation.darwinText,
              "macOS denied access. Grant Full Disk Access to include these.");
    EXPECT_FALSE(qt(accessText).contains("Full Disk Access"));
}

TEST(CoverageTexts, RootsStatesAndReaders) {
    // The third field, `coveredElsewhere`, supplies the number in the text: three folders here
    // give "3 folders".
    ScanRoot remainder{RawPath("/System/Volumes/Data"),
                       ScanRoot::Purpose::dataVolumeRemainder,
                       {RawPath("/a"), RawPath("/b"), RawPath("/c")}};
    EXPECT_EQ(description(remainder),
              "Data-volume content not visible from \u201C/\u201D (3 folders are counted "
              "under \u201C/\u201D instead).");
    // With an empty list the clause stays and counts zero; it is not dropped.
    remainder.coveredElsewhere.clear();
    EXPECT_TRUE(description(remainder).contains("(0 folders"));
    // A root given only a path takes the default purpose, which reads as a location the user
    // selected.
    EXPECT_EQ(description(ScanRoot{RawPath("/srv")}),
              "Selected location; other mounted volumes inside it are not crossed.");
    EXPECT_EQ(description(ScanRoot{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot}),
              "Startup disk as seen from \u201C/\u201D.");

    struct Case {
        ScanState state;
        const char* text;
    };
    // Both the cancelled and the interrupted state must say "partial", so that their totals are
    // not taken for a whole scan.
    for (Case c :
         {Case{ScanState::running, "Running"}, Case{ScanState::completed, "Completed"},
          Case{ScanState::cancelled, "Stopped early \u2014 partial"}, Case{ScanState::failed, "Failed"},
          Case{ScanState::interrupted, "Interrupted \u2014 partial"}})
        EXPECT_EQ(stateText(c.state), QString::fromUtf8(c.text));
    EXPECT_EQ(readerText(DirectoryReaderKind::bulk), "Bulk metadata (getdents64 + statx)");
    EXPECT_EQ(readerText(DirectoryReaderKind::posix), "POSIX (readdir + fstatat)");
}

TEST(CoverageTexts, SampleDetailsCarryTheSystemsMessage) {
    // The reason once: the system's message for EACCES is the title itself.
    EXPECT_EQ(sampleDetail(issue(CoverageIssueKind::permissionDenied, "/root", EACCES)), "Permission denied");
    // EPERM has a message other than the title, so it is added after a dash. EACCES above repeats
    // the title and adds nothing.
    EXPECT_EQ(sampleDetail(issue(CoverageIssueKind::permissionDenied, "/root", EPERM)),
              QStringLiteral("Permission denied \u2014 ") + QString::fromLocal8Bit(std::strerror(EPERM)));
    // Without an error number there is no system message to add, and the title stands alone.
    EXPECT_EQ(sampleDetail(issue(CoverageIssueKind::permissionDenied, "/root")), "Permission denied");
    // The expected text calls `strerror` instead of spelling the message out, so the test holds
    // whatever wording the C library uses.
    EXPECT_EQ(sampleDetail(issue(CoverageIssueKind::ioError, "/mnt/bad", EIO)),
              QStringLiteral("Read error \u2014 ") + QString::fromLocal8Bit(std::strerror(EIO)));
    // An error number the system does not know still reads as its message for it.
    EXPECT_TRUE(
        sampleDetail(issue(CoverageIssueKind::ioError, "/x", 99999)).startsWith("Read error \u2014 "));
}

TEST(CoverageTexts, CountsAreGroupedByTheLocale) {
    // The default locale is replaced between two calls with the same number, so `count` has to
    // read it at each call and may not keep the first one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(count(12345), "12,345");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(count(12345), "12.345");
    // The default belongs to the whole process. Left German, it would change the grouping in tests
    // that run later.
    QLocale::setDefault(QLocale::c());
}

TEST(CoverageTexts, SamplesSplitInOrderAndAreCut) {
    ScanCoverage coverage;
    // Both groups are made longer than their limits: 300 unreadable paths against 200, and 150
    // excluded ones against 100.
    for (int i = 0; i < 300; ++i)
        coverage.sampleIssues.push_back(
            issue(CoverageIssueKind::permissionDenied, "/n/" + std::to_string(i)));
    for (int i = 0; i < 150; ++i)
        coverage.sampleIssues.push_back(issue(CoverageIssueKind::excluded, "/s/" + std::to_string(i)));
    // A skipped place goes in front of all the others, so the two kinds are mixed in the input and
    // the split has to keep the order within each group.
    coverage.sampleIssues.insert(coverage.sampleIssues.begin(),
                                 issue(CoverageIssueKind::mountPointSkipped, "/first"));
    Samples samples = Samples::of(coverage);
    // These two stop the test on a wrong size, since `front` and `back` below need lists that are
    // not empty.
    ASSERT_EQ(samples.notMeasured.size(), 200u);
    ASSERT_EQ(samples.skipped.size(), 100u);
    EXPECT_EQ(samples.notMeasured.front().path, RawPath("/n/0"));
    EXPECT_EQ(samples.notMeasured.back().path, RawPath("/n/199"));
    EXPECT_EQ(samples.skipped.front().path, RawPath("/first"));
    // "/first" takes one of the 100 places, which leaves 99 for "/s/0" to "/s/98".
    EXPECT_EQ(samples.skipped.back().path, RawPath("/s/98"));
}

// MARK: Investigation rules

TEST(InvestigationRules, RangeTextShowsOneFigureForBoundsThatFormatAlike) {
    EXPECT_EQ(InvestigationRules::rangeText({1'000'000, 2'000'000}, ByteUnitStyle::decimal),
              "1.00 MB\u20132.00 MB");
    // 1,001,000 bytes is 1.001 MB, which rounds to the same "1.00 MB" as the lower bound. The
    // comparison is between the formatted texts, not the bytes.
    EXPECT_EQ(InvestigationRules::rangeText({1'000'000, 1'001'000}, ByteUnitStyle::decimal), "1.00 MB");
    EXPECT_EQ(InvestigationRules::rangeText({1024, 1024}, ByteUnitStyle::binary), "1.00 KiB");
}

TEST(InvestigationRules, SummaryRows) {
    using Row = InvestigationRules::SummaryRow;
    using Look = Row::Look;
    // The measured range is the space in use less the unexplained range, so the bounds change
    // places: 100 − 4 = 96 GB is the low one and 100 − 2 = 98 GB the high one.
    auto rows = InvestigationRules::summaryRows(
        usageWith(notFoundSegment(3'000'000'000, Int64Range{2'000'000'000, 4'000'000'000}), 100'000'000'000,
                  true),
        Int64Range{5'000'000'000, 5'000'000'000}, ByteUnitStyle::decimal);
    // The look is compared along with the texts: this scan's remainder is emphasised, the previous
    // one is secondary, and the first two rows keep the default.
    std::vector<Row> expected{
        {"In use on scanned volumes", "100 GB"},
        {"Measured files", "96.0 GB\u201398.0 GB"},
        {"Unexplained at this scan", "2.00 GB\u20134.00 GB", Look::emphasised},
        {"Unexplained at the previous scan of these volumes", "5.00 GB", Look::secondary},
    };
    EXPECT_EQ(rows, expected);

    // Without a range the bytes are both bounds; a partial scan measured "so far".
    rows = InvestigationRules::summaryRows(
        usageWith(notFoundSegment(1'000'000'000, std::nullopt), 10'000'000'000, false), std::nullopt,
        ByteUnitStyle::decimal);
    // No previous range was passed, so the fourth row is left out.
    ASSERT_EQ(rows.size(), 3u);
    // 10 GB in use less 1 GB unexplained is 9 GB for both bounds, hence a single figure.
    EXPECT_EQ(rows[1], (Row{"Measured files so far", "9.00 GB"}));
    EXPECT_EQ(rows[2].value, "1.00 GB");

    // No not-found segment: only the previous scan's remainder, when there is one.
    EXPECT_TRUE(InvestigationRules::summaryRows(usageWith(std::nullopt, 10, true), std::nullopt,
                                                ByteUnitStyle::decimal)
                    .empty());
    // The previous remainder gets its row even though this scan has nothing to compare it with.
    EXPECT_EQ(InvestigationRules::summaryRows(usageWith(std::nullopt, 10, true), Int64Range{1, 2},
                                              ByteUnitStyle::decimal)
                  .size(),
              1u);
}

TEST(InvestigationRules, HeaderAndStatus) {
    // The arguments are the loaded gaps, the display limit and the scan's own count. The number
    // shown is the smaller of the first two: 5 of 7 here.
    EXPECT_EQ(InvestigationRules::header(7, 5, 7), "Unreadable paths \u00B7 showing 5 of 7");
    // A limit beyond the loaded gaps shows them all, so 25 reads as 7.
    EXPECT_EQ(InvestigationRules::header(7, 25, 7), "Unreadable paths \u00B7 showing 7 of 7");
    // The scan's count is the total, also beyond the loaded gaps, and has no grouping.
    EXPECT_EQ(InvestigationRules::header(40, 5, 12000), "Unreadable paths \u00B7 showing 5 of 12000");
    // Without a count from the scan, the loaded gaps serve as the total.
    EXPECT_EQ(InvestigationRules::header(3, 5, std::nullopt), "Unreadable paths \u00B7 showing 3 of 3");

    struct Case {
        CoverageIssueKind kind;
        const char* text;
    };
    // "Size unknown" is kept for places that exist but could not be measured; a vanished or
    // changed one does not claim it.
    for (Case c : {Case{CoverageIssueKind::permissionDenied, "Access denied \u00B7 size unknown"},
                   Case{CoverageIssueKind::vanished, "No longer present"},
                   Case{CoverageIssueKind::changedDuringScan, "Changed during the scan"},
                   Case{CoverageIssueKind::timedOut, "Timed out \u00B7 size unknown"},
                   Case{CoverageIssueKind::ioError, "Read failed \u00B7 size unknown"}})
        EXPECT_EQ(InvestigationRules::status(c.kind), QString::fromUtf8(c.text));
}

TEST(InvestigationRules, RetryOutcomes) {
    // The path matters below: an issue at this same path means the folder itself still cannot be
    // read, while one beneath it is only a gap inside.
    CoverageIssue denied = issue(CoverageIssueKind::permissionDenied, "/srv/data/locked", EACCES);
    const QString unavailable = QStringLiteral("Still unavailable \u00B7 size unknown");
    struct Case {
        const char* name;
        std::optional<ScanSummary> summary;
        QString outcome;
    };
    // The first four cases gave no usable measurement, even where bytes were counted: the 1000
    // bytes of a cancelled scan are not shown. A dropped issue or a gap inside makes the retry
    // partial. An excluded place inside does not, because it was left out on purpose.
    std::vector<Case> cases{
        {"no summary", std::nullopt, unavailable},
        {"not completed", summaryOf(4, 1000, {}, 0, ScanState::cancelled), unavailable},
        {"no directory", summaryOf(0, 1000), unavailable},
        {"the folder itself",
         summaryOf(1, 0, {issue(CoverageIssueKind::permissionDenied, "/srv/data/locked", EACCES)}),
         unavailable},
        {"a dropped issue", summaryOf(3, 2'500'000, {}, 1), "Partial retry \u00B7 2.50 MB measured"},
        {"a gap inside", summaryOf(3, 2'500'000, {issue(CoverageIssueKind::ioError, "/srv/data/locked/x")}),
         "Partial retry \u00B7 2.50 MB measured"},
        {"a skipped place inside",
         summaryOf(3, 2'500'000, {issue(CoverageIssueKind::excluded, "/srv/data/locked/y")}),
         "Retry measured 2.50 MB"},
        {"clean", summaryOf(3, 2'500'000), "Retry measured 2.50 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvestigationRules::retryOutcome(denied, c.summary, ByteUnitStyle::decimal), c.outcome)
            << c.name;
    // The unit style reaches the outcome text too: 2048 bytes is 2.00 KiB.
    EXPECT_EQ(InvestigationRules::retryOutcome(denied, summaryOf(1, 2048), ByteUnitStyle::binary),
              "Retry measured 2.00 KiB");
}

} // namespace
} // namespace brevanto
