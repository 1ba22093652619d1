// The item actions and folder queries: what reaches the desktop and the Exclude
// callback, the Quick Look refusals, and paths that stay with their own scan.

#include "ExplorerFixture.h"

namespace brevanto::test {
namespace {

using Mode = ExplorerModel::Mode;

/// The raw paths the file URLs name.
std::vector<std::string> rawPaths(const QList<QUrl>& urls) {
    // A URL that names no file path is skipped, so a bad URL shows up in the callers as a count
    // that is too small.
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (auto path = rawPathOfFileURL(url))
            paths.push_back(path->bytes());
    return paths;
}

TEST_F(ExplorerFixture, CopiedPathsAreDisplayPathsOnePerLineWithoutATrailingLineFeed) {
    // The byte FF is not valid UTF-8. The name on disk keeps it, while the display path spells it
    // as the four characters `\xFF`, which is what the clipboard must hold.
    index->nodes.push_back(makeNode(1, 30, 2, "caf\xFF.txt", NodeKind::file, 1));
    openScan();
    // Node 404 is not in the index, so it has no path. It is left out entirely, without an empty
    // line in its place.
    await(model->copyPaths({nodeOf(3), nodeOf(30), makeNode(1, 404, 1, "gone", NodeKind::file, 1)}));
    ASSERT_EQ(desktop->clipboard.size(), 1u);
    EXPECT_EQ(desktop->clipboard[0], QStringLiteral("/data/big.iso\n/data/a/caf\\xFF.txt"));

    // An empty list still writes to the clipboard and so replaces what was there.
    await(model->copyPaths({}));
    ASSERT_EQ(desktop->clipboard.size(), 2u);
    EXPECT_EQ(desktop->clipboard[1], QString());
}

TEST_F(ExplorerFixture, RevealShowsTheFirstFiftyNodesInOneCall) {
    std::vector<FileNode> many;
    // Sixty nodes, ids 100 to 159, are ten more than one call may reveal; ids 100 to 149 remain,
    // in the order given.
    for (int64_t id = 100; id < 160; ++id) {
        std::string name = "f\xFF" + std::to_string(id);
        index->nodes.push_back(makeNode(1, id, 1, name, NodeKind::file, 1));
        many.push_back(index->nodes.back());
    }
    openScan();
    await(model->reveal(many));
    ASSERT_EQ(desktop->reveals.size(), 1u);
    auto paths = rawPaths(desktop->reveals[0]);
    ASSERT_EQ(paths.size(), 50u);
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the digits of 100 would become part of the escape.
    EXPECT_EQ(paths.front(), "/data/f\xFF"
                             "100");
    EXPECT_EQ(paths.back(), "/data/f\xFF"
                            "149");
    // The raw byte travels as `%FF`. Going through a decoded string would replace it and name a
    // file that does not exist.
    EXPECT_TRUE(desktop->reveals[0][0].toEncoded().startsWith("file:///data/f%FF100"));

    // When no node resolves to a path the desktop is not called at all, so the count stays at 1.
    await(model->reveal({makeNode(1, 404, 1, "gone", NodeKind::file, 1)}));
    EXPECT_EQ(desktop->reveals.size(), 1u);
}

TEST_F(ExplorerFixture, QuickLookRefusesPlaceholdersAndUnreadableItemsWithTheirMessageOnly) {
    struct Case {
        NodeFlags flags;
        QString message;
    };
    // The third case carries both flags and fixes the precedence: the iCloud message wins over the
    // unreadable one.
    const Case cases[] = {
        {NodeFlags::dataless,
         QStringLiteral(
             "\u201Cbig.iso\u201D is stored in iCloud and is not previewed, because previewing would "
             "download it.")},
        {NodeFlags::unreadable, QStringLiteral("\u201Cbig.iso\u201D could not be read during the scan.")},
        {NodeFlags{NodeFlags::dataless, NodeFlags::unreadable},
         QStringLiteral(
             "\u201Cbig.iso\u201D is stored in iCloud and is not previewed, because previewing would "
             "download it.")},
    };
    for (const Case& c : cases) {
        // The flags are changed in the index and the scan is opened again, so that the model works
        // with the new flags and not with those of the previous case.
        for (FileNode& node : index->nodes)
            if (node.id == 3)
                node.flags = c.flags;
        openScan();
        model->setSelection({3});
        // Opening and selecting may query the index too. Clearing the record here makes the zero
        // below speak for the Quick Look command alone: it refuses before looking up a path.
        index->resetCalls();
        await(model->toggleQuickLook());
        EXPECT_EQ(model->message(), c.message) << c.flags.rawValue;
        EXPECT_FALSE(model->quickLookURL());
        EXPECT_EQ(index->countOf("path"), 0);
        // The message is cleared so that the next case cannot pass on a leftover one.
        model->dismissMessage();
    }
}

TEST_F(ExplorerFixture, QuickLookPreviewsTheLargestSelectedNodeAndTheSameCommandClosesIt) {
    openScan();
    await(model->toggleQuickLook()); // nothing selected
    EXPECT_FALSE(model->quickLookURL());
    EXPECT_FALSE(model->message());

    model->setSelection({3, 4});
    await(model->toggleQuickLook());
    EXPECT_EQ(model->quickLookURL(), QUrl(QStringLiteral("file:///data/big.iso")));
    // The selection is emptied before the command is repeated. An open preview therefore closes
    // first, whatever is selected, and does not run into the case of nothing to preview.
    model->setSelection({});
    await(model->toggleQuickLook());
    EXPECT_FALSE(model->quickLookURL());

    // A node the index does not know: neither a preview nor a message.
    index->nodes.erase(
        std::remove_if(index->nodes.begin(), index->nodes.end(), [](const FileNode& n) { return n.id == 3; }),
        index->nodes.end());
    model->setSelection({3});
    await(model->toggleQuickLook());
    EXPECT_FALSE(model->quickLookURL());
    EXPECT_FALSE(model->message());
}

TEST_F(ExplorerFixture, OpenEntersFoldersAndHandsAnythingElseToItsApplication) {
    openScan();
    // Node 6 is a file, so its URL goes to the desktop; node 2 below is a folder and changes the
    // current folder instead.
    await(model->open(nodeOf(6)));
    EXPECT_EQ(desktop->opened, (std::vector<QUrl>{QUrl(QStringLiteral("file:///data/a/a1.txt"))}));
    await(model->open(nodeOf(2)));
    EXPECT_EQ(currentFolder(), 2);
    // Only this copy of the node is marked as excluded, not the one in the index, so the refusal
    // has to come from the node passed in. The folder stays where it was and a message explains
    // why.
    FileNode excluded = nodeOf(5);
    excluded.flags = NodeFlags::excluded;
    await(model->open(excluded));
    EXPECT_EQ(currentFolder(), 2);
    EXPECT_TRUE(model->message());
    // Still the one file from the start: an excluded folder is not handed to another application
    // as a substitute.
    EXPECT_EQ(desktop->opened.size(), 1u);
    EXPECT_TRUE(desktop->reveals.empty());
}

// A scan leaves excluded folders out and measures an excluded file all the same: files
// are passed over, not excluded in vain.
TEST_F(ExplorerFixture, ExcludeHandsOverEachResolvedFolderPathInOrderAndPassesFilesOver) {
    openScan();
    std::vector<std::string> excluded;
    model->setOnExclude([&](const RawPath& path) { excluded.push_back(path.bytes()); });
    // Paths may have been looked up while the scan opened, so the check below uses the difference.
    const int lookedUp = index->countOf("path");
    // Of six nodes, 6 and 3 are files and are passed over. The other four are looked up, and 404
    // has no path, which leaves three calls. They follow the order of the argument, so `/data/a/b`
    // comes before its parent `/data/a`.
    await(model->exclude({nodeOf(5), makeNode(1, 404, 1, "gone", NodeKind::directory, 1), nodeOf(6),
                          nodeOf(2), nodeOf(3), nodeOf(4)}));
    EXPECT_EQ(excluded, (std::vector<std::string>{"/data/a/b", "/data/a", "/data/.cache"}));
    EXPECT_EQ(index->countOf("path") - lookedUp, 4) << "no path is looked up for a file";
}

// Lookups queued behind a long query while another scan is attached resolve in the
// nodes' own scan: no path of the other scan is excluded in their place.
TEST_F(ExplorerFixture, ExcludingNodesOfOneScanAfterAnotherIsAttachedGivesOnlyTheirPaths) {
    // The second scan reuses the ids 1, 2, 4 and 6. A lookup in the wrong scan would thus find a
    // plausible stranger and not simply fail.
    index->nodes.push_back(makeNode(2, 1, std::nullopt, "/other", NodeKind::directory, 50));
    index->nodes.push_back(makeNode(2, 6, 1, "stranger.txt", NodeKind::file, 50));
    index->nodes.push_back(makeNode(2, 2, 1, "wrong", NodeKind::directory, 50));
    index->nodes.push_back(makeNode(2, 4, 1, "stranger", NodeKind::directory, 50));
    openScan(1);
    std::vector<std::string> excluded;
    model->setOnExclude([&](const RawPath& path) { excluded.push_back(path.bytes()); });

    // While `holding` is set the fake index keeps its answers back. All three operations are
    // started in that state, so the second scan is requested before the first one's paths are
    // known.
    index->holding = true;
    auto excluding = model->exclude({nodeOf(2), nodeOf(4)});
    auto copying = model->copyPaths({nodeOf(6)});
    auto opening = model->open(storage, 2, SizeMetric::allocated);
    // Holding ends before the release, so queries that are only made once an answer arrives are
    // not held in turn, which would leave the awaits below waiting.
    index->holding = false;
    index->releaseAll();
    await(excluding);
    await(copying);
    await(opening);
    EXPECT_EQ(excluded, (std::vector<std::string>{"/data/a", "/data/.cache"}));
    EXPECT_EQ(desktop->clipboard, (std::vector<QString>{QStringLiteral("/data/a/a1.txt")}));
    for (const auto& call : index->callsOf("path"))
        EXPECT_EQ(call.scanID, 1);
}

TEST_F(ExplorerFixture, LargestInsideAsksOnlyForFoldersInTheirOwnScanAndRemembersNothing) {
    openScan();
    // A file has no children, so the answer is empty without a query.
    EXPECT_TRUE(await(model->largestInside(nodeOf(3), 5)).empty());
    EXPECT_EQ(index->countOf("largestChildren"), 0);

    size_t known = model->known().size();
    EXPECT_EQ(ids(await(model->largestInside(nodeOf(2), 5))), (std::vector<int64_t>{5, 6, 7}));
    // The answer is returned but not added to the nodes the model knows.
    EXPECT_EQ(model->known().size(), known);

    index->nodes.push_back(makeNode(2, 40, std::nullopt, "/other", NodeKind::directory, 50));
    index->nodes.push_back(makeNode(2, 41, 40, "inside", NodeKind::file, 50));
    // Scan 1 is on screen, yet node 40 belongs to scan 2; the query must carry the node's scan and
    // not the one shown.
    EXPECT_EQ(ids(await(model->largestInside(nodeOf(40, 2), 5))), (std::vector<int64_t>{41}));
    EXPECT_EQ(index->callsOf("largestChildren").back().scanID, 2);
}

TEST_F(ExplorerFixture, LargestAnywhereRemembersItsAnswerOnlyForTheScanShown) {
    openScan();
    model->setIncludeHidden(false);
    settle();
    EXPECT_EQ(ids(await(model->largestAnywhere(true, 50))), (std::vector<int64_t>{3, 8, 6}));
    // Node 8 lies two folders down and was not listed by the root. The answer adds it to the known
    // nodes, so it can be used like a listed one.
    EXPECT_TRUE(model->known().contains(8));
    EXPECT_EQ(ids(await(model->largestAnywhere(false, 50))), (std::vector<int64_t>{2, 5, 4}));

    // The query is under way when the model lets go of its scan. The caller still gets its three
    // nodes, but they must not enter `known`, which by then belongs to no scan.
    index->holding = true;
    auto late = model->largestAnywhere(true, 50);
    model->clear();
    index->holding = false;
    index->releaseAll();
    EXPECT_EQ(await(late).size(), 3u);
    EXPECT_TRUE(model->known().empty());

    EXPECT_TRUE(await(model->largestAnywhere(true, 50)).empty()); // detached
}

TEST_F(ExplorerFixture, TheAgeSummaryCoversEveryRootAtARootAndTheSubtreeBelowIt) {
    // A second root with a file of 70 bytes tells the two scopes apart: at a root the total
    // includes it, 1,070 bytes in all, and below folder 2 it does not.
    index->nodes.push_back(makeNode(1, 60, std::nullopt, "/second", NodeKind::directory, 70));
    index->nodes.push_back(makeNode(1, 61, 60, "old.bin", NodeKind::file, 70));
    openScan();
    Date now = clock->now();
    auto atRoot = await(model->ageSummary(100'000'000));
    ASSERT_TRUE(atRoot.histogram);
    EXPECT_EQ(atRoot.histogram->totalBytes, 300 + 300 + 200 + 100 + 100 + 70);
    auto call = index->callsOf("ageHistogram").back();
    EXPECT_FALSE(call.under);
    EXPECT_EQ(call.date, now);
    auto untouched = index->callsOf("largeUntouchedFiles").back();
    EXPECT_EQ(untouched.limit, 30);
    // The cut-off is compared in days of 86,400 seconds. Rounding absorbs a part of a day, such as
    // an hour's shift between summer and winter time.
    EXPECT_EQ(std::lround(now.secondsSince(untouched.date) / 86'400.0), 365); // a calendar year back

    await(model->navigate(2, true, std::nullopt, 1000));
    auto below = await(model->ageSummary(100'000'000));
    // Inside folder 2 the query is limited to that folder, and the total falls to 600 bytes.
    EXPECT_EQ(index->callsOf("ageHistogram").back().under, 2);
    EXPECT_EQ(below.histogram->totalBytes, 300 + 200 + 100);

    // The two parts of the summary are independent: with the histogram failing, the list of
    // untouched files must still arrive.
    index->failing.emplace("ageHistogram", IndexQueryError::cancelled());
    // The file qualifies on both counts: 200,000,000 bytes is above the limit of 100,000,000
    // passed in, and three years is older than the one-year cut-off.
    index->nodes.push_back(makeNode(1, 62, 2, "ancient.bin", NodeKind::file, 200'000'000));
    index->nodes.back().modificationTime = now.adding(-3 * 365 * 86'400.0);
    auto failed = await(model->ageSummary(100'000'000));
    EXPECT_FALSE(failed.histogram);
    EXPECT_EQ(ids(failed.untouched), (std::vector<int64_t>{62}));
    EXPECT_TRUE(model->known().contains(62));
}

TEST_F(ExplorerFixture, WithoutAScanEveryFolderQueryAnswersEmpty) {
    EXPECT_TRUE(await(model->largestInside(nodeOf(2), 5)).empty());
    EXPECT_TRUE(await(model->largestAnywhere(false, 5)).empty());
    auto ages = await(model->ageSummary(1));
    EXPECT_FALSE(ages.histogram);
    EXPECT_TRUE(ages.untouched.empty());
    // The model answers by itself when it has no scan; no query reaches the index.
    EXPECT_TRUE(index->calls.empty());
}

TEST(ExplorerURLs, AFileURLIsTheRawBytesPercentEncoded) {
    // `#`, `?` and `%` have a meaning of their own in URLs and FF is not valid text, so each must
    // be percent-encoded. Left bare, `#` would cut the path off as a fragment. Only the slashes
    // stay as separators.
    QUrl url = ExplorerModel::url(RawPath("/tmp/a b/\xFF#?%.txt"));
    EXPECT_EQ(url.toEncoded(), QByteArray("file:///tmp/a%20b/%FF%23%3F%25.txt"));
    // The way back has to restore the same bytes, since the other tests compare paths through this
    // function.
    EXPECT_EQ(rawPathOfFileURL(url), RawPath("/tmp/a b/\xFF#?%.txt"));
    EXPECT_FALSE(rawPathOfFileURL(QUrl(QStringLiteral("https://example.invalid/x"))));
}

} // namespace
} // namespace brevanto::test
