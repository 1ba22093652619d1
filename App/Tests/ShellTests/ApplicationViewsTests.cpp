// The application's registry of views: the pages that exist are built by it, the
// explorer page shows the application's live scan view while a scan of the selected
// target runs, and the Activity page's toolbar button and its way to the Settings
// window's Activity tab work in the window.

#include "Activity/ActivityView.h"
#include "Activity/TrackingModel.h"
#include "Activity/TrackingSection.h"
#include "Design/EmptyState.h"
#include "Design/ScanToolbarButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesView.h"
#include "Explorer/ExplorerPage.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewView.h"
#include "Settings/SettingsView.h"
#include "Shell/ContentView.h"
#include "Shell/PageHost.h"
#include "Shell/SettingsWindow.h"
#include "ShellFixture.h"
#include "TestSupport/FakeDesktopServices.h"

#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

class ApplicationViewsTest : public testing::Test {
protected:
    void SetUp() override { shell.make(applicationViews(desktop)); }
    AppModel& model() { return *shell.model; }
    QWidget* shown() { return shell.window().content().pageHost()->currentView(); }

    std::shared_ptr<test::FakeDesktopServices> desktop = std::make_shared<test::FakeDesktopServices>();
    test::ShellFixture shell;
};

TEST_F(ApplicationViewsTest, TheDrivesAndOverviewPagesAreTheirViews) {
    model().setPage(Page::drives);
    EXPECT_NE(qobject_cast<DrivesView*>(shown()), nullptr);
    model().setPage(Page::overview);
    EXPECT_NE(qobject_cast<OverviewView*>(shown()), nullptr);
}

TEST_F(ApplicationViewsTest, TheExplorerPageShowsTheLiveScanWhileATargetIsScanned) {
    model().setPage(Page::explorer);
    auto* page = qobject_cast<ExplorerPage*>(shown());
    ASSERT_NE(page, nullptr);
    // The Overview's toolbar items, shown first, are deleted once this turn is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1)
        << "the page's scan button, on every face";
    EXPECT_EQ(page->face(), ExplorerPage::Face::noTarget);

    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    model().setActivity(AppModel::Activity::scanning);
    EXPECT_EQ(page->face(), ExplorerPage::Face::liveScan);
    EXPECT_NE(qobject_cast<LiveScanView*>(page->faceWidget()), nullptr) << "the application's live view";
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1);
}

TEST(ApplicationViewsActivity, TheActivityPageOpensCleanupHistoryAndTheSettingsActivityTab) {
    auto desktop = std::make_shared<test::FakeDesktopServices>();
    test::ShellFixture shell;
    std::shared_ptr<Clock> clock = shell.models.clock;
    shell.models.pages->makeTrackingModel = [clock](std::shared_ptr<Preferences> defaults, RawPath folder) {
        TrackingServices services;
        services.clock = clock;
        return std::make_unique<TrackingModel>(std::move(defaults), std::move(folder), std::move(services));
    };
    shell.make(applicationViews(desktop));
    AppModel& model = *shell.model;
    model.setPage(Page::activity);
    auto* page = qobject_cast<ActivityView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(page, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    StyledButton* history = nullptr;
    for (StyledButton* button : shell.window().toolbar()->findChildren<StyledButton*>())
        if (button->text() == QStringLiteral("Cleanup History & Restore"))
            history = button;
    ASSERT_NE(history, nullptr) << "in the window toolbar's group of the page";
    EXPECT_EQ(history, page->historyButton());

    QTest::mouseClick(page->tracking()->turnOnButton(), Qt::LeftButton);
    SettingsWindow* settings = shell.app->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(model.settingsTab(), SettingsTab::activity);
    auto* tabs = settings->findChild<SettingsView*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentWidget(), tabs->pane(SettingsTab::activity));

    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(model.page(), Page::history);
}

} // namespace
} // namespace brevanto
