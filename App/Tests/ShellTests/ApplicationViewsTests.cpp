// The application's registry of views: the pages that exist are built by it, the
// explorer page shows the application's live scan view while a scan of the selected
// target runs, the cleanup sheet and the settings window's Cleanup tab are the cleanup
// pages' own over the real cleanup model, and the Activity page's toolbar button and its
// way to the Settings window's Activity tab work in the window.

#include "Activity/ActivityView.h"
#include "Activity/TrackingModel.h"
#include "Activity/TrackingSection.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupSettings.h"
#include "Cleanup/CleanupSheet.h"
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
#include "Shell/Sheet.h"
#include "ShellFixture.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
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

TEST(ApplicationViewsOfCleanup, TheSheetAndTheSettingsTabAreTheCleanupPagesOwn) {
    test::TempTree tree;
    const std::string home = tree.makeDirectory("home");
    test::ScopedEnvironment homeVariable("HOME", home);
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", home + "/.local/share");
    const std::string file = tree.writeFile("home/notes.txt", "notes");
    test::ShellFixture shell;
    shell.models.pages->makeCleanupModel = [&](std::shared_ptr<Preferences> defaults) {
        return std::make_unique<CleanupModel>(std::move(defaults), *shell.models.work, shell.models.clock,
                                              CleanupSetup::forRun({}, RawPath(home)));
    };
    shell.make(applicationViews(std::make_shared<test::FakeDesktopServices>()));
    shell.window().show();
    auto* cleanup = qobject_cast<CleanupModel*>(&shell.model->cleanup());
    ASSERT_NE(cleanup, nullptr);

    ASSERT_TRUE(test::settle(cleanup->reviewManualSelection({RawPath(file)})));
    SheetDialog* dialog = shell.window().content().cleanupSheet();
    ASSERT_NE(dialog, nullptr);
    auto* sheet = dialog->findChild<CleanupSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The sheet's own sizes; the dialog around it adds only its edge.
    EXPECT_EQ(sheet->size(), CleanupSheet::firstSize) << "first shown";
    EXPECT_EQ(sheet->minimumSize(), CleanupSheet::leastSize);
    EXPECT_LE(dialog->width() - sheet->width(), 4);

    // Safe mode (a fresh store): "Open Settings…" opens the window on its Cleanup tab.
    shell.model->setSettingsTab(SettingsTab::general);
    ASSERT_TRUE(sheet->openSettingsButton()->isVisibleTo(sheet));
    sheet->openSettingsButton()->click();
    QWidget* settings = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("settings") && window->isVisible())
            settings = window;
    ASSERT_NE(settings, nullptr);
    auto* tabs = settings->findChild<SettingsView*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(shell.model->settingsTab(), SettingsTab::cleanup);
    auto* pane = qobject_cast<CleanupSettings*>(tabs->currentWidget());
    ASSERT_NE(pane, nullptr) << "the Cleanup tab is the pane, not a placeholder";
    pane->allowMoving()->click();
    EXPECT_TRUE(cleanup->isEnabled());
    EXPECT_TRUE(sheet->moveButton()->isVisibleTo(sheet)) << "the open review follows the switch";

    sheet->moveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleanup->session() && cleanup->session()->receipt; }, 30'000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    sheet->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window().content().cleanupSheet(); }, 30'000));
}

} // namespace
} // namespace brevanto
