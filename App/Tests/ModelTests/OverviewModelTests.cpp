// The overview model with fixed values behind its seams: a fake index, a layout and an
// open-file report given by the test, and a builder that hands back the bar it is told.

#include "Model/OverviewModel.h"
#include "TestSupport/AppModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Case = OverviewUsage::Segment::Kind::Case;
using test::settle;

// Builds the bar the fake builder returns. The not-found segment is optional because its presence
// in one bar decides whether the next scan has a previous gap.
OverviewUsage barWith(std::optional<OverviewUsage::Segment> notFound, int64_t total = 100) {
    OverviewUsage usage;
    usage.totalBytes = total;
    OverviewUsage::Segment other;
    other.kind = OverviewUsage::Segment::Kind::of(Case::otherScanned);
    other.bytes = total;
    usage.segments.push_back(other);
    if (notFound)
        usage.segments.push_back(*notFound);
    return usage;
}

// Without a range, the model treats the bytes as a range of one point when they become the
// previous gap: 60 bytes become 60 to 60.
OverviewUsage::Segment notFound(int64_t bytes, std::optional<Int64Range> range) {
    OverviewUsage::Segment segment;
    segment.kind = OverviewUsage::Segment::Kind::of(Case::notFound);
    segment.bytes = bytes;
    segment.range = range;
    return segment;
}

// Identifier, root and volume are the three things the model compares between refreshes: a new
// identifier means a new scan, another root another scope, and another volume makes the earlier
// gap useless.
ScanSession scanOf(int64_t id, std::string root, std::optional<std::string> volumeID = "uuid:DATA") {
    ScanSession session = test::storedScan(id, ScanState::completed, {ScanRoot{RawPath(std::move(root))}});
    session.volumeID = std::move(volumeID);
    return session;
}

FileNode node(int64_t id, int64_t allocated) {
    FileNode n;
    n.id = id;
    n.parentID = 1;
    n.measurement.allocatedBytes = allocated;
    return n;
}

// Holds the model together with recorders for its seams. The closures capture this fixture, and
// the model is declared last so that it is destroyed before the counters, the list and the work
// object it uses.
struct OverviewTest : testing::Test {
    AsyncWork work;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    std::shared_ptr<test::FakeStorageIndex> index = std::make_shared<test::FakeStorageIndex>();
    // What the seams were asked and what the builder answers next.
    int layoutReads = 0;
    int inspections = 0;
    std::vector<OverviewUsage::Inputs> built;
    // Read when the build closure runs, not when a refresh is requested, so a test must set it
    // before the refresh reaches that step.
    OverviewUsage nextBar = barWith(std::nullopt);
    std::unique_ptr<OverviewModel> model;

    OverviewTest() {
        OverviewSources sources;
        sources.readLayout = [this] {
            ++layoutReads;
            StorageLayout layout;
            layout.problems = {"read now"};
            return layout;
        };
        // Stamps the report with the time it is handed, which lets a test see that the model
        // passes on its own clock's time.
        sources.inspectOpenFiles = [this](Date now) {
            ++inspections;
            UnlinkedOpenFileReport report;
            report.observedAt = now;
            return report;
        };
        sources.build = [this](const OverviewUsage::Inputs& inputs) {
            built.push_back(inputs);
            return nextBar;
        };
        model = std::make_unique<OverviewModel>(work, clock, std::move(sources));
    }
    /// Refreshes for `session` and waits until the figures are published.
    void refresh(const ScanSession& session, std::optional<StorageLayout> layout = StorageLayout{},
                 bool readLayout = false) {
        model->refresh(std::nullopt, session, {}, index, std::move(layout), readLayout, std::nullopt, true);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(settle(model->task()));
    }
};

TEST_F(OverviewTest, WhatTheBarIsBuiltFrom) {
    // The roots themselves are not candidates for the bar. Their largest children are, merged from
    // both roots into one list.
    index->rootNodesCall.answer = std::vector<FileNode>{node(1, 0), node(2, 0)};
    index->largestChildrenCall.answer = std::unordered_map<int64_t, std::vector<FileNode>>{
        {1, {node(10, 5), node(11, 50)}}, {2, {node(20, 50)}}};
    index->cloneDuplicateBytesCall.answer = std::unordered_map<int64_t, int64_t>{{10, 3}};
    index->issuesCall.answer =
        std::vector<CoverageIssue>{{CoverageIssueKind::permissionDenied, RawPath("/a")},
                                   {CoverageIssueKind::excluded, RawPath("/b")},
                                   {CoverageIssueKind::mountPointSkipped, RawPath("/c")},
                                   {CoverageIssueKind::vanished, RawPath("/d")},
                                   {CoverageIssueKind::alreadyVisited, RawPath("/e")}};
    Volume data = test::volume("uuid:DATA", "/");
    model->refresh(data, scanOf(7, "/"), {data}, index, std::nullopt, false, true, true);
    // Loading is set within the call itself, before the event loop runs.
    EXPECT_TRUE(model->isLoading());
    ASSERT_TRUE(settle(model->task()));
    EXPECT_FALSE(model->isLoading());

    ASSERT_EQ(built.size(), 1u);
    const OverviewUsage::Inputs& inputs = built[0];
    EXPECT_EQ(inputs.volume, data);
    EXPECT_EQ(inputs.session->id, 7);
    ASSERT_EQ(inputs.candidates.size(), 3u);
    // Largest first, ties by identifier.
    EXPECT_EQ(inputs.candidates[0].id, 11);
    // Nodes 11 and 20 both hold 50 bytes, so the lower identifier comes first although they lie
    // under different roots; node 10 with 5 bytes comes last.
    EXPECT_EQ(inputs.candidates[1].id, 20);
    EXPECT_EQ(inputs.candidates[2].id, 10);
    EXPECT_EQ(inputs.cloneDuplicates, (OverviewUsage::CloneDuplicates{{10, 3}}));
    EXPECT_EQ(inputs.fullDiskAccessGranted, true);
    EXPECT_EQ(inputs.unlinked->observedAt, clock->now());
    // No layout was given: one is read.
    EXPECT_EQ(layoutReads, 1);
    EXPECT_EQ(inputs.layout->problems, std::vector<std::string>{"read now"});
    // Only the gaps.
    ASSERT_EQ(model->gaps().size(), 2u);
    EXPECT_EQ(model->gaps()[0].path, RawPath("/a"));
    EXPECT_EQ(model->gaps()[1].path, RawPath("/d"));
    EXPECT_EQ(inputs.gaps, model->gaps());
    EXPECT_EQ(model->usage(), nextBar);
}

TEST_F(OverviewTest, TheLayoutIsReadOnlyWhenAskedOrMissingAndOpenFilesOnlyWhenWanted) {
    refresh(scanOf(7, "/"), StorageLayout{}, false);
    EXPECT_EQ(layoutReads, 0);
    refresh(scanOf(7, "/"), StorageLayout{}, true);
    // A layout was given here too, but the request to read overrides it.
    EXPECT_EQ(layoutReads, 1);
    EXPECT_EQ(inspections, 2);
    model->refresh(std::nullopt, scanOf(7, "/"), {}, index, StorageLayout{}, false, std::nullopt, false);
    ASSERT_TRUE(settle(model->task()));
    // The last argument was false this time, so the count stays at the two earlier inspections and
    // the builder gets no report at all, rather than an empty one.
    EXPECT_EQ(inspections, 2);
    EXPECT_FALSE(built.back().unlinked.has_value());
}

// A failed query counts as an empty answer. The builder is still called once, with no candidates,
// clone figures or gaps, so the page keeps a bar.
TEST_F(OverviewTest, AnIndexThatFailsEveryQueryStillGivesABar) {
    SQLiteError broken{11, "database disk image is malformed"};
    index->rootNodesCall.answer = std::unexpected(broken);
    index->cloneDuplicateBytesCall.answer = std::unexpected(broken);
    index->issuesCall.answer = std::unexpected(broken);
    refresh(scanOf(7, "/"));
    ASSERT_EQ(built.size(), 1u);
    EXPECT_TRUE(built[0].candidates.empty());
    EXPECT_EQ(built[0].cloneDuplicates, OverviewUsage::CloneDuplicates{});
    EXPECT_TRUE(built[0].gaps.empty());
    EXPECT_TRUE(model->usage().has_value());
}

TEST_F(OverviewTest, ThePreviousGapOfTheSameScopeAndVolume) {
    // The steps run in order on one model, and each expectation depends on the bar of the step
    // before it. Reordering them changes the expected gaps.
    struct Step {
        const char* name;
        ScanSession session;
        OverviewUsage bar;
        // Taken from the bar shown before this step, not from the step's own bar. Scan 2 therefore
        // sees 30 to 50 from scan 1, and scan 3 sees 60 to 60 from scan 2.
        std::optional<Int64Range> previousGap;
        // The panel closes when the scope changes, which includes the first scan, and stays open
        // for a new scan or another volume of the same scope.
        bool expandedAfter;
    };
    // The investigation panel is opened before each step.
    const Step steps[] = {
        {"first scan", scanOf(1, "/"), barWith(notFound(40, Int64Range{30, 50})), std::nullopt, false},
        {"a new scan: the range", scanOf(2, "/"), barWith(notFound(60, std::nullopt)), Int64Range{30, 50},
         true},
        {"again a new one: a point", scanOf(3, "/"), barWith(std::nullopt), Int64Range{60, 60}, true},
        {"no not-found segment before", scanOf(4, "/"), barWith(std::nullopt), std::nullopt, true},
        {"the same scan again keeps it", scanOf(4, "/"), barWith(notFound(9, std::nullopt)), std::nullopt,
         true},
        {"another volume", scanOf(5, "/", "uuid:OTHER"), barWith(std::nullopt), std::nullopt, true},
        {"another scope", scanOf(6, "/srv"), barWith(std::nullopt), std::nullopt, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        model->setInvestigationExpanded(true);
        nextBar = step.bar;
        refresh(step.session);
        // The step with another volume follows a bar with 9 not-found bytes, so a missing volume
        // check would show here as 9 to 9.
        EXPECT_EQ(model->previousGap(), step.previousGap);
        EXPECT_EQ(model->investigationExpanded(), step.expandedAfter);
        EXPECT_EQ(model->usage(), step.bar);
    }
}

TEST_F(OverviewTest, TheSameScanAgainKeepsItsPreviousGap) {
    nextBar = barWith(notFound(40, Int64Range{30, 50}));
    refresh(scanOf(1, "/"));
    nextBar = barWith(notFound(70, std::nullopt));
    refresh(scanOf(2, "/"));
    ASSERT_EQ(model->previousGap(), (Int64Range{30, 50}));
    // Scan 2 now has its own bar on screen with 70 not-found bytes. Taking the gap from that bar
    // again would give 70 to 70, comparing the scan with itself.
    refresh(scanOf(2, "/"));
    EXPECT_EQ(model->previousGap(), (Int64Range{30, 50}));
}

TEST_F(OverviewTest, AnotherScopeEmptiesTheFiguresAtOnce) {
    index->issuesCall.answer = std::vector<CoverageIssue>{{CoverageIssueKind::ioError, RawPath("/x")}};
    refresh(scanOf(1, "/"));
    ASSERT_TRUE(model->usage().has_value());
    // Holds the answer back, so what is seen next is the state before any new figures arrive.
    index->rootNodesCall.holds = true;
    // The same scope: the old figures stay while the new ones load.
    model->refresh(std::nullopt, scanOf(2, "/"), {}, index, StorageLayout{}, false, std::nullopt, true);
    EXPECT_TRUE(model->usage().has_value());
    EXPECT_FALSE(model->gaps().empty());
    model->refresh(std::nullopt, scanOf(3, "/srv"), {}, index, StorageLayout{}, false, std::nullopt, true);
    // Checked without waiting: figures of another scope must go within the call, or they would
    // stand under the wrong root while loading.
    EXPECT_FALSE(model->usage().has_value());
    EXPECT_TRUE(model->gaps().empty());
    EXPECT_TRUE(model->isLoading());
    // Lets the held queries finish, so that no refresh is still running when the fixture is
    // destroyed.
    index->rootNodesCall.release();
    ASSERT_TRUE(settle(model->task()));
}

TEST_F(OverviewTest, OfTwoQuickRefreshesOnlyTheSecondPublishes) {
    index->rootNodesCall.holds = true;
    // The spy is attached before the first refresh so that it counts every change. The bar alone
    // could not reveal a wrong publication, because nextBar is replaced before either build and
    // both refreshes would return the same one.
    QSignalSpy published(model.get(), &OverviewModel::usageChanged);
    model->refresh(std::nullopt, scanOf(1, "/"), {}, index, StorageLayout{}, false, std::nullopt, true);
    // Kept now, because task() returns the newer refresh after the next call.
    QFuture<void> first = model->task();
    nextBar = barWith(notFound(5, std::nullopt));
    model->refresh(std::nullopt, scanOf(2, "/srv"), {}, index, StorageLayout{}, false, std::nullopt, true);
    // Both refreshes must have reached the query before the release; otherwise the first would not
    // be tested as one that finishes after being replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return index->rootNodesCall.pendingCount() == 2; }));
    index->rootNodesCall.release();
    // A replaced refresh still finishes its future, so waiting for it cannot hang; it just
    // publishes nothing.
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(model->task()));
    EXPECT_EQ(model->usage(), nextBar);
    EXPECT_EQ(published.count(), 1);
    EXPECT_FALSE(model->isLoading());
}

TEST_F(OverviewTest, ClearingDuringARefreshLeavesNothing) {
    model->setInvestigationExpanded(true);
    index->rootNodesCall.holds = true;
    model->refresh(std::nullopt, scanOf(1, "/"), {}, index, StorageLayout{}, false, std::nullopt, true);
    // Kept before clear() so that the test can still wait for the refresh that was under way.
    QFuture<void> running = model->task();
    ASSERT_TRUE(QTest::qWaitFor([&] { return index->rootNodesCall.pendingCount() == 1; }));
    model->clear();
    // Clearing ends the loading state at once, although the query is still held.
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->investigationExpanded());
    index->rootNodesCall.release();
    ASSERT_TRUE(settle(running));
    // The late answer must be dropped; publishing it would bring back figures after the page was
    // cleared.
    EXPECT_FALSE(model->usage().has_value());
    EXPECT_TRUE(model->gaps().empty());
    EXPECT_FALSE(model->isLoading());
}

TEST_F(OverviewTest, WithoutAScanNothingIsShown) {
    refresh(scanOf(1, "/"));
    model->refresh(std::nullopt, std::nullopt, {}, index, StorageLayout{}, false, std::nullopt, true);
    // No wait is needed, since a refresh without a scan empties the figures directly and starts
    // nothing.
    EXPECT_FALSE(model->usage().has_value());
    EXPECT_FALSE(model->isLoading());
}

} // namespace
} // namespace brevanto
