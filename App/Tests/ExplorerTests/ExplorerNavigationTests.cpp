// Attaching a scan, entering folders, going up, back and forward, the primary action on
// an item and clicks in the column browser.

#include "ExplorerFixture.h"

namespace brevanto::test {
namespace {

using Mode = ExplorerModel::Mode;

TEST_F(ExplorerFixture, OpenEntersTheFirstRootWithoutHistory) {
    openScan();
    EXPECT_EQ(model->scanID(), 1);
    EXPECT_EQ(ids(model->roots()), (std::vector<int64_t>{1}));
    EXPECT_EQ(ids(model->trail()), (std::vector<int64_t>{1}));
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(model->totalRowCount(), 3);
    EXPECT_FALSE(model->isLoading());
    // Entering the root on opening is not a step of the user, so there is nothing to go back to.
    EXPECT_FALSE(model->canGoBack());
    EXPECT_FALSE(model->canGoForward());
    EXPECT_EQ(model->index(), storage);
    // Nodes that arrive as rows can be looked up by id in the known nodes afterwards.
    EXPECT_TRUE(model->known().contains(3));
}

TEST_F(ExplorerFixture, AScanWithoutRootsOrAClearBeforeTheRootsArriveLeavesTheExplorerEmpty) {
    await(model->open(storage, 9, SizeMetric::allocated));
    settle();
    EXPECT_TRUE(model->trail().empty());
    EXPECT_FALSE(model->canGoBack());
    EXPECT_FALSE(model->message());

    index->holding = true;
    auto opening = model->open(storage, 1, SizeMetric::allocated);
    // The scan is cleared while its root lookup is still parked. When the roots arrive they belong
    // to a scan already given up, and must not bring back a trail or rows.
    model->clear();
    index->holding = false;
    index->releaseAll();
    await(opening);
    settle();
    EXPECT_FALSE(model->scanID());
    EXPECT_TRUE(model->trail().empty());
    EXPECT_TRUE(model->rows().empty());
}

TEST_F(ExplorerFixture, AFailedRootLookupSaysTheIndexCouldNotBeRead) {
    index->failing.emplace("rootNodes", IndexQueryError(SQLiteError{11, "database disk image is malformed"}));
    openScan();
    EXPECT_TRUE(model->trail().empty());
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->startsWith(QStringLiteral("Could not read the index: ")));
    // The message joins a general opening with the database's own text, so the cause stays
    // readable.
    EXPECT_TRUE(model->message()->contains(QStringLiteral("malformed")));
}

TEST_F(ExplorerFixture, BackAndForwardMoveSinglePlacesBetweenTheStacks) {
    openScan();                                          // A: /data
    await(model->navigate(2, true, std::nullopt, 1000)); // B: a
    await(model->navigate(5, true, std::nullopt, 1000)); // C: b
    // By now A and B lie behind and C is shown. Going back twice moves C and then B to the forward
    // stack, which leaves B on top, so the next step forward enters B and not C.
    await(model->goBack());
    await(model->goBack());
    EXPECT_EQ(currentFolder(), 1);
    EXPECT_FALSE(model->canGoBack());
    await(model->goForward());
    EXPECT_EQ(currentFolder(), 2);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{5, 6, 7}));

    // The stacks hold A behind and C ahead.
    await(model->goBack());
    EXPECT_EQ(currentFolder(), 1);
    await(model->goForward());
    await(model->goForward());
    EXPECT_EQ(currentFolder(), 5);
    EXPECT_FALSE(model->canGoForward());
}

TEST_F(ExplorerFixture, ANewNavigationAfterGoingBackEmptiesTheForwardStack) {
    openScan();
    await(model->navigate(2, true, std::nullopt, 1000));
    await(model->goBack());
    EXPECT_TRUE(model->canGoForward());
    // Folder 2 was waiting ahead. Entering folder 4 starts a new branch, so the way forward to
    // folder 2 is dropped while the root stays behind.
    await(model->navigate(4, true, std::nullopt, 1000));
    EXPECT_FALSE(model->canGoForward());
    EXPECT_TRUE(model->canGoBack());
}

TEST_F(ExplorerFixture, EnteringTheFolderShownRecordsOnlyWhenItEndsASearch) {
    openScan();
    // The root is already shown and no search is active, so nothing would change and no place is
    // recorded.
    await(model->navigate(1, true, std::nullopt, 1000));
    EXPECT_FALSE(model->canGoBack());

    model->setSearchText(QStringLiteral("txt"));
    clock->advance(0.2);
    settle();
    // It is the same folder, but this time search results are on screen. Entering it clears the
    // text and shows the folder's rows, so the search is recorded as a place to return to.
    await(model->navigate(1, true, std::nullopt, 1000));
    EXPECT_TRUE(model->canGoBack());
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_EQ(model->mode(), Mode::list);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(ExplorerFixture, LeavingAllFilesRecordsItAndGoingBackBringsItsRowsBack) {
    openScan();
    model->setMode(Mode::largestFiles);
    settle();
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{3, 8, 6, 7, 9}));
    // The mode itself narrows the query to files. No filter was set by the test.
    EXPECT_EQ(index->callsOf("find").back().filter.kind, NodeKind::file);
    EXPECT_EQ(model->locations().at(8), QStringLiteral("/data/a/b"));

    await(model->navigate(2, true, std::nullopt, 1000));
    EXPECT_EQ(model->mode(), Mode::list);
    await(model->goBack());
    // A place holds the mode along with the folder. Going back therefore returns to all files,
    // though the navigation in between had switched to the list.
    EXPECT_EQ(model->mode(), Mode::largestFiles);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{3, 8, 6, 7, 9}));
}

// The Large files quick win: the files it names, whatever search was on screen, which Back
// brings again.
TEST_F(ExplorerFixture, ShowingFilesReplacesTheSearchAndGoesOnTheBackHistory) {
    openScan();
    loadAfter(*model, [&] {
        model->setSearchText(QStringLiteral("a"));
        clock->advance(0.2);
    });
    model->setSelection({6});
    ASSERT_TRUE(model->isSearching());

    FindFilter large;
    large.minimum = 200;
    // The two conditions work together: the size bound drops the smaller files, and the folder
    // left out removes deep.txt, which the size bound would have let through.
    large.leftOut = {RawPath("/data/a/b")};
    loadAfter(*model, [&] { model->showFiles(large); });
    EXPECT_EQ(model->mode(), Mode::largestFiles);
    EXPECT_EQ(model->searchText(), QString());
    // The model keeps the filter exactly as given. The restriction to files shows up in the query
    // below, not in the filter that the user sees.
    EXPECT_EQ(model->findFilter(), large);
    EXPECT_TRUE(model->selection().empty());
    const FakeExplorerIndex::Call asked = index->callsOf("find").back();
    EXPECT_EQ(asked.query, "");
    EXPECT_EQ(asked.filter.kind, NodeKind::file);
    EXPECT_EQ(asked.filter.minimum, 200);
    EXPECT_EQ(asked.filter.leftOut, large.leftOut);
    // big.iso and a1.txt; deep.txt lies below the folder left out.
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{3, 6}));
    EXPECT_TRUE(model->canGoBack());

    // The same list again adds no step to go back through.
    loadAfter(*model, [&] { model->showFiles(large); });
    // One step back reaches the search. Had the repeated call recorded a place too, this step
    // would show the same list of files again.
    await(model->goBack());
    EXPECT_EQ(model->mode(), Mode::list);
    EXPECT_EQ(model->searchText(), QStringLiteral("a"));
    EXPECT_EQ(model->findFilter(), FindFilter());
    EXPECT_FALSE(model->canGoBack());
}

TEST_F(ExplorerFixture, GoingUpEntersTheParentSelectingTheFolderLeft) {
    openScan();
    // The root has no parent, so going up changes nothing and records nothing.
    await(model->goUp());
    EXPECT_EQ(currentFolder(), 1);
    EXPECT_FALSE(model->canGoBack());

    await(model->navigate(5, true, std::nullopt, 1000));
    await(model->goUp());
    EXPECT_EQ(currentFolder(), 2);
    // The folder just left is selected in its parent, so the user can see where they came from.
    EXPECT_EQ(model->selection(), (std::set<int64_t>{5}));
}

TEST_F(ExplorerFixture, AFolderNoLongerInTheScanLeavesEverythingAsItWas) {
    openScan();
    await(model->navigate(2, true, std::nullopt, 1000));
    model->setSelection({6});
    // No node has the id 404. The lookup fails before anything is replaced, so the folder, rows
    // and selection must all stay, with the message as the one visible effect.
    await(model->navigate(404, true, std::nullopt, 1000));
    EXPECT_EQ(model->message(), QStringLiteral("This folder is no longer in the scan."));
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(currentFolder(), 2);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{5, 6, 7}));
    EXPECT_EQ(model->selection(), (std::set<int64_t>{6}));
    await(model->goBack());
    EXPECT_EQ(currentFolder(), 1);
    EXPECT_FALSE(model->canGoBack()); // only /data had been recorded
}

TEST_F(ExplorerFixture, FoldersThatWereNotScannedInsideCannotBeEntered) {
    openScan();
    const NodeFlags refused[] = {NodeFlags::mountPointSkipped, NodeFlags::unreadable,
                                 NodeFlags::dataless,          NodeFlags::coveredElsewhere,
                                 NodeFlags::excluded,          NodeFlags::changedDuringScan};
    for (NodeFlags flags : refused) {
        // The message is dismissed on each round, so each flag has to bring it up anew and cannot
        // pass on the one left by the flag before.
        model->dismissMessage();
        FileNode folder = nodeOf(2);
        // The flag is set on a copy while the index keeps its plain folder. The refusal thus rests
        // on the node handed to activate.
        folder.flags = flags;
        await(model->activate(folder));
        EXPECT_EQ(model->message(),
                  QStringLiteral("This folder wasn\u2019t scanned. See Coverage for details."))
            << flags.rawValue;
        EXPECT_EQ(currentFolder(), 1);
    }
    model->dismissMessage();
    // These two flags do not bar the way in: the folder is entered although its contents may be
    // partial. Going back to the root lets the second flag start from the same place.
    for (NodeFlags flags : {NodeFlags::incomplete, NodeFlags::systemRestricted}) {
        FileNode folder = nodeOf(2);
        folder.flags = flags;
        await(model->activate(folder));
        EXPECT_EQ(currentFolder(), 2) << flags.rawValue;
        await(model->goBack());
    }
    EXPECT_FALSE(model->message());
}

TEST_F(ExplorerFixture, ActivatingAFileRevealsItInTheFileManager) {
    openScan();
    await(model->activate(nodeOf(3)));
    ASSERT_EQ(desktop->reveals.size(), 1u);
    EXPECT_EQ(desktop->reveals[0], (QList<QUrl>{QUrl(QStringLiteral("file:///data/big.iso"))}));
    EXPECT_EQ(currentFolder(), 1);
}

TEST_F(ExplorerFixture, ColumnClicksSelectInTheLastColumnAndEnterEarlierOnes) {
    openScan();
    await(model->navigate(5, true, std::nullopt, 1000)); // trail /data, a, b
    model->setMode(Mode::columns);
    settle();
    ASSERT_EQ(model->columns().size(), 3u);

    // Column 2 is the last one, showing the contents of folder 5. A file clicked there is only
    // selected, and the trail stays as it is.
    await(model->selectInColumn(2, nodeOf(8)));
    EXPECT_EQ(model->selection(), (std::set<int64_t>{8}));
    EXPECT_EQ(currentFolder(), 5);

    // A click in an earlier column makes that column's folder the current one. The trail is cut
    // back to the root, so the two columns to its right disappear and the file is selected there.
    await(model->selectInColumn(0, nodeOf(3)));
    EXPECT_EQ(currentFolder(), 1);
    EXPECT_EQ(model->selection(), (std::set<int64_t>{3}));
    EXPECT_EQ(model->columns().size(), 1u);

    // Column 0 is now the last column, yet a click on a folder enters it, unlike a click on a
    // file.
    await(model->selectInColumn(0, nodeOf(2)));
    EXPECT_EQ(currentFolder(), 2);
    // Only two columns are open, so index 7 is out of range and the click is ignored.
    await(model->selectInColumn(7, nodeOf(6)));
    EXPECT_EQ(currentFolder(), 2);
}

TEST_F(ExplorerFixture, APlaceReturnsWithAsManyRowsAsItHadInOneRequestAndItsSelectionMatched) {
    for (int64_t id = 100; id < 2600; ++id)
        index->nodes.push_back(makeNode(1, id, 2, "f" + std::to_string(id), NodeKind::file, 1));
    openScan();
    await(model->navigate(2, true, std::nullopt, 1000));
    await(model->loadMore());
    await(model->loadMore());
    // Folder 2 has 2,503 children, the fixture's three and the 2,500 added, so it takes pages of
    // 1,000, 1,000 and 503 to load it.
    ASSERT_EQ(model->rows().size(), 2503u);
    int64_t lastLoaded = model->rows().back().id;
    // The last row came with the third page, so it can stay selected only if all the rows return.
    // The id 99999 belongs to no row and has to drop out.
    model->setSelection({lastLoaded, 5, 99999});
    await(model->navigate(5, true, std::nullopt, 1000));

    index->resetCalls();
    await(model->goBack());
    auto pages = index->callsOf("children");
    ASSERT_EQ(pages.size(), 1u);
    // The limit is the number of rows the place had, so one request restores what had taken three.
    EXPECT_EQ(pages[0].limit, 2503);
    EXPECT_EQ(model->rows().size(), 2503u);
    EXPECT_EQ(model->selection(), (std::set<int64_t>{lastLoaded, 5}));

    // A place with a few rows asks for a full page.
    await(model->goForward());
    await(model->goBack());
    await(model->navigate(5, true, std::nullopt, 1000));
    index->resetCalls();
    await(model->goBack());
    await(model->goForward());
    ASSERT_FALSE(index->callsOf("children").empty());
    // The place in folder 5 had a single row. Its request is raised to the usual page of 1,000, or
    // a folder that has grown would come back cut short.
    EXPECT_EQ(index->callsOf("children").back().limit, 1000);
}

TEST_F(ExplorerFixture, ClearKeepsTheLookButTheFolderRestrictionAndForgetsTheHistory) {
    openScan();
    await(model->navigate(2, true, std::nullopt, 1000));
    model->setMode(Mode::cards);
    FindFilter filter;
    filter.folderID = 2;
    filter.suffix = "txt";
    model->setFindFilter(filter);
    model->setSearchText(QStringLiteral("a"));
    model->clear();
    EXPECT_EQ(model->mode(), Mode::cards);
    EXPECT_EQ(model->searchText(), QStringLiteral("a"));
    EXPECT_EQ(model->findFilter().suffix, "txt");
    // The folder restriction names a node of the scan just cleared, so it goes, while the suffix
    // means the same in any scan.
    EXPECT_FALSE(model->findFilter().folderID);
    EXPECT_FALSE(model->canGoBack());
    EXPECT_TRUE(model->known().empty());
    EXPECT_FALSE(model->isLoading());
    // One second is well past the 0.2 second debounce, so a search still pending would have run by
    // now.
    clock->advance(1);
    settle();
    EXPECT_EQ(index->countOf("find"), 0); // the search typed before the clear never runs
}

// A navigation that fails after it cancelled a pending search shows what is now in
// force (the search), not the rows of the folder from before.
TEST_F(ExplorerFixture, ANavigationFailingRightAfterTypingLeavesSearchResults) {
    openScan();
    model->setSearchText(QStringLiteral("txt"));
    await(model->navigate(404, false, std::nullopt, 1000));
    // The clock is not advanced, so these results cannot come from the debounce. The failed
    // navigation has to start the load itself.
    settle();
    EXPECT_EQ(model->message(), QStringLiteral("This folder is no longer in the scan."));
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{8, 6}));
    EXPECT_EQ(model->locations().at(6), QStringLiteral("/data/a"));
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->totalRowCount(), 2);
}

TEST_F(ExplorerFixture, GoingBackToAVanishedFolderLoadsTheRestoredSettingsForTheFolderShown) {
    openScan();
    await(model->navigate(2, true, std::nullopt, 1000));
    model->setMode(Mode::columns);
    settle();
    await(model->navigate(5, true, std::nullopt, 1000));
    EXPECT_EQ(model->mode(), Mode::columns);
    model->setMode(Mode::list);
    settle();
    // Only the folder's own node goes. Its child 5, the folder on screen, stays in the index and
    // can still be listed.
    std::erase_if(index->nodes, [](const FileNode& n) { return n.id == 2; });

    await(model->goBack()); // the place of "a" in columns; "a" is gone
    settle();
    EXPECT_EQ(model->message(), QStringLiteral("This folder is no longer in the scan."));
    // The mode of the place is restored although its folder cannot be entered. The columns must
    // then be loaded for folder 5, which stays current, or the view would have a mode without
    // contents.
    EXPECT_EQ(model->mode(), Mode::columns);
    EXPECT_EQ(currentFolder(), 5);
    ASSERT_FALSE(model->columns().empty());
    EXPECT_EQ(model->columns().back().id(), 5);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{8}));
    // The step back counts even so: the place that was left is now waiting ahead.
    EXPECT_TRUE(model->canGoForward());
}

TEST_F(ExplorerFixture, RapidNavigationsEndInTheLastFolderClicked) {
    openScan();
    index->holding = true;
    auto first = model->navigate(2, true, std::nullopt, 1000);
    auto second = model->navigate(4, true, std::nullopt, 1000);
    index->holding = false;
    // The later navigation's lookup is answered first and the earlier one's last. If the last
    // answer simply won, the explorer would end in folder 2 instead of folder 4.
    index->release(1);
    index->release(0);
    await(second);
    await(first);
    settle();
    EXPECT_EQ(currentFolder(), 4);
    EXPECT_EQ(ids(model->rows()), (std::vector<int64_t>{9}));
    EXPECT_FALSE(model->isLoading());
}

} // namespace
} // namespace brevanto::test
