// The Explorer page: its four faces, the scan status bar's notices and figures, the
// toolbar group, and the explorer view's content by mode, inspector rule, message,
// action bar and preview.

#include "Design/Banner.h"
#include "Design/EmptyState.h"
#include "Design/Metric.h"
#include "Design/PageTitle.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Explorer/ColumnBrowserView.h"
#include "Explorer/ExplorerNavigationBar.h"
#include "Explorer/ExplorerPage.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/FilePreview.h"
#include "Explorer/ItemInspector.h"
#include "Explorer/NodeTable.h"
#include "Explorer/ScanStatusBar.h"
#include "Explorer/SearchCriteriaBar.h"
#include "ExplorerViewFixture.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevanto::test {
namespace {

// Builds a scan whose four totals all differ, so a status bar that swapped two figures would fail
// the tests. Both dates are fixed: the start is noon UTC on January 5, 2024, which keeps that date
// in zones from UTC-12 to just short of UTC+12. The end lies 62.5 seconds later, which the bar
// prints as "1 min, 2.5 sec".
ScanSession completedScan(int64_t gaps = 0) {
    ScanSession session;
    session.id = 1;
    session.state = ScanState::completed;
    session.gapCount = gaps;
    session.totals.allocatedBytes = 1'500'000'000;
    session.totals.logicalBytes = 2'000'000;
    session.totals.files = 12'345;
    session.totals.directories = 678;
    session.startedAt = Date::fromSecondsSince1970(1704456000);
    session.finishedAt = Date::fromSecondsSince1970(1704456062.5);
    return session;
}

class PageTest : public FakeIndexViews {
protected:
    // Makes a page whose coverage services read and write the fixture's own flag. The lambdas
    // capture the fixture, so the page must not outlive it; holding it in a local of the test body
    // ensures that. The page is shown and settled before it is returned, so visibility and layout
    // can be checked at once.
    std::unique_ptr<ExplorerPage> makePage() {
        ExplorerPage::Services services;
        services.showCoverage = {[this] { return coverage; }, [this](bool shown) { coverage = shown; }};
        auto page = std::make_unique<ExplorerPage>(*app, std::move(services));
        page->resize(1000, 640);
        page->show();
        settle();
        return page;
    }

    /// A folder target with its scan shown.
    void showScan(ScanSession session = completedScan()) {
        // Sets the target, then the session, then opens the scan in the explorer model, so page
        // and model speak of the same folder. The target's last path part, "data", is what the
        // title tests expect.
        app->setSelection(ScanTarget::folder(RawPath("/data")));
        app->setSession(session);
        openScan();
    }

    // Gives a null string when the face holds no empty state, so a comparison with an expected
    // title fails with a readable message instead of a crash. The page must have a face widget, as
    // that pointer is used unchecked.
    QString emptyTitle(ExplorerPage& page) {
        auto* empty = page.faceWidget()->findChild<EmptyState*>();
        return empty ? empty->titleText()->text() : QString();
    }

    // Stands for the window's coverage choice: the page and the bar ask for it and set it through
    // their services, and tests look here to see what a click did.
    bool coverage = false;
};

// Takes one page through its faces in order, each step building on the state left by the one
// before. The page is made before a target is set, which is what lets the first face be seen.
TEST_F(PageTest, TheFacesFollowTargetActivityAndSession) {
    auto page = makePage();
    EXPECT_EQ(page->face(), ExplorerPage::Face::noTarget);
    EXPECT_EQ(page->pageTitle(), QStringLiteral("Explore"));
    EXPECT_EQ(page->pageSubtitle(), QString());
    EXPECT_EQ(emptyTitle(*page), QStringLiteral("Choose a volume or folder"));

    // Created after the page, so titles sent while the page was being built are not counted, and
    // one change of target must give exactly one signal.
    QSignalSpy titles(page.get(), &ExplorerPage::titleChanged);
    app->setSelection(ScanTarget::folder(RawPath("/")));
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(page->face(), ExplorerPage::Face::notScanned);
    // The root has no last path part to show, so title and subtitle are both "/"; the folder
    // "/srv/media" further down tells the two apart, as "media" and the full path.
    EXPECT_EQ(page->pageTitle(), QStringLiteral("/"));
    EXPECT_EQ(page->pageSubtitle(), QStringLiteral("/"));
    EXPECT_EQ(emptyTitle(*page), QStringLiteral("Not scanned yet"));
    // Null unless the face holds an empty state; the title check above has already shown that it
    // does.
    auto* empty = page->faceWidget()->findChild<EmptyState*>();
    EXPECT_EQ(
        empty->messageText()->text(),
        QStringLiteral("Scan / to see what uses space. File contents are never read and nothing leaves this "
                       "computer."));
    // Without an open index there is nothing to scan into.
    ASSERT_NE(page->scanButton(), nullptr);
    EXPECT_FALSE(page->scanButton()->isEnabled());
    // What the window shows the page as.
    EXPECT_EQ(page->windowTitle(), QStringLiteral("/"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/"));

    // Another target without a scan: the face names it, not the one before.
    app->setSelection(ScanTarget::folder(RawPath("/srv/media")));
    EXPECT_EQ(page->face(), ExplorerPage::Face::notScanned);
    // Looked up again rather than reused, because a change of target may rebuild the face and
    // leave the earlier pointer dangling.
    empty = page->faceWidget()->findChild<EmptyState*>();
    EXPECT_EQ(
        empty->messageText()->text(),
        QStringLiteral("Scan media to see what uses space. File contents are never read and nothing leaves "
                       "this computer."));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("media"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/srv/media"));
    app->setSelection(ScanTarget::folder(RawPath("/")));

    // Activity outranks the missing session: no scan has been set yet, and still the live face
    // shows while the application model is scanning.
    app->setActivity(AppModel::Activity::scanning);
    EXPECT_EQ(page->face(), ExplorerPage::Face::liveScan);
    app->setActivity(AppModel::Activity::idle);
    showScan();
    EXPECT_EQ(page->face(), ExplorerPage::Face::explorer);
    ASSERT_NE(page->statusBar(), nullptr);
    ASSERT_NE(page->explorerView(), nullptr);
    // A QPointer turns null when its object is destroyed, which is how the test can tell a rebuilt
    // view from a reused one. A plain pointer would dangle, and a new view could even get the same
    // address.
    QPointer<ExplorerView> first = page->explorerView();

    // A scan that starts and ends makes the explorer view anew.
    app->setActivity(AppModel::Activity::scanning);
    app->setActivity(AppModel::Activity::idle);
    // An object given to deleteLater goes when its DeferredDelete event is delivered. Sending
    // these events here, for all receivers, makes the old view's end certain before the check
    // instead of leaving it to a later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(page->explorerView(), nullptr);
}

// Follows the title through the fake scan's tree, where node 1 is the root "/data", node 2 is "a"
// and node 5 is "b" inside it. The title comes from the folder the explorer model is in, except at
// the root and on other faces, where the target gives it.
TEST_F(PageTest, TheWindowTitleNamesTheFolderTheExplorerShows) {
    auto page = makePage();
    showScan();
    ASSERT_EQ(page->face(), ExplorerPage::Face::explorer);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("data"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/data"));

    QSignalSpy titles(page.get(), &ExplorerPage::titleChanged);
    await(explorer->navigate(5, true, std::nullopt, ExplorerModel::pageSize));
    settle();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("b"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/data/a/b"));
    // A lower bound, since one navigation may change the title in more than one step; what counts
    // is that the window hears of it.
    EXPECT_GE(titles.count(), 1);

    await(explorer->goUp());
    settle();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("a"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/data/a"));
    // Going up is itself a step in the history, so going back undoes it: from "b" up to "a", then
    // back to "b".
    await(explorer->goBack());
    settle();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("b"));

    // Back at the root, the target names the page again; so it does on another face.
    await(explorer->navigate(1, true, std::nullopt, ExplorerModel::pageSize));
    settle();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("data"));
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("/data"));
    await(explorer->navigate(2, true, std::nullopt, ExplorerModel::pageSize));
    settle();
    // Scanning swaps the explorer face for the live one, so the title falls back to the target
    // although the model still stands in "a". No settling is needed here: the title is read right
    // after the change.
    app->setActivity(AppModel::Activity::scanning);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("data"));
    app->setActivity(AppModel::Activity::idle);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("a")) << "the explorer still shows a";
}

// Choose Folder on a folder that a stored scan of its parent measured: the face says what
// that scan holds of it and offers to show it there, with a scan of its own beside.
TEST_F(PageTest, AFolderInsideAStoredScanSaysWhatThatScanHoldsOfIt) {
    // With this index the application model answers from the canned replies set below, so the
    // page's search for a stored scan of a parent folder can be steered call by call.
    app->setIndex(storage);
    TempTree tree;
    RawPath ana(tree.makeDirectory("ana"));
    RawPath inside(tree.makeDirectory("ana/lib"));
    ScanSession home = completedScan();
    home.id = 3;
    // The scan's root is "ana", the parent of the folder chosen later; that relation is what makes
    // it an earlier scan that holds "lib".
    home.roots = {ScanRoot{ana}};
    // The first three numbers are the scan, the node and its parent: node 40 of scan 3, under root
    // 1. The scan number must match the session's id. The size, 50,300,000 bytes, appears in the
    // message as "50.3 MB" and the file count below as "12 files".
    FileNode lib = makeNode(3, 40, 1, "lib", NodeKind::directory, 50'300'000);
    lib.measurement.fileCount = 12;
    // The replies go in before the folder is chosen, because choosing it starts the lookup that
    // reads them.
    storage->scansCall.answer = std::vector<ScanSession>{home};
    storage->nodeCall.answer = std::optional<FileNode>(lib);
    auto page = makePage();

    app->setSelection(ScanTarget::folder(inside));
    // The lookup ends some time after the selection, so the test waits for its visible result, the
    // button, rather than for a fixed number of event loop turns.
    settleUntil([&] { return page->showHeldButton() != nullptr; });
    ASSERT_EQ(page->face(), ExplorerPage::Face::notScanned);
    ASSERT_NE(page->showHeldButton(), nullptr);
    EXPECT_EQ(emptyTitle(*page), QStringLiteral("Measured in an earlier scan"));
    auto* empty = page->faceWidget()->findChild<EmptyState*>();
    EXPECT_EQ(empty->messageText()->text(),
              QStringLiteral("The scan of ana from Jan 5, 2024 holds lib: 50.3 MB in 12 files. Scan lib to "
                             "measure it on its own."));
    ASSERT_NE(page->scanButton(), nullptr);
    // Both buttons share a parent, so the new scan is offered beside the stored one and not in its
    // place.
    EXPECT_EQ(page->scanButton()->parentWidget(), page->showHeldButton()->parentWidget());

    // "Show in That Scan" asks the application model to show it; the stored scan of
    // the folder "ana" becomes the target, its stored scan the one on screen.
    storage->latestScanCall.answer = std::optional<ScanSession>(home);
    storage->scanCall.answer = std::optional<ScanSession>(home);
    QTest::mouseClick(page->showHeldButton(), Qt::LeftButton);
    settleUntil([&] { return app->session() && app->session()->id == 3; });
    // The target moves up from "lib" to "ana", because the stored scan belongs to its root folder
    // and not to the folder that was chosen.
    EXPECT_EQ(app->selection(), ScanTarget::folder(ana));
    EXPECT_EQ(page->face(), ExplorerPage::Face::explorer);

    // A folder no stored scan holds is simply not scanned yet.
    storage->scansCall.answer = std::vector<ScanSession>{};
    // The session on screen is cleared before the target changes, so the face depends on the new
    // folder and on the stored scans alone, and that list is now empty.
    app->setSession(std::nullopt);
    app->setSelection(ScanTarget::folder(RawPath("/srv/media")));
    settle();
    EXPECT_EQ(emptyTitle(*page), QStringLiteral("Not scanned yet"));
    EXPECT_EQ(page->showHeldButton(), nullptr);
}

// Needs no fixture, since title and subtitle are static and work from the target and the trail
// they are given.
TEST(ExplorerPageTitle, AFolderBelowTheRootIsNamedWithItsPath) {
    std::optional<ScanTarget> volume = ScanTarget::folder(RawPath("/"));
    // The trail runs from the root down, each node naming the one before it as its parent. Its
    // names join to "/home/lib"; the root already is a slash, so a plain join with separators
    // would give "//home/lib".
    std::vector<FileNode> trail{makeNode(1, 1, std::nullopt, "/", NodeKind::directory, 10),
                                makeNode(1, 2, 1, "home", NodeKind::directory, 5),
                                makeNode(1, 3, 2, "lib", NodeKind::directory, 1)};
    EXPECT_EQ(ExplorerPage::title(volume, trail), QStringLiteral("lib"));
    EXPECT_EQ(ExplorerPage::subtitle(volume, trail), QStringLiteral("/home/lib"));
    // With the root alone left, the trail adds nothing to the target, which names the page itself.
    trail.resize(1);
    EXPECT_EQ(ExplorerPage::title(volume, trail), QStringLiteral("/"));
    EXPECT_EQ(ExplorerPage::subtitle(volume, trail), QStringLiteral("/"));
    EXPECT_EQ(ExplorerPage::title(std::nullopt, {}), QStringLiteral("Explore"));
}

// Checks the notice rule first as a table, without a widget, then the bar that shows such a notice
// together with the scan's figures.
TEST_F(PageTest, TheStatusBarSaysWhatTheScanIs) {
    using Kind = ScanStatusBar::Notice::Kind;
    // One row of the rule: a scan's state and its number of gaps, with the notice they must give.
    // An empty notice means the bar has nothing to warn of.
    struct Case {
        ScanState state;
        int64_t gaps;
        std::optional<ScanStatusBar::Notice> notice;
    };
    // Gaps make a notice of their own for completed scans. The cancelled row with 5 gaps and the
    // interrupted row with 3 still expect the state's warning, so the state comes first. The
    // counts 1 and 1234 cover the singular, the plural and the digit grouping.
    const Case cases[] = {
        {ScanState::completed, 0, std::nullopt},
        {ScanState::completed,
         1,
         {{Kind::gaps, QStringLiteral("1 location could not be read, so totals are a lower bound.")}}},
        {ScanState::completed,
         1234,
         {{Kind::gaps, QStringLiteral("1,234 locations could not be read, so totals are a lower bound.")}}},
        {ScanState::cancelled,
         5,
         {{Kind::warning,
           QStringLiteral(
               "This scan was stopped early. Sizes are partial; scan again for complete results.")}}},
        {ScanState::failed,
         0,
         {{Kind::warning, QStringLiteral("This scan failed. Results may be incomplete.")}}},
        {ScanState::interrupted,
         3,
         {{Kind::warning,
           QStringLiteral("This scan did not finish (the app quit while scanning). Sizes are partial.")}}},
        {ScanState::running,
         0,
         {{Kind::warning, QStringLiteral("This scan has not finished. Sizes are partial.")}}},
    };
    // State and gap count are streamed into the message, since a failure in a loop would otherwise
    // not tell which row it came from.
    for (const Case& c : cases)
        EXPECT_EQ(ScanStatusBar::notice(c.state, c.gaps), c.notice)
            << static_cast<int>(c.state) << " " << c.gaps;

    // The 1,234 gaps give this completed scan an informational banner with a "Details" button,
    // which the warning banner of the stopped scan below does not have.
    ScanStatusBar bar(*app, completedScan(1234),
                      {[this] { return coverage; }, [this](bool shown) { coverage = shown; }});
    ASSERT_NE(bar.banner(), nullptr);
    EXPECT_EQ(bar.banner()->kind(), Banner::Kind::info);
    ASSERT_NE(bar.banner()->actionButton(), nullptr);
    EXPECT_EQ(bar.banner()->actionButton()->text(), QStringLiteral("Details"));
    bar.banner()->actionButton()->click();
    EXPECT_TRUE(coverage);
    bar.banner()->actionButton()->click();
    EXPECT_TRUE(coverage); // "Details" only opens
    // Stops the test on a wrong count, because the lines below index the list. The order is size
    // on disk, file size, files, directories; units are decimal, so 1,500,000,000 bytes read as
    // "1.50 GB".
    ASSERT_EQ(bar.metrics().size(), 4u);
    EXPECT_EQ(bar.metrics()[0]->value(), QStringLiteral("1.50 GB"));
    EXPECT_EQ(bar.metrics()[1]->value(), QStringLiteral("2.00 MB"));
    EXPECT_EQ(bar.metrics()[2]->value(), QStringLiteral("12,345"));
    EXPECT_EQ(bar.metrics()[3]->value(), QStringLiteral("678"));
    // Compares the beginning alone, because the text after the date may hold a time of day, which
    // would vary with the time zone of the machine.
    EXPECT_TRUE(bar.scannedLine()->text().startsWith(QStringLiteral("Scanned Jan 5, 2024")));
    ASSERT_NE(bar.tookLine(), nullptr);
    EXPECT_EQ(bar.tookLine()->text(), QStringLiteral("took 1 min, 2.5 sec"));

    ScanSession unfinished = completedScan();
    unfinished.state = ScanState::cancelled;
    // Without an end time there is no duration to work out, so the bar leaves out the "took" line
    // rather than showing a zero.
    unfinished.finishedAt.reset();
    ScanStatusBar stopped(*app, unfinished, {[] { return false; }, [](bool) {}});
    EXPECT_EQ(stopped.banner()->kind(), Banner::Kind::warning);
    EXPECT_EQ(stopped.banner()->actionButton(), nullptr);
    EXPECT_EQ(stopped.tookLine(), nullptr);
}

TEST_F(PageTest, TheToolbarGroupScansSwitchesTheMetricAndFlipsCoverage) {
    auto page = makePage();
    QWidget toolbar;
    // A layout built with a widget as its parent is installed on that widget and owned by it, so
    // nothing needs deleting here. It must be there before the page adds its items.
    new QHBoxLayout(&toolbar);
    page->addToolbarItems(&toolbar);
    EXPECT_EQ(toolbar.layout()->count(), 3);
    EXPECT_EQ(page->metricButton()->text(), QStringLiteral("Size on disk"));
    // Coverage belongs to a scan, and none is shown yet; the same button is enabled once the scan
    // is opened below.
    EXPECT_FALSE(page->coverageButton()->isEnabled());
    ASSERT_EQ(page->metricMenu()->actions().size(), 2);
    // The second entry is the file size. Choosing it must reach the application model, the
    // explorer model, the button's text and the check mark, so that the parts of the window do not
    // show different metrics.
    page->metricMenu()->actions()[1]->trigger();
    EXPECT_EQ(app->metric(), SizeMetric::logical);
    EXPECT_EQ(explorer->metric(), SizeMetric::logical);
    EXPECT_EQ(page->metricButton()->text(), QStringLiteral("File size"));
    EXPECT_TRUE(page->metricMenu()->actions()[1]->isChecked());

    showScan();
    EXPECT_TRUE(page->coverageButton()->isEnabled());
    page->coverageButton()->click();
    EXPECT_TRUE(coverage);
    // This button flips the flag both ways, unlike "Details" in the status bar, which can only set
    // it.
    page->coverageButton()->click();
    EXPECT_FALSE(coverage);

    // The items go with the page.
    page.reset();
    EXPECT_EQ(toolbar.layout()->count(), 0);
}

// Too narrow for the list at its minimum and the inspector beside it: the inspector gives
// way, without the user's choice changing, and comes back with the room.
TEST_F(PageTest, TheInspectorGivesWayBeforeTheListGoesUnderItsMinimum) {
    showScan();
    // In a page, as the window holds it (a window of its own keeps its layout's minimum).
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the layout hands it to the page widget, which deletes it
    // at the end of the test.
    auto* shown = new ExplorerView(*app);
    layout->addWidget(shown);
    ExplorerView& view = *shown;
    page.resize(1000, 600);
    page.show();
    settle();
    ASSERT_TRUE(view.inspectorShown());
    // The content's own minimum is measured rather than written as a number, since it depends on
    // style and fonts, and the widths below are worked out from it.
    const int list = view.content()->minimumSizeHint().width();
    // If the view asked for the inspector's width in its minimum, the layout would never let it
    // become narrow enough for the inspector to give way.
    EXPECT_LE(view.minimumSizeHint().width(), std::max(list, view.navigationBar()->minimumSizeHint().width()))
        << "the inspector's width is not asked for";
    struct Case {
        int width;
        bool shown;
    };
    // The first two rows sit on either side of the limit: list, one pixel between, and panel. With
    // a list minimum of 400 and a panel of 280, say, the inspector shows at 681 and is gone at
    // 680. The last row widens the same view again to prove that the inspector returns.
    const Case cases[] = {{list + 1 + ItemInspector::panelWidth, true},
                          {list + ItemInspector::panelWidth, false},
                          {list, false},
                          {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 600);
        settle();
        // Makes sure the layout really gave the view this width; otherwise the checks below would
        // be about another width than the row says.
        ASSERT_EQ(view.width(), c.width);
        EXPECT_EQ(view.inspectorShown(), c.shown);
        EXPECT_GE(view.content()->width(), list);
        // The model keeps the user's choice throughout, and that is what lets the inspector come
        // back without being asked for again.
        EXPECT_TRUE(explorer->showsInspector());
    }
}

TEST_F(PageTest, TheContentFollowsTheModeAndOneTableServesListAllFilesAndSearches) {
    showScan();
    ExplorerView view(*app);
    view.resize(1000, 600);
    view.show();
    settle();
    ASSERT_EQ(view.contentKind(), ExplorerView::Content::table);
    // Kept to compare with the content after the next mode change. Were the table deleted and
    // rebuilt, this pointer would turn null and the comparison would fail.
    QPointer<QWidget> table = view.content();
    EXPECT_TRUE(view.inspectorShown());
    EXPECT_FALSE(view.criteriaBar()->isVisible());

    loadAfter(*explorer, [&] { explorer->setMode(Mode::largestFiles); });
    settle();
    EXPECT_EQ(view.content(), table.data());
    EXPECT_TRUE(view.criteriaBar()->isVisible());

    loadAfter(*explorer, [&] { explorer->setMode(Mode::columns); });
    settle();
    EXPECT_EQ(view.contentKind(), ExplorerView::Content::columns);
    EXPECT_NE(qobject_cast<ColumnBrowserView*>(view.content()), nullptr);
    EXPECT_EQ(view.content()->objectName(), QStringLiteral("explorer.columns"));
    EXPECT_FALSE(view.inspectorShown());

    // A search in Columns shows the table and the inspector.
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("a"));
        // The search does not start on the keystroke but waits on the model's clock; moving the
        // fake clock on by 0.2 seconds lets it run without a real delay.
        clock->advance(0.2);
    });
    settle();
    EXPECT_EQ(view.contentKind(), ExplorerView::Content::table);
    EXPECT_TRUE(view.inspectorShown());
    EXPECT_TRUE(view.criteriaBar()->isVisible());
    // The search has to be cleared before the modes are tried, because a running search puts the
    // table in place of the mode's own content, as Columns has just shown.
    explorer->setSearchText(QString());
    settle();

    // This view was built without a maker of panes, so each of these modes must fall back to an
    // empty state that carries the mode's title.
    for (Mode mode : {Mode::treemap, Mode::sunburst, Mode::cards, Mode::bubbles, Mode::mindMap,
                      Mode::topSizes, Mode::ageMap}) {
        explorer->setMode(mode);
        settleUntil([&] { return !explorer->isLoading(); });
        settle();
        auto* empty = view.content()->findChild<EmptyState*>();
        ASSERT_NE(empty, nullptr) << static_cast<int>(mode);
        std::string_view title = ExplorerModel::title(mode);
        // A string_view need not end in a zero byte, so its length is passed along with the data.
        EXPECT_EQ(empty->titleText()->text(),
                  QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    }
    // The loop ended on the age map, so this is still the content it left behind.
    EXPECT_EQ(view.content()->objectName(), QStringLiteral("explorer.ageMap"));
    explorer->setMode(Mode::treemap);
    settle();
    EXPECT_EQ(view.content()->objectName(), QStringLiteral("explorer.treemap"));
}

TEST_F(PageTest, TheMessageBannerDismissesAndTheActionBarHoldsBackARoot) {
    showScan();
    ExplorerView view(*app);
    view.resize(1000, 600);
    view.show();
    settle();
    EXPECT_EQ(view.messageBanner(), nullptr);
    EXPECT_FALSE(view.actionBar()->isVisible());

    // A Quick Look of an unreadable item is refused with a message.
    index->nodes[2].flags = NodeFlags::unreadable;
    await(explorer->navigate(1, false, 3, 1000));
    explorer->toggleQuickLook();
    settle();
    ASSERT_NE(view.messageBanner(), nullptr);
    ASSERT_NE(view.messageBanner()->actionButton(), nullptr);
    EXPECT_EQ(view.messageBanner()->actionButton()->text(), QStringLiteral("Dismiss"));
    view.messageBanner()->actionButton()->click();
    settle();
    EXPECT_EQ(view.messageBanner(), nullptr);
    // Dismissing must clear the message in the model too; hiding the banner alone would let the
    // next refresh bring it back.
    EXPECT_FALSE(explorer->message().has_value());

    // Neither node is the root, so the bar is shown and enabled. The button for the review list
    // stays hidden as long as nothing is staged.
    explorer->setSelection({2, 3});
    settle();
    EXPECT_TRUE(view.actionBar()->isVisible());
    EXPECT_TRUE(view.actionBar()->isEnabled());
    EXPECT_FALSE(view.reviewListButton()->isVisible());
    EXPECT_EQ(view.trashButton()->toolTip(),
              QStringLiteral("Review paths, sizes and any blocked items before confirming"));
    view.addButton()->click();
    view.trashButton()->click();
    settle();
    // Each list holds one set, so each button made exactly one call and passed on the whole
    // selection, and adding did not clear the selection that the trash button then used.
    EXPECT_EQ(staged, (std::vector<std::set<int64_t>>{{2, 3}}));
    EXPECT_EQ(reviewed, (std::vector<std::set<int64_t>>{{2, 3}}));

    // The count comes from the cleanup page and not from this view's selection: 4 staged items
    // show as "Review List (4)" although 2 are selected.
    fixture.pages->smartCleanup->setStaged(4);
    EXPECT_TRUE(view.reviewListButton()->isVisible());
    EXPECT_EQ(view.reviewListButton()->text(), QStringLiteral("Review List (4)"));
    view.reviewListButton()->click();
    EXPECT_EQ(app->page(), Page::cleanup);

    // While a cleanup plan is being made the bar is shut, so that no second one can be started
    // from here; it opens again when planning ends, with the selection untouched.
    cleanup->setPlanning(true);
    EXPECT_FALSE(view.actionBar()->isEnabled());
    cleanup->setPlanning(false);
    EXPECT_TRUE(view.actionBar()->isEnabled());
    // Node 1 is the scan's root. One root in the selection disables the whole bar, even though
    // node 2 alone would be accepted, and in Qt the buttons inside a disabled parent report
    // themselves disabled too.
    explorer->setSelection({1, 2});
    settle();
    EXPECT_FALSE(view.actionBar()->isEnabled());
    EXPECT_FALSE(view.addButton()->isEnabled());
    EXPECT_FALSE(view.reviewListButton()->isEnabled());
    EXPECT_FALSE(view.trashButton()->isEnabled());
}

} // namespace
} // namespace brevanto::test
