// Loading: answers that arrive late or out of order, the search debounce and its
// cancellation, failures, further pages of lists, results and columns, and the column
// cache.

#include "ExplorerFixture.h"

#include <QSignalSpy>

namespace brevanto::test {
namespace {

using Mode = ExplorerModel::Mode;

// Both reloads are parked on their children query and the newer one is answered first. The listing
// with the added file, ids 2, 3, 4 and 20 and a total of 4, has to survive the older answer
// arriving afterwards.
TEST_F(ExplorerFixture, OfTwoReloadsAnsweredOutOfOrderOnlyTheSecondApplies) {
    openScan();
    index->holding = true;
    auto first = model->reload(1000);
    index->nodes.push_back(makeNode(1, 20, 1, "new.bin", NodeKind::file, 50));
    auto second = model->reload(1000);
    ASSERT_EQ(index->heldCount(), 2u);

    index->release(1); // the second reload's children
    settle();
    // The rows alone do not end a reload. It still waits for its count, so the loading flag has to
    // stay up here.
    EXPECT_TRUE(model->isLoading());
    index->releaseAll(); // the second's count, then the first's children
    settle();
    // An answer can make a reload send a further query, which is held in turn. Releasing and
    // settling therefore alternate until nothing is parked, and holding ends only then.
    index->releaseAll();
    settle();
    index->holding = false;
    index->releaseAll();
    await(second);
    await(first);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3, 4, 20}));
    EXPECT_EQ(model->totalRowCount(), 4);
    EXPECT_FALSE(model->isLoading());
}

TEST_F(ExplorerFixture, TheFirstOfTwoReloadsKeepsItsErrorToItself) {
    openScan();
    index->holding = true;
    // The failure is registered just for the first reload's query and taken away before the second
    // one is sent, so one reload is meant to fail and the other to succeed.
    index->failing.emplace("children", IndexQueryError(SQLiteError{10, "disk I/O error"}));
    auto first = model->reload(1000);
    index->failing.clear();
    auto second = model->reload(1000);
    index->holding = false;
    // The second reload's answer goes first, so the first one's error arrives when that reload is
    // already out of date. With entry 1 gone, the first query is still entry 0.
    index->release(1);
    settle();
    index->release(0);
    await(second);
    await(first);
    EXPECT_FALSE(model->message());
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3, 4}));
}

// The texts are set at 0, 0.15 and 0.30 seconds and the clock stops at 0.50. Had typing not
// restarted the 0.2 second wait, a search for an earlier text would have run at 0.20, and the
// count of one would fail.
TEST_F(ExplorerFixture, TypingWithinTheDebounceRunsOneSearchForTheLastText) {
    openScan();
    model->setSearchText(QStringLiteral("d"));
    clock->advance(0.15);
    model->setSearchText(QStringLiteral("de"));
    clock->advance(0.15);
    model->setSearchText(QStringLiteral("deep"));
    // No query has been sent yet. The flag already covers the wait for the debounce, not just the
    // search itself.
    EXPECT_TRUE(model->isLoading());
    clock->advance(0.2);
    settle();
    auto searches = index->callsOf("find");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query, "deep");
    EXPECT_EQ(searches[0].limit, 1000);
    EXPECT_EQ(searches[0].offset, 0);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{8}));
    EXPECT_FALSE(model->hiddenSummary());
}

TEST_F(ExplorerFixture, ASupersededSearchIsCancelledAndShowsNothing) {
    openScan();
    model->setSearchText(QStringLiteral("deep"));
    // Holding keeps the search unanswered, so its cancellation handle can be watched while the
    // text changes under it.
    index->holding = true;
    clock->advance(0.2);
    ASSERT_EQ(index->countOf("find"), 1);
    auto running = index->callsOf("find")[0].cancellation;
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isCancelled());

    model->setSearchText(QStringLiteral("a1"));
    // The handle flips as soon as the text changes. The old search does not run on until the next
    // debounce has passed.
    EXPECT_TRUE(running->isCancelled());
    index->failing.emplace("find", IndexQueryError::cancelled());
    index->holding = false;
    index->releaseAll();
    settle();
    // A cancelled query is an ordinary ending and must not reach the user as a message. The
    // failure is then removed before the clock moves, so that the search for "a1" can answer.
    EXPECT_FALSE(model->message());
    index->failing.clear();
    clock->advance(0.2);
    settle();
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{6}));
}

// Typing raises the loading flag even without a scan. The reload has nothing to ask the index, yet
// it must still lower the flag, or the explorer would look busy for good.
TEST_F(ExplorerFixture, WithNoScanAReloadOnlyClearsTheLoadingFlag) {
    model->setSearchText(QStringLiteral("x"));
    EXPECT_TRUE(model->isLoading());
    await(model->reload(1000));
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(index->calls.empty());
}

TEST_F(ExplorerFixture, WithAnEmptyTrailTheViewsAreEmpty) {
    // Scan 9 has no roots here, so there is no current folder. Each of the modes below has to load
    // without one.
    await(model->open(storage, 9, SizeMetric::allocated));
    for (Mode mode : {Mode::list, Mode::columns, Mode::treemap}) {
        model->setMode(mode);
        settle();
        EXPECT_TRUE(model->rows().empty());
        EXPECT_EQ(model->totalRowCount(), 0);
    }
    EXPECT_TRUE(model->columns().empty());
    EXPECT_FALSE(model->visual());
}

TEST_F(ExplorerFixture, AFailedReloadEmptiesTheRowsAndAFailedPageKeepsThem) {
    for (int64_t id = 100; id < 1100; ++id)
        index->nodes.push_back(makeNode(1, id, 1, "f" + std::to_string(id), NodeKind::file, 1));
    openScan();
    // The root has 1,003 children, the fixture's three and the 1,000 added. One page of 1,000
    // leaves three unread, so the next loadMore really sends a query that can fail.
    ASSERT_EQ(model->rows().size(), 1000u);

    index->failing.emplace("children", IndexQueryError(SQLiteError{10, "disk I/O error"}));
    await(model->loadMore());
    EXPECT_EQ(model->rows().size(), 1000u);
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->startsWith(QStringLiteral("Cannot read more results: ")));
    EXPECT_FALSE(model->isLoading());

    // A reload replaces the listing instead of adding to it, so when it fails no rows are left and
    // the total falls to 0 with them. The message has its own wording as well.
    await(model->reload(1000));
    EXPECT_TRUE(model->rows().empty());
    EXPECT_EQ(model->totalRowCount(), 0);
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->startsWith(QStringLiteral("Could not read the index: ")));
    EXPECT_FALSE(model->isLoading());

    index->failing.clear();
    await(model->reload(1000));
    EXPECT_FALSE(model->message());
}

TEST_F(ExplorerFixture, MoreResultsContinueAfterTheLoadedOnesAndLeaveTheTotal) {
    for (int64_t id = 100; id < 2100; ++id)
        index->nodes.push_back(makeNode(1, id, 2, "hit" + std::to_string(id), NodeKind::file, id));
    openScan();
    model->setSearchText(QStringLiteral("hit"));
    clock->advance(0.2);
    settle();
    EXPECT_EQ(model->totalRowCount(), 2000);
    // Each file is as large as its id, and the ids run from 100 to 2099.
    EXPECT_EQ(model->largestVisibleSize(), 2099);

    index->holding = true;
    auto more = model->loadMore();
    auto again = model->loadMore(); // nothing while the first one runs
    // One call fetched the first page and one came from the first loadMore. The second loadMore
    // added none, otherwise the same page could be appended twice.
    EXPECT_EQ(index->countOf("find"), 2);
    index->holding = false;
    index->releaseAll();
    await(more);
    await(again);
    settle();
    auto pages = index->callsOf("find");
    EXPECT_EQ(pages.back().offset, 1000);
    EXPECT_EQ(pages.back().query, "hit");
    // The page goes on from the last row loaded, not counted again.
    EXPECT_FALSE(pages.front().after.has_value());
    // Index 999 is still the end of the first page, because the new rows were added behind it.
    EXPECT_EQ(pages.back().after, model->rows()[999].id);
    EXPECT_EQ(model->rows().size(), 2000u);
    EXPECT_EQ(model->totalRowCount(), 2000);
    EXPECT_EQ(model->locations().size(), 2000u);
    EXPECT_EQ(model->locations().at(100), QStringLiteral("/data/a"));

    index->resetCalls();
    await(model->loadMore()); // everything is loaded
    EXPECT_EQ(index->countOf("find"), 0);
}

TEST_F(ExplorerFixture, ColumnsAreCachedAcrossNavigationAndRebuiltWhenTheOrderChanges) {
    openScan();
    model->setMode(Mode::columns);
    settle();
    await(model->navigate(5, true, std::nullopt, 1000));
    ASSERT_EQ(model->columns().size(), 3u);
    EXPECT_EQ(ids(model->columns()[1].rows), (std::vector<int64_t>{5, 6, 7}));
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{8}));

    index->resetCalls();
    // Going back to the root and forward again needs the same three columns, so a full cache
    // answers both steps without a children query.
    await(model->goBack());
    await(model->goForward());
    EXPECT_EQ(index->countOf("children"), 0);

    model->sort(ChildOrder::Key::name(), std::nullopt);
    settle();
    // A new order makes every cached column wrong, so each of the three folders on the trail is
    // read again, once.
    EXPECT_EQ(index->countOf("children"), 3);
    EXPECT_EQ(ids(model->columns()[1].rows), (std::vector<int64_t>{7, 6, 5})); // .hid, a1.txt, b
}

TEST_F(ExplorerFixture, AColumnPageAppliesOnlyToTheColumnItWasAskedFor) {
    for (int64_t id = 100; id < 1100; ++id)
        index->nodes.push_back(makeNode(1, id, 1, "f" + std::to_string(id), NodeKind::file, 1));
    openScan();
    model->setMode(Mode::columns);
    settle();
    ASSERT_EQ(model->columns().size(), 1u);
    // This is a copy, so it keeps its 1,000 rows while the model's own column grows to 1,003. That
    // difference is what marks the second request below as out of date.
    BrowserColumn column = model->columns()[0];
    ASSERT_EQ(column.total, 1003);

    await(model->loadNextColumnPage(column));
    EXPECT_EQ(model->columns()[0].rows.size(), 1003u);
    EXPECT_EQ(model->rows().size(), 1003u);

    // Asked for the column as it was: the column has moved on, so the page is dropped.
    await(model->loadNextColumnPage(column));
    EXPECT_EQ(model->columns()[0].rows.size(), 1003u);

    // After leaving the mode, or once the cache was emptied, a page is dropped too.
    index->holding = true;
    model->setIncludeHidden(false);
    settle();
    index->holding = false;
    index->releaseAll();
    settle();
    BrowserColumn rebuilt = model->columns()[0];
    index->holding = true;
    // The page is parked while the mode changes to the list. Its answer then finds the column
    // browser left and must not add rows to the column.
    auto late = model->loadNextColumnPage(rebuilt);
    model->setMode(Mode::list);
    index->holding = false;
    index->releaseAll();
    await(late);
    settle();
    EXPECT_EQ(model->mode(), Mode::list);
    EXPECT_EQ(model->columns()[0].rows.size(), rebuilt.rows.size());
}

TEST_F(ExplorerFixture, AColumnPageFailureSaysSo) {
    for (int64_t id = 100; id < 1100; ++id)
        index->nodes.push_back(makeNode(1, id, 1, "f" + std::to_string(id), NodeKind::file, 1));
    openScan();
    model->setMode(Mode::columns);
    settle();
    index->failing.emplace("children", IndexQueryError(SQLiteError{10, "disk I/O error"}));
    await(model->loadNextColumnPage(model->columns()[0]));
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->startsWith(QStringLiteral("Could not load more items: ")));
    EXPECT_EQ(model->columns()[0].rows.size(), 1000u);
}

TEST_F(ExplorerFixture, TheVisualTreeTakesOneQueryPerLevelWithItsLimits) {
    openScan();
    model->setMode(Mode::sunburst);
    settle();
    auto levels = index->callsOf("largestChildren");
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].limit, 300);
    EXPECT_EQ(levels[0].parentIDs, (std::vector<int64_t>{1}));
    EXPECT_EQ(levels[1].limit, 60);
    // Each level asks for the children of the folders the level before it brought, so one query
    // serves several parents.
    EXPECT_EQ(levels[1].parentIDs, (std::vector<int64_t>{2, 4})); // folders of at least 10 bytes
    EXPECT_EQ(levels[2].limit, 30);
    EXPECT_EQ(levels[2].parentIDs, (std::vector<int64_t>{5}));
    ASSERT_TRUE(model->visual());
    EXPECT_EQ(model->visual()->root.id, 1);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(model->totalRowCount(), 3);

    index->resetCalls();
    model->setMode(Mode::treemap);
    settle();
    // The treemap goes one level less deep than the sunburst. Folder 5 comes with the second
    // query, and its children would take a third.
    EXPECT_EQ(index->countOf("largestChildren"), 2);
    EXPECT_FALSE(model->visual()->childrenByParent.contains(5));
}

TEST_F(ExplorerFixture, AVisualTreeWhoseCountFailsCountsItsRows) {
    openScan();
    index->failing.emplace("childCount", IndexQueryError(SQLiteError{10, "disk I/O error"}));
    model->setMode(Mode::treemap);
    settle();
    // Without a count the total falls back to the three rows loaded, and the failure stays silent
    // because the picture can still be drawn.
    EXPECT_EQ(model->totalRowCount(), 3);
    EXPECT_FALSE(model->message());
}

} // namespace
} // namespace brevanto::test
