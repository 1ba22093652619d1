// Which scan, volume and layout the Overview, Space and System Data pages are given, and
// the Space page's questions about a category; on a fake clock, index and page models.

#include "TestSupport/AppModelFixture.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::settle;

// Drives a whole model and records what its overview builder receives. The fixture must stay the
// first member, because the index reference is bound to an object it owns.
struct RefreshTest : testing::Test {
    AppModelFixture fixture;
    int layoutReads = 0;
    std::vector<OverviewUsage::Inputs> built;
    std::unique_ptr<AppModel> model;
    test::FakeStorageIndex& index = *fixture.indexOpener->index;

    RefreshTest() {
        // The seams must be replaced before make(), which builds the model from the fixture.
        fixture.overviewSources.readLayout = [this] {
            ++layoutReads;
            return StorageLayout{};
        };
        fixture.overviewSources.build = [this](const OverviewUsage::Inputs& inputs) {
            built.push_back(inputs);
            return OverviewUsage{};
        };
        model = fixture.make();
        model->setIndex(fixture.indexOpener->index);
    }
    test::RecordingSpaceModel& space() { return *fixture.pages->space; }
    /// The overview's refresh has published.
    void settleOverview() { ASSERT_TRUE(settle(model->overview().task())); }
    // Dates a layout back from the fake clock, so its age is exact: 60 means observed one minute
    // before the clock's present time.
    StorageLayout layoutAged(double seconds) {
        StorageLayout layout;
        layout.observedAt = Date::fromSecondsSince1970(fixture.clock->now().secondsSince1970 - seconds);
        return layout;
    }
};

TEST_F(RefreshTest, AFreshLayoutIsReusedAndAStaleOneReadAgain) {
    model->setSession(test::storedScan(4));
    // A layout is reused while it is younger than 60 seconds. At 59.9 nothing is read, and at
    // exactly 60.0 it counts as stale and one read follows.
    for (auto [age, reads] : {std::pair{59.9, 0}, {60.0, 1}}) {
        SCOPED_TRACE(age);
        layoutReads = 0;
        space().readLayout = layoutAged(age);
        model->refreshOverview();
        settleOverview();
        EXPECT_EQ(layoutReads, reads);
    }
    // Without a layout, and after a scan was shown, one is always read.
    space().readLayout.reset();
    layoutReads = 0;
    model->refreshOverview();
    settleOverview();
    EXPECT_EQ(layoutReads, 1);
}

TEST_F(RefreshTest, TheOverviewIsRefreshedOnlyOnItsPageWithAScan) {
    model->setPage(Page::drives);
    model->setSession(test::storedScan(4));
    model->refreshOverview();
    // A refresh that had started would be loading right after the call, so this shows that none
    // began. The two halves fail one condition each: first the page is wrong, then the scan is
    // missing.
    EXPECT_FALSE(model->overview().isLoading());
    model->setPage(Page::overview);
    model->setSession(std::nullopt);
    model->refreshOverview();
    EXPECT_FALSE(model->overview().isLoading());
    EXPECT_TRUE(built.empty());
}

TEST_F(RefreshTest, TheOverviewIsGivenTheSelectedVolumeAndTheAccessAnswer) {
    Volume usb = test::volume("uuid:USB", "/media/usb");
    model->setSession(test::storedScan(4));
    struct Case {
        std::optional<ScanTarget> selection;
        FullDiskAccessStatus access;
        std::optional<Volume> volume;
        std::optional<bool> granted;
    };
    // A selected folder gives no volume, even when its path is the volume's mount point. An
    // unknown access status stays empty instead of turning into a refusal.
    const Case cases[] = {
        {ScanTarget::volume(usb), FullDiskAccessStatus::granted, usb, true},
        {ScanTarget::folder(RawPath("/media/usb")), FullDiskAccessStatus::denied, std::nullopt, false},
        {std::nullopt, FullDiskAccessStatus::unknown, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        model->setSelection(c.selection);
        model->setFullDiskAccess(c.access);
        model->refreshOverview();
        settleOverview();
        EXPECT_EQ(built.back().volume, c.volume);
        EXPECT_EQ(built.back().fullDiskAccessGranted, c.granted);
    }
}

TEST_F(RefreshTest, WithoutAnIndexOrAScanTheOverviewIsCleared) {
    model->setSession(test::storedScan(4));
    model->refreshOverview();
    settleOverview();
    ASSERT_TRUE(model->overview().usage().has_value());
    model->setIndex(nullptr);
    model->refreshOverview();
    // The figures from the earlier refresh are gone without any wait.
    EXPECT_FALSE(model->overview().usage().has_value());
}

TEST_F(RefreshTest, TheSpacePageMeasuresTheStartupDiskElseTheScanOnScreen) {
    // A scan of a plain folder, which does not cover the startup disk; it can be measured only as
    // the fallback.
    ScanSession folderScan = test::storedScan(8, ScanState::completed, {ScanRoot{RawPath("/srv/data")}});
    model->setPage(Page::space);
    model->setSession(folderScan);
    // No stored scan of the startup disk.
    ASSERT_TRUE(settle(model->refreshSpace()));
    ASSERT_EQ(space().refreshes.size(), 1u);
    EXPECT_EQ(space().refreshes[0], folderScan);
    // The stored scan is looked up by the startup volume group's roots, not by the roots of the
    // scan on screen.
    EXPECT_EQ(index.lastRoots, model->resolver().startupVolumeGroupRoots());
    // Refreshing the Space page refreshes the overview as well. It has to finish before the
    // counter is reset below, or a late read would be counted there.
    settleOverview();

    ScanSession startup = test::storedScan(3);
    index.latestScanCall.answer = std::optional<ScanSession>(startup);
    // The layout the Space page reads now is the overview's too.
    space().layoutOnRefresh = layoutAged(0);
    layoutReads = 0;
    ASSERT_TRUE(settle(model->refreshSpace()));
    // The stored startup scan 3 now wins, although folder scan 8 is still the session on screen.
    EXPECT_EQ(space().refreshes.back(), startup);
    settleOverview();
    // The page's new layout has age 0, so the overview takes it over and reads none itself.
    EXPECT_EQ(layoutReads, 0);
    EXPECT_EQ(built.back().layout, space().readLayout);
}

TEST_F(RefreshTest, RequestsDuringASystemDataPassMakeOneMorePass) {
    test::RecordingSystemDataModel& systemData = *fixture.pages->systemData;
    systemData.holdPasses = true;
    QFuture<void> first = model->refreshSystemData();
    // The first pass must be under way and held before the next requests, so that they meet a
    // running pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemData.passes == 1; }));
    QFuture<void> second = model->refreshSystemData();
    QFuture<void> third = model->refreshSystemData();
    // Later callers do not wait for the extra pass: their futures finish while the first pass is
    // still held.
    ASSERT_TRUE(settle(second));
    ASSERT_TRUE(settle(third));
    // The request is one flag and not a count, so two calls lead to a single further pass.
    EXPECT_TRUE(systemData.rerunRequested());
    systemData.releasePass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemData.passes == 2; }));
    // The flag is cleared by the time the second pass runs, so that a request during that pass
    // could be noted anew.
    EXPECT_FALSE(systemData.rerunRequested());
    systemData.releasePass();
    // The first future spans both passes and finishes only after the second is released.
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(systemData.passes, 2);
}

TEST_F(RefreshTest, UnreadablePlacesOfACategory) {
    space().measured = test::storedScan(5);
    // Adds two entries that must not be counted: one outside the category's folders, and one
    // inside them that was excluded by choice and is not unreadable.
    auto issues = [](int logs, CoverageIssueKind kind) {
        std::vector<CoverageIssue> list;
        for (int i = 0; i < logs; ++i)
            list.push_back({kind, RawPath("/var/log/app" + std::to_string(i))});
        list.push_back({kind, RawPath("/srv/elsewhere")});
        list.push_back({CoverageIssueKind::excluded, RawPath("/var/log/skipped")});
        return list;
    };
    struct Case {
        int matching;
        size_t shown;
        bool more;
    };
    // With a limit of 10, twelve matches show ten and report more. Exactly ten matches report no
    // more, although the list holds twelve issues in all.
    for (Case c : {Case{12, 10, true}, Case{10, 10, false}, Case{3, 3, false}}) {
        SCOPED_TRACE(c.matching);
        index.issuesCall.answer = issues(c.matching, CoverageIssueKind::permissionDenied);
        UnreadableLocations found = test::await(model->unreadableLocations(SpaceCategory::logs, 10));
        EXPECT_EQ(found.paths.size(), c.shown);
        EXPECT_EQ(found.more, c.more);
        EXPECT_EQ(found.paths.front(), RawPath("/var/log/app0"));
    }
    index.issuesCall.answer = std::unexpected(SQLiteError{1, "no such table"});
    // A failed query gives the empty answer, not an error.
    EXPECT_EQ(test::await(model->unreadableLocations(SpaceCategory::logs, 10)), UnreadableLocations{});
    space().measured.reset();
    // Matching issues are on offer here, so the empty answer comes from the absence of a measured
    // scan.
    index.issuesCall.answer = issues(3, CoverageIssueKind::ioError);
    EXPECT_EQ(test::await(model->unreadableLocations(SpaceCategory::logs, 10)), UnreadableLocations{});
}

TEST_F(RefreshTest, TheLocationsOfACategory) {
    std::vector<RawPath> expected = paths(SpaceCategory::logs, RawPath("/home/tester"));
    ASSERT_FALSE(expected.empty());
    // Without a measured scan the locations are still listed in order, but carry no node, and the
    // index is not asked.
    std::vector<CategoryLocation> none = test::await(model->categoryLocations(SpaceCategory::logs));
    ASSERT_EQ(none.size(), expected.size());
    for (size_t i = 0; i < none.size(); ++i) {
        EXPECT_EQ(none[i].path, expected[i]);
        EXPECT_FALSE(none[i].node.has_value());
    }
    EXPECT_EQ(index.nodeCall.calls, 0);

    space().measured = test::storedScan(5);
    FileNode found;
    found.id = 77;
    index.nodeCall.answer = std::optional<FileNode>(found);
    std::vector<CategoryLocation> located = test::await(model->categoryLocations(SpaceCategory::logs));
    // One lookup is made for each location. The fake gives the same node every time, so the count
    // is what shows that all were asked.
    EXPECT_EQ(index.nodeCall.calls, static_cast<int>(expected.size()));
    EXPECT_EQ(located.front().node->id, 77);
}

} // namespace
} // namespace brevanto
