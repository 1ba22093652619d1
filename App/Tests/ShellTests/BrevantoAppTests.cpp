// The lives of the windows and the tray: start-up runs once whatever shows the window
// again, closing hides to the tray or quits, the tray icon follows its setting at once,
// the settings window is one, and quitting waits for the scans' threads.

#include "Design/Banner.h"
#include "Design/PageTitle.h"
#include "Design/PlainButton.h"
#include "Design/WrappedText.h"
#include "Shell/ContentView.h"
#include "Shell/MessageBanners.h"
#include "Shell/SettingsWindow.h"
#include "ShellFixture.h"
#include "TestSupport/FakeScanWriter.h"
#include "TestSupport/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::settle;

// Matches the text exactly and returns the first hit. A missing entry records a failure naming the
// text and gives null, but does not stop the test; callers use the result at once, so the texts
// here must stay in step with the tray menu.
QAction* trayAction(QMenu& menu, const char* text) {
    for (QAction* action : menu.actions())
        if (action->text() == QString::fromUtf8(text))
            return action;
    ADD_FAILURE() << text;
    return nullptr;
}

/// Views whose settings window holds an empty pane of a settings window's size.
ShellViews withSettingsPane() {
    ShellViews views;
    views.settings = [](ViewContext&) {
        auto* pane = new QWidget();
        pane->setMinimumSize(400, 300);
        return pane;
    };
    return views;
}

TEST(BrevantoApp, TheWindowIsTitledByThePageOnScreen) {
    test::ShellFixture shell;
    // Filled by the page factory below, so the test can rename the page later without asking the
    // shell for it.
    QPointer<QWidget> overview;
    ShellViews views;
    views.pages[Page::overview] = [&overview](ViewContext&) {
        auto* page = new QWidget;
        PageTitle::set(*page, QStringLiteral("Overview"), QStringLiteral("Debian"));
        overview = page;
        return page;
    };
    shell.make(std::move(views));
    // The parts are joined with em dashes in the order title, subtitle, application name.
    EXPECT_EQ(shell.window().windowTitle(), QStringLiteral("Overview \u2014 Debian \u2014 Brevanto"));
    // The page renames itself: another target chosen, then none.
    PageTitle::set(*overview, QStringLiteral("Overview"), QStringLiteral("photos"));
    EXPECT_EQ(shell.window().windowTitle(), QStringLiteral("Overview \u2014 photos \u2014 Brevanto"));
    // An empty subtitle drops out together with its dash, leaving no gap between the two remaining
    // parts.
    PageTitle::set(*overview, QStringLiteral("Overview"), QString());
    EXPECT_EQ(shell.window().windowTitle(), QStringLiteral("Overview \u2014 Brevanto"));
    // A page without a view of its own is named by its place in the window.
    shell.model->setPage(Page::drives);
    EXPECT_EQ(shell.window().windowTitle(), QStringLiteral("Drives \u2014 Brevanto"));
    // A subtitle equal to the title is shown once: "/" and "/" give one "/" before the application
    // name, not two.
    EXPECT_EQ(MainWindow::titleFor(QStringLiteral("/"), QStringLiteral("/")),
              QStringLiteral("/ \u2014 Brevanto"));
    EXPECT_EQ(MainWindow::titleFor(QString(), QString()), QStringLiteral("Brevanto"));
}

TEST(BrevantoApp, StartUpRunsOnceWhateverShowsTheWindowAgain) {
    test::ShellFixture shell;
    shell.make();
    // The icon has to be there before the first close below; without it, closing would quit
    // instead of hiding and the later steps would have no window to bring back.
    shell.model->tracking().setShowMenuBarExtra(true);
    EXPECT_EQ(shell.starts, 0) << "not before the window shows";
    EXPECT_EQ(shell.window().windowTitle(), QStringLiteral("Overview \u2014 Brevanto"))
        << "its placeholder's";

    shell.app->showMainWindow();
    // From here on the count must stay at 1, whether the window comes back by the tray click, by
    // either menu entry or by another showMainWindow().
    EXPECT_EQ(shell.starts, 1);
    EXPECT_GE(shell.window().content().width(), ContentView::minimumWidth);

    shell.window().close();
    EXPECT_FALSE(shell.window().isVisible()) << "closing hides while the tray icon is there";
    EXPECT_EQ(shell.loopEnds, 0);

    shell.tray->click(); // the tray, with no panel yet
    EXPECT_TRUE(shell.window().isVisible());
    shell.window().close();
    trayAction(*shell.tray->menu, "Open Brevanto")->trigger();
    EXPECT_TRUE(shell.window().isVisible());
    shell.app->showMainWindow(); // a second start handing over
    EXPECT_EQ(shell.starts, 1);

    shell.window().close();
    // This entry does two things, shows the hidden window and switches its page, and both are
    // checked.
    trayAction(*shell.tray->menu, "Open Monitor")->trigger();
    EXPECT_TRUE(shell.window().isVisible());
    EXPECT_EQ(shell.model->page(), Page::monitor);
    EXPECT_EQ(shell.starts, 1);
}

TEST(BrevantoApp, TheTrayIconFollowsItsSettingAtOnce) {
    test::ShellFixture shell;
    shell.make();
    TrackingModelInterface& tracking = shell.model->tracking();
    EXPECT_FALSE(shell.tray->visible) << "the setting is off by default";
    tracking.setShowMenuBarExtra(true);
    EXPECT_TRUE(shell.tray->visible);
    tracking.setShowMenuBarExtra(false);
    EXPECT_FALSE(shell.tray->visible);

    tracking.setShowMenuBarExtra(true);
    shell.window().show();
    // Hides only the icon and leaves the setting on. The close below is still expected to end the
    // loop, so being able to hide depends on the icon being there, not on the setting alone.
    shell.tray->setVisible(false); // the desktop took it away: only the setting counts
    shell.window().close();
    EXPECT_EQ(shell.loopEnds, 1) << "no icon to come back by: closing quits";
}

TEST(BrevantoApp, WithoutATrayThereIsNoIconAndClosingQuits) {
    test::ShellFixture shell;
    // The second argument leaves the shell without a tray. Turning the setting on next shows that
    // the setting alone cannot produce an icon or keep the application alive after a close.
    shell.make({}, false);
    shell.model->tracking().setShowMenuBarExtra(true);
    EXPECT_FALSE(shell.tray->visible);
    shell.app->showMainWindow();
    shell.window().close();
    EXPECT_FALSE(shell.window().isVisible());
    EXPECT_EQ(shell.loopEnds, 1);
    EXPECT_TRUE(shell.app->isQuitting());
    // Quitting cannot be taken back: a request to show the window that arrives afterwards is
    // ignored.
    shell.app->showMainWindow();
    EXPECT_FALSE(shell.window().isVisible()) << "nothing shows once quitting";
}

TEST(BrevantoApp, SettingsIsOneWindowOpenedOrRaised) {
    test::ShellFixture shell;
    // Counts the runs of the pane's factory. It must still be 1 after the window is closed and
    // opened again, which shows that closing only hides the window and keeps its contents.
    int built = 0;
    ShellViews views;
    views.settings = [&built](ViewContext&) {
        ++built;
        return new QWidget();
    };
    shell.make(std::move(views));
    EXPECT_EQ(shell.app->settingsWindow(), nullptr);
    shell.window().menus().command(QStringLiteral("Settings\u2026"))->trigger();
    SettingsWindow* settings = shell.app->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(settings->isModal());
    settings->close();
    // The pages' way in, through the shared context, must reach the same window as the menu
    // command above.
    shell.app->context().openSettings(); // a page's settings button
    EXPECT_EQ(shell.app->settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(built, 1);
}

TEST(BrevantoApp, SettingsClosesWithEscapeAndCtrlW) {
    test::ShellFixture shell;
    QPointer<QLineEdit> field;
    ShellViews views;
    views.settings = [&field](ViewContext&) {
        auto* pane = new QWidget();
        pane->setMinimumSize(400, 300);
        field = new QLineEdit(pane);
        return pane;
    };
    shell.make(std::move(views));
    shell.app->openSettings();
    SettingsWindow* settings = shell.app->settingsWindow();
    // Keyboard focus takes effect only in an active window, so the test waits for that before it
    // gives the field the focus; it waits again after reopening.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    field->setFocus();
    // Sent to the line edit rather than the window, since that is where a user's key press would
    // land; the window has to close even when a control sees the key first.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(settings->isVisible()) << "Escape from a control of the pane";

    shell.app->openSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings->isVisible()) << "Ctrl+W";
    // The main window was never shown in this test, so Settings was the only window on screen, and
    // closing it must still not end the application.
    EXPECT_FALSE(shell.app->isQuitting());
    EXPECT_EQ(shell.loopEnds, 0);
}

// Ctrl+Q ends the application from whichever of its windows has the keyboard: Settings
// beside the main window or alone while the main window is hidden to the tray, and the
// About box, which is modal over the main window and so blocks its menus.
TEST(BrevantoApp, CtrlQQuitsFromEveryWindow) {
    struct Case {
        const char* name;
        // Brings up the windows the case needs and returns the one that is to receive Ctrl+Q.
        std::function<QWidget*(test::ShellFixture&)> open;
    };
    const auto settingsWindow = [](test::ShellFixture& shell, bool hideMain) -> QWidget* {
        // The tray icon must be on before the main window is closed; otherwise that close would
        // itself quit, and the check of Ctrl+Q would prove nothing.
        shell.model->tracking().setShowMenuBarExtra(true);
        shell.app->showMainWindow();
        if (hideMain)
            shell.window().close();
        shell.app->openSettings();
        return shell.app->settingsWindow();
    };
    const Case cases[] = {
        {"Settings beside the main window", [&](test::ShellFixture& s) { return settingsWindow(s, false); }},
        {"Settings, the main window hidden", [&](test::ShellFixture& s) { return settingsWindow(s, true); }},
        {"Settings, the main window shown again",
         [&](test::ShellFixture& s) {
             // Only the effect of this call matters here: Settings open with the main window
             // hidden. The main window is then shown again and Settings raised over it, so that
             // Settings has the keyboard.
             settingsWindow(s, true);
             s.app->showMainWindow();
             s.app->openSettings();
             return static_cast<QWidget*>(s.app->settingsWindow());
         }},
        {"the About box",
         [](test::ShellFixture& s) -> QWidget* {
             s.app->showMainWindow();
             s.window().menus().command(QStringLiteral("About Brevanto"))->trigger();
             return s.app->aboutBox();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shell for each case, because a shell that has begun quitting cannot be used
        // again.
        test::ShellFixture shell;
        shell.make(withSettingsPane());
        QWidget* target = c.open(shell);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
        // The key goes to the focused control, as real typing would, or to the window itself when
        // nothing in it has the focus.
        QTest::keyClick(target->focusWidget() ? target->focusWidget() : target, Qt::Key_Q,
                        Qt::ControlModifier);
        EXPECT_TRUE(shell.app->isQuitting());
        EXPECT_EQ(shell.loopEnds, 1);
    }
}

// A notice a setting raises shows in the settings window, where the user is, and not in
// the main window behind it; once Settings closes, what is still standing shows there.
TEST(BrevantoApp, TheMessagesShowInTheWindowTheUserWorksIn) {
    test::ShellFixture shell;
    shell.make(withSettingsPane());
    shell.app->showMainWindow();
    // Where messages show depends on which window is active, so each switch in this test waits for
    // the activation before looking at the banners.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    ContentView& content = shell.window().content();
    shell.model->setNoticeMessage(QStringLiteral("Scan finished."));
    ASSERT_NE(content.noticeBanner(), nullptr);

    shell.app->openSettings();
    SettingsWindow* settings = shell.app->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_TRUE(shell.app->context().messagesInSettings());
    // Replaces the notice set earlier, which had shown in the main window.
    shell.model->setNoticeMessage(QStringLiteral("\u201Cnotes.txt\u201D is not a folder and was not added."));
    Banner* notice = settings->banners()->noticeBanner();
    ASSERT_NE(notice, nullptr);
    // Lets the layout place the new banner; its position, read below, means nothing before that.
    QApplication::processEvents();
    EXPECT_TRUE(notice->isVisibleTo(settings));
    EXPECT_LT(notice->mapTo(settings, QPoint()).y(), 60) << "at the top of the window";
    EXPECT_EQ(notice->textView()->text(),
              QStringLiteral("\u201Cnotes.txt\u201D is not a folder and was not added."));
    EXPECT_EQ(content.noticeBanner(), nullptr) << "not in the main window behind it";
    shell.model->setErrorMessage(QStringLiteral("Could not reset the index: disk full"));
    ASSERT_NE(settings->banners()->errorBanner(), nullptr);
    EXPECT_EQ(content.errorBanner(), nullptr);
    // Its own Dismiss clears the message.
    settings->banners()->errorBanner()->actionButton()->click();
    EXPECT_FALSE(shell.model->errorMessage());

    settings->close();
    // No wait is needed here: closing Settings hands the messages back at once. Only the error was
    // dismissed, so the notice is the one still standing.
    EXPECT_FALSE(shell.app->context().messagesInSettings());
    ASSERT_NE(content.noticeBanner(), nullptr) << "still standing, back in the main window";
    EXPECT_EQ(settings->banners()->noticeBanner(), nullptr);

    // Open but left for the main window, Settings gives the messages back.
    shell.app->openSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_EQ(content.noticeBanner(), nullptr);
    shell.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    EXPECT_FALSE(shell.app->context().messagesInSettings());
    EXPECT_NE(content.noticeBanner(), nullptr);
    // Settings is still on screen although the messages have left it, so being active, not being
    // visible, is what decides.
    EXPECT_TRUE(settings->isVisible());
}

/// A model whose scans run for real on a small tree into a fake index, their writers
/// held at the first batch.
struct RunningScans {
    // Declared before `folder`, whose initialiser uses it, and before the shell, so that the files
    // outlast the shell on destruction.
    test::TempTree tree;
    std::string folder = tree.makeDirectory("photos");
    test::ShellFixture shell;
    std::shared_ptr<test::FakeScanWriter> writer = std::make_shared<test::FakeScanWriter>();

    RunningScans() {
        tree.writeFile("photos/a.jpg", "aaaa");
        // The model is made here, not left to shell.make(), so that its index and target are set
        // before the windows are built.
        shell.model = shell.models.make();
        test::FakeStorageIndex& index = *shell.models.indexOpener->index;
        index.writer = writer;
        // The id handed out for a new scan and the id of the stored session below must agree, so
        // both are 7.
        index.beginScanCall.answer = 7;
        // A fixed answer that says completed whatever happens to the scan; the tests therefore
        // read the real outcome from the writer's finished().
        index.scanCall.answer = std::optional<ScanSession>(
            test::storedScan(7, ScanState::completed, {ScanRoot{RawPath(folder)}}));
        shell.model->setIndex(shell.models.indexOpener->index);
        shell.model->setSelection(ScanTarget::folder(RawPath(folder)));
        shell.make();
        // Must be closed before any scan starts, or the small tree would be written before a test
        // could quit in the middle of it.
        writer->firstBatch.close();
    }
    // Runs before the members are destroyed, so a test that fails early does not leave a scan
    // thread held while the shell is torn down.
    ~RunningScans() { writer->firstBatch.open(); }
};

TEST(BrevantoApp, QuitStopsTheForegroundScanAndWaitsForItsThreads) {
    RunningScans run;
    AppModel& model = *run.shell.model;
    // This future covers only the start of the scan: it finishes while the writer is still held at
    // its first batch.
    ASSERT_TRUE(settle(model.requestScan()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.writer->firstBatch.arrived() == 1; }));

    run.shell.window().menus().command(QStringLiteral("Quit"))->trigger();
    // The countdown runs from the moment of the command, whatever the scan does.
    EXPECT_EQ(run.shell.quittings, 1);
    EXPECT_EQ(model.activity(), AppModel::Activity::cancelling);
    // Keeps the event loop turning for a moment, so that an end that came too early would show in
    // the check below.
    QTest::qWait(50);
    EXPECT_EQ(run.shell.loopEnds, 0) << "its threads still run";
    run.writer->firstBatch.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.shell.loopEnds == 1; }));
    ASSERT_TRUE(run.writer->finished());
    // Cancelled rather than completed, although the writer was let go: the request to stop had
    // been made before the gate opened.
    EXPECT_EQ(run.writer->finished()->state, ScanState::cancelled);
    EXPECT_EQ(model.activity(), AppModel::Activity::idle);
}

TEST(BrevantoApp, QuitStopsTheBackgroundRescanAndWaitsForItsThreads) {
    RunningScans run;
    AppModel& model = *run.shell.model;
    // Starts a scan through the tracking hooks instead of requestScan(), so it counts as a
    // background scan and quitting has to find it separately.
    QFuture<std::optional<ScanSession>> rescan =
        run.shell.models.pages->tracking->rescan()(RawPath(run.folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.writer->firstBatch.arrived() == 1; }));
    ASSERT_TRUE(model.isBackgroundScanning());

    run.shell.app->quit();
    QTest::qWait(50);
    EXPECT_EQ(run.shell.loopEnds, 0);
    run.writer->firstBatch.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.shell.loopEnds == 1; }));
    EXPECT_FALSE(model.isBackgroundScanning());
    EXPECT_EQ(run.writer->finished()->state, ScanState::cancelled);
    // Waits for the rescan's future before the fixture goes; its value is not what is tested.
    settle(rescan);
}

TEST(BrevantoApp, QuitWithNothingRunningEndsAtOnce) {
    test::ShellFixture shell;
    shell.make();
    shell.app->quit();
    // Checked without turning the event loop: with no scan to wait for, quit() ends the loop
    // before it returns.
    EXPECT_EQ(shell.loopEnds, 1);
    EXPECT_EQ(shell.quittings, 1);
    // A second quit must add to neither count.
    shell.app->quit();
    EXPECT_EQ(shell.loopEnds, 1);
    EXPECT_EQ(shell.quittings, 1);
}

TEST(BrevantoApp, AboutBrevantoShowsThisBuildsVersion) {
    test::ShellFixture shell;
    shell.make();
    shell.app->showMainWindow();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(BrevantoApp::version()).hasMatch())
        << BrevantoApp::version().toStdString();
    QAction* about = shell.window().menus().command(QStringLiteral("About Brevanto"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    // A guarded pointer, because the box is deleted some time after it is accepted; the last line
    // waits for it to become null.
    QPointer<QMessageBox> box = shell.app->aboutBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // The newline belongs to the comparison: without it, version 1.4.2 would also match a text
    // that begins with 1.4.20.
    EXPECT_TRUE(box->informativeText().startsWith(QStringLiteral("Version ") + BrevantoApp::version() +
                                                  QLatin1Char('\n')))
        << box->informativeText().toStdString();
    about->trigger();
    EXPECT_EQ(shell.app->aboutBox(), box.data()) << "one box, brought forward";
    box->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5'000));
}

} // namespace
} // namespace brevanto
