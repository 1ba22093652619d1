// The explorer page over a real index in a temporary folder: paging a folder of 2,500
// children from the footer, the date criteria at local midnight against stored
// modification times, and pictures of the whole page (searching with an extension and a
// size bound in a large folder, light and dark), its other faces and the filter form.

#include "Design/EmptyState.h"
#include "Design/PlainButton.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFooter.h"
#include "Explorer/ExplorerNavigationBar.h"
#include "Explorer/ExplorerPage.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/FindControls.h"
#include "Explorer/SearchCriteriaBar.h"
#include "Explorer/SizeCriterion.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualizationPanes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace brevanto::test {
namespace {

// Sets up the page as the app would have it: showScanOf stores a tree and announces it as the
// app's session, and makePage builds a page on that same app. The tests mostly drive the explorer
// model and then read the widgets.
class PageRealIndex : public RealIndexViews {
protected:
    // The page is shown and settled before it is returned, because the tests ask widgets whether
    // they are visible, and a widget in a window not yet shown says no. With no pane maker given,
    // the picture modes have nothing to draw with.
    std::unique_ptr<ExplorerPage> makePage(QSize size = {1180, 720},
                                           ExplorerView::PaneMaker makePane = nullptr) {
        ExplorerPage::Services services;
        services.showCoverage = {[] { return false; }, [](bool) {}};
        services.makePane = std::move(makePane);
        auto page = std::make_unique<ExplorerPage>(*app, std::move(services));
        page->resize(size);
        page->show();
        settle();
        return page;
    }

    void showScanOf(ScanTree& scan, const std::string& root) {
        // The scan is opened before the session is filled in, since the session takes its id from
        // scanID.
        openScan(scan, root);
        app->setSelection(ScanTarget::folder(RawPath(root)));
        ScanSession session;
        session.id = scanID;
        session.state = ScanState::completed;
        session.startedAt = Date::fromSecondsSince1970(1704456000);
        session.finishedAt = Date::fromSecondsSince1970(1704456000 + 83.4);
        for (const NodeRecord& record : scan.records) {
            // Each comparison adds 1 or 0, so one pass counts files and folders separately.
            session.totals.files += record.kind == NodeKind::file;
            session.totals.directories += record.kind == NodeKind::directory;
        }
        // The totals are read from the first record alone. A tree must therefore add its root
        // first, and it may not be empty.
        session.totals.allocatedBytes = scan.records.front().measurement.allocatedBytes;
        session.totals.logicalBytes = scan.records.front().measurement.logicalBytes;
        app->setSession(session);
        settle();
    }
};

TEST_F(PageRealIndex, PictureModesShowThePanesThePageIsGiven) {
    ListingTree listing;
    showScanOf(listing.scan, "/scan");
    auto given = makePage({1180, 720}, &VisualizationPanes::make);
    loadAfter(*explorer, [&] { explorer->setMode(Mode::treemap); });
    settle();
    auto* treemap = qobject_cast<TreemapPane*>(given->explorerView()->content());
    ASSERT_NE(treemap, nullptr);
    EXPECT_EQ(treemap->accessibleName(), QStringLiteral("Treemap of /scan"));
    // The first page is destroyed before the next is built on the same app. The explorer stays in
    // treemap mode, so the second page meets that mode from the start.
    given.reset();
    // Without a maker the mode says what it would show.
    auto without = makePage();
    settle();
    EXPECT_EQ(qobject_cast<PaintedPane*>(without->explorerView()->content()), nullptr);
    EXPECT_NE(without->explorerView()->content()->findChild<EmptyState*>(), nullptr);
}

TEST_F(PageRealIndex, AFolderOf2500ChildrenPagesFromTheFooter) {
    ListingTree listing;
    showScanOf(listing.scan, "/scan");
    auto page = makePage();
    ExplorerFooter& footer = *page->explorerView()->footer();
    loadAfter(*explorer, [&] { explorer->navigate(listing.many, true, std::nullopt, 1000); });
    settle();
    EXPECT_TRUE(footer.pagingLabel()->isVisible());
    EXPECT_EQ(footer.pagingLabel()->text(), QStringLiteral("Showing the first 1,000 of 2,500"));
    // The summary speaks for the whole folder, not for the 1,000 rows loaded so far.
    EXPECT_EQ(footer.summaryText()->text(), QStringLiteral("2,500 items \u00B7 25.0 KB"));
    ASSERT_TRUE(footer.showMoreButton()->isEnabled());

    footer.showMoreButton()->click();
    // The click raises the flag at once, and the button is disabled with it, so a second click
    // cannot ask for another page while this one is on its way.
    EXPECT_TRUE(explorer->isLoading());
    EXPECT_FALSE(footer.showMoreButton()->isEnabled());
    settleUntil([&] { return !explorer->isLoading(); });
    settle();
    EXPECT_EQ(footer.pagingLabel()->text(), QStringLiteral("Showing the first 2,000 of 2,500"));
    EXPECT_TRUE(footer.showMoreButton()->isEnabled());
    footer.showMoreButton()->click();
    settleUntil([&] { return !explorer->isLoading(); });
    settle();
    // The last page brings the remaining 500 rows. With 2,500 of 2,500 loaded there is nothing
    // more to show, so both the label and the button go.
    EXPECT_FALSE(footer.pagingLabel()->isVisible());
    EXPECT_FALSE(footer.showMoreButton()->isVisible());
}

TEST_F(PageRealIndex, ModifiedSinceTodayMatchesAFileChangedAfterMidnightAndBeforeTodayExcludesIt) {
    // The day starts at local midnight, not at midnight UTC, and the filter must agree with that.
    // The files lie now, one second after midnight and one hour before it.
    double midnight = static_cast<double>(QDate::currentDate().startOfDay().toSecsSinceEpoch());
    double now = Date::now().secondsSince1970;
    ScanTree scan;
    int64_t root = scan.add(std::nullopt, "/dates", NodeKind::directory);
    int64_t fresh = scan.add(root, "fresh.txt", NodeKind::file, 10, {}, now);
    int64_t early = scan.add(root, "early.txt", NodeKind::file, 10, {}, midnight + 1);
    int64_t old = scan.add(root, "yesterday.txt", NodeKind::file, 10, {}, midnight - 3600);
    showScanOf(scan, "/dates");
    FindControls controls(*app);
    controls.setShown(true);
    settle();

    loadAfter(*explorer, [&] {
        controls.popup()->sinceToggle()->click();
        // The criterion waits for the same debounce as typed text, so the clock has to pass 0.2
        // seconds before the query runs.
        clock->advance(0.2);
    });
    EXPECT_EQ(explorer->findFilter().since, Date::fromSecondsSince1970(midnight));
    std::vector<int64_t> since = rowIDs();
    // The order of the rows is not the point here, so the ids are sorted before they are compared.
    std::sort(since.begin(), since.end());
    EXPECT_EQ(since, (std::vector<int64_t>{fresh, early}));

    loadAfter(*explorer, [&] {
        // One toggle goes off and the other on before the clock moves, so a single search sees
        // both changes. The file from one second after midnight must now be missing.
        controls.popup()->sinceToggle()->click();
        controls.popup()->untilToggle()->click();
        clock->advance(0.2);
    });
    std::vector<int64_t> before = rowIDs();
    EXPECT_EQ(before, (std::vector<int64_t>{old}));
}

/// 6,000 logs and notes of many sizes in one folder, beside a few others.
struct LargeFolderTree {
    ScanTree scan;
    int64_t root = 0, logs = 0;
    LargeFolderTree() {
        root = scan.add(std::nullopt, "/srv", NodeKind::directory, 0, {}, 1704456000);
        logs = scan.add(root, "logs", NodeKind::directory, 0, {}, 1704456000);
        int64_t archive = scan.add(logs, "archive", NodeKind::directory, 0, {}, 1704456000);
        for (int i = 0; i < 6000; ++i) {
            char name[32];
            // Every third file is a note, which makes 2,000 notes and 4,000 logs.
            std::snprintf(name, sizeof name, i % 3 ? "service-%04d.log" : "note-%04d.txt", i);
            // Every tenth file goes to the archive folder, 600 in all, so the search also has
            // files one level further down to find.
            int64_t parent = i % 10 == 0 ? archive : logs;
            // The remainder is taken before 1,000 is added, so sizes run from 1,000 to just under
            // 9,001,000 bytes and do not follow the order of the names. For i = 1137 the product
            // 9,003,903 leaves 3,903, which gives 4,903 bytes.
            scan.add(parent, name, NodeKind::file, 1'000 + static_cast<int64_t>(i) * 7'919 % 9'000'000, {},
                     1704456000 + i * 600.0);
        }
        scan.add(root, "media.iso", NodeKind::file, 4'200'000'000, {}, 1704456000);
        scan.add(root, "README", NodeKind::file, 2'000, {}, 1704456000);
    }
};

TEST_F(PageRealIndex, PicturesOfThePageSearchingALargeFolder) {
    LargeFolderTree tree;
    showScanOf(tree.scan, "/srv");
    for (bool dark : {false, true}) {
        // The scope is declared before the page, so the page is destroyed while the scope's
        // settings are still in place. Each pass gets a fresh one.
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        auto page = makePage();
        QWidget toolbar;
        // The layout installs itself on the toolbar, which then owns it, so no pointer is kept.
        new QHBoxLayout(&toolbar);
        page->addToolbarItems(&toolbar);
        loadAfter(*explorer, [&] { explorer->navigate(tree.logs, true, std::nullopt, 1000); });
        loadAfter(*explorer, [&] {
            FindFilter filter;
            filter.suffix = "log";
            // Somewhat under half of the 4,000 logs reach this size. That is still well over one
            // page of 1,000, which keeps the paging label in the picture.
            filter.minimum = 5'000'000;
            filter.folderID = tree.logs;
            explorer->setFindFilter(filter);
            clock->advance(0.2);
        });
        ASSERT_FALSE(explorer->rows().empty());
        explorer->setSelection({explorer->rows()[0].id});
        settle();
        ExplorerView& view = *page->explorerView();
        EXPECT_TRUE(view.criteriaBar()->isVisible());
        // The suffix and the size bound have a token each, while the folder restriction adds none.
        EXPECT_EQ(view.criteriaBar()->tokenButtons().size(), 2u);
        EXPECT_TRUE(view.inspectorShown());
        EXPECT_TRUE(view.footer()->pagingLabel()->isVisible());
        EXPECT_FALSE(explorer->locations().empty());
        Pictures::grab(*page, dark ? "page-search-dark" : "page-search");
        Pictures::grab(toolbar, dark ? "page-toolbar-dark" : "page-toolbar");

        ExplorerNavigationBar& bar = *view.navigationBar();
        bar.findControls()->setShown(true);
        settle();
        Pictures::grab(*bar.findControls()->popup(), dark ? "find-controls-dark" : "find-controls");
        bar.findControls()->setShown(false);

        // Back in the listing of the folder.
        loadAfter(*explorer, [&] {
            // Clearing the filter brings the listing back for the last picture. It also matters
            // for the second pass, which uses the same explorer and must not start with the old
            // filter.
            explorer->setFindFilter(FindFilter{});
            clock->advance(0.2);
        });
        settle();
        Pictures::grab(*page, dark ? "page-list-dark" : "page-list");
    }
}

TEST_F(PageRealIndex, PicturesOfTheOtherFaces) {
    // The page is built before there is a target or a scan, and the same page is then taken
    // through its states. The order of the steps decides what each picture shows.
    auto page = makePage({900, 520});
    Pictures::grab(*page, "page-no-target");
    app->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    settle();
    Pictures::grab(*page, "page-not-scanned");
    ListingTree listing;
    showScanOf(listing.scan, "/scan");
    // The session is copied and handed back with just its state changed, so the totals and times
    // in the picture remain those of the finished scan.
    ScanSession stopped = *app->session();
    stopped.state = ScanState::interrupted;
    app->setSession(stopped);
    // This page was given no pane maker, so the treemap mode shows its empty state here and not a
    // drawn treemap.
    loadAfter(*explorer, [&] { explorer->setMode(ExplorerModel::Mode::treemap); });
    settle();
    Pictures::grab(*page, "page-interrupted-treemap");
}

} // namespace
} // namespace brevanto::test
