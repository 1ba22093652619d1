/*
 * Pins down the texts and small calculations of the locations page without creating a widget. Each
 * test fills a report, item, estimate or snapshot by hand, passes it to a free function and
 * compares the returned string or number exactly. The expected strings are the wording itself, so
 * a changed word, dash or unit fails here first. Figures are formatted in decimal units, where
 * 2'000 bytes read as "2.00 KB". Two small builders supply the ledger and the recovery
 * opportunities that several checks share.
 */
#include "SystemData/LocationsTexts.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using namespace LocationsTexts;
constexpr auto decimal = ByteUnitStyle::decimal;

// The numbers give each tile a text of its own: 245 of 494 GB is 49.6 %, the measured bounds read
// as 100 GB – 120 GB and the residual range as 5.00 GB – 9.00 GB. Without isStartupData the first
// three tiles would read "Unknown".
PhysicalLedger startupLedger() {
    PhysicalLedger ledger;
    ledger.isStartupData = true;
    ledger.reportedBytes = 245'000'000'000;
    ledger.volumeSizeBytes = 494'000'000'000;
    ledger.measuredLowerBytes = 100'000'000'000;
    ledger.measuredUpperBytes = 120'000'000'000;
    ledger.residualRange = Int64Range{5'000'000'000, 9'000'000'000};
    return ledger;
}

// A maximum of nullopt means that the recoverable size is not known. Such an opportunity reads
// "Unknown" on its own but adds zero to a sum.
RecoveryOpportunity opportunity(std::string id, std::optional<std::int64_t> maximum) {
    RecoveryOpportunity o;
    o.id = std::move(id);
    o.estimatedRecovery.maximumRecoverableBytes = maximum;
    return o;
}

TEST(LocationsTexts, DetailWidthIsAThirdOfTheWidthWithinItsBounds) {
    struct Case {
        int width, detail;
    };
    // The expected widths fit 36 % of the width held between 260 and 360: 800 gives 288, 500 would
    // give 180 and is raised to 260, and 2000 would give 720 and is cut to 360.
    for (Case c : {Case{1000, 360}, Case{500, 260}, Case{800, 288}, Case{0, 260}, Case{2000, 360}}) {
        EXPECT_EQ(detailWidth(c.width), c.detail) << c.width;
        // The list gets what the detail pane and one unit between them leave, 800 - 288 - 1 = 511.
        // At width 0 the sum is -261, which must become 0 and not a negative width.
        EXPECT_EQ(leftWidth(c.width), std::max(c.width - c.detail - 1, 0)) << c.width;
    }
}

TEST(LocationsTexts, SubtitleSaysWhatTheReportRestsOn) {
    EXPECT_EQ(subtitle(nullptr), QStringLiteral("Reading…"));
    SystemDataReport report;
    EXPECT_EQ(subtitle(&report), QStringLiteral("No startup-disk scan: sizes inside the volume are unknown"));
    // The finish date is what turns the line from "No startup-disk scan" into a scan line. The
    // text after the fixed prefix is not compared literally.
    report.scanFinishedAt = Date::fromSecondsSince1970(1'767'000'000);
    report.isScanComplete = true;
    const QString complete = subtitle(&report);
    EXPECT_TRUE(complete.startsWith(QStringLiteral("Scan of the startup disk · "))) << complete.toStdString();
    EXPECT_FALSE(complete.endsWith(QStringLiteral(" · partial")));
    report.isScanComplete = false;
    // The complete line serves as the expected base, so a partial scan may differ from it by the
    // suffix and nothing else.
    EXPECT_EQ(subtitle(&report), complete + QStringLiteral(" · partial"));
}

TEST(LocationsTexts, TilesShowTheStartupLedgerAndMissingFiguresAsUnknown) {
    SystemDataReport report;
    report.ledgers = {startupLedger()};
    std::vector<Tile> shown = tiles(report, decimal);
    // The tiles are read by position below, so a wrong count has to stop the test before an index
    // runs past the end.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Data volume in use"));
    EXPECT_EQ(shown[0].value, QStringLiteral("245 GB · 49.6%"));
    EXPECT_EQ(shown[1].value, QStringLiteral("100 GB – 120 GB"));
    EXPECT_EQ(shown[2].value, QStringLiteral("5.00 GB – 9.00 GB"));
    EXPECT_EQ(shown[3].value, QStringLiteral("Unknown"));
    EXPECT_EQ(shown[4].value, QStringLiteral("None yet"));
    for (const Tile& tile : shown)
        EXPECT_FALSE(tile.help.isEmpty());
    EXPECT_FALSE(shown[0].help.contains(QStringLiteral("diskutil")));

    // Without a volume size there is nothing to take a percentage of, so the tile shows the bytes
    // alone. Equal bounds shrink to a single figure.
    report.ledgers.front().volumeSizeBytes = 0;
    report.ledgers.front().measuredUpperBytes = report.ledgers.front().measuredLowerBytes;
    shown = tiles(report, decimal);
    EXPECT_EQ(shown[0].value, QStringLiteral("245 GB"));
    EXPECT_EQ(shown[1].value, QStringLiteral("100 GB"));

    // Only a ledger of another volume: the first three tiles know nothing.
    report.ledgers.front().isStartupData = false;
    // One opportunity is enough to replace "None yet", even when its maximum is missing: it adds
    // zero, hence "up to 0 bytes".
    report.opportunities = {opportunity("a", std::nullopt)};
    shown = tiles(report, decimal);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[static_cast<size_t>(i)].value, QStringLiteral("Unknown")) << i;
    EXPECT_EQ(shown[4].value, QStringLiteral("up to 0 bytes"));
}

TEST(LocationsTexts, RangeNeedsBothBounds) {
    EXPECT_EQ(range(std::nullopt, 5, decimal), QStringLiteral("Unknown"));
    EXPECT_EQ(range(5, std::nullopt, decimal), QStringLiteral("Unknown"));
    EXPECT_EQ(range(2'000, 2'000, decimal), QStringLiteral("2.00 KB"));
    EXPECT_EQ(range(2'000, 3'000, decimal), QStringLiteral("2.00 KB – 3.00 KB"));
}

TEST(LocationsTexts, ComparisonShowsOnlyWhenAFolderChanged) {
    SystemDataReport report;
    EXPECT_FALSE(comparisonText(report));
    CoverageComparison comparison;
    comparison.olderScanID = 7;
    // Four folders that stayed unreadable are no change, so there is still no text. Two resolved
    // and one new folder bring it up, and then the four are named as well.
    comparison.persistingCount = 4;
    report.coverageComparison = comparison;
    EXPECT_FALSE(comparisonText(report));
    report.coverageComparison->resolvedCount = 2;
    report.coverageComparison->newCount = 1;
    EXPECT_EQ(comparisonText(report),
              QStringLiteral("Since the previous scan (7): 2 folders became readable, 1 "
                             "became unreadable, 4 stayed unreadable."));
}

TEST(LocationsTexts, ProblemsNameTheFirstThree) {
    SystemDataReport report;
    EXPECT_FALSE(problemsText(report));
    report.problems = {"one", "two"};
    EXPECT_EQ(problemsText(report), QStringLiteral("Some sources could not be read: one; two"));
    // "four" and "five" are dropped, and the line gives no sign that more problems exist.
    report.problems = {"one", "two", "three", "four", "five"};
    EXPECT_EQ(problemsText(report), QStringLiteral("Some sources could not be read: one; two; three"));
}

TEST(LocationsTexts, TickedOpportunitiesFollowTheReportAndIgnoreVanishedOnes) {
    SystemDataReport report;
    report.opportunities = {opportunity("a", 1'000), opportunity("b", std::nullopt), opportunity("c", 3'000)};
    // "gone" matches nothing in the report and is skipped, and "b" is not ticked. That leaves "a"
    // and "c" with 1'000 + 3'000 = 4'000 bytes.
    const std::set<std::string> ticked{"c", "a", "gone"};
    std::vector<RecoveryOpportunity> chosen = tickedSelection(&report, ticked);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].id, "a");
    EXPECT_EQ(chosen[1].id, "c");
    EXPECT_EQ(tickedBytes(&report, ticked), 4'000);
    EXPECT_EQ(tickedBytes(&report, {"b"}), 0);
    EXPECT_EQ(tickedBytes(nullptr, ticked), 0);
    EXPECT_TRUE(tickedSelection(&report, {"gone"}).empty());
    // The group sums all three opportunities, with "b" counting as zero, so the total is the same
    // 4'000 bytes as the ticked ones.
    EXPECT_EQ(groupBytes(report.opportunities, decimal), QStringLiteral("up to 4.00 KB"));
    EXPECT_EQ(opportunityFigure(report.opportunities[1], decimal), QStringLiteral("Unknown"));
    EXPECT_EQ(opportunityFigure(report.opportunities[0], decimal), QStringLiteral("up to 1.00 KB"));
}

TEST(LocationsTexts, OnlyDefaultOrManualOpportunitiesCanBeTicked) {
    struct Case {
        bool isDefault, manual, tickable;
    };
    // The four combinations show that either flag is enough and that having neither blocks the
    // tick.
    for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                   Case{true, true, true}}) {
        RecoveryOpportunity o;
        o.isDefaultSelected = c.isDefault;
        o.requiresManualReview = c.manual;
        EXPECT_EQ(canTick(o), c.tickable) << c.isDefault << c.manual;
    }
}

TEST(LocationsTexts, RowAndDetailSizesFollowTheirOwnRules) {
    StorageEvidence bounded{.confidence = EvidenceConfidence::bounded};
    StorageEvidence measured{.confidence = EvidenceConfidence::measured};
    // The row and the detail pane read the same item differently, so each case names both texts.
    // The row marks a partial size with "≥" when some evidence is bounded, while the detail pane
    // says "at least" for any partial size in the table.
    struct Case {
        const char* name;
        std::optional<std::int64_t> bytes;
        std::optional<Int64Range> range;
        bool partial;
        std::vector<StorageEvidence> evidence;
        const char* row;
        const char* detail;
    };
    // A range wins over the plain byte count: the 5'000 of the first case appears in neither text.
    // The row shortens 2'000 to 2'000 into one figure, the detail pane writes out both bounds.
    const Case cases[] = {
        {"equal bounds", 5'000, Int64Range{2'000, 2'000}, true, {bounded}, "2.00 KB", "2.00 KB – 2.00 KB"},
        {"two bounds",
         std::nullopt,
         Int64Range{2'000, 3'000},
         false,
         {},
         "2.00 KB – 3.00 KB",
         "2.00 KB – 3.00 KB"},
        {"partial, bounded", 4'000, std::nullopt, true, {measured, bounded}, "≥ 4.00 KB", "at least 4.00 KB"},
        {"partial, not bounded", 4'000, std::nullopt, true, {measured}, "4.00 KB", "at least 4.00 KB"},
        {"bounded, whole", 4'000, std::nullopt, false, {bounded}, "4.00 KB", "4.00 KB"},
        {"nothing", std::nullopt, std::nullopt, true, {bounded}, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        SystemDataItem item;
        item.allocatedBytes = c.bytes;
        item.allocatedRange = c.range;
        item.isPartial = c.partial;
        item.evidence = c.evidence;
        EXPECT_EQ(rowSize(item, decimal), QString::fromUtf8(c.row)) << c.name;
        EXPECT_EQ(detailSize(item, decimal), QString::fromUtf8(c.detail)) << c.name;
    }
}

TEST(LocationsTexts, RowReadsAsTitleSizeAndGuidance) {
    SystemDataItem item;
    item.title = "Caches";
    item.allocatedBytes = 3'000;
    item.disposition = CleanupDisposition::rebuildable;
    EXPECT_EQ(rowAccessibleName(item, decimal), QStringLiteral("Caches, 3.00 KB, Usually rebuildable"));
}

TEST(LocationsTexts, EstimateTexts) {
    struct Case {
        std::optional<std::int64_t> maximum;
        bool partial;
        const char* text;
    };
    // The lower end reads 0 although the minimum is set to 1'000. A maximum of zero gives "None
    // (review only)", and the partial flag adds nothing to it.
    for (Case c : {Case{std::nullopt, false, "Unknown"}, Case{0, true, "None (review only)"},
                   Case{7'000, false, "0 – 7.00 KB"}, Case{7'000, true, "0 – 7.00 KB (partial)"}}) {
        RecoveryEstimate estimate;
        estimate.minimumRecoverableBytes = 1'000;
        estimate.maximumRecoverableBytes = c.maximum;
        estimate.isPartial = c.partial;
        EXPECT_EQ(estimateText(estimate, decimal), QString::fromUtf8(c.text));
    }
}

TEST(LocationsTexts, SnapshotLines) {
    SnapshotMeasurement snapshot;
    snapshot.volumeIdentifier = "nvme0n1p2";
    snapshot.kind = SnapshotKind::other;
    snapshot.sizeNote = "size unknown";
    EXPECT_EQ(snapshotVolumeLine(snapshot), QStringLiteral("Volume nvme0n1p2"));
    snapshot.snapshotUUID = "1234";
    EXPECT_EQ(snapshotVolumeLine(snapshot), QStringLiteral("Volume nvme0n1p2 · 1234"));
    // The wording of the purpose itself is left open here; the prefix and the size note at the end
    // are what must hold.
    EXPECT_TRUE(snapshotPurposeLine(snapshot).startsWith(QStringLiteral("Purpose: ")));
    EXPECT_TRUE(snapshotPurposeLine(snapshot).endsWith(QStringLiteral(" · size unknown")));
}

} // namespace
} // namespace brevanto
