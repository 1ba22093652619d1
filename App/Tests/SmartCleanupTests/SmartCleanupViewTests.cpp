// The Cleanup page over its model in a temporary home: the states it draws before,
// during and after a look, the look it starts by itself once, its toolbar, the safe-mode
// banner following the setting, its way to Settings and to the cleanup history; and its
// pictures, light and dark.

#include "CleanupPageFixture.h"
#include "Design/Banner.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "DesignTests/Pictures.h"
#include "Overview/ActivitySpinner.h"
#include "SmartCleanup/ScanReviewSection.h"
#include "SmartCleanup/ScheduleFooter.h"
#include "SmartCleanup/SmartCleanupView.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QToolButton>

namespace brevanto {
namespace {

struct PageView : test::CleanupPageFixture {
    int settingsOpened = 0;
    QWidget toolbar;
    std::unique_ptr<SmartCleanupView> view;

    SmartCleanupView& makeView(bool safeMode = false) {
        SmartCleanupModel& smart = makeSmart(safeMode);
        view = std::make_unique<SmartCleanupView>(
            *app, smart, [this] { ++settingsOpened; }, desktop);
        view->addToolbarItems(&toolbar);
        view->resize(1100, 760);
        return *view;
    }
    ~PageView() { view.reset(); }
};

TEST(SmartCleanupView, TheFirstShowingLooksAndASecondOnlyReadsTheFreeSpace) {
    PageView page;
    page.pipFiles(3);
    int reads = 0;
    page.services.readFreeSpace = [&](const RawPath& path) {
        ++reads;
        return FreeSpace::read(path);
    };
    SmartCleanupView& view = page.makeView();
    EXPECT_EQ(view.notDetectedText(), QStringLiteral("Nothing has been looked at yet."));
    EXPECT_TRUE(view.lookNowButton().isVisibleTo(&view));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Cleanup"));

    view.show();
    ASSERT_TRUE(page.smart->isDetecting()) << "shown with nothing looked at, it looks";
    EXPECT_EQ(
        view.notDetectedText(),
        QStringLiteral("Looking in caches, logs, developer folders, Downloads and model folders\u2026"));
    EXPECT_FALSE(view.lookNowButton().isVisibleTo(&view));
    EXPECT_FALSE(view.lookAgainButton()->isEnabled());
    EXPECT_TRUE(view.toolbarSpinner()->isVisibleTo(&page.toolbar));
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    EXPECT_TRUE(view.notDetectedText().isEmpty());
    EXPECT_TRUE(view.lookAgainButton()->isEnabled());
    EXPECT_FALSE(view.toolbarSpinner()->isVisibleTo(&page.toolbar));
    EXPECT_TRUE(view.group(true).isVisibleTo(&view));
    EXPECT_EQ(view.group(true).rows().size(), 1u);
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));
    const std::optional<Date> first = page.smart->detectedAt();

    // A second page over the same model: no look, the free space read again.
    QSignalSpy looking(page.smart.get(), &SmartCleanupModel::isDetectingChanged);
    const int readsBefore = reads;
    SmartCleanupView again(*page.app, *page.smart, {}, page.desktop);
    again.show();
    ASSERT_TRUE(test::eventually([&] { return reads > readsBefore; }));
    EXPECT_EQ(looking.count(), 0);
    EXPECT_EQ(page.smart->detectedAt(), first);
}

TEST(SmartCleanupView, LookNowAndLookAgainLookAndAnEmptyGroupReadsLookingMeanwhile) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    QTest::mouseClick(&view.lookNowButton(), Qt::LeftButton);
    ASSERT_TRUE(page.smart->isDetecting());
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    ASSERT_TRUE(page.smart->detectedAt());
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));

    const Date first = *page.smart->detectedAt();
    page.clock->advance(60);
    view.lookAgainButton()->click();
    ASSERT_TRUE(page.smart->isDetecting());
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Looking\u2026"));
    EXPECT_FALSE(view.lookAgainButton()->isEnabled());
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    EXPECT_GT(page.smart->detectedAt()->secondsSince1970, first.secondsSince1970);
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));
}

TEST(SmartCleanupView, TheSafeModeBannerFollowsTheSettingAndOpensSettings) {
    PageView page;
    SmartCleanupView& view = page.makeView(/*safeMode=*/true);
    ASSERT_TRUE(view.safeModeBanner().isVisibleTo(&view));
    ASSERT_NE(view.safeModeBanner().actionButton(), nullptr);
    EXPECT_EQ(view.safeModeBanner().actionButton()->text(), QStringLiteral("Open Settings\u2026"));
    const SettingsTab tab = page.app->settingsTab();
    QTest::mouseClick(view.safeModeBanner().actionButton(), Qt::LeftButton);
    EXPECT_EQ(page.settingsOpened, 1);
    EXPECT_EQ(page.app->settingsTab(), tab) << "the page chooses no tab";

    page.smart->cleanup().setEnabled(true);
    EXPECT_FALSE(view.safeModeBanner().isVisibleTo(&view));
    page.smart->cleanup().setEnabled(false);
    EXPECT_TRUE(view.safeModeBanner().isVisibleTo(&view));
}

TEST(SmartCleanupView, HistoryAndRestoreShowsTheHistoryAndTheStagedItemsComeFirst) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    EXPECT_FALSE(view.staged().isVisibleTo(&view));
    page.smart->stage({{RawPath(page.file("Downloads/big.iso")), 4'096}});
    EXPECT_TRUE(view.staged().isVisibleTo(&view));
    EXPECT_FALSE(view.notDetectedText().isEmpty()) << "beside the card of nothing looked at";
    page.smart->unstage(RawPath(page.homePath("Downloads/big.iso")));
    EXPECT_FALSE(view.staged().isVisibleTo(&view));

    ASSERT_NE(page.app->page(), Page::history);
    QTest::mouseClick(&view.historyButton(), Qt::LeftButton);
    EXPECT_EQ(page.app->page(), Page::history);
}

TEST(SmartCleanupView, TheScheduleCardFollowsTheSettingOnThePageAndOpensSettings) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    ASSERT_TRUE(view.schedule().isVisibleTo(&view));
    EXPECT_EQ(view.schedule().titleText(), QStringLiteral("Automatic cleanup is off"));
    // As the settings window's switch does, with the page on screen.
    page.smart->setScheduleEnabled(true);
    EXPECT_EQ(view.schedule().titleText(), QStringLiteral("Automatic cleanup: weekly, next soon"));
    const SettingsTab tab = page.app->settingsTab();
    QTest::mouseClick(&view.schedule().settingsButton(), Qt::LeftButton);
    EXPECT_EQ(page.settingsOpened, 1);
    EXPECT_EQ(page.app->settingsTab(), tab) << "the card chooses no tab";
}

TEST(SmartCleanupView, Pictures) {
    for (bool dark : {false, true}) {
        PageView page;
        if (dark)
            page.scope.desktop.dark();
        page.scope.desktop.reduceMotion(true);
        page.pipFiles(4, std::string(30'000, 'x'));
        page.aged(".cache/thumbnails/normal/a.png", 2, std::string(9'000, 'p'));
        page.partialProject();
        SmartCleanupView& view = page.makeView(/*safeMode=*/true);
        page.app->setSession(test::storedScan(3));
        page.app->setRecommendations(
            {ScanRecommendation{.scanID = 3,
                                .id = 40,
                                .path = RawPath(page.homePath("code/engine/target/debug")),
                                .kind = ScanRecommendation::Kind::rustDebug,
                                .bytes = 1'900'000'000,
                                .partial = true},
             ScanRecommendation{.scanID = 3,
                                .id = 41,
                                .path = RawPath(page.homePath(".vscode/extensions")),
                                .kind = ScanRecommendation::Kind::extensions,
                                .bytes = 640'000'000,
                                .versions = {{"ms-python.python", 3, 210'000'000}}}});
        page.smart->setScheduleEnabled(true);
        page.smart->stage({{RawPath(page.file("Downloads/installer-\xFF.iso")), 2'500'000'000},
                           {RawPath(page.file("Downloads/old-notes.txt")), std::nullopt}});
        QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        test::Pictures::grab(view, QStringLiteral("cleanup-before") + suffix);
        ASSERT_TRUE(page.detected());
        if (RuleRow* pip = test::CleanupPageFixture::row(view.group(true), "pip-cache"))
            pip->setExpanded(true);
        if (RuleRow* modules = test::CleanupPageFixture::row(view.group(false), "node-modules"))
            modules->setExpanded(true);
        view.scanReview().setExpanded(true);
        // The scrolled column lays itself out again on a posted request, the open scan
        // review's card once its rows are in, as on screen.
        view.resize(1100, 1900);
        view.show();
        QCoreApplication::processEvents();
        ScanReviewSection& review = view.scanReview();
        EXPECT_TRUE(
            test::eventually([&] { return review.height() >= review.heightForWidth(review.width()); }));
        test::Pictures::grab(view, QStringLiteral("cleanup-results") + suffix);
        page.toolbar.resize(page.toolbar.sizeHint());
        test::Pictures::grab(page.toolbar, QStringLiteral("cleanup-toolbar") + suffix);
    }
}

} // namespace
} // namespace brevanto
