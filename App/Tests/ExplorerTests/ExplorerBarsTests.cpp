// The bars around the explorer's content: the criteria bar's tokens and scope, the
// navigation bar's enabling table and path, and the footer's summaries and paging.

#include "Design/Divider.h"
#include "Design/PlainButton.h"
#include "Design/SortMenu.h"
#include "Design/WrappedText.h"
#include "Explorer/Breadcrumbs.h"
#include "Explorer/ExplorerFooter.h"
#include "Explorer/ExplorerNavigationBar.h"
#include "Explorer/RootPicker.h"
#include "Explorer/SearchCriteriaBar.h"
#include "Explorer/SymbolButton.h"
#include "ExplorerViewFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace brevanto::test {
namespace {

using Criterion = SearchCriteriaBar::Criterion;

// Sets a value in each field the bar can show, plus the folder. The folder is the scope and not a
// criterion, so eight fields give seven tokens.
FindFilter everyCriterion() {
    FindFilter filter;
    filter.path = true;
    filter.kind = NodeKind::symlink;
    filter.suffix = "pdf";
    filter.minimum = 1'500'000;
    filter.maximum = 2'000'000'000;
    // Noon UTC keeps the calendar day the same in local zones from UTC-12 to just short of UTC+12,
    // so the expected texts do not depend on the zone of most machines.
    filter.since = Date::fromSecondsSince1970(1704456000); // 5 January 2024, noon UTC
    filter.until = Date::fromSecondsSince1970(1706184000); // 25 January 2024
    filter.folderID = 2;
    return filter;
}

// Opens the scan before each test body, so the bars here are built on a model that already has a
// folder. A test that needs a bar older than its scan uses the base class directly.
class BarsTest : public FakeIndexViews {
protected:
    BarsTest() { openScan(); }
};

TEST_F(BarsTest, SevenCriteriaGiveSevenTokensInOrderAndEachRemovalClearsOneField) {
    FindFilter filter = everyCriterion();
    // The tokens are computed from filter, mode and unit style alone, so their texts and order can
    // be checked before a widget exists.
    auto tokens = SearchCriteriaBar::tokens(filter, Mode::list, ByteUnitStyle::decimal);
    std::vector<QString> texts;
    for (const auto& token : tokens)
        texts.push_back(token.text);
    EXPECT_EQ(texts,
              (std::vector<QString>{QStringLiteral("Full Path"), QStringLiteral("Symbolic Link"),
                                    QStringLiteral("Extension: pdf"), QStringLiteral("\u2265 1.50 MB"),
                                    QStringLiteral("\u2264 2.00 GB"), QStringLiteral("Since Jan 5, 2024"),
                                    QStringLiteral("Before Jan 25, 2024")}));

    // The fake clock is moved on within the same load, so that a search timed by it starts without
    // real waiting.
    loadAfter(*explorer, [&] {
        explorer->setFindFilter(filter);
        clock->advance(0.2);
    });
    SearchCriteriaBar bar(*app);
    // The width is kept small on purpose: seven tokens do not fit one line of 420 pixels, which
    // the comparison of the `y` positions relies on.
    bar.resize(420, 120);
    bar.show();
    settle();
    auto buttons = bar.tokenButtons();
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Remove Full Path"));
    // Narrow, the tokens wrap onto further lines.
    EXPECT_GT(buttons[6]->y(), buttons[0]->y());

    // The same order as the tokens above. The loop removes the front token each time, so the two
    // orders must agree for the right field to be expected.
    const Criterion order[] = {Criterion::path,    Criterion::kind,  Criterion::suffix, Criterion::minimum,
                               Criterion::maximum, Criterion::since, Criterion::until};
    FindFilter expected = filter;
    for (Criterion criterion : order) {
        // `expected` loses one field per round and carries the loss on, so each comparison also
        // shows that the fields not yet removed are untouched.
        expected = SearchCriteriaBar::removing(expected, criterion);
        // The buttons are fetched again in each round, because the list changes with the filter
        // and the front one is a different token every time.
        QTest::mouseClick(bar.tokenButtons().front(), Qt::LeftButton);
        settle();
        EXPECT_EQ(explorer->findFilter(), expected) << static_cast<int>(criterion);
    }
    EXPECT_TRUE(bar.tokenButtons().empty());
    EXPECT_FALSE(bar.tokenRow()->isVisible());
    // The scope keeps the search going: the summary row stays.
    EXPECT_EQ(explorer->findFilter().folderID, 2);
    EXPECT_TRUE(bar.clearButton()->isVisible());
}

TEST_F(BarsTest, ClearSearchEmptiesFilterAndTextAndAllFilesAloneShowsOnlyItsTitle) {
    SearchCriteriaBar bar(*app);
    bar.show();
    loadAfter(*explorer, [&] {
        // Text, extension and folder are all set, so that one click has to clear three different
        // things.
        explorer->setSearchText(QStringLiteral("a"));
        FindFilter filter;
        filter.suffix = "txt";
        filter.folderID = 2;
        explorer->setFindFilter(filter);
        clock->advance(0.2);
    });
    EXPECT_TRUE(bar.searchLabel()->isVisible());
    EXPECT_TRUE(bar.folderSegment()->isChecked());
    // Folder 2 is not the one on screen (the root).
    EXPECT_EQ(bar.folderSegment()->text(), SearchCriteriaBar::selectedFolderText);
    // The folder button only says that a folder is selected; which one, here the folder named `a`,
    // is told by the help text.
    EXPECT_EQ(bar.scopeHelp(), QStringLiteral("a"));
    EXPECT_EQ(bar.summary()->text(), explorer->resultsSummary());
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    // Compared with a default filter, so the folder scope must go too. Removing tokens one by one
    // leaves it in place.
    EXPECT_EQ(explorer->findFilter(), FindFilter{});
    EXPECT_EQ(explorer->searchText(), QString());
    settle();

    explorer->setMode(Mode::largestFiles);
    clock->advance(0.2);
    // Loading has to end first, and the settle after it gives the bar time to follow the model.
    settleUntil([&] { return !explorer->isLoading(); });
    settle();
    EXPECT_TRUE(bar.allFilesLabel()->isVisible());
    EXPECT_EQ(bar.allFilesLabel()->text(), QStringLiteral("All Files"));
    EXPECT_FALSE(bar.searchLabel()->isVisible());
    // The bar has nothing to clear and no scope to offer here, so both controls are hidden and
    // only the title and the summary remain.
    EXPECT_FALSE(bar.clearButton()->isVisible());
    EXPECT_FALSE(bar.entireScanSegment()->isVisible());
    EXPECT_TRUE(bar.summary()->isVisible());
    // A kind chosen before shows no token in All Files, and again after.
    FindFilter kind;
    kind.kind = NodeKind::directory;
    // The kind is left out of the tokens for this mode only. The filter itself is not changed, so
    // the same filter gives its token again in the list.
    EXPECT_TRUE(SearchCriteriaBar::tokens(kind, Mode::largestFiles, ByteUnitStyle::decimal).empty());
    EXPECT_EQ(SearchCriteriaBar::tokens(kind, Mode::list, ByteUnitStyle::decimal).size(), 1u);
}

TEST_F(BarsTest, TheScopeOffersTheFolderOnScreenAndOnlyTheWholeScanWithoutOne) {
    SearchCriteriaBar bar(*app);
    bar.show();
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("a"));
        clock->advance(0.2);
    });
    // Text alone searches the entire scan. The folder button then offers the folder on screen, the
    // root `/data`, as an alternative.
    EXPECT_TRUE(bar.entireScanSegment()->isChecked());
    EXPECT_EQ(bar.folderSegment()->text(), SearchCriteriaBar::currentFolderText);
    EXPECT_EQ(bar.scopeHelp(), QStringLiteral("/data"));
    QTest::mouseClick(bar.folderSegment(), Qt::LeftButton);
    // Clicking the segment writes the id of the root, 1, into the filter; the scope has no other
    // state to keep in step.
    EXPECT_EQ(explorer->findFilter().folderID, 1);

    explorer->clear();
    settle();
    // With the scan cleared there is no folder on screen and none in the filter, so the result is
    // empty and not a stale node.
    EXPECT_FALSE(SearchCriteriaBar::scopeNode(*explorer).has_value());
}

TEST_F(BarsTest, BackForwardAndUpFollowTheHistoryAndTheTrail) {
    ExplorerNavigationBar bar(*app);
    bar.show();
    EXPECT_FALSE(bar.backButton()->isEnabled());
    EXPECT_FALSE(bar.forwardButton()->isEnabled());
    // At the root there is no enclosing folder, and without a history neither arrow has a target.
    EXPECT_FALSE(bar.upButton()->isEnabled());
    EXPECT_EQ(bar.backButton()->toolTip(), QStringLiteral("Back (Alt+Left)"));
    EXPECT_EQ(bar.forwardButton()->toolTip(), QStringLiteral("Forward (Alt+Right)"));
    EXPECT_EQ(bar.upButton()->toolTip(), QStringLiteral("Enclosing folder (Alt+Up)"));

    await(explorer->navigate(2, true, std::nullopt, 1000));
    settle();
    EXPECT_TRUE(bar.backButton()->isEnabled());
    EXPECT_TRUE(bar.upButton()->isEnabled());
    QTest::mouseClick(bar.backButton(), Qt::LeftButton);
    // Going back loads a folder, so the buttons are read only once the trail is down to the root
    // and the loading is over.
    settleUntil([&] { return explorer->trail().size() == 1 && !explorer->isLoading(); });
    EXPECT_TRUE(bar.forwardButton()->isEnabled());
    EXPECT_FALSE(bar.upButton()->isEnabled());
    // Navigating anew after going back discards the forward entry.
    await(explorer->navigate(3, true, std::nullopt, 1000));
    settle();
    EXPECT_FALSE(bar.forwardButton()->isEnabled());
}

TEST_F(BarsTest, ModeSortAndInspectorControlsFollowTheModeAndTheSearch) {
    ExplorerNavigationBar bar(*app);
    bar.show();
    EXPECT_TRUE(bar.modeButton()->isEnabled());
    EXPECT_EQ(bar.modeButton()->text(), QStringLiteral("List"));
    EXPECT_EQ(bar.modeButton()->toolTip(),
              QStringLiteral("Everything in this folder. (Ctrl+Alt+1\u2013Ctrl+Alt+0)"));
    ASSERT_EQ(bar.modeMenu()->actions().size(), 10);
    EXPECT_EQ(bar.modeMenu()->actions()[4]->text(), QStringLiteral("All Files"));

    // For each mode, whether the sort menu and the inspector's toggle are visible.
    struct Case {
        Mode mode;
        bool sort;
        bool toggle;
    };
    // The sort menu shows in the four modes with an order to choose: list, columns, all files and
    // cards. The inspector's toggle is missing in columns only.
    const Case cases[] = {
        {Mode::list, true, true},      {Mode::columns, true, false},     {Mode::treemap, false, true},
        {Mode::sunburst, false, true}, {Mode::largestFiles, true, true}, {Mode::cards, true, true},
        {Mode::bubbles, false, true},  {Mode::mindMap, false, true},     {Mode::topSizes, false, true},
        {Mode::ageMap, false, true},
    };
    for (const Case& c : cases) {
        // The enum's value is used as the position in the menu, so the menu must list the modes in
        // the order of the enum. The mode check below fails if one is moved without the other.
        bar.modeMenu()->actions()[static_cast<int>(c.mode)]->trigger();
        settle();
        EXPECT_EQ(explorer->mode(), c.mode);
        EXPECT_EQ(bar.sortMenu()->isVisible(), c.sort) << static_cast<int>(c.mode);
        EXPECT_EQ(bar.inspectorToggle()->isVisible(), c.toggle) << static_cast<int>(c.mode);
        // The divider follows the toggle; left alone it would separate nothing.
        EXPECT_EQ(bar.inspectorDivider()->isVisible(), c.toggle) << static_cast<int>(c.mode);
    }

    // Searching in Columns: the mode menu is held, the sort menu and the toggle show.
    bar.modeMenu()->actions()[1]->trigger();
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("a"));
        clock->advance(0.2);
    });
    EXPECT_FALSE(bar.modeButton()->isEnabled());
    EXPECT_EQ(bar.modeButton()->toolTip(), QStringLiteral("Clear search to change views"));
    EXPECT_TRUE(bar.sortMenu()->isVisible());
    EXPECT_TRUE(bar.inspectorToggle()->isVisible());

    // The toggle flips the inspector and says what a click does.
    EXPECT_EQ(bar.inspectorToggle()->toolTip(), QStringLiteral("Hide Inspector"));
    QTest::mouseClick(bar.inspectorToggle(), Qt::LeftButton);
    // Read right after the click: flag, tooltip and colour change at once. The tooltip names what
    // the next click does, so it says "Show" while the inspector is hidden.
    EXPECT_FALSE(explorer->showsInspector());
    EXPECT_EQ(bar.inspectorToggle()->toolTip(), QStringLiteral("Show Inspector"));
    EXPECT_EQ(bar.inspectorToggle()->color(), TextColor::secondary());
}

TEST_F(BarsTest, TheSortMenuAppliesEachKeysDirectionAndKeepsTheKeyForADirection) {
    ExplorerNavigationBar bar(*app);
    ASSERT_EQ(ExplorerNavigationBar::sortKeys().size(), 6u);
    std::vector<QString> titles;
    for (const auto& key : ExplorerNavigationBar::sortKeys())
        titles.push_back(ExplorerNavigationBar::sortTitle(key));
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Name"), QStringLiteral("Kind"),
                                            QStringLiteral("Date Modified"), QStringLiteral("Size on Disk"),
                                            QStringLiteral("File Size"), QStringLiteral("Items")}));
    // The test triggers actions directly and does not open the menu, so it rebuilds the menu
    // itself before each choice.
    bar.sortMenu()->rebuildMenu();
    // Finds an action by its visible title and waits for the reload it causes. It returns right
    // after the trigger, since the actions should not be walked further once the order has
    // changed, and a title that is not found counts as a failure.
    auto choose = [&](const QString& title) {
        for (QAction* action : bar.sortMenu()->sortMenu()->actions())
            if (action->text() == title) {
                loadAfter(*explorer, [&] { action->trigger(); });
                return;
            }
        ADD_FAILURE() << title.toStdString();
    };
    choose(QStringLiteral("Date Modified"));
    // The second value means ascending. Choosing a key also sets that key's own direction: dates
    // start with the newest, names with the first letter.
    EXPECT_EQ(explorer->order(), (ChildOrder{ChildOrder::Key::modified(), false}));
    bar.sortMenu()->rebuildMenu();
    choose(QStringLiteral("Name"));
    EXPECT_EQ(explorer->order(), (ChildOrder{ChildOrder::Key::name(), true}));
    bar.sortMenu()->rebuildMenu();
    choose(QStringLiteral("Descending"));
    // A direction changes only the second value; the key stays at the name chosen before.
    EXPECT_EQ(explorer->order(), (ChildOrder{ChildOrder::Key::name(), false}));
}

TEST_F(BarsTest, TheFirstCrumbOfASingleRootFolderScanIsTheFolderAndTheRowScrollsToTheCurrent) {
    // The root in the index is `/data`, while the target is `/home/tester/Projects`. The different
    // names show that the first crumb takes its text from the target.
    app->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    Breadcrumbs crumbs(*app);
    // Ninety pixels hold the first crumb alone but not the longer path below, which forces the row
    // to scroll.
    crumbs.resize(90, 30);
    crumbs.show();
    settle();
    ASSERT_EQ(crumbs.segments().size(), 1u);
    EXPECT_EQ(crumbs.segments()[0]->text(), QStringLiteral("Projects"));
    EXPECT_EQ(crumbs.horizontalScrollBar()->value(), 0);

    await(explorer->navigate(8, true, std::nullopt, 1000)); // /data/a/b/deep.txt's folder is b
    settle();
    ASSERT_EQ(crumbs.segments().size(), explorer->trail().size());
    EXPECT_EQ(crumbs.segments().back()->text(), QString::fromStdString(explorer->trail().back().displayName));
    // Makes the next line meaningful: with a maximum of 0 the row would be at its end without
    // having scrolled.
    EXPECT_GT(crumbs.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(crumbs.horizontalScrollBar()->value(), crumbs.horizontalScrollBar()->maximum());

    // A volume target names the volume; several roots name themselves.
    Volume volume;
    volume.name = "Data Disk";
    EXPECT_EQ(Breadcrumbs::title(0, explorer->trail()[0], explorer->roots(), ScanTarget::volume(volume)),
              QStringLiteral("Data Disk"));
    // With two roots the name of the volume would fit both, so each crumb falls back on its own
    // path, even though a volume is the target.
    std::vector<FileNode> two = {explorer->roots()[0], explorer->roots()[0]};
    EXPECT_EQ(Breadcrumbs::title(0, explorer->trail()[0], two, ScanTarget::volume(volume)),
              QStringLiteral("/data"));
    EXPECT_EQ(Breadcrumbs::title(0, explorer->trail()[0], explorer->roots(), std::nullopt),
              QStringLiteral("/data"));
}

/// Where the last segment of `crumbs` lies in its viewport.
QRect currentSegment(Breadcrumbs& crumbs) {
    // Needs at least one segment, since `back()` on an empty list is undefined. Mapping to the
    // viewport takes the scroll offset into account, so the result can be compared with the
    // visible area directly.
    PlainButton* last = crumbs.segments().back();
    return QRect(last->mapTo(crumbs.viewport(), QPoint(0, 0)), last->size());
}

TEST_F(FakeIndexViews, ThePathShowsItsCurrentFolderAfterEveryChangeOfTrailAndWidth) {
    // Made before a scan is open, as the page is at a launch that names a folder.
    app->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    ExplorerNavigationBar bar(*app);
    bar.resize(650, 40);
    bar.show();
    settle();
    auto* crumbs = bar.findChild<Breadcrumbs*>();
    ASSERT_NE(crumbs, nullptr);
    openScan();
    settle();
    ASSERT_EQ(crumbs->segments().size(), 1u);
    // The height of one segment is the measure for the whole row. It is taken once and compared
    // again after the trail has changed, so a row that grows or collapses is noticed.
    int segmentHeight = crumbs->segments()[0]->sizeHint().height();
    EXPECT_EQ(crumbs->height(), segmentHeight);

    // `isVisible()` stays true for a widget that is merely scrolled out of sight, so the rectangle
    // must also have a height and lie entirely within the viewport.
    auto showsCurrent = [&] {
        QRect segment = currentSegment(*crumbs);
        return crumbs->segments().back()->isVisible() && segment.height() > 0 &&
               crumbs->viewport()->rect().contains(segment);
    };
    await(explorer->navigate(8, true, std::nullopt, 1000));
    settle();
    EXPECT_TRUE(showsCurrent());
    // Two steps up from the folder `b` lead through `a` to the root. Segments are removed each
    // time, and a scroll position meant for the longer path would leave the current folder out of
    // sight.
    for (int step = 0; step < 2; ++step) {
        await(explorer->goUp());
        settle();
        ASSERT_EQ(crumbs->segments().size(), explorer->trail().size());
        EXPECT_EQ(crumbs->height(), segmentHeight);
        EXPECT_TRUE(showsCurrent());
    }
    // A bar too narrow for the whole path keeps the current folder at its trailing edge.
    await(explorer->navigate(8, true, std::nullopt, 1000));
    settle();
    // The bar shrinks twice and then grows from 370 to 390, so the position must be corrected in
    // both directions.
    for (int width : {400, 370, 390}) {
        bar.resize(width, 40);
        settle();
        SCOPED_TRACE(width);
        ASSERT_GT(crumbs->horizontalScrollBar()->maximum(), 0);
        EXPECT_TRUE(showsCurrent());
        // `right()` is the last pixel inside the segment, so flush with the edge means the
        // viewport's width minus 1.
        EXPECT_EQ(currentSegment(*crumbs).right(), crumbs->viewport()->width() - 1);
    }
}

TEST_F(BarsTest, FooterSummariesFollowSelectionFolderSearchAndMetric) {
    // The footer's texts are functions of this plain state, so one object is changed step by step
    // without a widget. Values set earlier stay in force in the later checks.
    ExplorerFooter::State state;
    // The node is 2,000,000 bytes allocated and 3,000,000 logical, so the text shows which metric
    // was used: 2.00 MB or 3.00 MB.
    state.trail = {makeNode(1, 1, std::nullopt, "/data", NodeKind::directory, 2'000'000, {}, 3'000'000)};
    state.totalRowCount = 1;
    EXPECT_EQ(ExplorerFooter::summary(state), QStringLiteral("1 item \u00B7 2.00 MB"));
    state.totalRowCount = 0;
    EXPECT_EQ(ExplorerFooter::summary(state), QStringLiteral("0 items \u00B7 2.00 MB"));
    state.metric = SizeMetric::logical;
    EXPECT_EQ(ExplorerFooter::summary(state), QStringLiteral("0 items \u00B7 3.00 MB"));
    // Under the logical metric still set, 500 and 700 add up to 1,200 bytes, shown as 1.20 KB. The
    // allocated sizes would give 2.00 KB.
    std::vector<FileNode> selected{makeNode(1, 2, 1, "a", NodeKind::file, 1'000, {}, 500),
                                   makeNode(1, 3, 1, "b", NodeKind::file, 1'000, {}, 700)};
    state.selectedNodes = selected;
    EXPECT_EQ(ExplorerFooter::summary(state), QStringLiteral("2 selected \u00B7 1.20 KB"));
    // A selection is summed up during a search as well; only without one does the search leave the
    // summary empty.
    state.searching = true;
    EXPECT_EQ(ExplorerFooter::summary(state), QStringLiteral("2 selected \u00B7 1.20 KB"));
    state.selectedNodes = {};
    EXPECT_EQ(ExplorerFooter::summary(state), QString());
    state.searching = false;
    state.mode = Mode::largestFiles;
    EXPECT_EQ(ExplorerFooter::summary(state), QString());

    state.mode = Mode::list;
    // The noun follows the count, one item or two items, while the size in brackets stays the
    // same.
    for (auto [count, text] : {std::pair<int64_t, const char*>{0, ""},
                               {1, "1 hidden item not shown (300 bytes)"},
                               {2, "2 hidden items not shown (300 bytes)"}}) {
        state.hiddenSummary = ExplorerModel::HiddenSummary{count, StorageMeasurement{300, 400, 0, 0}};
        EXPECT_EQ(ExplorerFooter::hiddenLine(state), QString::fromLatin1(text));
    }
    // The state still holds two hidden items, so it is the search alone that suppresses the line.
    state.searching = true;
    EXPECT_EQ(ExplorerFooter::hiddenLine(state), QString());

    // Paging shows in List, All Files and searches only.
    state.totalRowCount = 2'500;
    state.loadedRows = 1'000;
    // Goes through every mode with 1,500 rows left to load, once without and once with a search,
    // so a mode added later is checked as well.
    for (Mode mode : ExplorerModel::modes) {
        state.mode = mode;
        state.searching = false;
        EXPECT_EQ(ExplorerFooter::showsPaging(state), mode == Mode::list || mode == Mode::largestFiles);
        state.searching = true;
        EXPECT_TRUE(ExplorerFooter::showsPaging(state));
    }
    // The loop left `searching` on, which allows paging in any mode. That it is gone now is due
    // only to all 2,500 rows being loaded.
    state.loadedRows = 2'500;
    EXPECT_FALSE(ExplorerFooter::showsPaging(state));
}

TEST_F(BarsTest, TheHiddenItemsCheckboxAndTheMenuShareOneFlag) {
    ExplorerFooter footer(*app);
    footer.show();
    EXPECT_TRUE(footer.hiddenToggle()->isChecked());
    EXPECT_EQ(footer.hiddenToggle()->toolTip(),
              QStringLiteral("Show items whose names start with a dot or that are marked hidden (Ctrl+H)"));
    // The flag is changed from the checkbox here and from the model further down. Both ways must
    // end in the same state, with the checkbox following a change it did not make.
    loadAfter(*explorer, [&] { footer.hiddenToggle()->click(); });
    EXPECT_FALSE(explorer->includeHidden());
    EXPECT_EQ(footer.hiddenText()->text(), QStringLiteral("1 hidden item not shown (100 bytes)"));
    EXPECT_TRUE(footer.hiddenText()->isVisible());
    loadAfter(*explorer, [&] { explorer->setIncludeHidden(true); });
    EXPECT_TRUE(footer.hiddenToggle()->isChecked());
    EXPECT_FALSE(footer.hiddenText()->isVisible());
}

TEST_F(BarsTest, TheScannedPartsMenuShowsOnlyForSeveralRoots) {
    ExplorerNavigationBar bar(*app);
    bar.show();
    settle();
    RootPicker& picker = *bar.rootPicker();
    EXPECT_FALSE(picker.isVisible());
    // The second root is added to the index and the scan opened again, because the picker follows
    // the roots the explorer holds and not the index itself.
    index->nodes.push_back(
        makeNode(1, 50, std::nullopt, "/System/Volumes/Data", NodeKind::directory, 2'000'000));
    await(explorer->open(storage, 1, app->metric()));
    settle();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.toolTip(),
              QStringLiteral("This disk was scanned as 2 non-overlapping parts: \u201C/data\u201D and "
                             "\u201C/System/Volumes/Data\u201D."));
    // Both wordings can be called on any platform, so each is tested wherever the tests run.
    EXPECT_TRUE(RootPicker::darwinHelp(2).startsWith(
        QStringLiteral("This disk was scanned as 2 non-overlapping parts: "
                       "\u201C/\u201D and the Data volume")));
    // Three entries check the joining of the list: a comma after the first, "and" before the last.
    // The repeated root shows that the names are listed as given, without merging equal ones.
    std::vector<FileNode> three = {index->nodes[0], index->nodes.back(), index->nodes[0]};
    EXPECT_EQ(RootPicker::linuxHelp(three),
              QStringLiteral("This disk was scanned as 3 non-overlapping parts: \u201C/data\u201D, "
                             "\u201C/System/Volumes/Data\u201D and \u201C/data\u201D."));
    ASSERT_EQ(picker.rootMenu()->actions().size(), 2);
    EXPECT_EQ(picker.rootMenu()->actions()[1]->text(), QStringLiteral("/System/Volumes/Data \u2014 2.00 MB"));
    // The menu's entries follow the order of the roots, so entry 1 is the root with id 50, and
    // choosing it makes that root the current folder.
    loadAfter(*explorer, [&] { picker.rootMenu()->actions()[1]->trigger(); });
    EXPECT_EQ(explorer->trail().back().id, 50);
}

} // namespace
} // namespace brevanto::test
