// The application's registry of views: the pages that exist are built by it, the
// explorer page shows the application's live scan view while a scan of the selected
// target runs, the cleanup sheet, Cleanup History, Duplicates and the settings window's
// Cleanup tab are the cleanup pages' own over the real cleanup model, and the Activity
// page's toolbar button and its way to the Settings window's Activity tab work in the window.

#include "Activity/ActivityView.h"
#include "Activity/TrackingModel.h"
#include "Activity/TrackingSection.h"
#include "Cleanup/CleanupHistoryView.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupSettings.h"
#include "Cleanup/CleanupSheet.h"
#include "Cleanup/DuplicatesView.h"
#include "CleanupTests/HeldJob.h"
#include "Design/Banner.h"
#include "Design/EmptyState.h"
#include "Design/PlainButton.h"
#include "Design/ScanToolbarButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesView.h"
#include "Explorer/ExplorerPage.h"
#include "Overview/CleanupSummarySection.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewView.h"
#include "Settings/SettingsView.h"
#include "Shell/ApplicationPageModels.h"
#include "Shell/ContentView.h"
#include "Shell/PageHost.h"
#include "Shell/SettingsWindow.h"
#include "Shell/Sheet.h"
#include "ShellFixture.h"
#include "SmartCleanup/CleanupPageParts.h"
#include "SmartCleanup/ScheduleFooter.h"
#include "SmartCleanup/SmartCleanupModel.h"
#include "SmartCleanup/SmartCleanupSettings.h"
#include "SmartCleanup/SmartCleanupView.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    model().setPage(Page::duplicates);
    EXPECT_NE(qobject_cast<DuplicatesView*>(shown()), nullptr);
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

/// The tabs of the settings window on screen; null while none is shown.
SettingsView* shownSettings() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("settings") && window->isVisible())
            return window->findChild<SettingsView*>();
    return nullptr;
}

/// Has the shell make the Cleanup pages' own models for `home`: the cleanup model, and
/// the Cleanup page's model from the application's own factory, which is returned (it
/// must outlive the shell's models). The clock is set at the real time, against which
/// the rules weigh the files' ages.
std::unique_ptr<ApplicationPageModels> useCleanupPagesModels(test::ShellFixture& shell,
                                                             const std::string& home,
                                                             std::shared_ptr<DesktopServices> desktop) {
    shell.models.clock = std::make_shared<test::FakeClock>(Date::now());
    auto factory = std::make_unique<ApplicationPageModels>(*shell.models.work, shell.models.clock,
                                                           std::move(desktop), nullptr, LaunchKeys{});
    shell.models.pages->makeCleanupModel = [&shell, home](std::shared_ptr<Preferences> defaults) {
        return std::make_unique<CleanupModel>(std::move(defaults), *shell.models.work, shell.models.clock,
                                              CleanupSetup::forRun({}, RawPath(home)));
    };
    ApplicationPageModels* made = factory.get();
    shell.models.pages->makeSmartCleanupModel = [made](CleanupModelInterface& cleanup,
                                                       std::shared_ptr<Preferences> defaults) {
        return made->makeSmartCleanup(cleanup, std::move(defaults));
    };
    return factory;
}

TEST(ApplicationViewsOfCleanup, TheOverviewCardAndAddToCleanupListUseTheCleanupPagesModel) {
    test::TempTree tree;
    const std::string home = tree.makeDirectory("home");
    test::ScopedEnvironment homeVariable("HOME", home);
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", home + "/.local/share");
    test::ScopedEnvironment cacheVariable("XDG_CACHE_HOME", home + "/.cache");
    const std::string wheel = tree.writeFile("home/.cache/pip/old.whl", std::string(40'000, 'x'));
    // Two days old: the rule leaves younger files alone.
    const auto old = static_cast<time_t>(Date::now().secondsSince1970 - 2 * 86'400);
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, wheel.c_str(), times, 0), 0);
    test::ShellFixture shell;
    auto desktop = std::make_shared<test::FakeDesktopServices>();
    auto factory = useCleanupPagesModels(shell, home, desktop);
    shell.make(applicationViews(desktop));
    auto* smart = qobject_cast<SmartCleanupModel*>(&shell.model->smartCleanup());
    ASSERT_NE(smart, nullptr) << "the Cleanup page's own model";
    shell.window().resize(1200, 900);
    shell.window().show();

    // The Overview places its cleanup card, which starts the first detection.
    shell.model->setPage(Page::overview);
    auto* overview = qobject_cast<OverviewView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(overview->cleanupCard(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return smart->detectedAt().has_value(); }, 30'000));
    EXPECT_GT(smart->total(CleanupRule::Group::safeToClear).first, 0);
    // The card lays out its new rows at the next turn of the event loop.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    auto* card = overview->cleanupCard();
    EXPECT_GE(card->height(), card->sizeHint().height()) << "the card shows its rows unclipped";
    if (qEnvironmentVariableIsSet("BREVANTO_KEEP_PICTURES"))
        overview->grab().save(QStringLiteral("/tmp/w61-overview-cleanup.png"));

    // Add to Cleanup List (Ctrl+Shift+L) in the Explorer stages the chosen item there.
    shell.chooseInExplorer();
    QAction* add = shell.window().menus().command(QStringLiteral("Add to Cleanup List"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !smart->staged().empty(); }, 30'000));
    EXPECT_EQ(smart->staged(),
              (std::vector<SmartCleanupModel::StagedItem>{{RawPath("/data/old.iso"), std::int64_t(500)}}));
    EXPECT_TRUE(smart->selected().contains(RawPath("/data/old.iso")));
    EXPECT_EQ(smart->summary().stagedCount(), 1);

    // Ctrl+4 shows the Cleanup page, its own view, which looks again only when asked.
    QAction* cleanupPage = shell.window().menus().command(QStringLiteral("Cleanup"));
    ASSERT_NE(cleanupPage, nullptr);
    EXPECT_EQ(cleanupPage->shortcut(), QKeySequence(QStringLiteral("Ctrl+4")));
    cleanupPage->trigger();
    auto* page = qobject_cast<SmartCleanupView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(smart->isDetecting()) << "looked already: only the free space is read again";
    EXPECT_TRUE(page->staged().isVisibleTo(page));
    ASSERT_EQ(page->staged().rows().size(), 1u);
    EXPECT_EQ(page->group(true).rows().size(), 1u);
    // "Look Again" sits in the window's toolbar, in the page's group.
    QToolButton* lookAgain = page->lookAgainButton();
    ASSERT_NE(lookAgain, nullptr);
    EXPECT_TRUE(shell.window().content().pageToolbarSlot()->isAncestorOf(lookAgain));
    // The layout shows its new items at the next turn of the event loop.
    QCoreApplication::processEvents();
    ASSERT_TRUE(lookAgain->isVisible() && lookAgain->isEnabled());
    const Date looked = *smart->detectedAt();
    shell.models.clock->advance(60);
    lookAgain->click();
    EXPECT_TRUE(smart->isDetecting());
    EXPECT_FALSE(lookAgain->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !smart->isDetecting(); }, 30'000));
    EXPECT_GT(smart->detectedAt()->secondsSince1970, looked.secondsSince1970);
    EXPECT_TRUE(lookAgain->isEnabled());

    // Safe mode (a fresh store): "Open Settings…" opens the settings window.
    ASSERT_TRUE(page->safeModeBanner().isVisibleTo(page));
    page->safeModeBanner().actionButton()->click();
    bool settingsShown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        settingsShown =
            settingsShown || (window->objectName() == QStringLiteral("settings") && window->isVisible());
    EXPECT_TRUE(settingsShown);

    // "Review Selection…" opens the review of what is ticked, in safe mode too.
    page->summary().reviewButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.window().content().cleanupSheet() != nullptr; }, 30'000));
    auto* cleanup = qobject_cast<CleanupModel*>(&shell.model->cleanup());
    ASSERT_NE(cleanup, nullptr);
    ASSERT_TRUE(cleanup->session());
    EXPECT_EQ(cleanup->session()->plan.title,
              "Clean up " + std::to_string(smart->selected().size()) + " items");
    cleanup->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window().content().cleanupSheet(); }, 30'000));

    // "History & Restore" shows the cleanup history.
    page->historyButton().click();
    EXPECT_EQ(shell.model->page(), Page::history);
}

TEST(ApplicationViewsOfCleanup, TheSheetFitsTheWindowItBelongsToAndCtrlQOnItQuits) {
    test::TempTree tree;
    const std::string home = tree.makeDirectory("home");
    test::ScopedEnvironment homeVariable("HOME", home);
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", home + "/.local/share");
    std::vector<RawPath> files;
    for (int i = 0; i < 40; ++i)
        files.emplace_back(tree.writeFile("home/f" + std::to_string(i), "data"));
    test::ShellFixture shell;
    shell.models.pages->makeCleanupModel = [&](std::shared_ptr<Preferences> defaults) {
        return std::make_unique<CleanupModel>(std::move(defaults), *shell.models.work, shell.models.clock,
                                              CleanupSetup::forRun({}, RawPath(home)));
    };
    shell.make(applicationViews(std::make_shared<test::FakeDesktopServices>()));
    shell.window().resize(900, 600);
    shell.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.window()));
    auto* cleanup = qobject_cast<CleanupModel*>(&shell.model->cleanup());
    ASSERT_NE(cleanup, nullptr);
    cleanup->setEnabled(true);
    ASSERT_TRUE(test::settle(cleanup->reviewManualSelection(files)));
    SheetDialog* dialog = shell.window().content().cleanupSheet();
    ASSERT_NE(dialog, nullptr);
    auto* sheet = dialog->findChild<CleanupSheet*>();
    ASSERT_NE(sheet, nullptr);
    QApplication::processEvents();

    // Within the window, below its menus and toolbar, and every button of its footer in it.
    const QRect window(shell.window().mapToGlobal(QPoint(0, 0)), shell.window().size());
    const QRect placed = dialog->geometry();
    EXPECT_TRUE(window.contains(placed)) << placed.y() << "+" << placed.height() << " in " << window.height();
    EXPECT_EQ(placed.top(), shell.window().content().mapToGlobal(QPoint(0, 0)).y());
    EXPECT_LT(placed.height(), CleanupSheet::firstSize.height());
    for (StyledButton* button : {sheet->cancelButton(), sheet->moveButton()}) {
        ASSERT_TRUE(button->isVisible());
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(placed.contains(at)) << button->text().toStdString();
    }
    // Given the room again, it takes its own size.
    shell.window().resize(1100, 720);
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), CleanupSheet::firstSize + QSize(2, 2));

    // The window's menus are behind the sheet; its own Ctrl+Q closes the review and quits.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(shell.app->isQuitting());
    EXPECT_EQ(shell.loopEnds, 1);
    EXPECT_FALSE(cleanup->session());
}

// The window behind the sheet, dimmed, may have the focus (a click on it gives it): Ctrl+Q
// there asks or quits as it does on the sheet, and so it does in the settings window.
TEST(ApplicationViewsOfCleanup, CtrlQFromTheWindowBehindTheSheetOrTheSettingsAsksOrQuits) {
    for (const char* where :
         {"main window, review", "main window, job", "settings, job", "settings, no sheet"}) {
        SCOPED_TRACE(where);
        const bool job = std::string_view(where).ends_with("job");
        const bool fromSettings = std::string_view(where).starts_with("settings");
        const bool sheet = !std::string_view(where).ends_with("no sheet");
        test::TempTree tree;
        const std::string home = tree.makeDirectory("home");
        test::ScopedEnvironment homeVariable("HOME", home);
        test::ScopedEnvironment dataVariable("XDG_DATA_HOME", home + "/.local/share");
        const std::vector<RawPath> files = {RawPath(tree.writeFile("home/a", "a")),
                                            RawPath(tree.writeFile("home/b", "b"))};
        test::ShellFixture shell;
        // After the shell, so that a job it holds is let go before the shell ends.
        test::HeldJob held;
        held.hold();
        shell.models.pages->makeCleanupModel = [&](std::shared_ptr<Preferences> defaults) {
            CleanupModel::Seams seams;
            seams.runJob = held.runner(true);
            return std::make_unique<CleanupModel>(std::move(defaults), *shell.models.work, shell.models.clock,
                                                  CleanupSetup::forRun({}, RawPath(home)), seams);
        };
        shell.make(applicationViews(std::make_shared<test::FakeDesktopServices>()));
        shell.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.window()));
        auto* cleanup = qobject_cast<CleanupModel*>(&shell.model->cleanup());
        ASSERT_NE(cleanup, nullptr);
        cleanup->setEnabled(true);
        CleanupSheet* shown = nullptr;
        if (sheet) {
            ASSERT_TRUE(test::settle(cleanup->reviewManualSelection(files)));
            SheetDialog* dialog = shell.window().content().cleanupSheet();
            ASSERT_NE(dialog, nullptr);
            shown = dialog->findChild<CleanupSheet*>();
            ASSERT_NE(shown, nullptr);
            if (job) {
                cleanup->confirm();
                ASSERT_TRUE(QTest::qWaitFor([&] { return held.started() == 1; }, 30'000));
            }
        }
        QWidget* target = &shell.window();
        if (fromSettings) {
            shell.app->openSettings();
            target = shell.app->settingsWindow();
            ASSERT_NE(target, nullptr);
        }
        target->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
        // Qt hands the focus on to the sheet here, as some desktops do; others leave it
        // with the window under the sheet, as this does.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(target);
        QT_WARNING_POP
        ASSERT_EQ(QApplication::activeWindow(), target);
        QTest::keyClick(target->focusWidget() ? target->focusWidget() : target, Qt::Key_Q,
                        Qt::ControlModifier);
        if (!job) {
            EXPECT_TRUE(shell.app->isQuitting());
            EXPECT_EQ(shell.loopEnds, 1);
            EXPECT_FALSE(cleanup->session());
            continue;
        }
        // During a job, the sheet's question first; the job goes on meanwhile.
        ASSERT_NE(shown->quitQuestion(), nullptr);
        EXPECT_FALSE(shell.app->isQuitting());
        EXPECT_TRUE(cleanup->session()->stage.is(CleanupModelInterface::Stage::running));
        // Asked again, the same question, not a second one.
        QPointer<QMessageBox> question = shown->quitQuestion();
        QTest::keyClick(target->focusWidget() ? target->focusWidget() : target, Qt::Key_Q,
                        Qt::ControlModifier);
        EXPECT_EQ(shown->quitQuestion(), question.data());
        held.release();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !cleanup->session() ||
                       !cleanup->session()->stage.is(CleanupModelInterface::Stage::running);
            },
            30'000));
    }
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
    SettingsView* tabs = shownSettings();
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

    // Cleanup History and Duplicates are the cleanup pages' own too.
    shell.model->setPage(Page::history);
    auto* history = qobject_cast<CleanupHistoryView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->body() == history->splitter(); }, 30'000));
    shell.model->setPage(Page::duplicates);
    EXPECT_NE(qobject_cast<DuplicatesView*>(shell.window().content().pageHost()->currentView()), nullptr);
}

// The settings window's Cleanup tab carries the automatic-cleanup sections of the Cleanup
// page's model below its own, and turning the schedule on there shows on the page's card
// at once, the page still on screen.
TEST(ApplicationViewsOfCleanup, TheCleanupTabCarriesAutomaticCleanupAndThePageFollowsIt) {
    test::TempTree tree;
    const std::string home = tree.makeDirectory("home");
    test::ScopedEnvironment homeVariable("HOME", home);
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", home + "/.local/share");
    test::ScopedEnvironment cacheVariable("XDG_CACHE_HOME", home + "/.cache");
    test::ShellFixture shell;
    shell.models.preferences->setValue(CleanupModel::allowMovingKey, true);
    auto desktop = std::make_shared<test::FakeDesktopServices>();
    auto factory = useCleanupPagesModels(shell, home, desktop);
    shell.make(applicationViews(desktop));
    shell.window().show();
    shell.model->setPage(Page::cleanup);
    auto* page = qobject_cast<SmartCleanupView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->schedule().titleText(), QStringLiteral("Automatic cleanup is off"));

    // The card's "Settings…" opens the window on the tab it shows.
    shell.model->setSettingsTab(SettingsTab::cleanup);
    page->schedule().settingsButton().click();
    SettingsView* tabs = shownSettings();
    ASSERT_NE(tabs, nullptr);
    auto* pane = qobject_cast<CleanupSettings*>(tabs->currentWidget());
    ASSERT_NE(pane, nullptr);
    auto* automatic = pane->findChild<SmartCleanupSettings*>();
    ASSERT_NE(automatic, nullptr) << "the automatic-cleanup sections are the Cleanup page model's";
    EXPECT_FALSE(automatic->ruleSwitches().empty());
    automatic->scheduleSwitch()->click();
    EXPECT_EQ(shell.model->page(), Page::cleanup);
    EXPECT_EQ(page->schedule().titleText(), QStringLiteral("Automatic cleanup: weekly, next soon"));
}

} // namespace
} // namespace brevanto
