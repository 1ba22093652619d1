// The explorer's state: its first values, what counts as a search, the results line,
// the selection as nodes, view modes, and how the table sort, the child order and the
// size metric stay in step.

#include "ExplorerFixture.h"

#include <QLocale>
#include <QSignalSpy>
#include <cmath>
#include <cstdio>

namespace brevanto::test {
namespace {

using Mode = ExplorerModel::Mode;

// These values hold before a scan is opened. The results line already reads as a count of zero
// although nothing is being searched, and the order and the table's sort agree on allocated size,
// descending.
TEST_F(ExplorerFixture, AFreshModelListsEverythingLargestFirstAndSearchesNothing) {
    EXPECT_EQ(model->mode(), Mode::list);
    EXPECT_TRUE(model->showsInspector());
    EXPECT_TRUE(model->includeHidden());
    EXPECT_EQ(model->findFilter(), FindFilter());
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_EQ(model->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortAllocated, false}}));
    EXPECT_EQ(model->order(), ChildOrder::largestFirst());
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(model->resultsSummary(), QStringLiteral("0 results"));
    EXPECT_FALSE(model->scanID());
    EXPECT_FALSE(model->canGoBack());
}

TEST_F(ExplorerFixture, OnlyTextBeyondHorizontalBlanksOrACriterionIsASearch) {
    struct Case {
        QString text;
        bool searching;
    };
    // Spaces, tabs, the no-break space and the ideographic space count as blank. Line breaks and
    // U+2028 do not, so a text made only of them is a search.
    const Case cases[] = {
        {QStringLiteral("   "), false},   {QStringLiteral("\t \u00A0\u3000"), false},
        {QStringLiteral(" a "), true},    {QStringLiteral("\n\n"), true},
        {QStringLiteral("\u2028"), true}, {QString(), false},
    };
    for (const Case& c : cases) {
        model->setSearchText(c.text);
        EXPECT_EQ(model->isSearching(), c.searching) << c.text.toStdString();
    }
    // The text is emptied so that the folder criterion alone has to make this a search.
    model->setSearchText(QString());
    FindFilter folderOnly;
    folderOnly.folderID = 2;
    model->setFindFilter(folderOnly);
    EXPECT_TRUE(model->isSearching());
}

TEST_F(ExplorerFixture, TheResultsLineSaysSearchingUntilTheSearchEndsThenCountsWithGrouping) {
    // The grouping comma comes from the default locale, which is global to the process; the last
    // line of the test sets it back to C for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    openScan();
    model->setSearchText(QStringLiteral("deep"));
    // The line changes as soon as the text is set, before the delay on the fake clock has passed
    // and before the index has answered.
    EXPECT_EQ(model->resultsSummary(), QStringLiteral("Searching\u2026"));
    clock->advance(0.2);
    settle();
    EXPECT_FALSE(model->isLoading());
    ASSERT_TRUE(model->searchDuration());
    EXPECT_EQ(model->resultsSummary(), QStringLiteral("1 result"));

    // IDs 100 to 1333 make 1,234 matches, more than one page. The line must report all of them
    // while only 1,000 rows are loaded.
    for (int64_t id = 100; id < 100 + 1234; ++id)
        index->nodes.push_back(makeNode(1, id, 1, "many" + std::to_string(id), NodeKind::file, 1));
    model->setSearchText(QStringLiteral("many"));
    clock->advance(0.2);
    settle();
    EXPECT_EQ(model->resultsSummary(), QStringLiteral("1,234 results"));
    EXPECT_EQ(model->rows().size(), 1000u);
    QLocale::setDefault(QLocale::c());
}

TEST_F(ExplorerFixture, SelectedNodesAreTheKnownOnesLargestFirstByTheMetric) {
    // The two files rank oppositely by the two sizes: five has 5 allocated and 50 logical bytes,
    // nine has 9 and 1. The order of the selected nodes thus shows which metric was used.
    index->nodes = {makeNode(1, 1, std::nullopt, "/r", NodeKind::directory, 20),
                    makeNode(1, 2, 1, "five", NodeKind::file, 5, {}, 50),
                    makeNode(1, 3, 1, "nine", NodeKind::file, 9, {}, 1)};
    openScan();
    // 77 is in no row, so it stays in the selection but yields no node.
    model->setSelection({2, 3, 77});
    EXPECT_EQ(ids(model->selectedNodes()), (std::vector<int64_t>{3, 2}));
    model->setMetric(SizeMetric::logical);
    // Checked without settling: the nodes are put in their new order within the call, not after
    // the reload.
    EXPECT_EQ(ids(model->selectedNodes()), (std::vector<int64_t>{2, 3}));
}

TEST_F(ExplorerFixture, APageOfRowsIsOneChangeAndALargeSelectionIsResolvedOncePerChange) {
    // Each file is as large as its ID, so the first page, largest first, begins with 2599 and the
    // 2,500 files span three pages.
    for (int64_t id = 100; id < 2600; ++id)
        index->nodes.push_back(makeNode(1, id, 2, "f" + std::to_string(id), NodeKind::file, id));
    openScan();
    loadAfter(*model, [&] { model->navigate(2, true, std::nullopt, ExplorerModel::pageSize); });
    ASSERT_EQ(model->rows().size(), 1000u);
    std::set<int64_t> all;
    for (const FileNode& row : model->rows())
        all.insert(row.id);

    // The spies are made after the first page is in, so they count only what the selection and the
    // second page announce.
    QSignalSpy known(model.get(), &ExplorerModel::knownChanged);
    QSignalSpy selected(model.get(), &ExplorerModel::selectedNodesChanged);
    model->setSelection(all);
    // Selecting 1,000 rows is announced once, not once per row.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(model->selectedNodes().size(), 1000u);
    EXPECT_EQ(model->selectedNodes().front().id, 2599) << "largest first";
    loadAfter(*model, [&] { model->loadMore(); });
    EXPECT_EQ(model->rows().size(), 2000u);
    EXPECT_EQ(known.count(), 1) << "one announcement for the page of 1,000";
    EXPECT_EQ(selected.count(), 1) << "the new rows are not selected: the selected nodes stay";
    EXPECT_EQ(model->selectedNodes().size(), 1000u);

    model->setMetric(SizeMetric::logical);
    EXPECT_EQ(selected.count(), 1) << "the same order by either size here";
    model->setSelection({});
    // Clearing brings the count to two, which also shows that neither the new page nor the metric
    // announced anything in between.
    EXPECT_EQ(selected.count(), 2);
    EXPECT_TRUE(model->selectedNodes().empty());
}

TEST_F(ExplorerFixture, ASelectedNodeBeyondTheLoadedPageIsReadFromTheIndex) {
    for (int64_t id = 100; id < 1600; ++id) {
        // Names are padded to four digits so that their order as text equals their order as
        // numbers: f0999 comes before f1000.
        char name[8];
        std::snprintf(name, sizeof name, "f%04d", static_cast<int>(id));
        index->nodes.push_back(makeNode(1, id, 2, name, NodeKind::file, 1'600 - id));
    }
    openScan();
    // As the inspector's "Largest inside" does: the folder, with a child that its first
    // page by name does not hold.
    model->sort(ChildOrder::Key::name(), true);
    settle();
    // Navigates and selects 1500 in one step. Ordered by name, the first 1,000 rows end well
    // before f1500, so the node cannot be taken from them.
    loadAfter(*model, [&] { model->navigate(2, true, 1500, ExplorerModel::pageSize); });
    ASSERT_EQ(model->rows().size(), 1000u);
    EXPECT_EQ(model->selection(), (std::set<int64_t>{1500}));
    // The selection holds the ID at once, but its node arrives later, from a separate read that
    // may end after the page has loaded.
    settleUntil([&] { return !model->selectedNodes().empty(); });
    ASSERT_EQ(model->selectedNodes().size(), 1u);
    EXPECT_EQ(model->selectedNodes().front().name, "f1500");
    // The node is obtained by asking for its ancestors, the same call the next step counts.
    EXPECT_EQ(index->callsOf("ancestors").back().nodeID, 1500);

    // An identifier the scan does not hold stays out, and is asked for once.
    index->resetCalls();
    model->setSelection({1500, 99'999});
    // Selected a second time with one more ID, 99,999 must not be asked for again. 3 and 1500 are
    // known already, so the count stays at one.
    model->setSelection({1500, 99'999, 3});
    settle();
    // Largest first again: 1500 measures 1,600 − 1,500 = 100 bytes and comes after 3.
    EXPECT_EQ(ids(model->selectedNodes()), (std::vector<int64_t>{3, 1500}));
    EXPECT_EQ(index->countOf("ancestors"), 1);
}

// Matching is by the displayed title, letter for letter. Neither another case nor the enumerator's
// name is accepted, and each listed mode must come back from its own title.
TEST_F(ExplorerFixture, ModesAreMadeFromTheirExactTitlesOnly) {
    EXPECT_EQ(modeFromTitle("All Files"), Mode::largestFiles);
    EXPECT_EQ(modeFromTitle("all files"), std::nullopt);
    EXPECT_EQ(modeFromTitle("largestFiles"), std::nullopt);
    for (Mode mode : ExplorerModelInterface::modes)
        EXPECT_EQ(modeFromTitle(ExplorerModelInterface::title(mode)), mode);
    EXPECT_EQ(caption(Mode::ageMap), "When files here were last changed, and big files nobody has touched.");
}

TEST_F(ExplorerFixture, AssigningTheSameModeKeepsTheSelectionAndLoadsNothing) {
    openScan();
    model->setSelection({3});
    index->resetCalls();
    // List is the mode already in force, so assigning it must return before the selection is
    // cleared or children are read.
    model->setMode(Mode::list);
    settle();
    EXPECT_EQ(model->selection(), (std::set<int64_t>{3}));
    EXPECT_EQ(index->countOf("children"), 0);

    model->setMode(Mode::cards);
    // The selection is gone before the reload has run, so no view sees old IDs in the new mode.
    EXPECT_TRUE(model->selection().empty());
    settle();
    EXPECT_EQ(index->countOf("children"), 1);
}

// With no scan open the result is empty without the index being asked, and it is not treated as a
// failure worth a message.
TEST_F(ExplorerFixture, PathOfANodeBeforeAnyScanIsNothingAndNoMessage) {
    auto path = await(model->path(nodeOf(8)));
    EXPECT_FALSE(path);
    EXPECT_FALSE(model->message());
    EXPECT_EQ(index->countOf("path"), 0);
}

// The direction is carried over in each case, also for the unknown key, where only the key is
// replaced.
TEST_F(ExplorerFixture, TableSortsMapOntoTheChildOrderAndAnUnknownKeyOrdersByAllocatedSize) {
    struct Case {
        SortComparator sort;
        ChildOrder order;
    };
    const Case cases[] = {
        {{SortKeyPath::sortName, true}, {ChildOrder::Key::name(), true}},
        {{SortKeyPath::indexedKind, false}, {ChildOrder::Key::kind(), false}},
        {{SortKeyPath::sortLogical, false}, {ChildOrder::Key::size(SizeMetric::logical), false}},
        {{SortKeyPath::sortItems, false}, {ChildOrder::Key::itemCount(), false}},
        {{SortKeyPath::sortModified, true}, {ChildOrder::Key::modified(), true}},
        {{SortKeyPath::other, true}, {ChildOrder::Key::size(SizeMetric::allocated), true}},
    };
    for (const Case& c : cases) {
        model->setTableSortOrder({c.sort});
        EXPECT_EQ(model->order(), c.order) << static_cast<int>(c.sort.keyPath);
    }
}

TEST_F(ExplorerFixture, TheSameOrderAgainNeitherReloadsNorEmptiesTheColumnCache) {
    openScan();
    model->setMode(Mode::columns);
    settle();
    // Without a direction, names sort ascending, which is the order both calls below ask for
    // again.
    model->sort(ChildOrder::Key::name(), std::nullopt);
    settle();
    EXPECT_EQ(model->order(), (ChildOrder{ChildOrder::Key::name(), true}));
    QSignalSpy cache(model.get(), &ExplorerModel::columnCacheChanged);
    index->resetCalls();
    // The same order is given by both routes, the table's sort and the sort call, and neither may
    // cause work. The spy and the reset counters start after settling, so the first load is not
    // counted.
    model->setTableSortOrder({{SortKeyPath::sortName, true}});
    model->sort(ChildOrder::Key::name(), true);
    settle();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(index->countOf("children"), 0);

    model->sort(ChildOrder::Key::name(), false);
    settle();
    EXPECT_GE(cache.count(), 1);
    EXPECT_EQ(index->countOf("children"), 1); // the root's column, the only one
}

// Text-like keys start at the beginning of the alphabet, while sizes, counts and dates start with
// the largest or latest.
TEST_F(ExplorerFixture, KeysSortInTheirOwnDirectionWhenNoneIsChosen) {
    struct Case {
        ChildOrder::Key key;
        bool ascending;
    };
    const Case cases[] = {{ChildOrder::Key::name(), true},
                          {ChildOrder::Key::kind(), true},
                          {ChildOrder::Key::size(SizeMetric::allocated), false},
                          {ChildOrder::Key::itemCount(), false},
                          {ChildOrder::Key::modified(), false}};
    for (const Case& c : cases) {
        model->sort(c.key, std::nullopt);
        EXPECT_EQ(model->order(), (ChildOrder{c.key, c.ascending}));
    }
}

// A change of metric rewrites the order only if it sorts by a size, and then the child order and
// the table's sort change together. Sorting by item count is left untouched in both.
TEST_F(ExplorerFixture, TheMetricCarriesASizeSortOverWithItsDirectionAndLeavesOtherKeysAlone) {
    openScan();
    model->sort(ChildOrder::Key::size(SizeMetric::allocated), true);
    model->setMetric(SizeMetric::logical);
    EXPECT_EQ(model->order(), (ChildOrder{ChildOrder::Key::size(SizeMetric::logical), true}));
    EXPECT_EQ(model->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortLogical, true}}));

    model->sort(ChildOrder::Key::itemCount(), std::nullopt);
    model->setMetric(SizeMetric::allocated);
    EXPECT_EQ(model->order(), (ChildOrder{ChildOrder::Key::itemCount(), false}));
    EXPECT_EQ(model->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortItems, false}}));
}

// Unlike the mode or the order, the metric is not compared with its present value first: setting
// it again does the full work, one read of the root's column.
TEST_F(ExplorerFixture, SettingTheMetricInForceStillEmptiesTheColumnCacheAndReloadsOnce) {
    openScan();
    model->setMode(Mode::columns);
    settle();
    QSignalSpy cache(model.get(), &ExplorerModel::columnCacheChanged);
    index->resetCalls();
    model->setMetric(SizeMetric::allocated);
    settle();
    EXPECT_GE(cache.count(), 1);
    EXPECT_EQ(index->countOf("children"), 1);
}

TEST_F(ExplorerFixture, TogglingHiddenItemsEmptiesTheColumnCacheAndReloadsWithoutThem) {
    openScan();
    EXPECT_FALSE(model->hiddenSummary());
    model->setIncludeHidden(false);
    settle();
    // The hidden item leaves both the rows and the total, and appears only in the summary with its
    // 100 bytes.
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3}));
    ASSERT_TRUE(model->hiddenSummary());
    EXPECT_EQ(model->hiddenSummary()->count, 1);
    EXPECT_EQ(model->hiddenSummary()->measurement.allocatedBytes, 100);
    EXPECT_EQ(model->totalRowCount(), 2);
}

TEST_F(ExplorerFixture, TheSortMenuIsOfferedInListingModesAndWhileSearching) {
    for (Mode mode : ExplorerModelInterface::modes) {
        model->setMode(mode);
        bool listing =
            mode == Mode::list || mode == Mode::columns || mode == Mode::largestFiles || mode == Mode::cards;
        EXPECT_EQ(model->supportsSorting(), listing) << ExplorerModelInterface::title(mode);
        // Any text makes the results sortable whatever the mode is. It is cleared again so that
        // the next mode is judged without a search.
        model->setSearchText(QStringLiteral("x"));
        EXPECT_TRUE(model->supportsSorting());
        model->setSearchText(QString());
    }
}

TEST_F(ExplorerFixture, SharesAreOfTheFolderInListsAndOfTheLargestResultElsewhereAtMostOne) {
    openScan();
    EXPECT_DOUBLE_EQ(model->fraction(nodeOf(2)), 0.6);
    // 5,000 bytes is more than the folder itself holds, as a stale or foreign node might be, and
    // the share is capped at one instead of exceeding it.
    FileNode huge = makeNode(1, 50, 1, "huge", NodeKind::file, 5000);
    EXPECT_DOUBLE_EQ(model->fraction(huge), 1.0);

    model->setSearchText(QStringLiteral("txt"));
    clock->advance(0.2);
    settle();
    EXPECT_EQ(model->largestVisibleSize(), 300); // deep.txt, the larger of the two matches
    EXPECT_DOUBLE_EQ(model->fraction(nodeOf(8)), 1.0);
    // In a search the divisor is the largest match, 300, and no longer the folder's size, so 200
    // bytes fill two thirds of the bar.
    EXPECT_DOUBLE_EQ(model->fraction(nodeOf(6)), 200.0 / 300.0);

    // Cards without a search share by what the last search left.
    model->setSearchText(QString());
    clock->advance(0.2);
    settle();
    model->setMode(Mode::cards);
    settle();
    EXPECT_DOUBLE_EQ(model->fraction(nodeOf(6)), 200.0 / 300.0);

    index->nodes = {makeNode(1, 1, std::nullopt, "/empty", NodeKind::directory, 0),
                    makeNode(1, 2, 1, "zero", NodeKind::file, 0)};
    openScan();
    model->setMode(Mode::list);
    settle();
    // Zero bytes in a folder of zero bytes would be 0 / 0, which is not a number and would fail
    // this comparison; the share has to be a plain zero.
    EXPECT_EQ(model->fraction(nodeOf(2)), 0.0);
}

// Negative infinity puts undated items before every dated one when ascending and after them when
// descending, without a special case in the comparison.
TEST(ExplorerRecords, AMissingModificationTimeSortsAsNegativeInfinity) {
    FileNode node = makeNode(1, 1, std::nullopt, "/r", NodeKind::file, 1);
    EXPECT_TRUE(std::isinf(sortModified(node)) && sortModified(node) < 0);
    node.modificationTime = Date::fromSecondsSince1970(12.5);
    EXPECT_EQ(sortModified(node), 12.5);
}

} // namespace
} // namespace brevanto::test
