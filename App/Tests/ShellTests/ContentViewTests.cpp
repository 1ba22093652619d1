// The main window's content: the search field routed to the page on screen, the space
// alert, the banners, the page area building and dropping page views, the coverage
// inspector and the sheets that follow their model fields.

#include "Design/Banner.h"
#include "Design/EmptyState.h"
#include "Design/PlainButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "Shell/ContentView.h"
#include "Shell/PageHost.h"
#include "Shell/SearchRouting.h"
#include "Shell/Sheet.h"
#include "Shell/SpaceAlert.h"
#include "ShellFixture.h"
#include "StorageAccountingTests/IcuLocaleScope.h"
#include "TestSupport/FakeStorageIndex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace brevanto {
namespace {

// Runs the deletions that deleteLater() has queued, for every receiver in this thread, right away.
// The tests spin no event loop of their own at this point, so without this call a QPointer to a
// dismissed alert, sheet or page view could still be set when it is checked.
void settleDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Base of the window tests: a shell built around `views`, with shortcuts to its model, content and
// search field. `views` is declared before `shell` and is therefore destroyed after it, so
// builders stored there outlive the window that may call them.
class ContentViewTest : public testing::Test {
protected:
    // Hands `views` to the shell. A derived fixture must put its builders into `views` first and
    // call this afterwards.
    void SetUp() override { shell.make(views); }
    AppModel& model() { return *shell.model; }
    ContentView& content() { return shell.window().content(); }
    QLineEdit& field() { return *content().searchField(); }
    /// What the user types replaces the field's text.
    void type(const QString& text) {
        // Without the clear the keys would be added to the text already shown for the page. The
        // keys then arrive one by one, as from a user, so routing may change the page in the
        // middle of a word.
        field().clear();
        QTest::keyClicks(&field(), text);
    }

    ShellViews views;
    test::ShellFixture shell;
};

// Each row sets up a page, types into the field, and checks the prompt, the page afterwards and
// which of four texts received the input. With no scan shown, "report" on the overview reaches the
// explorer's text but the page stays; with a scan shown the same word also opens the explorer. The
// row of blanks is stored as well, yet opens nothing.
TEST_F(ContentViewTest, TheFieldEditsThePagesOwnSearch) {
    auto& systemData = *shell.models.pages->systemData;
    const struct {
        Page page;
        bool locations;
        bool scanShown;
        const char* typed;
        const char* prompt;
        Page after;
        const char* target; // which text receives it
    } cases[] = {
        {Page::overview, false, false, "report", "Search names in this scan", Page::overview, "explorer"},
        {Page::overview, false, true, "report", "Search names in this scan", Page::explorer, "explorer"},
        {Page::overview, false, true, " \u00A0 ", "Search names in this scan", Page::overview, "explorer"},
        {Page::drives, false, true, "movies", "Search names in this scan", Page::explorer, "explorer"},
        {Page::explorer, false, false, "logs", "Search names in this scan", Page::explorer, "explorer"},
        {Page::systemData, false, true, "cache", "Search names in this scan", Page::explorer, "explorer"},
        {Page::systemData, true, true, "cache", "Name, path or owner", Page::systemData, "locations"},
        {Page::applications, false, true, "Mail", "Filter applications", Page::applications, "applications"},
        {Page::monitor, false, true, "kwin", "Filter processes", Page::monitor, "processes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on page " + std::to_string(int(c.page)));
        // Set for each row, with nullopt taking the scan away again, so that no row inherits the
        // session of the one before.
        model().setSession(c.scanShown ? std::optional<ScanSession>(test::storedScan(1)) : std::nullopt);
        model().setPage(c.page);
        // Decides where the System Data page sends its text: true filters the locations in place,
        // false searches the scan and leads to the explorer. The flag also changes the prompt, so
        // it is set before the prompt is read.
        systemData.setSearchesLocations(c.locations);
        EXPECT_EQ(field().placeholderText(), QString::fromUtf8(c.prompt));
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(model().page(), c.after);
        QString typed = QString::fromUtf8(c.typed);
        std::string target = c.target;
        // Comparing two booleans checks both directions: the target holds the typed text, and the
        // other three do not. This relies on the typed text being non-empty and on all four being
        // cleared after the previous row.
        EXPECT_EQ(model().explorer().searchText() == typed, target == "explorer");
        EXPECT_EQ(systemData.filter() == typed, target == "locations");
        EXPECT_EQ(model().applications().filterText() == typed, target == "applications");
        EXPECT_EQ(model().monitor().search() == typed, target == "processes");
        EXPECT_EQ(field().text(), typed) << "the field keeps the text";
        // Both "cache" rows show why this is needed: the first leaves "cache" in the explorer's
        // text, and the second expects it in the locations filter alone, so a leftover would fail
        // it.
        model().explorer().setSearchText({});
        systemData.setFilter({});
        model().applications().setFilterText({});
        model().monitor().setSearch({});
    }
}

// The texts are set in the models while the overview is on screen, and the field must pick the
// right one at each page change. The overview and Cleanup have no text of their own here and show
// the explorer's "photos".
TEST_F(ContentViewTest, EachPageShowsItsOwnText) {
    model().explorer().setSearchText(QStringLiteral("photos"));
    model().monitor().setSearch(QStringLiteral("firefox"));
    model().applications().setFilterText(QStringLiteral("GIMP"));
    EXPECT_EQ(field().text(), QStringLiteral("photos"));
    model().setPage(Page::monitor);
    EXPECT_EQ(field().text(), QStringLiteral("firefox"));
    model().setPage(Page::applications);
    EXPECT_EQ(field().text(), QStringLiteral("GIMP"));
    model().setPage(Page::cleanup);
    EXPECT_EQ(field().text(), QStringLiteral("photos"));
}

TEST(SearchRouting, BlanksAreSpaceSeparatorsAndTabsOnly) {
    // A null string counts as blank too, so clearing the field is no search.
    EXPECT_TRUE(SearchRouting::isBlank(QString()));
    EXPECT_TRUE(SearchRouting::isBlank(QStringLiteral(" \t\u00A0\u2003\u3000")));
    // A line feed is a control character rather than a space separator, so it counts as text here,
    // unlike in QChar::isSpace() or QString::trimmed().
    EXPECT_FALSE(SearchRouting::isBlank(QStringLiteral(" \n ")));
    EXPECT_FALSE(SearchRouting::isBlank(QStringLiteral(" a ")));
}

TEST_F(ContentViewTest, FindFocusesTheFieldAndEscOrLeavingClearsTheFlag) {
    shell.app->showMainWindow();
    // A widget reports hasFocus() only in the active window, so the focus checks below would fail
    // before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    model().setShowFind(true);
    EXPECT_TRUE(field().hasFocus());
    // Esc has two effects to check: the model's flag goes down and the field gives up the focus.
    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_FALSE(model().showFind());
    EXPECT_FALSE(field().hasFocus());

    // Esc has just cleared the flag, so this is a change again and must bring the focus back.
    model().setShowFind(true);
    ASSERT_TRUE(field().hasFocus());
    content().pageHost()->setFocusPolicy(Qt::StrongFocus);
    // Moves the focus away without Esc. The flag follows the focus in both directions: it falls
    // when the field is left and rises when the field is clicked, without anyone setting it.
    content().pageHost()->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(model().showFind()) << "leaving the field";
    field().setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(model().showFind()) << "a click in the field";
}

// Builds a request with just the parts a case needs. Without `estimate` or `free` those fields
// keep their defaults, and the message is expected to word or leave out the matching sentence
// accordingly.
SpaceConfirmation confirmation(SpacePreflight::Verdict verdict, bool estimate, bool free, bool upperBound) {
    SpaceConfirmation c;
    c.preflight.verdict = verdict;
    if (estimate) {
        // 192,800 bytes is chosen to show rounding: in decimal units the message says "193 KB".
        c.preflight.estimatedIndexBytes = 192'800;
        c.preflight.estimatedObjects = 1205;
    }
    if (free)
        c.preflight.availableBytes = 3'500'000'000;
    c.preflight.minimumFreeBytes = 1'000'000'000;
    c.estimateIsUpperBound = upperBound;
    return c;
}

TEST(SpaceAlert, TitleAndMessagePerVerdict) {
    // Pins the number format for the length of the test, since "1,205" and "3.50" would be written
    // differently under other locales.
    test::IcuLocaleScope english("en_US");
    using V = SpacePreflight::Verdict;
    // The rows cover the parts of the message separately. An upper bound adds its remark inside
    // the brackets; `insufficient` says how much must stay free and what to do, where the others
    // say that scanning stops by itself; a missing figure for free space drops that sentence; and
    // a missing estimate is stated as such. `unknown` and `ok` share one title.
    const struct {
        SpaceConfirmation confirmation;
        const char* title;
        const char* message;
    } cases[] = {
        {confirmation(V::tight, true, true, true), "Little space would remain after scanning",
         "The scan index needs about 193 KB (estimated from 1,205 objects, an upper bound for a folder). "
         "3.50 GB is free on the disk that holds the index. Scanning stops automatically if free space drops "
         "below 1.00 GB."},
        {confirmation(V::insufficient, true, true, false), "Not enough free space to save scan results",
         "The scan index needs about 193 KB (estimated from 1,205 objects). 3.50 GB is free on the disk that "
         "holds the index. At least 1.00 GB must stay free. Free some space, scan a smaller folder, or "
         "exclude "
         "large folders in Settings."},
        {confirmation(V::unknown, false, false, false), "Free space is low",
         "The size of the scan index could not be estimated. Scanning stops automatically if free space "
         "drops "
         "below 1.00 GB."},
        {confirmation(V::ok, true, false, false), "Free space is low",
         "The scan index needs about 193 KB (estimated from 1,205 objects). Scanning stops automatically if "
         "free space drops below 1.00 GB."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpaceAlert::title(c.confirmation), QString::fromUtf8(c.title));
        EXPECT_EQ(SpaceAlert::message(c.confirmation, ByteUnitStyle::decimal), QString::fromUtf8(c.message));
    }
    // With no request pending the title is empty rather than that of some verdict.
    EXPECT_EQ(SpaceAlert::title(std::nullopt), QString());
    // The same 3,500,000,000 bytes in binary units: divided by 1,073,741,824 that is 3.2596, shown
    // as 3.26 GiB.
    EXPECT_TRUE(SpaceAlert::message(confirmation(V::tight, false, true, false), ByteUnitStyle::binary)
                    .contains(QStringLiteral("3.26 GiB is free")));
}

// Returns the button texts in sorted order, so that a comparison does not depend on the order in
// which the box lists its buttons.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

// Walks one alert through its life: informing, asking, being reworded, and being answered by Esc,
// OK and Scan Anyway. Each answer must clear the model's request, and only Scan Anyway may lead to
// a scan.
TEST_F(ContentViewTest, TheSpaceAlertAsksOrOnlyInforms) {
    shell.app->showMainWindow();
    using V = SpacePreflight::Verdict;
    model().setSpaceConfirmation(confirmation(V::insufficient, true, true, false));
    // A QPointer turns null when the box is deleted, which is how the end of the alert is checked
    // further down.
    QPointer<QMessageBox> alert = content().spaceAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), QStringLiteral("Not enough free space to save scan results"));
    // With too little space there is nothing to decide, so the alert has no button that would
    // start the scan.
    EXPECT_EQ(buttonTexts(*alert), QStringList{QStringLiteral("OK")});

    // A new request while it is up: the alert asks the new question.
    model().setSpaceConfirmation(confirmation(V::tight, true, true, false));
    // Fetched again, because a request with other buttons may be shown in another box. The request
    // after this one keeps the same two buttons and must keep the very same box, with only its
    // text changed.
    alert = content().spaceAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("Little space would remain after scanning"));
    EXPECT_EQ(buttonTexts(*alert), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Scan Anyway")}));
    EXPECT_EQ(alert->escapeButton()->text(), QStringLiteral("Cancel"));
    model().setSpaceConfirmation(confirmation(V::unknown, false, false, false));
    EXPECT_EQ(content().spaceAlert(), alert.data()) << "the same buttons: the same alert";
    EXPECT_EQ(alert->text(), QStringLiteral("Free space is low"));

    // Esc acts as Cancel: the request leaves the model at once, while the box itself goes with the
    // queued deletions.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_FALSE(model().spaceConfirmation());
    settleDeletions();
    EXPECT_FALSE(alert);

    test::FakeStorageIndex& index = *shell.models.indexOpener->index;
    // An index and a selected folder are in place before the buttons are tried, so that "no scan"
    // below is the effect of OK and not of a missing index or target.
    model().setIndex(shell.models.indexOpener->index);
    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    model().setSpaceConfirmation(confirmation(V::insufficient, true, true, false));
    ASSERT_TRUE(content().spaceAlert());
    // OK is the only button for this verdict, so the first one is the right one.
    content().spaceAlert()->buttons().at(0)->click();
    EXPECT_FALSE(model().spaceConfirmation());
    // A scan reaches the index with some delay, as the wait for Scan Anyway below shows. Checking
    // `begun` without giving events a chance to run would prove nothing.
    QTest::qWait(10);
    EXPECT_TRUE(index.begun.empty()) << "OK starts no scan";

    SpaceConfirmation tight = confirmation(V::tight, true, true, false);
    // The roots travel with the request. The scan that follows must begin with exactly these,
    // which the last check compares.
    tight.roots = {ScanRoot{RawPath("/home/tester")}};
    model().setSpaceConfirmation(tight);
    ASSERT_TRUE(content().spaceAlert());
    // The button is found by its text, since Cancel sits in the same box and the order is not
    // relied on.
    for (QAbstractButton* button : content().spaceAlert()->buttons())
        if (button->text() == QStringLiteral("Scan Anyway"))
            button->click();
    EXPECT_FALSE(model().spaceConfirmation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.begun.size() == 1; }));
    EXPECT_EQ(index.begun[0].first.roots, tight.roots);
}

// Closing the alert's window answers it like Cancel, for the box with two buttons and for the one
// with a single OK. The request must be gone from the model afterwards; if it stayed, the same
// request could not be told from the old one when it is made again.
TEST_F(ContentViewTest, ClosingTheSpaceAlertsWindowCancelsIt) {
    shell.app->showMainWindow();
    model().setIndex(shell.models.indexOpener->index);
    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    using V = SpacePreflight::Verdict;
    for (V verdict : {V::tight, V::insufficient}) {
        SCOPED_TRACE(int(verdict));
        SpaceConfirmation pending = confirmation(verdict, true, true, false);
        pending.roots = {ScanRoot{RawPath("/home/tester")}};
        model().setSpaceConfirmation(pending);
        QPointer<QMessageBox> alert = content().spaceAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->isVisible());
        // What the window's close button does: no button of the alert is pressed.
        EXPECT_TRUE(alert->close());
        EXPECT_FALSE(model().spaceConfirmation());
        settleDeletions();
        EXPECT_FALSE(alert);
        // The next request is asked again.
        model().setSpaceConfirmation(pending);
        EXPECT_TRUE(content().spaceAlert() && content().spaceAlert()->isVisible());
        // Withdraws the request and lets the box go, so that the second verdict starts without an
        // alert on screen.
        model().setSpaceConfirmation(std::nullopt);
        settleDeletions();
    }
    // A scan that starts is scanning at once.
    EXPECT_EQ(model().activity(), AppModel::Activity::idle) << "closing starts no scan";
}

TEST_F(ContentViewTest, BannersShowTheMessagesUntilDismissed) {
    shell.app->showMainWindow();
    EXPECT_EQ(content().errorBanner(), nullptr);
    // The gap between the page and what stands above it in its column.
    auto gapAbovePage = [this] {
        // A dismissed banner may still be a child of the column until its queued deletion runs,
        // and would then be measured too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* page = content().pageHost();
        QWidget* column = page->parentWidget();
        // Applies a pending layout now. Otherwise the positions read below could date from before
        // a banner came or went.
        column->layout()->activate();
        // Ends up as the lower edge of the lowest visible sibling above the page, or stays 0 if
        // there is none. QRect::bottom() is the last row inside, hence the 1 added: a banner at y
        // 0 with height 40 has bottom 39 and gives 40, so a page at 40 has gap 0 and a page at 48
        // has gap 8.
        int above = 0;
        // Direct children only: their y is in the column's coordinates, like the page's, whereas
        // deeper widgets count from their own parents.
        for (QWidget* w : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != page && w->isVisible() && w->y() < page->y())
                above = std::max(above, w->geometry().bottom() + 1);
        return page->y() - above;
    };
    EXPECT_EQ(gapAbovePage(), 0);
    model().setErrorMessage(
        QStringLiteral("The local index could not be opened (disk I/O error). Reset it in "
                       "Settings to continue."));
    model().setNoticeMessage(QStringLiteral("Added 2 items to the Cleanup list."));
    Banner* error = content().errorBanner();
    Banner* notice = content().noticeBanner();
    ASSERT_NE(error, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(error->kind(), Banner::Kind::error);
    EXPECT_EQ(notice->kind(), Banner::Kind::info);
    EXPECT_TRUE(error->textView()->text().startsWith(QStringLiteral("The local index could not be opened")));
    ASSERT_NE(error->actionButton(), nullptr);
    EXPECT_EQ(error->actionButton()->text(), QStringLiteral("Dismiss"));
    // Lets the new banners be laid out before their positions are compared. Both are mapped to the
    // content, so the comparison holds whatever their parents are.
    QTest::qWait(0);
    EXPECT_LT(error->mapTo(&content(), QPoint()).y(), notice->mapTo(&content(), QPoint()).y())
        << "the error stands above the notice";

    // The button clears the message in the model, and the banner follows from that. The notice has
    // its own message and must survive.
    error->actionButton()->click();
    EXPECT_FALSE(model().errorMessage());
    EXPECT_EQ(content().errorBanner(), nullptr);
    EXPECT_NE(content().noticeBanner(), nullptr);
    model().setNoticeMessage(std::nullopt);
    EXPECT_EQ(content().noticeBanner(), nullptr);
    EXPECT_EQ(gapAbovePage(), 0) << "no banner leaves no gap above the page";
}

// Adds a Drives page that puts a button into the toolbar, and a coverage panel, and counts how
// often each is built. Pages without a builder, such as the overview, get a placeholder.
class PageViewsTest : public ContentViewTest {
protected:
    // The builders are stored before the base SetUp, which is where the shell receives `views`.
    void SetUp() override {
        views.pages[Page::drives] = [this](ViewContext& context) {
            ++drivesBuilt;
            auto* view = new QWidget();
            auto* button = new QPushButton(QStringLiteral("Refresh"));
            // The layout makes the button a child of the toolbar's widget, not of `view`. Deleting
            // the view therefore does not delete the button, and the host has to remove it
            // separately when the page is left.
            context.pageToolbar()->layout()->addWidget(button);
            toolbarItem = button;
            return view;
        };
        views.coverage = [this](ViewContext&) {
            ++coverageBuilt;
            return new QWidget();
        };
        ContentViewTest::SetUp();
    }

    int drivesBuilt = 0;
    int coverageBuilt = 0;
    QPointer<QWidget> toolbarItem;
};

// A page view lives only while its page is shown. The test follows one from its first build
// through leaving, where the view and its toolbar button must both be deleted, to a second build
// on return.
TEST_F(PageViewsTest, APageViewIsBuiltWhenShownAndDroppedWhenLeft) {
    PageHost& host = *content().pageHost();
    auto* placeholder = qobject_cast<EmptyState*>(host.currentView());
    ASSERT_NE(placeholder, nullptr) << "the overview has no view yet";
    EXPECT_EQ(placeholder->titleText()->text(), QStringLiteral("Overview"));

    model().setPage(Page::drives);
    QPointer<QWidget> first = host.currentView();
    EXPECT_EQ(drivesBuilt, 1);
    EXPECT_TRUE(toolbarItem);
    EXPECT_TRUE(shell.window().toolbar()->isAncestorOf(toolbarItem));

    model().setPage(Page::space);
    // The old view is deleted through the event queue, so both pointers are checked after the
    // queue has been worked off.
    settleDeletions();
    EXPECT_FALSE(first) << "left: deleted";
    EXPECT_FALSE(toolbarItem) << "its toolbar items went with it";
    auto* space = qobject_cast<EmptyState*>(host.currentView());
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->titleText()->text(), QStringLiteral("Where Space Goes"));

    model().setPage(Page::drives);
    EXPECT_EQ(drivesBuilt, 2) << "coming back builds it afresh";
    // `first` is null since its view was deleted, so this says that a current view exists; the
    // count above shows that it is a new one.
    EXPECT_NE(host.currentView(), first.data());
}

TEST_F(PageViewsTest, TheToolbarIsOneHeightWithAndWithoutThePagesItems) {
    shell.app->showMainWindow();
    QToolBar* toolbar = shell.window().toolbar();
    // The height and the page's top are taken on the overview, whose placeholder adds no toolbar
    // items, and compared once Drives has added its button. If the slot did not reserve the height
    // of an item, the page would jump at each change.
    int bare = toolbar->height();
    int pageTop = content().pageHost()->mapTo(&shell.window(), QPoint(0, 0)).y();
    EXPECT_GE(content().pageToolbarSlot()->height(), ContentView::toolbarItemHeight());
    model().setPage(Page::drives);
    QApplication::processEvents();
    ASSERT_TRUE(toolbarItem);
    EXPECT_LE(toolbarItem->height(), content().pageToolbarSlot()->height());
    EXPECT_EQ(toolbar->height(), bare);
    EXPECT_EQ(content().pageHost()->mapTo(&shell.window(), QPoint(0, 0)).y(), pageTop);
}

// The flag alone shows and hides the panel. Raising it builds the content once, and the panel and
// the sidebar must both lie within their width limits.
TEST_F(PageViewsTest, TheCoverageInspectorFollowsTheWindowsFlag) {
    shell.app->showMainWindow();
    QWidget* inspector = content().inspectorColumn();
    EXPECT_FALSE(inspector->isVisible());
    shell.app->context().setShowCoverage(true);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(coverageBuilt, 1);
    EXPECT_GE(inspector->width(), ContentView::inspectorMinimum);
    EXPECT_LE(inspector->width(), ContentView::inspectorMaximum);
    shell.app->context().setShowCoverage(false);
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_GE(content().sidebarColumn()->width(), ContentView::sidebarMinimum);
    EXPECT_LE(content().sidebarColumn()->width(), ContentView::sidebarMaximum);
}

// The panel belongs to the pages whose toolbar opens and closes it: on every other page
// nothing could close it. The window keeps the flag for the way back.
TEST_F(PageViewsTest, TheCoverageInspectorIsShownOnlyOnTheOverviewAndTheExplorer) {
    shell.app->showMainWindow();
    QWidget* inspector = content().inspectorColumn();
    shell.app->context().setShowCoverage(true);
    ASSERT_TRUE(inspector->isVisible());
    for (Page page :
         {Page::overview, Page::explorer, Page::drives, Page::space, Page::systemData, Page::applications,
          Page::cleanup, Page::history, Page::activity, Page::monitor, Page::duplicates}) {
        SCOPED_TRACE(static_cast<int>(page));
        model().setPage(page);
        bool offered = page == Page::overview || page == Page::explorer;
        EXPECT_EQ(ContentView::offersCoverage(page), offered);
        EXPECT_EQ(inspector->isVisible(), offered);
        // Leaving for a page without the panel hides it but must not lower the flag; that is what
        // lets the explorer show it again below without anyone setting it.
        EXPECT_TRUE(shell.app->context().showCoverage());
    }
    model().setPage(Page::explorer);
    EXPECT_TRUE(inspector->isVisible());
    // The reverse case: with the flag down, a page that offers the panel does not show it.
    shell.app->context().setShowCoverage(false);
    model().setPage(Page::overview);
    EXPECT_FALSE(inspector->isVisible());
}

// The page keeps the room it needs: the inspector narrows down to its minimum, and with
// less room still it lies over the page.
TEST(ContentViewRules, TheInspectorNarrowsBeforeThePageAndThenLiesOverIt) {
    // `room` is the width to share, `page` what the page needs and `preferred` the wished panel
    // width. An empty `width` means that the panel gets no column and lies over the page.
    struct Case {
        int room;
        int page;
        int preferred;
        std::optional<int> width;
    };
    const int least = ContentView::inspectorMinimum;
    // The panel gets what the page leaves, at most the preferred width: 1200 - 500 leaves 700, so
    // 340 fits; 800 - 500 leaves 300, so it narrows to 300. Exactly the minimum left over is still
    // a column, one pixel less is not. A preference of 900 is cut to the maximum, and one of 100
    // is raised to the minimum.
    const Case cases[] = {
        {1200, 500, 340, 340},          {800, 500, 340, 300},
        {500 + least, 500, 340, least}, {500 + least - 1, 500, 340, std::nullopt},
        {400, 500, 340, std::nullopt},  {1600, 500, 900, ContentView::inspectorMaximum},
        {1000, 500, 100, least},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + std::to_string(c.page) + " " +
                     std::to_string(c.preferred));
        EXPECT_EQ(ContentView::inspectorColumnWidth(c.room, c.page, c.preferred), c.width);
    }
}

// A window whose overview insists on a minimum width, so that shrinking the window really takes
// the room from the inspector.
class NarrowWindowTest : public ContentViewTest {
protected:
    void SetUp() override {
        views.pages[Page::overview] = [](ViewContext&) {
            auto* view = new QWidget();
            view->setMinimumWidth(pageMinimum);
            return view;
        };
        views.coverage = [](ViewContext&) { return new QWidget(); };
        ContentViewTest::SetUp();
        shell.app->showMainWindow();
    }
    // The new size may take effect only after events from the window system, so the helper waits a
    // little and then works off what the resize has queued.
    void resize(int width, int height) {
        shell.window().resize(width, height);
        QTest::qWait(50);
        QApplication::processEvents();
    }
    // The widget's rectangle in window coordinates. The page and the inspector can have different
    // parents, so their own geometries could not be compared directly.
    QRect inWindow(QWidget* widget) { return {widget->mapTo(&shell.window(), QPoint(0, 0)), widget->size()}; }

    static constexpr int pageMinimum = 520;
};

// Too narrow for the page and the inspector side by side: the inspector lies over the
// page, which keeps its width, until the user closes it; with the room back it is a
// column again.
TEST_F(NarrowWindowTest, TheCoverageInspectorLiesOverAPageThatNeedsItsRoom) {
    QWidget* inspector = content().inspectorColumn();
    QWidget* page = content().pageHost();
    resize(1400, 800);
    shell.app->context().setShowCoverage(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->isVisible(); }));
    EXPECT_FALSE(content().inspectorOverlaid());
    // The close button belongs to the overlaid form and does not exist while the panel is a
    // column.
    EXPECT_EQ(content().inspectorCloseButton(), nullptr);
    EXPECT_FALSE(inWindow(page).intersects(inWindow(inspector))) << "side by side";

    resize(900, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content().inspectorOverlaid(); }));
    EXPECT_TRUE(inspector->isVisible());
    // The page keeps its 520 although the window is too narrow for both; the panel covers part of
    // it instead of squeezing it.
    EXPECT_GE(page->width(), pageMinimum);
    EXPECT_GE(inspector->width(), ContentView::inspectorMinimum);
    EXPECT_TRUE(shell.window().rect().contains(inWindow(inspector)));
    EXPECT_EQ(shell.window().childAt(inWindow(inspector).center())->window(), &shell.window());
    QAbstractButton* close = content().inspectorCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    // Closing lowers the window's flag and does not merely hide the panel, so raising the flag
    // again below is a real change and brings the panel back, overlaid as before.
    close->click();
    EXPECT_FALSE(shell.app->context().showCoverage());
    EXPECT_FALSE(inspector->isVisible());

    shell.app->context().setShowCoverage(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->isVisible(); }));
    EXPECT_TRUE(content().inspectorOverlaid());
    // Widening alone turns the overlay back into a column: the flag is not touched, and the panel
    // stays visible throughout.
    resize(1400, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content().inspectorOverlaid(); }));
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(content().inspectorCloseButton(), nullptr);
    EXPECT_GE(page->width(), pageMinimum);
    EXPECT_FALSE(inWindow(page).intersects(inWindow(inspector)));
    EXPECT_GE(inspector->width(), ContentView::inspectorMinimum);
}

class SheetsTest : public ContentViewTest {
protected:
    void SetUp() override {
        views.cleanupSheet = [](ViewContext&) { return new QWidget(); };
        views.onboarding = [](ViewContext&) {
            auto* view = new QWidget();
            // A fixed size keeps the sheet from depending on its empty content, which has no size
            // of its own to offer.
            view->setFixedSize(300, 200);
            return view;
        };
        ContentViewTest::SetUp();
        shell.app->showMainWindow();
    }
};

// Whether the user can dismiss this sheet depends on the model's stage. While running, Esc and
// close() leave it open and no dismissal reaches the model; once finished, Esc dismisses exactly
// once, and the model's empty stage then takes the sheet away.
TEST_F(SheetsTest, TheCleanupSheetIgnoresEscWhileItRuns) {
    using Stage = CleanupModelInterface::Stage;
    EXPECT_EQ(content().cleanupSheet(), nullptr);
    shell.cleanup().setStage(Stage::running);
    QPointer<SheetDialog> sheet = content().cleanupSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(shell.cleanup().dismisses, 0);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible()) << "nor the close button";

    // The stage changes under the open sheet, so the same dialog must now accept the Esc it
    // ignored before.
    shell.cleanup().setStage(Stage::finished);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(shell.cleanup().dismisses, 1);
    EXPECT_FALSE(shell.cleanup().sessionStage());
    settleDeletions();
    EXPECT_FALSE(sheet);

    shell.cleanup().setStage(Stage::reviewing);
    ASSERT_NE(content().cleanupSheet(), nullptr);
    shell.cleanup().setStage(std::nullopt);
    EXPECT_EQ(content().cleanupSheet(), nullptr) << "the model closed it";
}

// Neither Esc nor closing the window ends onboarding, and the flag stays up. Lowering the flag in
// the model is what removes the sheet.
TEST_F(SheetsTest, OnboardingIgnoresEscAlways) {
    model().setShowOnboarding(true);
    QPointer<SheetDialog> sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(model().showOnboarding());
    model().setShowOnboarding(false);
    EXPECT_EQ(content().onboardingSheet(), nullptr);
}

TEST_F(SheetsTest, CtrlQQuitsWhileASheetIsUpFromTheWindowUnderIt) {
    // The window under the sheet takes no key, its menus neither: the sheet answers for them.
    model().setShowOnboarding(true);
    QPointer<SheetDialog> sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    shell.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window()));
    // As a desktop that leaves the focus with the window under the sheet has it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&shell.window());
    QT_WARNING_POP
    QTest::keyClick(&shell.window(), Qt::Key_Q, Qt::ControlModifier);
    // The key must start quitting although it was sent to the blocked window, and must end the
    // event loop once, not once for the window and once for the sheet.
    EXPECT_TRUE(shell.app->isQuitting());
    EXPECT_EQ(shell.loopEnds, 1);
}

TEST_F(SheetsTest, ASheetHangsFromTheContentsTopOverADimmedWindow) {
    model().setShowOnboarding(true);
    QPointer<SheetDialog> sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
    QPointer<QWidget> scrim = sheet->scrim();
    ASSERT_TRUE(scrim);
    EXPECT_TRUE(scrim->isVisible());
    // The scrim fills the whole window, not just the content, since menu bar and toolbar lie
    // outside it.
    EXPECT_EQ(scrim->geometry(), shell.window().rect());
    // Laid over everything of the window, the page's own buttons included.
    EXPECT_EQ(shell.window().childAt(shell.window().rect().center()), scrim.data());

    // The sheet starts at the content's top edge and is centred on the window: one 300 wide over a
    // window 1000 wide begins 350 from its left edge, as 350 + 150 = 500.
    QPoint at = SheetDialog::placement(shell.window(), sheet->size());
    EXPECT_EQ(at.y(), content().mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(at.x() + sheet->width() / 2,
              shell.window().mapToGlobal(QPoint(0, 0)).x() + shell.window().width() / 2);

    // The sheet's surface and edge: the card, framed.
    QImage drawn = sheet->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), Theme::card.color());
    EXPECT_EQ(drawn.pixelColor(0, drawn.height() / 2), Theme::sheetEdge.color());

    // The scrim is no part of the window's layout result checked above, so a resize is tried
    // separately: it has to follow the window's new width.
    shell.window().resize(shell.window().width() + 200, shell.window().height());
    QApplication::processEvents();
    EXPECT_EQ(scrim->geometry(), shell.window().rect());

    model().setShowOnboarding(false);
    settleDeletions();
    EXPECT_FALSE(scrim) << "the window is no longer dimmed";
}

TEST_F(SheetsTest, TheDimmingCoversTheCoverageInspector) {
    shell.app->context().setShowCoverage(true);
    QWidget* inspector = content().inspectorColumn();
    ASSERT_TRUE(inspector->isVisible());
    model().setShowOnboarding(true);
    QPointer<SheetDialog> sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    QPointer<QWidget> scrim = sheet->scrim();
    ASSERT_TRUE(scrim);
    QApplication::processEvents();
    QRect panel(inspector->mapTo(&shell.window(), QPoint(0, 0)), inspector->size());
    EXPECT_TRUE(scrim->geometry().contains(panel));
    // childAt() returns the topmost child at a point, so getting the scrim here means that it lies
    // above the inspector and not merely across the same area.
    EXPECT_EQ(shell.window().childAt(panel.center()), scrim.data());
    // Shown while the sheet is up, the panel still lies under the dimming.
    model().setShowOnboarding(false);
    settleDeletions();
    shell.app->context().setShowCoverage(false);
    model().setShowOnboarding(true);
    // The first sheet and its scrim are gone, so both are taken from the new sheet. The panel's
    // rectangle is also computed anew below, once it is shown.
    sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    shell.app->context().setShowCoverage(true);
    QApplication::processEvents();
    panel = QRect(inspector->mapTo(&shell.window(), QPoint(0, 0)), inspector->size());
    EXPECT_EQ(shell.window().childAt(panel.center()), sheet->scrim());
}

// The whole window goes dim behind a sheet, its menu bar and toolbar too, so that
// nothing seems to be offered beside the sheet.
TEST_F(SheetsTest, TheDimmingCoversTheMenuBarAndTheToolbar) {
    MainWindow& window = shell.window();
    // A first start presents onboarding: the window is seen without a sheet first.
    model().setShowOnboarding(false);
    settleDeletions();
    QApplication::processEvents();
    // Taken without a sheet as the reference: the colours of the bars depend on the style, so
    // dimming can only be judged by comparison.
    QImage before = window.grab().toImage();
    model().setShowOnboarding(true);
    QPointer<SheetDialog> sheet = content().onboardingSheet();
    ASSERT_TRUE(sheet);
    QPointer<QWidget> scrim = sheet->scrim();
    ASSERT_TRUE(scrim);
    // A page shown under the sheet brings new toolbar items; they stay under the dimming.
    model().setPage(Page::drives);
    QApplication::processEvents();
    QImage dimmed = window.grab().toImage();

    for (QWidget* bar : {static_cast<QWidget*>(window.menuBar()), static_cast<QWidget*>(window.toolbar())}) {
        SCOPED_TRACE(bar->metaObject()->className());
        ASSERT_TRUE(bar->isVisible());
        // The bar's far end, where none of its items lie.
        QPoint end = bar->mapTo(&window, QPoint(bar->width() - 3, bar->height() / 2));
        EXPECT_EQ(window.childAt(end), scrim.data());
        // Lightness runs from 0 to 255, and the bar must lose more than 20 of it: one at 240 has
        // to come out below 220. The margin keeps a slight change of shade from passing as
        // dimming.
        QColor under = before.pixelColor(end);
        QColor shown = dimmed.pixelColor(end);
        EXPECT_LT(shown.lightness(), under.lightness() - 20) << "dimmed like the page";
    }
}

TEST(Sheets, ASheetWithoutContentIsNotPresented) {
    test::ShellFixture shell;
    // No builders are given, so raising the onboarding flag finds nothing to show. The window must
    // then stay free of an empty sheet, which would block it.
    shell.make();
    shell.app->showMainWindow();
    shell.model->setShowOnboarding(true);
    EXPECT_EQ(shell.window().content().onboardingSheet(), nullptr);
}

} // namespace
} // namespace brevanto
