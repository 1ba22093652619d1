// The menu bar: every command's text, order and keys, each enablement rule with the
// edge cases that matter, and what choosing a command does.

#include "Design/FocusRing.h"
#include "DesignTests/Pictures.h"
#include "Shell/ContentView.h"
#include "Shell/MainSection.h"
#include "Shell/SettingsWindow.h"
#include "ShellFixture.h"
#include "Sidebar/WorkspaceBar.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

/// A menu as lines: "text|keys", "—" for a divider, "text ▸" and the submenu's lines
/// indented for a submenu.
/// An item's text as the menu shows it: a single "&" marks the mnemonic and is not
/// drawn, "&&" draws one.
QString shown(const QAction& action) {
    QString result;
    QString text = action.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The increment inside the condition steps past the ampersand, so the character after it
        // is copied as it is. "a&&b" gives "a&b": at index 1 the step leads to index 2, whose "&"
        // is copied, and the loop goes on at "b". "&File" gives "File". A lone ampersand at the
        // end has nothing after it and is dropped by the break.
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        result += text[i];
    }
    return result;
}

// Calls itself for a submenu with two more spaces of indent, so the nested lines follow their
// parent's line in one flat list. An item without keys still gets its bar, as in "Show Sidebar|".
// Keys are written in Qt's portable form, which does not change with the language of the desktop.
QStringList lines(const QMenu& menu, const QString& indent = {}) {
    QStringList result;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            result << indent + QStringLiteral("\u2014");
        else if (action->menu())
            result << indent + shown(*action) + QStringLiteral(" \u25B8")
                   << lines(*action->menu(), indent + "  ");
        else
            result << indent + shown(*action) + QLatin1Char('|') +
                          action->shortcut().toString(QKeySequence::PortableText);
    }
    return result;
}

class MenuCommandsTest : public testing::Test {
protected:
    void SetUp() override { shell.make(); }

    // Looks a command up by its text alone, without a menu title. Where a text occurs in two
    // menus, as Duplicates does in View and Go, item() below can tell them apart. The text is read
    // as UTF-8 because many commands end in an ellipsis character.
    QAction& command(const char* text) {
        QAction* action = shell.window().menus().command(QString::fromUtf8(text));
        EXPECT_NE(action, nullptr) << text;
        return *action;
    }
    bool enabled(const char* text) { return command(text).isEnabled(); }
    AppModel& model() { return *shell.model; }

    // googletest builds a new fixture object for each test, so selections, counters and the
    // current page do not carry over from one test to the next.
    test::ShellFixture shell;
};

TEST_F(MenuCommandsTest, MenusHoldEveryCommandInOrderWithTheLinuxKeys) {
    struct Menu {
        const char* title;
        QStringList lines;
    };
    // Whole lists are compared, so an item that is added, removed, moved or given other keys fails
    // here and this table must change with it. The ten explorer modes run from Ctrl+Alt+1 to
    // Ctrl+Alt+9 and end with 0 for the tenth. The two entries under Size carry the indent that
    // lines() adds.
    const Menu expected[] = {
        {"File",
         {"Move to Trash\u2026|Del", "Add to Cleanup List|Ctrl+Shift+L", "\u2014", "Settings\u2026|Ctrl+,",
          "\u2014", "Quit|Ctrl+Q"}},
        {"View",
         {"Show Sidebar|",
          "\u2014",
          "Overview|Ctrl+1",
          "Explore|Ctrl+2",
          "System Data|Ctrl+3",
          "Cleanup|Ctrl+4",
          "Apps|Ctrl+5",
          "\u2014",
          "Duplicates|",
          "Where Space Goes|",
          "Monitor|",
          "Activity|",
          "Cleanup History & Restore|",
          "Drives|",
          "\u2014",
          "List|Ctrl+Alt+1",
          "Columns|Ctrl+Alt+2",
          "Treemap|Ctrl+Alt+3",
          "Sunburst|Ctrl+Alt+4",
          "All Files|Ctrl+Alt+5",
          "Folder Cards|Ctrl+Alt+6",
          "Bubbles|Ctrl+Alt+7",
          "Mind Map|Ctrl+Alt+8",
          "Top Sizes|Ctrl+Alt+9",
          "Age Map|Ctrl+Alt+0",
          "\u2014",
          "Show Hidden Items|Ctrl+H",
          "Size \u25B8",
          "  Size on Disk|",
          "  File Size|"}},
        {"Scan",
         {"Scan|Ctrl+R", "Stop Scan|Ctrl+.", "\u2014", "Choose Folder\u2026|Ctrl+O", "Refresh Volumes|"}},
        {"Go",
         {"Find\u2026|Ctrl+F", "Workspaces|Ctrl+K", "Duplicates|", "\u2014", "Back|Alt+Left",
          "Forward|Alt+Right", "Enclosing Folder|Alt+Up", "\u2014", "Preview|Ctrl+Y",
          "Show in File Manager|Ctrl+Shift+R"}},
        {"Help", {"About Brevanto|", "Check for Updates\u2026|"}},
    };
    QList<QAction*> menus = shell.window().menuBar()->actions();
    // Must hold before the loop, which uses the same index for the menu bar and for the table.
    ASSERT_EQ(menus.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(menus[qsizetype(i)]->text(), QString::fromUtf8(expected[i].title));
        ASSERT_NE(menus[qsizetype(i)]->menu(), nullptr);
        EXPECT_EQ(lines(*menus[qsizetype(i)]->menu()), expected[i].lines);
    }
}

/// The item `text` of the menu `title`; null when there is none.
QAction* item(const QMenuBar& bar, const char* title, const char* text) {
    // Looks at the direct entries of the titled menu and skips those that open a submenu, so
    // neither "Size" nor "File Size" can be found this way. Texts are compared as drawn, with the
    // mnemonic marks removed by shown().
    for (QAction* menu : bar.actions())
        if (menu->menu() && menu->text() == QString::fromUtf8(title))
            for (QAction* action : menu->menu()->actions())
                if (!action->menu() && shown(*action) == QString::fromUtf8(text))
                    return action;
    return nullptr;
}

TEST(MenuCommands, EveryFileScanAndGoCommandDoesWhatItSays) {
    using test::ShellFixture;
    // The tree and the folder's path are declared ahead of the cases because the lambdas hold the
    // path by reference and the loop calls them later.
    test::TempTree tree;
    std::string folder = tree.makeDirectory("photos");
    // An Explorer page over scan 7 with one item chosen, whose path the index knows.
    auto explorerWithSelection = [](ShellFixture& shell) { shell.chooseInExplorer(); };
    auto nothing = [](ShellFixture&) {};
    struct Case {
        const char* menu;
        const char* text;
        // Brings a new shell into a state in which the command is enabled. It runs before the
        // command is triggered, so the fakes already have their answers by then.
        std::function<void(ShellFixture&)> arrange;
        // Tells whether the command has taken effect. It is polled while events are processed, so
        // it must give false, and not fail or crash, while the result is still on its way.
        std::function<bool(ShellFixture&)> done;
    };
    const Case cases[] = {
        {"File", "Move to Trash\u2026", explorerWithSelection,
         [](ShellFixture& shell) {
             // The outer list has an entry for each request and the inner one the paths in it, so
             // this also fails if the command asks twice.
             return shell.cleanup().manualSelections ==
                    std::vector<std::vector<RawPath>>{{RawPath("/data/old.iso")}};
         }},
        {"File", "Add to Cleanup List", explorerWithSelection,
         [](ShellFixture& shell) {
             // Staging has two visible results, the item in the Cleanup list and the notice that
             // tells the user where to find it.
             return shell.models.pages->smartCleanup->staged.size() == 1 &&
                    shell.model->noticeMessage() ==
                        QStringLiteral("Added 1 item to the Cleanup list. Review them on the Cleanup page.");
         }},
        {"File", "Settings\u2026", nothing,
         [](ShellFixture& shell) {
             // The window pointer is tested first, since the predicate may be polled while there
             // is no settings window.
             return shell.app->settingsWindow() && shell.app->settingsWindow()->isVisible();
         }},
        {"File", "Quit", nothing,
         [](ShellFixture& shell) { return shell.app->isQuitting() && shell.loopEnds == 1; }},
        {"Scan", "Scan",
         [&folder](ShellFixture& shell) {
             // Scan needs both an open index and a target before it is enabled, so the two are set
             // here.
             shell.model->setIndex(shell.models.indexOpener->index);
             shell.model->setSelection(ScanTarget::folder(RawPath(folder)));
             // The scan waits for its row.
             shell.models.indexOpener->index->beginScanCall.holds = true;
         },
         [&folder](ShellFixture& shell) {
             // The size is tested before the first entry is read, since the list may still be
             // empty when this is polled. The call held back in the arrange step keeps the scan
             // from moving on, so the activity can be seen as scanning.
             const auto& begun = shell.models.indexOpener->index->begun;
             return begun.size() == 1 &&
                    begun[0].first.roots == std::vector<ScanRoot>{ScanRoot{RawPath(folder)}} &&
                    shell.model->activity() == AppModel::Activity::scanning;
         }},
        {"Scan", "Stop Scan",
         [](ShellFixture& shell) { shell.model->setActivity(AppModel::Activity::scanning); },
         [](ShellFixture& shell) { return shell.model->activity() == AppModel::Activity::cancelling; }},
        {"Scan", "Choose Folder\u2026",
         [&folder](ShellFixture& shell) {
             // The fake panel's answer must be in place before the command asks for it, as no user
             // is there to choose a folder.
             shell.models.panels->chooseCall.answer = QStringList{QString::fromStdString(folder)};
         },
         [&folder](ShellFixture& shell) {
             // One choice has to reach several places: the folder becomes the selection, joins the
             // folder targets and brings the explorer forward. The request must also have asked
             // for folders.
             return shell.models.panels->requests.size() == 1 &&
                    shell.models.panels->requests[0].chooseFolders &&
                    shell.model->selection() == ScanTarget::folder(RawPath(folder)) &&
                    shell.model->folderTargets() == std::vector<RawPath>{RawPath(folder)} &&
                    shell.model->page() == Page::explorer;
         }},
        {"Scan", "Refresh Volumes",
         [](ShellFixture& shell) {
             shell.models.volumes->set(std::vector<Volume>{test::volume("uuid:USB", "/media/usb")});
         },
         [](ShellFixture& shell) { return shell.model->volumes().size() == 1; }},
        {"Go", "Find\u2026", nothing,
         [](ShellFixture& shell) {
             // The shell starts on the overview, so Find has to change the page as well as set the
             // flag.
             return shell.model->page() == Page::explorer && shell.model->showFind();
         }},
        {"Go", "Workspaces", nothing, [](ShellFixture& shell) { return shell.model->showWorkspaces(); }},
        {"Go", "Duplicates", nothing,
         [](ShellFixture& shell) { return shell.model->page() == Page::duplicates; }},
        {"Go", "Back", [](ShellFixture& shell) { shell.explorer().setHistory(true, false); },
         [](ShellFixture& shell) { return shell.explorer().backs == 1; }},
        {"Go", "Forward", [](ShellFixture& shell) { shell.explorer().setHistory(false, true); },
         [](ShellFixture& shell) { return shell.explorer().forwards == 1; }},
        {"Go", "Enclosing Folder",
         [](ShellFixture& shell) {
             // Two nodes make the shortest trail that has an enclosing folder. With one node the
             // explorer is at a scan root and the command is disabled.
             shell.explorer().setTrail({FileNode(), FileNode()});
         },
         [](ShellFixture& shell) { return shell.explorer().ups == 1; }},
        {"Go", "Preview", explorerWithSelection,
         [](ShellFixture& shell) { return shell.explorer().quickLooks == 1; }},
        {"Go", "Show in File Manager", explorerWithSelection,
         [](ShellFixture& shell) {
             // 11 is the id of the item that chooseInExplorer() selects.
             return shell.explorer().reveals.size() == 1 && shell.explorer().reveals[0].at(0).id == 11;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " > " + c.text);
        // A new shell for each case lets the predicates compare with exact counts, such as one
        // step back or one request, whatever the cases before it did.
        ShellFixture shell;
        shell.make();
        c.arrange(shell);
        QAction* action = item(*shell.window().menuBar(), c.menu, c.text);
        ASSERT_NE(action, nullptr);
        // A disabled action ignores trigger(), and the wait below would then run to its limit
        // without saying why. A failure here ends the whole test, while a missed result below
        // fails its own case and lets the next one run.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        // The limit is 30 seconds, but the wait returns as soon as the predicate holds, so it
        // costs time only on failure.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(shell); }, 30'000));
    }
}

TEST(MenuCommands, CtrlOInTheWindowOpensTheFolderChooser) {
    test::ShellFixture shell;
    shell.make();
    shell.app->showMainWindow();
    // Qt delivers a shortcut to the active window, so the key must not be sent before the window
    // has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    QTest::keyClick(&shell.window(), Qt::Key_O, Qt::ControlModifier);
    // The key click is handled before keyClick() returns, so the request is expected at once,
    // without a wait.
    ASSERT_EQ(shell.models.panels->requests.size(), 1u);
    EXPECT_EQ(shell.models.panels->requests[0].prompt, QStringLiteral("Choose"));
    EXPECT_EQ(shell.models.panels->requests[0].message,
              QStringLiteral("Choose a folder to measure. Nothing is changed on disk."));
}

TEST_F(MenuCommandsTest, ScanNeedsATargetAnOpenIndexAndNoScan) {
    // The steps change one condition at a time: nothing set, a target alone, a target with an
    // index, which enables the command, and then a running scan, which disables it again.
    EXPECT_FALSE(enabled("Scan"));
    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    EXPECT_FALSE(enabled("Scan")) << "no index";
    model().setIndex(std::make_shared<test::FakeStorageIndex>());
    EXPECT_TRUE(enabled("Scan"));
    model().setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(enabled("Scan"));
    // The activity goes back to idle first, so that the missing target is the one reason left for
    // the command to be disabled.
    model().setActivity(AppModel::Activity::idle);
    model().setSelection(std::nullopt);
    EXPECT_FALSE(enabled("Scan")) << "no target";
}

TEST_F(MenuCommandsTest, StopAndChooseFolderFollowTheActivity) {
    // While a scan is being cancelled both commands are off: it cannot be stopped twice, and no
    // other folder can be chosen yet. The last row repeats the first to show that Choose Folder
    // comes back after a cancelled scan.
    const struct {
        AppModel::Activity activity;
        bool stop;
        bool choose;
    } cases[] = {
        {AppModel::Activity::idle, false, true},
        {AppModel::Activity::scanning, true, false},
        {AppModel::Activity::cancelling, false, false},
        {AppModel::Activity::idle, false, true},
    };
    for (const auto& c : cases) {
        model().setActivity(c.activity);
        EXPECT_EQ(enabled("Stop Scan"), c.stop) << int(c.activity);
        EXPECT_EQ(enabled("Choose Folder\u2026"), c.choose) << int(c.activity);
    }
    EXPECT_TRUE(enabled("Refresh Volumes"));
}

TEST_F(MenuCommandsTest, TrashAndStagingOnlyOnTheExplorerWhileQuickLookAndRevealWorkEverywhere) {
    for (const char* text : {"Move to Trash\u2026", "Add to Cleanup List", "Preview", "Show in File Manager"})
        EXPECT_FALSE(enabled(text)) << text << " without a selection";

    FileNode node;
    node.id = 7;
    // The selection is given as ids together with their nodes, and the node's id is what the
    // reveal is checked against below.
    shell.explorer().select({7}, {node});
    EXPECT_FALSE(enabled("Move to Trash\u2026")) << "on the overview";
    EXPECT_FALSE(enabled("Add to Cleanup List"));
    EXPECT_TRUE(enabled("Preview"));
    EXPECT_TRUE(enabled("Show in File Manager"));

    // Triggered while the overview is still the current page, which shows that these two need a
    // selection but not the explorer.
    command("Preview").trigger();
    command("Show in File Manager").trigger();
    EXPECT_EQ(shell.explorer().quickLooks, 1);
    ASSERT_EQ(shell.explorer().reveals.size(), 1u);
    EXPECT_EQ(shell.explorer().reveals[0].at(0).id, 7);
    EXPECT_EQ(model().page(), Page::overview) << "they never change the page";

    model().setPage(Page::explorer);
    EXPECT_TRUE(enabled("Move to Trash\u2026"));
    EXPECT_TRUE(enabled("Add to Cleanup List"));
    // Planning blocks Move to Trash alone. Adding to the Cleanup list stays possible, and the
    // command must come back when planning ends, without a new selection.
    shell.cleanup().setPlanning(true);
    EXPECT_FALSE(enabled("Move to Trash\u2026")) << "while a plan is being built";
    EXPECT_TRUE(enabled("Add to Cleanup List"));
    shell.cleanup().setPlanning(false);
    EXPECT_TRUE(enabled("Move to Trash\u2026"));
    // The page is still the explorer here, so losing the selection is enough to disable the
    // command.
    shell.explorer().select({});
    EXPECT_FALSE(enabled("Move to Trash\u2026"));
}

TEST_F(MenuCommandsTest, HistoryAndEnclosingFolderFollowTheExplorerOnAnyPage) {
    // Drives is chosen as a page that is not the explorer, and the last check makes sure that the
    // commands leave it in place.
    model().setPage(Page::drives);
    EXPECT_FALSE(enabled("Back"));
    EXPECT_FALSE(enabled("Forward"));
    // The two flags are set to opposite values, and then the other way round, so a mix-up of Back
    // and Forward would show.
    shell.explorer().setHistory(true, false);
    EXPECT_TRUE(enabled("Back"));
    EXPECT_FALSE(enabled("Forward"));
    shell.explorer().setHistory(false, true);
    EXPECT_FALSE(enabled("Back"));
    EXPECT_TRUE(enabled("Forward"));
    command("Forward").trigger();
    EXPECT_EQ(shell.explorer().forwards, 1);

    EXPECT_FALSE(enabled("Enclosing Folder")) << "no scan open";
    // The trail runs through the open folders. Empty means that no scan is open, one node means a
    // scan root, and from two nodes on there is a folder to go up to.
    shell.explorer().setTrail({FileNode()});
    EXPECT_FALSE(enabled("Enclosing Folder")) << "at a scan root";
    shell.explorer().setTrail({FileNode(), FileNode()});
    EXPECT_TRUE(enabled("Enclosing Folder"));
    command("Enclosing Folder").trigger();
    EXPECT_EQ(shell.explorer().ups, 1);
    EXPECT_EQ(model().page(), Page::drives);
}

TEST_F(MenuCommandsTest, CheckForUpdatesFollowsTheUpdater) {
    test::RecordingUpdaterModel& updater = *shell.models.pages->updater;
    EXPECT_FALSE(enabled("Check for Updates\u2026"));
    // The item has to follow the updater's change while the menu exists, since the window was
    // built before this call.
    updater.setCanCheck(true);
    EXPECT_TRUE(enabled("Check for Updates\u2026"));
    command("Check for Updates\u2026").trigger();
    EXPECT_EQ(updater.checks, 1);
}

TEST_F(MenuCommandsTest, PageAndModeCommands) {
    command("Cleanup History & Restore").trigger();
    EXPECT_EQ(model().page(), Page::history);
    command("Apps").trigger();
    EXPECT_EQ(model().page(), Page::applications);
    command("Duplicates").trigger(); // the first one, in View
    EXPECT_EQ(model().page(), Page::duplicates);

    // The current page is Duplicates at this point, so the mode command has to bring the explorer
    // forward as well as set its mode.
    command("Treemap").trigger();
    EXPECT_EQ(model().page(), Page::explorer);
    EXPECT_EQ(shell.explorer().mode(), ExplorerModelInterface::Mode::treemap);

    // The command is a toggle, so the test compares with the earlier value and does not rely on
    // where it starts.
    bool shown = model().showWorkspaces();
    command("Workspaces").trigger();
    EXPECT_NE(model().showWorkspaces(), shown);
}

// Go › Workspaces: the workspace bar takes the keyboard focus, on the selected tab, and
// gives it back to where it was when the command comes again.
TEST(MenuCommandsWorkspaces, CtrlKPutsTheFocusInTheWorkspaceBarAndTakesItBack) {
    test::ShellFixture shell;
    ShellViews views;
    // The test needs the real bar, because it checks which of the bar's tabs holds the keyboard
    // focus. The factories must be in the views before make() receives them.
    views.workspaceBar = [](ViewContext& context) { return new WorkspaceBar(context.model(), [] {}); };
    // A plain line edit stands for the page, as something that can hold the focus before the
    // command and get it back afterwards.
    views.pages[Page::overview] = [](ViewContext&) {
        auto* page = new QLineEdit();
        page->setObjectName(QStringLiteral("page.field"));
        return page;
    };
    shell.make(std::move(views));
    shell.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    auto* bar = shell.window().findChild<WorkspaceBar*>();
    ASSERT_NE(bar, nullptr);
    auto* field = shell.window().findChild<QLineEdit*>(QStringLiteral("page.field"));
    ASSERT_NE(field, nullptr);
    // This is the place the focus must return to, so it is set and verified before the first key
    // press.
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);

    QTest::keyClick(&shell.window(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(shell.model->showWorkspaces());
    // The cast gives null both when nothing has the focus and when the focus is on some other kind
    // of widget, so the assertion below covers the two cases.
    auto* tab = qobject_cast<WorkspaceTab*>(QApplication::focusWidget());
    ASSERT_NE(tab, nullptr) << "the focus is on a tab of the bar";
    EXPECT_TRUE(bar->isAncestorOf(tab));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(tab->section(), MainSection::overview);
    EXPECT_TRUE(FocusRing::shown(*tab)) << "and the ring shows where it is";
    // The bar trades its full strip for the compact one at 900 wide: the focus stays on
    // the same tab.
    shell.window().resize(900, 600);
    // Lets the resize and the change of strip happen before the focus is looked up again. The tab
    // is fetched anew because the strip now shown may hold a different widget for the same
    // section.
    QApplication::processEvents();
    tab = qobject_cast<WorkspaceTab*>(QApplication::focusWidget());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab, bar->shownStrip()->tab(MainSection::overview));
    test::Pictures::grab(shell.window(), "workspaces-ctrl-k");

    // The second press closes the round trip: the flag goes off and the focus is back in the
    // page's field, not merely gone from the bar.
    QTest::keyClick(&shell.window(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(shell.model->showWorkspaces());
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(MenuCommandsTest, CtrlAltZeroOnTheOverviewOpensTheAgeMap) {
    shell.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    ASSERT_EQ(model().page(), Page::overview);
    // 0 stands for the tenth mode, and the starting page is the overview, so one key press has to
    // change both the page and the mode.
    QTest::keyClick(&shell.window(), Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(model().page(), Page::explorer);
    EXPECT_EQ(shell.explorer().mode(), ExplorerModelInterface::Mode::ageMap);
}

TEST_F(MenuCommandsTest, FindDecidesThePageThenSetsTheFlag) {
    // Monitor and Applications keep their page. System Data keeps it while it searches locations,
    // and the other pages in the table lead to the explorer. System Data appears twice, once for
    // each value of that flag.
    const struct {
        Page page;
        bool searchesLocations;
        Page after;
    } cases[] = {
        {Page::monitor, false, Page::monitor},      {Page::applications, false, Page::applications},
        {Page::overview, false, Page::explorer},    {Page::drives, false, Page::explorer},
        {Page::explorer, false, Page::explorer},    {Page::systemData, false, Page::explorer},
        {Page::systemData, true, Page::systemData},
    };
    auto& systemData = *shell.models.pages->systemData;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.page));
        // The flag stays set after a case, so it is cleared first. Without this, the last check
        // would pass from the second case on even if the command did nothing.
        model().setShowFind(false);
        model().setPage(c.page);
        systemData.setSearchesLocations(c.searchesLocations);
        command("Find\u2026").trigger();
        EXPECT_EQ(model().page(), c.after);
        EXPECT_TRUE(model().showFind());
    }
}

TEST_F(MenuCommandsTest, ToggleItemsFollowTheirFields) {
    QAction& hidden = command("Show Hidden Items");
    ASSERT_TRUE(hidden.isCheckable());
    EXPECT_EQ(hidden.isChecked(), shell.explorer().includeHidden());
    // The starting value is read and not assumed, and the later checks are written against it.
    bool before = shell.explorer().includeHidden();
    hidden.trigger();
    EXPECT_EQ(shell.explorer().includeHidden(), !before);
    EXPECT_EQ(hidden.isChecked(), !before);
    // The change now comes from the explorer and not from the menu, so the check mark must follow
    // the field in both directions.
    shell.explorer().setIncludeHidden(before);
    EXPECT_EQ(hidden.isChecked(), before);
    EXPECT_FALSE(shell.models.recorded().contains(AppModel::showHiddenItemsKey))
        << "the menu never writes the stored default";

    QAction& onDisk = command("Size on Disk");
    QAction& fileSize = command("File Size");
    EXPECT_TRUE(onDisk.isChecked());
    // The two size items act as a pair: choosing one unchecks the other, and so does a change of
    // the metric in the model.
    fileSize.trigger();
    EXPECT_EQ(model().metric(), SizeMetric::logical);
    EXPECT_FALSE(onDisk.isChecked());
    model().setMetric(SizeMetric::allocated);
    EXPECT_TRUE(onDisk.isChecked());
    EXPECT_FALSE(fileSize.isChecked());

    QAction& sidebar = command("Show Sidebar");
    QWidget* column = shell.window().content().sidebarColumn();
    EXPECT_TRUE(sidebar.isChecked());
    sidebar.trigger();
    // isHidden() tells whether the column itself was hidden. isVisible() would not do here, since
    // it is also false for a child of a window that has not been shown, and this test does not
    // show the window.
    EXPECT_TRUE(column->isHidden());
    sidebar.trigger();
    EXPECT_FALSE(column->isHidden());
}

} // namespace
} // namespace brevanto
