// The Overview page as a person sees it, in both appearances, saved for looking at
// (BREVANTO_KEEP_PICTURES=1), with checks that the ring, the hero's gauge and the cards
// draw what their figures say.

#include "Design/DiskRing.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Overview/OverviewHero.h"
#include "Overview/OverviewView.h"
#include "Overview/UsageSection.h"
#include "OverviewFixture.h"

#include <QScrollArea>
#include <QTest>

namespace brevanto {
namespace {

class OverviewPictures : public test::OverviewTest {
protected:
    std::unique_ptr<OverviewView> page(OverviewCardSources cards = {}) {
        auto view =
            std::make_unique<OverviewView>(*model, CoverageFlag{[] { return false; }, [](bool) {}}, cards);
        return view;
    }

    /// The whole column, not only what the scroll area shows.
    QImage grabColumn(OverviewView& view, int width, const QString& name) {
        view.resize(width, 800);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        QWidget* content = view.scrollArea()->widget();
        int height = content->sizeHint().height();
        view.resize(width, std::max(height, 400));
        QApplication::processEvents();
        return test::Pictures::grab(view, name);
    }

    test::FakeCleanupSource cleanup;
    test::FakeSystemDataSource systemData;
};

TEST_F(OverviewPictures, FolderScanInBothAppearances) {
    model->setFullDiskAccess(FullDiskAccessStatus::denied);
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    cleanup.detected = Date::fromSecondsSince1970(1);
    cleanup.safe = {test::ruleResult({120'000'000, 30'000'000})};
    cleanup.staged = 2;
    showSession(test::finishedScan(7, ScanState::completed, 3), test::folderUsage());
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        auto view = page({&cleanup, nullptr, {}});
        QImage image = grabColumn(*view, 980, dark ? "overview-folder-dark" : "overview-folder-light");

        // The ring's first sector, just clockwise of twelve o'clock, in the first series colour.
        UsageRing* ring = view->usage()->ring();
        ASSERT_NE(ring, nullptr);
        QPoint top = ring->mapTo(view.get(), QPoint(static_cast<int>(UsageRing::edge / 2) + 6, 6));
        EXPECT_TRUE(test::near(test::pixel(image, top.x(), top.y()), Theme::series[0].color(), 16));
        // The page stands on the canvas colour.
        EXPECT_TRUE(test::near(test::pixel(image, 4, 4), Theme::canvas.color(), 4));
    }
}

TEST_F(OverviewPictures, VolumeScanWithInvestigationAndNarrowCard) {
    Volume other = test::otherDisk();
    model->setVolumes({test::startupDisk(), other});
    model->setSelection(ScanTarget::volume(other));
    showSession(test::finishedScan(8, ScanState::cancelled, 0), test::volumeUsage());
    model->overview().setInvestigationExpanded(true);
    auto view = page();
    grabColumn(*view, 980, "overview-volume");
    view->usage()->selectAt(165'000'000'000);
    grabColumn(*view, 640, "overview-volume-narrow");
    EXPECT_TRUE(view->usage()->compact());
}

TEST_F(OverviewPictures, AFolderNotScannedYetInANarrowWindow) {
    model->setFullDiskAccess(FullDiskAccessStatus::denied);
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    auto view = page({&cleanup, nullptr, {}});
    grabColumn(*view, 520, "overview-not-scanned-narrow");
    // The promise wraps onto more lines than at full width, and its card makes room for them.
    QList<WrappedText*> texts = view->notScannedCard()->findChildren<WrappedText*>();
    ASSERT_FALSE(texts.empty());
    for (WrappedText* words : texts)
        EXPECT_GE(words->height(), words->heightForWidth(words->width())) << words->text().toStdString();
    EXPECT_GE(view->notScannedCard()->height(),
              view->notScannedCard()->heightForWidth(view->notScannedCard()->width()));
}

TEST_F(OverviewPictures, StartupDiskHero) {
    Volume startup = test::startupDisk(500'000'000'000, 40'000'000'000);
    model->setVolumes({startup});
    model->setSelection(ScanTarget::volume(startup));
    model->setFullDiskAccess(FullDiskAccessStatus::granted);
    systemData.report = true;
    auto view = page({&cleanup, &systemData, {}});
    QImage before = grabColumn(*view, 980, "overview-hero-first-scan");
    // 92 % used: the gauge's arc is in the caution colour.
    DiskRing* ring = view->hero()->findChild<DiskRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->tint(), Theme::caution);

    using Kind = QuickWin::Kind;
    showSession(test::finishedScan(9), test::volumeUsage());
    model->setQuickWins({{Kind::downloads, 6'400'000'000, 31, 1, false},
                         {Kind::cachesAndLogs, 3'100'000'000, 1'204, 3, true},
                         {Kind::trash, 900'000'000, 12, 2, false}});
    SystemDataSummary summary;
    summary.hasScan = true;
    using Segment = SystemDataSummary::AppleSegment::Kind;
    summary.appleSegments = {{Segment::applications, "Applications", 60'000'000'000},
                             {Segment::documents, "Documents", 140'000'000'000},
                             {Segment::developer, "Developer", 90'000'000'000},
                             {Segment::macOS, "macOS", 30'000'000'000},
                             {Segment::systemData, "System Data", 140'000'000'000},
                             {Segment::free, "Free", 40'000'000'000}};
    summary.diskSizeBytes = 500'000'000'000;
    summary.derivedSystemDataBytes = 140'000'000'000;
    summary.explainedSystemDataBytes = 90'000'000'000;
    summary.buckets = {{.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 50'000'000'000,
                        .isLowerBound = true,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::logs,
                        .title = "Logs",
                        .lowerBytes = 20'000'000'000,
                        .isLowerBound = false,
                        .countsAsSystemData = true}};
    systemData.shown = summary;
    systemData.publish();
    cleanup.detected = Date::fromSecondsSince1970(1);
    cleanup.publish();
    grabColumn(*view, 980, "overview-hero-scanned");
}

TEST_F(OverviewPictures, Scanning) {
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    model->setActivity(AppModel::Activity::scanning);
    ScanProgress progress;
    progress.totals.files = 1'234'567;
    progress.totals.allocatedBytes = 5'300'000'000;
    progress.elapsed = std::chrono::seconds(83);
    model->setProgress(progress);
    auto view = page({&cleanup, nullptr, {}});
    grabColumn(*view, 980, "overview-scanning");
}

} // namespace
} // namespace brevanto
