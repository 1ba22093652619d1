// The workspace bar over a model of fakes: which tab is highlighted on each page, the
// More label, the Cleanup badge, the choice between the full and the compact strip, and
// what the clicks change. The pictures are kept with BREVANTO_KEEP_PICTURES=1.

#include "Design/FocusRing.h"
#include "Design/Theme.h"
#include "DesignTests/Pictures.h"
#include "Sidebar/WorkspaceBar.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ViewTestScope.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace brevanto {
namespace {

class WorkspaceBarTest : public ::testing::Test {
protected:
    void SetUp() override { model = fixture.make(); }

    std::unique_ptr<WorkspaceBar> bar(int width = 900) {
        auto made = std::make_unique<WorkspaceBar>(*model, [this] { ++settingsOpened; });
        made->resize(width, made->sizeHint().height());
        made->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        return made;
    }

    /// Stages `count` made-up paths.
    void stage(int count) {
        std::vector<SmartCleanupModelInterface::StagedPath> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back({RawPath("/home/tester/item" + std::to_string(i)), std::nullopt});
        model->smartCleanup().stage(std::move(paths));
    }

    /// A window of the bar above a field of the page, active, the field focused.
    struct KeyboardWindow {
        QWidget window;
        WorkspaceBar* bar;
        QLineEdit* page = new QLineEdit();

        explicit KeyboardWindow(WorkspaceBarTest& test)
            : bar(new WorkspaceBar(*test.model, [&test] { ++test.settingsOpened; })) {
            auto* column = new QVBoxLayout(&window);
            column->addWidget(bar);
            column->addWidget(page);
            window.resize(900, 200);
        }
        bool activate() {
            window.show();
            QApplication::setActiveWindow(&window);
            if (!QTest::qWaitForWindowActive(&window))
                return false;
            page->setFocus(Qt::MouseFocusReason);
            return true;
        }
    };

    static std::vector<MainSection> selected(const WorkspaceTabStrip& strip) {
        std::vector<MainSection> sections;
        for (const WorkspaceTab* tab : strip.tabs())
            if (tab->isSelected())
                sections.push_back(tab->section());
        return sections;
    }

    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    std::unique_ptr<AppModel> model;
    int settingsOpened = 0;
};

TEST_F(WorkspaceBarTest, EachPageHighlightsItsSectionAndNamesItsSecondaryPage) {
    struct Case {
        Page page;
        std::optional<MainSection> tab;
        QString more;
        std::string symbol;
        bool current;
    };
    const Case cases[] = {
        {Page::overview, MainSection::overview, "More", "ellipsis.circle", false},
        {Page::explorer, MainSection::explore, "More", "ellipsis.circle", false},
        {Page::applications, MainSection::apps, "More", "ellipsis.circle", false},
        {Page::cleanup, MainSection::cleanup, "More", "ellipsis.circle", false},
        {Page::drives, std::nullopt, "Drives", "externaldrive.connected.to.line.below", true},
        {Page::history, std::nullopt, "Cleanup History & Restore", "clock.arrow.circlepath", true},
        {Page::space, std::nullopt, "Where Space Goes", "square.stack.3d.up", true},
    };
    auto shown = bar();
    for (const Case& c : cases) {
        SCOPED_TRACE(MainSections::pageTitle(c.page).toStdString());
        model->setPage(c.page);
        std::vector<MainSection> expected;
        if (c.tab)
            expected.push_back(*c.tab);
        EXPECT_EQ(selected(*shown->fullStrip()), expected);
        EXPECT_EQ(selected(*shown->compactStrip()), expected);
        EXPECT_EQ(shown->fullStrip()->highlightRect().has_value(), c.tab.has_value());
        EXPECT_EQ(shown->moreButton()->label(), (WorkspaceBarRules::MoreLabel{c.more, c.symbol, c.current}));
    }
}

TEST_F(WorkspaceBarTest, TabsAndTheMenuAreFoundByTheirNames) {
    auto shown = bar();
    for (const char* name : {"workspace.Overview", "workspace.Explore", "workspace.System Data",
                             "workspace.Cleanup", "workspace.Apps"}) {
        auto* tab = shown->fullStrip()->findChild<WorkspaceTab*>(QString::fromUtf8(name));
        ASSERT_NE(tab, nullptr) << name;
        EXPECT_EQ(QStringLiteral("workspace.") + tab->toolTip(), QString::fromUtf8(name));
    }
    EXPECT_EQ(shown->findChild<WorkspaceMoreButton*>(QStringLiteral("workspace.More")), shown->moreButton());
    // What the menu draws: Qt takes a lone "&" for a mnemonic mark and draws none.
    QStringList titles;
    for (QAction* action : shown->moreButton()->menu()->actions())
        titles << action->iconText();
    EXPECT_EQ(titles, (QStringList{"Duplicates", "Where Space Goes", "Monitor", "Activity",
                                   "Cleanup History & Restore", "Drives"}));
    EXPECT_EQ(shown->moreButton()->menu()->actions()[4]->text(),
              QStringLiteral("Cleanup History && Restore"));
}

TEST_F(WorkspaceBarTest, TheCleanupBadgeShowsTheStagedCountGrouped) {
    auto shown = bar();
    WorkspaceTab* cleanup = shown->fullStrip()->tab(MainSection::cleanup);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cleanup);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(cleanup->badge(), std::nullopt);
    EXPECT_EQ(accessible->text(QAccessible::Value), QString());
    int before = cleanup->sizeHint().width();

    stage(1234);
    EXPECT_EQ(cleanup->badge(), QStringLiteral("1,234"));
    EXPECT_EQ(shown->compactStrip()->tab(MainSection::cleanup)->badge(), QStringLiteral("1,234"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("1,234 added to Cleanup"));
    EXPECT_GT(cleanup->sizeHint().width(), before);
    for (MainSection other : {MainSection::overview, MainSection::apps})
        EXPECT_EQ(shown->fullStrip()->tab(other)->badge(), std::nullopt);

    stage(1); // a path already staged adds nothing
    EXPECT_EQ(cleanup->badge(), QStringLiteral("1,234"));
    model->smartCleanup().stage({{RawPath("/home/tester/another"), std::nullopt}});
    EXPECT_EQ(cleanup->badge(), QStringLiteral("1,235"));
    EXPECT_EQ(WorkspaceBarRules::badgeText(1), QStringLiteral("1"));
    EXPECT_EQ(WorkspaceBarRules::accessibleValue(0), QString());
}

TEST_F(WorkspaceBarTest, TheSelectedTabIsSelectedForAssistiveTechnologies) {
    auto shown = bar();
    model->setPage(Page::systemData);
    QAccessibleInterface* selected =
        QAccessible::queryAccessibleInterface(shown->fullStrip()->tab(MainSection::systemData));
    QAccessibleInterface* other =
        QAccessible::queryAccessibleInterface(shown->fullStrip()->tab(MainSection::overview));
    EXPECT_EQ(selected->role(), QAccessible::PageTab);
    EXPECT_TRUE(selected->state().selected);
    EXPECT_FALSE(other->state().selected);
    EXPECT_EQ(selected->text(QAccessible::Name), QStringLiteral("System Data"));
}

TEST_F(WorkspaceBarTest, TheFullStripShowsExactlyWhenItFits) {
    auto shown = bar(1000);
    EXPECT_EQ(shown->shownStrip(), shown->fullStrip());
    for (const WorkspaceTab* tab : shown->fullStrip()->tabs())
        EXPECT_TRUE(tab->showsTitle());

    // The width the row leaves the strip: the bar less its insets, the More menu, the
    // Settings button and the gaps between them.
    auto fitting = [&] {
        return 2 * WorkspaceBar::horizontalInset + shown->fullStrip()->sizeHint().width() +
               2 * WorkspaceBar::spacing + shown->moreButton()->sizeHint().width() +
               WorkspaceBar::settingsEdge;
    };
    shown->resize(fitting(), shown->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->shownStrip(), shown->fullStrip());

    shown->resize(fitting() - 1, shown->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(shown->shownStrip(), shown->compactStrip());
    for (const WorkspaceTab* tab : shown->compactStrip()->tabs()) {
        EXPECT_EQ(tab->showsTitle(), tab->section() == MainSection::overview);
        EXPECT_EQ(tab->toolTip(), MainSections::title(tab->section()));
    }
    EXPECT_LT(shown->compactStrip()->sizeHint().width(), shown->fullStrip()->sizeHint().width());

    // Too narrow even for the compact strip: still the compact one, and the bar asks for
    // its room so that no page beside a side panel cuts a tab off.
    shown->resize(200, shown->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->shownStrip(), shown->compactStrip());
    EXPECT_GE(shown->minimumSizeHint().width(),
              2 * WorkspaceBar::horizontalInset + shown->compactStrip()->sizeHint().width() +
                  2 * WorkspaceBar::spacing + shown->moreButton()->sizeHint().width() +
                  WorkspaceBar::settingsEdge);

    // On the Drives page no compact tab keeps a title, and the More label is wider: the
    // choice is made again for the new widths.
    model->setPage(Page::drives);
    for (const WorkspaceTab* tab : shown->compactStrip()->tabs())
        EXPECT_FALSE(tab->showsTitle());
    shown->resize(1000, shown->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->shownStrip(), shown->fullStrip());
}

TEST_F(WorkspaceBarTest, ClicksChangeOnlyThePageAndSettingsOpensWithoutChoosingATab) {
    auto shown = bar();
    QSignalSpy pages(model.get(), &AppModel::pageChanged);
    QTest::mouseClick(shown->fullStrip()->tab(MainSection::overview), Qt::LeftButton);
    EXPECT_EQ(pages.count(), 0);

    QTest::mouseClick(shown->fullStrip()->tab(MainSection::apps), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::applications);
    EXPECT_EQ(pages.count(), 1);

    QMenu* menu = shown->moreButton()->menu();
    menu->actions().at(5)->trigger();
    EXPECT_EQ(model->page(), Page::drives);
    menu->actions().at(5)->trigger();
    EXPECT_EQ(pages.count(), 2);

    model->setSettingsTab(SettingsTab::cleanup);
    QTest::mouseClick(shown->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(model->settingsTab(), SettingsTab::cleanup);
    EXPECT_EQ(shown->settingsButton()->toolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(shown->settingsButton()->accessibleName(), QStringLiteral("Settings"));
}

TEST_F(WorkspaceBarTest, TheHighlightSlidesUnlessMotionIsReduced) {
    auto shown = bar();
    WorkspaceTabStrip* strip = shown->fullStrip();

    model->setPage(Page::explorer);
    EXPECT_EQ(strip->highlightRect(), QRectF(strip->tab(MainSection::explore)->geometry()));

    scope.desktop.reduceMotion(false);
    model->setPage(Page::cleanup);
    QRectF cleanup = strip->tab(MainSection::cleanup)->geometry();
    ASSERT_TRUE(strip->highlightRect());
    EXPECT_NE(*strip->highlightRect(), cleanup);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->highlightRect() == cleanup; }, 2000));

    // From no section, the highlight appears at once.
    model->setPage(Page::drives);
    EXPECT_FALSE(strip->highlightRect());
    model->setPage(Page::overview);
    EXPECT_EQ(strip->highlightRect(), QRectF(strip->tab(MainSection::overview)->geometry()));
}

TEST_F(WorkspaceBarTest, EveryTabKeepsItsPaddingAfterThePageChanges) {
    auto shown = bar(1100);
    for (Page page : {Page::explorer, Page::cleanup, Page::drives, Page::overview, Page::applications}) {
        model->setPage(page);
        QApplication::processEvents();
        for (WorkspaceTabStrip* strip : {shown->fullStrip(), shown->compactStrip()})
            for (WorkspaceTab* tab : strip->tabs()) {
                SCOPED_TRACE(tab->objectName().toStdString());
                // The selected title is semibold and wider: the tab is as wide as it asks.
                EXPECT_EQ(tab->width(), tab->sizeHint().width());
            }
    }
}

TEST_F(WorkspaceBarTest, Pictures) {
    stage(1234);
    model->setPage(Page::cleanup);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        scope.desktop.reduceMotion(true);
        auto shown = bar(980);
        QImage image = test::Pictures::grab(*shown, dark ? "workspace-dark" : "workspace-light");
        // The selected tab is filled with ink in its middle, away from its texts.
        QRect tab = shown->fullStrip()
                        ->tab(MainSection::cleanup)
                        ->geometry()
                        .translated(shown->fullStrip()->mapTo(shown.get(), QPoint()));
        EXPECT_TRUE(test::near(test::pixel(image, tab.left() + 4, tab.center().y()), Theme::ink.color(), 24));
        EXPECT_TRUE(test::near(test::pixel(image, 4, 4), Theme::canvas.color()));
    }
    scope.desktop.light();
    model->setPage(Page::drives);
    auto narrow = bar(420);
    test::Pictures::grab(*narrow, "workspace-narrow-drives");
    EXPECT_EQ(narrow->shownStrip(), narrow->compactStrip());
    model->setPage(Page::overview);
    test::Pictures::grab(*narrow, "workspace-narrow-overview");
}

// With the focus in the bar, the arrows move between its controls, Return chooses one
// and Escape gives the focus back; coming in by Tab counts as Go › Workspaces, leaving by
// a click ends it.
TEST_F(WorkspaceBarTest, TheKeyboardMovesThroughTheBarAndLeavesItAsItCame) {
    KeyboardWindow window(*this);
    ASSERT_TRUE(window.activate());
    WorkspaceBar* shown = window.bar;
    QLineEdit* page = window.page;
    model->setPage(Page::cleanup);

    model->setShowWorkspaces(true);
    std::vector<QAbstractButton*> order = shown->keyboardOrder();
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(QApplication::focusWidget(), shown->shownStrip()->tab(MainSection::cleanup));
    // The ring shows where the focus is, in both appearances.
    for (bool dark : {false, true}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QApplication::processEvents();
        QImage image = test::Pictures::grab(*shown, dark ? "workspace-focus-dark" : "workspace-focus-light");
        // On the selected tab the ring takes the title's colour, over the tab's ink.
        WorkspaceTab* tab = shown->shownStrip()->tab(MainSection::cleanup);
        QPoint top = tab->mapTo(shown, QPoint(tab->width() / 2, 3));
        EXPECT_EQ(image.pixelColor(top), Theme::onInk.color());
        EXPECT_EQ(image.pixelColor(top + QPoint(0, 3)), Theme::ink.color());
    }
    scope.desktop.light();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), shown->shownStrip()->tab(MainSection::apps));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), shown->moreButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), shown->settingsButton()) << "the last control stays";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(settingsOpened, 1);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), shown->shownStrip()->tab(MainSection::systemData));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(model->page(), Page::systemData);
    EXPECT_TRUE(model->showWorkspaces());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(model->showWorkspaces());
    EXPECT_EQ(QApplication::focusWidget(), page);

    // In by Tab, out by a click on the page.
    page->setFocus(Qt::MouseFocusReason);
    shown->shownStrip()->tabs().front()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(model->showWorkspaces());
    QTest::mouseClick(page, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), page);
    EXPECT_FALSE(model->showWorkspaces());
}

// The focus ring marks the control of the page on screen: on a secondary page Go ›
// Workspaces comes to More, and another page shown while the bar has the keyboard takes
// the focus to its own control.
TEST_F(WorkspaceBarTest, TheFocusGoesWithThePageOnScreen) {
    KeyboardWindow window(*this);
    ASSERT_TRUE(window.activate());
    WorkspaceBar* shown = window.bar;
    QLineEdit* page = window.page;
    model->setPage(Page::drives);

    model->setShowWorkspaces(true);
    EXPECT_EQ(QApplication::focusWidget(), shown->moreButton()) << "not the Overview tab";
    EXPECT_TRUE(FocusRing::shown(*shown->moreButton()));

    model->setPage(Page::explorer);
    WorkspaceTab* explore = shown->shownStrip()->tab(MainSection::explore);
    EXPECT_EQ(QApplication::focusWidget(), explore);
    QImage image = test::Pictures::grab(*shown, "workspace-focus-follows-page");
    QPoint top = explore->mapTo(shown, QPoint(explore->width() / 2, 3));
    EXPECT_EQ(image.pixelColor(top), Theme::onInk.color()) << "the ring is on the selected tab";
    EXPECT_FALSE(FocusRing::shown(*shown->shownStrip()->tab(MainSection::overview)));
    model->setPage(Page::duplicates);
    EXPECT_EQ(QApplication::focusWidget(), shown->moreButton());
    EXPECT_TRUE(model->showWorkspaces());

    // Out of the bar, a page change leaves the focus where it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), page);
    model->setPage(Page::overview);
    EXPECT_EQ(QApplication::focusWidget(), page);
}

} // namespace
} // namespace brevanto
