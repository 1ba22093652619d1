/*
 * Checks the records of files that are unlinked but still held open, and the totals a report
 * derives from them. Two builders make files and reports from just the values that matter to a
 * test. The tests then compare the report-wide totals, which take each file once, with the
 * per-process summaries, which take a file once for every holder. An unknown size is kept apart
 * from 0 throughout, in the sums, in the sort order and in the JSON.
 */
#include "StorageDomain/UnlinkedOpenFile.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

namespace {

using Holder = UnlinkedOpenFile::Holder;
using Summary = UnlinkedOpenFileReport::ProcessSummary;

// The device is fixed, so files differ in identity by inode alone. Logical size and path stay
// absent, which the JSON test uses to check that their keys are left out.
UnlinkedOpenFile file(std::uint64_t inode, std::optional<std::int64_t> allocated,
                      std::vector<Holder> holders) {
    return UnlinkedOpenFile{.device = 1,
                            .inode = inode,
                            .logicalBytes = {},
                            .allocatedBytes = allocated,
                            .displayPath = {},
                            .holders = std::move(holders),
                            .source = MeasurementSource::processDescriptors};
}

UnlinkedOpenFileReport report(std::vector<UnlinkedOpenFile> files) {
    return UnlinkedOpenFileReport{std::move(files), 10, 1, {}, Date{}};
}

} // namespace

TEST(UnlinkedOpenFile, IdentityAndDescriptorCount) {
    // Two descriptors in one process and three in the other make 5. The identity is the device and
    // inode joined by a colon, so the same inode on another device is a different file.
    UnlinkedOpenFile f = file(2, 0, {{7, "a", {3, 4}}, {9, "b", {5, 6, 8}}});
    EXPECT_EQ(f.id(), "1:2");
    EXPECT_EQ(f.descriptorCount(), 5);
    UnlinkedOpenFile other = f;
    other.device = 11;
    EXPECT_NE(other.id(), f.id());
    EXPECT_EQ(file(3, {}, {}).descriptorCount(), 0);
    UnlinkedOpenFile large = f;
    // The largest unsigned 64-bit value. Formatting it as a signed number would give -1.
    large.device = 18446744073709551615ull;
    large.inode = 0;
    EXPECT_EQ(large.id(), "18446744073709551615:0");
}

// One file of unknown size makes the exact total absent, while the lower bound still adds the
// known ones: 100 and an unknown give no total, a bound of 100 and one unknown. An empty report
// has a known total of 0.
TEST(UnlinkedOpenFileReport, Totals) {
    struct Case {
        std::vector<std::optional<std::int64_t>> allocations;
        std::optional<std::int64_t> total;
        std::int64_t lowerBound;
        std::int64_t unknown;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{100, {}}, {}, 100, 1},
        {{100, 50}, 150, 150, 0},
        {{{}, {}}, {}, 0, 2},
    };
    for (const auto& c : cases) {
        std::vector<UnlinkedOpenFile> files;
        std::uint64_t inode = 0;
        // Two processes hold each file, so counting per holder would turn 100 and 50 into 300
        // instead of 150.
        for (auto a : c.allocations)
            files.push_back(file(++inode, a, {{1, "p", {3}}, {2, "q", {4}}}));
        auto r = report(files);
        EXPECT_EQ(r.allocatedBytes(), c.total);
        EXPECT_EQ(r.allocatedBytesLowerBound(), c.lowerBound);
        EXPECT_EQ(r.unknownAllocationCount(), c.unknown);
    }
    EXPECT_TRUE(report({}).processSummaries().empty());
}

// Both summaries show the full 50 bytes although the report total is 50, so adding summaries
// together overstates the space whenever files are shared.
TEST(UnlinkedOpenFileReport, SharedFileCountsOnceInTheReportAndOncePerHolder) {
    auto r = report({file(1, 50, {{7, "seven", {3}}, {9, "nine", {4}}})});
    EXPECT_EQ(r.allocatedBytes(), 50);
    auto summaries = r.processSummaries();
    ASSERT_EQ(summaries.size(), 2u);
    for (const auto& s : summaries) {
        EXPECT_EQ(s.allocatedBytes, 50);
        EXPECT_EQ(s.fileCount, 1);
    }
    EXPECT_EQ(summaries[0].pid, 7); // equal bytes and descriptors: smaller pid first
    EXPECT_EQ(summaries[0].id(), 7);
}

// Summaries are ordered by bytes, largest first, then by descriptor count, largest first, then by
// smaller pid. Pids 20, 10 and 30 tie at 200 bytes: 20 leads with three descriptors, and 10
// precedes 30 by pid. Known zero comes next and unknown last.
TEST(UnlinkedOpenFileReport, SummaryOrder) {
    auto r = report({
        file(1, {}, {{5, "unknownHolder", {1}}}),
        file(2, 1'000, {{5, "unknownHolder", {2}}, {6, "big", {1}}}),
        file(3, 0, {{8, "zero", {}}}),
        file(4, 200, {{20, "tieMoreFds", {1, 2, 3}}, {10, "tieFewFds", {1}}, {30, "tieFewFdsHighPid", {1}}}),
    });
    auto summaries = r.processSummaries();
    std::vector<std::int32_t> order;
    for (const auto& s : summaries)
        order.push_back(s.pid);
    EXPECT_EQ(order, (std::vector<std::int32_t>{6, 20, 10, 30, 8, 5}));

    // Pid 5 also holds the file of 1'000 bytes, but its other file has no size. That makes its
    // whole sum absent and puts it last, while both files and both descriptors are still counted.
    const Summary& unknown = summaries.back();
    EXPECT_FALSE(unknown.allocatedBytes.has_value());
    EXPECT_EQ(unknown.fileCount, 2);
    EXPECT_EQ(unknown.descriptorCount, 2);

    // A holder without descriptors still counts as holding the file.
    const Summary& zero = summaries[4];
    EXPECT_EQ(zero.allocatedBytes, 0);
    EXPECT_EQ(zero.descriptorCount, 0);
    EXPECT_EQ(zero.fileCount, 1);
}

// Holders are merged by pid alone. The differing command does not split them, and 10 plus 10 bytes
// go to one summary.
TEST(UnlinkedOpenFileReport, FirstCommandMetNamesTheProcess) {
    auto r = report({file(1, 10, {{4, "first", {1}}}), file(2, 10, {{4, "second", {2}}})});
    auto summaries = r.processSummaries();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].command, "first");
    EXPECT_EQ(summaries[0].fileCount, 2);
    EXPECT_EQ(summaries[0].allocatedBytes, 20);
}

TEST(UnlinkedOpenFile, JsonForms) {
    UnlinkedOpenFile bare = file(5, {}, {{1, "cmd", {}}});
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"device", "inode", "holders", "source"}));
    EXPECT_EQ(jsonKeys(bare.holders[0]),
              (std::set<std::string>{"pid", "command", "descriptors", "memoryMapped", "runningProgram"}));
    expectRoundTrip(bare);

    UnlinkedOpenFile full = file(6, 4096, {{1, "cmd", {3, 4}}, {2, "other", {7}}, {3, "mapper", {}, true}});
    full.holders.push_back({4, "program", {}, false, true});
    full.logicalBytes = 4000;
    full.displayPath = "/tmp/x (deleted)";
    full.source = MeasurementSource::lsof;
    expectRoundTrip(full);
    // A holder written before mappings and programs were looked at holds neither.
    Json older = Json(full)["holders"][0];
    // Both flags may be missing and then read as false, which equals the first holder of `full`.
    older.erase("memoryMapped");
    older.erase("runningProgram");
    EXPECT_EQ(decodeJsonValue<UnlinkedOpenFile::Holder>(older), full.holders[0]);

    UnlinkedOpenFileReport r{{bare, full}, 100, 3, "Some processes refused.", Date{9}};
    expectRoundTrip(r);
    UnlinkedOpenFileReport noProblem = r;
    noProblem.problem.reset();
    EXPECT_EQ(jsonKeys(noProblem),
              (std::set<std::string>{"files", "processesInspected", "processesRefused", "observedAt"}));
    expectRoundTrip(noProblem);
    // Only the problem text may be left out of a report. The number of refused processes is
    // required.
    EXPECT_FALSE(decodeJsonValue<UnlinkedOpenFileReport>(without(r, "processesRefused")).has_value());

    expectRoundTrip(Summary{1, "c", 2, 3, {}});
    expectRoundTrip(Summary{1, "c", 2, 3, 4});

    Json badPid = json::write(full);
    // Beyond the largest signed 32-bit value, 2'147'483'647. Decoding must fail and not wrap to
    // another pid.
    badPid["holders"][0]["pid"] = 4'000'000'000ll;
    EXPECT_FALSE(decodeJsonValue<UnlinkedOpenFile>(badPid).has_value());
}
