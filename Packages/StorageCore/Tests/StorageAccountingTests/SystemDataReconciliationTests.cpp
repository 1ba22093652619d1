/*
 * Checks how a volume's reported consumption is reconciled with a second reading and with a scan,
 * and how the unreadable paths of two scans are compared. The two ledger tests build one APFS
 * volume, pass table rows to SystemDataReconciliation::ledger, and compare both the figures and
 * the notes. Notes are matched as whole sentences in a fixed order, so a change of wording, number
 * format or order fails here. The coverage test feeds path lists to
 * CoverageComparisonBuilder::compare and checks counts, capped samples and notes.
 */
#include "StorageAccounting/CoverageComparisonBuilder.h"
#include "StorageAccounting/ScanIssueRetention.h"
#include "StorageAccounting/SystemDataReconciliation.h"
#include "StorageAccounting/VolumeUsageAgreement.h"
#include "StorageAccountingTests/OverviewFixtures.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace brevanto {

namespace {

using namespace test;

// One fixed moment serves as the time of the layout reading and as the base for scan finish times,
// so the gap between the two is exactly the offset given in a table row.
const Date layoutRead = Date::fromSecondsSince1970(1'700'000'000);

// Arguments run used, size, free, available, all plain integers, so a swap would compile
// unnoticed. With a size of 0 there is nothing to take a percentage of, and rows built that way
// expect no "Independent reading" note.
VolumeUsageMeasurement reading(std::int64_t used, std::int64_t size, std::int64_t free = 0,
                               std::int64_t available = 0) {
    VolumeUsageMeasurement m;
    m.mountPath = RawPath("/System/Volumes/Data");
    m.usedBytes = used;
    m.sizeBytes = size;
    m.freeBytes = free;
    m.availableBytes = available;
    return m;
}

// The layout's figure as this platform names it ("diskutil" on macOS).
const std::string source(SystemDataReconciliation::layoutSource.shown());
// Depends on source being declared above it: objects at namespace scope in one file are
// initialised in order of declaration.
const std::string sameNote = "The volume's own attributes report the same consumption as " + source + ".";
const std::string noScanNote = "No scan covers this volume yet; scan the startup disk to measure its files.";

} // namespace

// Varies only the second reading and passes no measurement, which is why each list of notes ends
// with noScanNote. The "above" row traces as 1,001,000 - 1,000,000 = +1000 bytes, or 0.1000% of
// the reported figure, and 1,001,000 of 2,000,000 is 50.05% in use. In the reserve row the free
// share comes from the available bytes, 400,000 / 2,000,000 = 20%, and the reserve is free minus
// available, 600,000 / 2,000,000 = 30%.
TEST(SystemDataReconciliation, AgreementWithTheIndependentReading) {
    const struct {
        const char* label;
        std::int64_t reported;
        std::optional<VolumeUsageMeasurement> reading;
        std::vector<std::string> notes;
    } examples[] = {
        {"no reading",
         1'000'000,
         std::nullopt,
         {"The volume's own attributes could not be read; " +
              std::string(SystemDataReconciliation::layoutSourceFigure.shown()) + " stands alone.",
          noScanNote}},
        {"same", 1'000'000, reading(1'000'000, 0), {sameNote, noScanNote}},
        {"above",
         1'000'000,
         reading(1'001'000, 2'000'000, 500'000, 500'000),
         {"The volume's own attributes report +1.00 KB (0.1000%) compared with " + source +
              "; they were read at different moments. The figures are compared, never added.",
          "Independent reading: 50.05% of the volume's size in use, 25.00% free.", noScanNote}},
        // Free is what the user can write, as every page shows it; the reserve stands apart.
        {"with the administrator's reserve",
         1'000'000,
         reading(1'000'000, 2'000'000, 1'000'000, 400'000),
         {sameNote,
          "Independent reading: 50.00% of the volume's size in use, 20.00% free, 30.00% reserved for "
          "the system.",
          noScanNote}},
        {"below",
         1'000'000,
         reading(999'500, 0),
         {"The volume's own attributes report -500 bytes (-0.0500%) compared with " + source +
              "; they were read at different moments. The figures are compared, never added.",
          noScanNote}},
        // Against a reported 0 there is no share to give.
        {"against nothing",
         0,
         reading(1000, 0),
         {"The volume's own attributes report +1.00 KB compared with " + source +
              "; they were read at different moments. The figures are compared, never added.",
          noScanNote}},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.label);
        APFSVolume volume = apfsVolume("disk3s5", "Data", {"Data"}, e.reported);
        PhysicalLedger ledger = SystemDataReconciliation::ledger(volume, true, layoutRead, e.reading,
                                                                 std::nullopt, false, false, std::nullopt);
        EXPECT_EQ(ledger.notes, e.notes);
        EXPECT_EQ(ledger.reportedBytes, e.reported);
        // The reading's own figure is kept beside the reported one rather than replacing it, and
        // is absent, not 0, when there was no reading.
        EXPECT_EQ(ledger.independentReportedBytes,
                  e.reading ? std::optional(e.reading->usedBytes) : std::nullopt);
        // A size of 0 is still stored as a present value; it only suppresses the percentages in
        // the notes.
        EXPECT_EQ(ledger.volumeSizeBytes, e.reading ? std::optional(e.reading->sizeBytes) : std::nullopt);
        // Without a measurement the upper bound and the residual stay empty, so "not scanned"
        // cannot be mistaken for a measured 0.
        EXPECT_FALSE(ledger.measuredUpperBytes);
        EXPECT_FALSE(ledger.residualRange);
        EXPECT_EQ(ledger.unreadableItems, 0);
    }
    // The pair holds the signed difference and its share of the second argument: 1500 against 1000
    // gives 500 and 0.5. A second argument of 0 gives a share of 0.0 instead of a division by
    // zero.
    EXPECT_EQ(VolumeUsageAgreement::compare(1000, 0), (std::pair<std::int64_t, double>{1000, 0.0}));
    EXPECT_EQ(VolumeUsageAgreement::compare(1500, 1000), (std::pair<std::int64_t, double>{500, 0.5}));
}

// Derives the bounds of what a scan measured and the residual left over from the reported 10,000
// bytes. The residual range runs the opposite way to the bounds: its low end is reported minus
// upper, its high end reported minus lower.
TEST(SystemDataReconciliation, ResidualOfAWholeVolumeMeasurement) {
    APFSVolume volume = apfsVolume("disk3s5", "Data", {"Data"}, 10'000);
    volume.uuid = "U-5";
    VolumeUsage plain = usage("/dev/disk3s5", 8000);
    VolumeUsage cloned = plain;
    // Full duplicates come off both bounds, so the upper one is 8000 - 1000 = 7000. Partial clones
    // loosen only the lower one, by what is allocated but not private: 7000 - (700 - 200) = 6500.
    // The residual is therefore 3000 to 3500.
    cloned.fullCloneDuplicateBytes = 1000;
    cloned.partialCloneAllocatedBytes = 700;
    cloned.partialClonePrivateBytes = 200;
    // Counts are summed over the categories, 3 + 2 = 5, for both the ledger field and the note.
    cloned.unreadableItems = {{SpaceCategory::appData, 3}, {SpaceCategory::logs, 2}};
    // Exceeds the reported 10,000. With 3000 partially cloned bytes and none private the bounds
    // are 9000 and 12,000, so the residual runs from 0, clamped instead of -2000, to 1000, and the
    // overcount is 12,000 - 10,000 = 2000.
    VolumeUsage large = usage("/dev/disk3s5", 12'000);
    large.partialCloneAllocatedBytes = 3000;

    const struct {
        const char* label;
        VolumeUsage measurement;
        bool whole, complete;
        // Seconds from the volume reading to the end of the scan, negative when the scan ended
        // first. The rows pin the limit: 600 gives no note, 601 does, and -659 does too, shown as
        // 10 minutes because the rest is cut off, not rounded.
        std::optional<double> finishedAfter;
        std::optional<Int64Range> residual;
        std::optional<std::int64_t> lower, upper, overcount;
        std::int64_t unreadable;
        std::vector<std::string> notes; // after the agreement note
    } examples[] = {
        {"plain", plain, true, true, 600, Int64Range{2000, 2000}, 8000, 8000, std::nullopt, 0, {}},
        {"clones, unfinished, unreadable, 601 s later",
         cloned,
         true,
         false,
         601,
         Int64Range{3000, 3500},
         6500,
         7000,
         std::nullopt,
         5,
         {"The scan did not finish, so the residual includes folders it never reached.",
          "5 folders could not be read; their contents are part of the residual and their sizes are unknown.",
          "The scan finished 10 minutes away from the volume reading; changes in between move the "
          "residual."}},
        {"659 s earlier",
         plain,
         true,
         true,
         -659,
         Int64Range{2000, 2000},
         8000,
         8000,
         std::nullopt,
         0,
         {"The scan finished 10 minutes away from the volume reading; changes in between move the "
          "residual."}},
        {"above the reported figure",
         large,
         true,
         true,
         std::nullopt,
         Int64Range{0, 1000},
         9000,
         12'000,
         2000,
         0,
         {"The scan measured 2.00 KB more than the volume reports. Files changed after the scan, or "
          "blocks "
          "shared between files were counted for each of them."}},
        {"folders only",
         cloned,
         false,
         true,
         601,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         5,
         {"The scan did not start at this volume's root, so no residual is computed."}},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.label);
        std::optional<Date> finished;
        // A row without an offset leaves the finish time empty, and then no note about elapsed
        // time is expected.
        if (e.finishedAfter)
            finished = layoutRead.adding(*e.finishedAfter);
        PhysicalLedger ledger = SystemDataReconciliation::ledger(
            volume, false, layoutRead, reading(10'000, 0), e.measurement, e.whole, e.complete, finished);
        EXPECT_EQ(ledger.residualRange, e.residual);
        EXPECT_EQ(ledger.measuredLowerBytes, e.lower);
        EXPECT_EQ(ledger.measuredUpperBytes, e.upper);
        EXPECT_EQ(ledger.overcountBytes, e.overcount);
        // The count is kept even when the scan did not start at the volume's root; in that row
        // only the notes about unreadable folders and elapsed time are dropped.
        EXPECT_EQ(ledger.unreadableItems, e.unreadable);
        std::vector<std::string> notes = e.notes;
        // The reading equals the reported 10,000 and has size 0, so the agreement note comes first
        // in every row and no percentages follow it.
        notes.insert(notes.begin(), sameNote);
        EXPECT_EQ(ledger.notes, notes);
        EXPECT_EQ(ledger.deviceIdentifier, "disk3s5");
        EXPECT_EQ(ledger.volumeUUID, "U-5");
        EXPECT_EQ(ledger.scanFinishedAt, finished);
        EXPECT_EQ(ledger.isScanComplete, e.complete);
        EXPECT_EQ(ledger.observedAt, layoutRead);
    }
}

// Duplicates and input order must not matter. The older list has 253 entries but 252 distinct
// paths, since /both/a appears twice; 250 are gone and 2 persist.
TEST(CoverageComparisonBuilder, ComparesRetainedPathsAsSets) {
    std::vector<RawPath> older, newer;
    // Filled from 249 down so that sorted samples can only come from the builder. The three-digit
    // padding makes byte order equal numeric order.
    for (int i = 249; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "/gone/%03d", i);
        older.emplace_back(name);
    }
    older.insert(older.end(), {RawPath("/both/a"), RawPath("/both/b"), RawPath("/both/a")});
    newer = {RawPath("/both/b"), RawPath("/new/\xff"), RawPath("/both/a"), RawPath("/new/a")};

    CoverageComparison c =
        CoverageComparisonBuilder::compare(1, layoutRead, 260, older, 2, std::nullopt, 4, newer, 3, 0);
    EXPECT_EQ(c.olderScanID, 1);
    EXPECT_EQ(c.newerScanID, 2);
    EXPECT_EQ(c.olderFinishedAt, layoutRead);
    EXPECT_EQ(c.olderGapCount, 260);
    EXPECT_EQ(c.resolvedCount, 250);
    EXPECT_EQ(c.newCount, 2);
    EXPECT_EQ(c.persistingCount, 2);
    // Samples are capped at 200 while resolvedCount still reports all 250. The cap applies after
    // sorting, hence /gone/000 to /gone/199.
    ASSERT_EQ(c.resolvedSamples.size(), 200u);
    EXPECT_EQ(c.resolvedSamples.front(), RawPath("/gone/000"));
    EXPECT_EQ(c.resolvedSamples.back(), RawPath("/gone/199"));
    // Paths sort by unsigned byte value, so the byte 0xFF comes after "a", and it survives
    // although it is not valid UTF-8.
    EXPECT_EQ(c.newSamples, (std::vector<RawPath>{RawPath("/new/a"), RawPath("/new/\xff")}));
    EXPECT_EQ(c.notes,
              std::vector<std::string>{"The comparison reads at most 10000 coverage issues per scan; 3 "
                                       "unreadable folders beyond that were counted in the totals but not "
                                       "compared by path."});

    const struct {
        const char* label;
        std::int64_t olderGaps;
        std::vector<RawPath> olderPaths;
        std::vector<std::string> notes;
    } retention[] = {
        {"equal lists", 1, {RawPath("/a")}, {}},
        {"older paths not retained",
         5,
         {},
         {"One scan's paths were not retained, so only the totals are compared."}},
        {"no gaps at all", 0, {}, {}},
    };
    // Each row gives both scans the same paths and gap count, so nothing may be new or resolved.
    // An empty list brings the retention note only when gaps were counted: 5 gaps without paths
    // do, 0 gaps do not.
    for (const auto& e : retention) {
        SCOPED_TRACE(e.label);
        std::vector<RawPath> newerPaths = e.olderPaths;
        CoverageComparison r = CoverageComparisonBuilder::compare(
            1, std::nullopt, e.olderGaps, e.olderPaths, 2, std::nullopt, e.olderGaps, newerPaths, 0, 0);
        EXPECT_EQ(r.notes, e.notes);
        EXPECT_EQ(r.resolvedCount + r.newCount, 0);
        EXPECT_EQ(r.persistingCount, static_cast<std::int64_t>(e.olderPaths.size()));
    }
    // The note expected above spells out 10000, so a change to this limit has to be carried into
    // that text as well.
    EXPECT_EQ(ScanIssueRetention::sampleLimit, 10000u);
}

} // namespace brevanto
