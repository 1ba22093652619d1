// The explorer on a real index in a temporary folder, opened as the application opens
// it, with a scan written through the index's own writer:
//
//   /scan
//   ├── many/      2,500 files of 10 bytes
//   ├── chain/d1/d2/d3/d4/d5/d6/leaf.txt
//   ├── .hidden/   (hidden) secret.bin, 5,000,000 bytes
//   ├── caf\xFF.txt
//   ├── wide/      310 folders; w000 holds 70 folders, x00 of them 40 files of 1,000 bytes;
//   │              every other folder one file of 1 byte
//   ├── tiny/      s1 (10 bytes), s2 (0 bytes, one empty file), s3 (1 byte)
//   └── old/       untouched.bin, a year and a second old; recent.bin, a minute under a year

#include "Explorer/StorageExplorerIndex.h"
#include "ExplorerFixture.h"
#include "ScanTree.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>
#include <cstdio>

namespace brevanto::test {
namespace {

using Mode = ExplorerModel::Mode;

constexpr double year = 365 * 86'400.0; // no 29 February between the fake clock's now and a year before

// Each test starts from a fresh index file with the scan stored and shown at its root, because the
// constructor does these steps in order: open the index, build the model, write the scan, open it
// in the model. The scan has to be stored before the model opens it, since storing is what yields
// scanID.
class ExplorerRealIndex : public ::testing::Test {
protected:
    ExplorerRealIndex() {
        auto opened = await(opener.open(RawPath(tree.path("Index/index.sqlite"))));
        EXPECT_TRUE(opened.has_value());
        storage = *opened;
        // The factory passed to the model captures this and goes through opener, so the fixture's
        // opener has to exist for as long as the model may ask for an index.
        model = std::make_unique<ExplorerModel>(
            ExplorerServices{clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& index) {
                                 return opener.explorerIndex(index);
                             }});
        writeScan();
        await(model->open(storage, scanID, SizeMetric::allocated));
    }

    // Fills the ID members that the tests compare against. It is a void method because ASSERT_NE
    // returns from the function it stands in, which a constructor does not allow.
    void writeScan() {
        double now = clock->now().secondsSince1970;
        ScanTree scan;
        int64_t root = scan.add(std::nullopt, "/scan", NodeKind::directory);
        int64_t many = scan.add(root, "many", NodeKind::directory);
        // 2,500 is two full pages of 1,000 and a last one of 500, so paging has both a full and a
        // partial page to deal with.
        for (int i = 0; i < 2500; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%04d", i);
            scan.add(many, name, NodeKind::file, 10);
        }
        int64_t chain = scan.add(root, "chain", NodeKind::directory);
        // Each pass makes the new folder the parent of the next one, so after the loop chain holds
        // d6 and the leaf lands seven folders below the root.
        for (int level = 1; level <= 6; ++level)
            chain = scan.add(chain, "d" + std::to_string(level), NodeKind::directory);
        leaf = scan.add(chain, "leaf.txt", NodeKind::file, 100);
        // Only the folder carries the hidden flag; its file does not. The hidden summary therefore
        // counts one item, and its 5,000,000 bytes can only come from what the folder contains.
        int64_t hidden = scan.add(root, ".hidden", NodeKind::directory, 0, NodeFlags::hidden);
        scan.add(hidden, "secret.bin", NodeKind::file, 5'000'000);
        // The byte FF cannot occur in valid UTF-8. The dot after it also ends the hex escape,
        // which would otherwise swallow any further hex digits.
        odd = scan.add(root, "caf\xFF.txt", NodeKind::file, 7);
        wide = scan.add(root, "wide", NodeKind::directory);
        for (int w = 0; w < 310; ++w) {
            // Adding 1000 and dropping the first digit pads the number to three places: w = 7
            // gives "1007", then "007", and the folder is w007. The x and y names do the same with
            // 100 and two places.
            int64_t folder = scan.add(wide, "w" + std::to_string(1000 + w).substr(1), NodeKind::directory);
            // Nearly all the bytes are put on one path: x00 holds 40 × 1,000 = 40,000, w000 holds
            // 40,000 + 69 = 40,069, and wide holds 40,069 + 309 = 40,378. The other folders are
            // one byte each, which lets the visual tests tell large folders from small ones.
            if (w == 0) {
                w000 = folder;
                for (int x = 0; x < 70; ++x) {
                    int64_t inner =
                        scan.add(folder, "x" + std::to_string(100 + x).substr(1), NodeKind::directory);
                    if (x == 0) {
                        x00 = inner;
                        for (int y = 0; y < 40; ++y)
                            scan.add(inner, "y" + std::to_string(100 + y).substr(1), NodeKind::file, 1000);
                    } else {
                        scan.add(inner, "one", NodeKind::file, 1);
                    }
                }
            } else {
                scan.add(folder, "one", NodeKind::file, 1);
            }
        }
        tiny = scan.add(root, "tiny", NodeKind::directory);
        s1 = scan.add(tiny, "s1", NodeKind::directory);
        scan.add(s1, "ten", NodeKind::file, 10);
        s2 = scan.add(tiny, "s2", NodeKind::directory);
        // A file of no bytes gives s2 a child but no size, so a test can tell a folder that is
        // empty by size from one that has no entries.
        scan.add(s2, "empty", NodeKind::file, 0);
        s3 = scan.add(tiny, "s3", NodeKind::directory);
        scan.add(s3, "one", NodeKind::file, 1);
        old = scan.add(root, "old", NodeKind::directory);
        // Times are taken from the fake clock that the model also gets, so the two files stay one
        // second beyond and one minute within the year whenever the test runs.
        untouched = scan.add(old, "untouched.bin", NodeKind::file, 200'000'000, {}, now - year - 1);
        recent = scan.add(old, "recent.bin", NodeKind::file, 200'000'000, {}, now - year + 60);
        scanID = scan.store(*storage, "/scan");
        ASSERT_NE(scanID, 0);
    }

    // Looks only among the rows the model has loaded, so the item must be on a page already shown.
    FileNode row(const std::string& name) const { return rowNamed(model->rows(), name); }

    // Members are destroyed in reverse order, so the model goes first, then the storage, the
    // opener and the work it refers to, and the temporary folder last. Moving model above any of
    // these would let it outlive what it reads through.
    TempTree tree;
    AsyncWork work;
    StorageExplorerIndex::Opener opener{work};
    std::shared_ptr<StorageIndexInterface> storage;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::unique_ptr<ExplorerModel> model;
    int64_t scanID = 0;
    int64_t leaf = 0, odd = 0, wide = 0, w000 = 0, x00 = 0, tiny = 0, s1 = 0, s2 = 0, s3 = 0, old = 0;
    int64_t untouched = 0, recent = 0;
};

TEST_F(ExplorerRealIndex, AFolderOfManyFilesComesInPagesAndHiddenItemsAreSummedApart) {
    EXPECT_EQ(model->trail().size(), 1u);
    await(model->activate(row("many")));
    EXPECT_EQ(model->rows().size(), 1000u);
    EXPECT_EQ(model->totalRowCount(), 2500);
    await(model->loadMore());
    await(model->loadMore());
    EXPECT_EQ(model->rows().size(), 2500u);
    // With all 2,500 rows loaded, a further request must leave the list as it is rather than
    // repeat a page.
    await(model->loadMore());
    EXPECT_EQ(model->rows().size(), 2500u);

    await(model->goBack());
    // While hidden items are listed there is no summary at all, not one with a count of zero.
    EXPECT_FALSE(model->hiddenSummary());
    loadAfter(*model, [&] { model->setIncludeHidden(false); });
    ASSERT_TRUE(model->hiddenSummary());
    EXPECT_EQ(model->hiddenSummary()->count, 1);
    EXPECT_EQ(model->hiddenSummary()->measurement.allocatedBytes, 5'000'000);
    for (const FileNode& node : model->rows())
        EXPECT_NE(node.name, ".hidden");
}

// Three limits show here: how many children a level may hold, how many levels a mode opens, and
// how large a folder must be to open.
TEST_F(ExplorerRealIndex, TheVisualTreeKeepsItsLimitsPerLevelAndOpensOnlyLargeFolders) {
    await(model->navigate(wide, true, std::nullopt, 1000));
    loadAfter(*model, [&] { model->setMode(Mode::treemap); });
    ASSERT_TRUE(model->visual());
    const auto& treemap = model->visual()->childrenByParent;
    // The first level keeps 300 of wide's 310 folders and the second 60 of w000's 70. x00 would be
    // a third level, which the treemap does not open although it holds almost all the bytes.
    EXPECT_EQ(treemap.at(wide).size(), 300u);
    EXPECT_EQ(treemap.at(w000).size(), 60u);
    EXPECT_FALSE(treemap.contains(x00));
    // The two entries are wide and w000, so none of the one-byte folders beside w000 was opened.
    EXPECT_EQ(treemap.size(), 2u);
    // The rows are cut to the same 300 as the drawing, while the total still reports all 310.
    EXPECT_EQ(model->rows().size(), 300u);
    EXPECT_EQ(model->totalRowCount(), 310);

    loadAfter(*model, [&] { model->setMode(Mode::sunburst); });
    const auto& sunburst = model->visual()->childrenByParent;
    // The sunburst goes one level deeper than the treemap and keeps 30 of x00's 40 files. The
    // third entry is x00 alone; its one-byte siblings stay closed.
    EXPECT_EQ(sunburst.at(x00).size(), 30u);
    EXPECT_EQ(sunburst.size(), 3u);

    // Under 100 bytes every folder of at least a byte opens; an empty one never does.
    await(model->navigate(tiny, true, std::nullopt, 1000));
    loadAfter(*model, [&] { model->setMode(Mode::bubbles); });
    const auto& small = model->visual()->childrenByParent;
    EXPECT_TRUE(small.contains(s1));
    EXPECT_TRUE(small.contains(s3));
    EXPECT_FALSE(small.contains(s2));
}

TEST_F(ExplorerRealIndex, ADeepChainIsTheTrailAndSearchResultsSayWhereTheyAre) {
    await(model->navigate(leaf, true, std::nullopt, 1000));
    // The nine entries are /scan, chain, d1 to d6 and the leaf itself, which puts d6 at index 7.
    ASSERT_EQ(model->trail().size(), 9u);
    EXPECT_EQ(model->trail()[7].name, "d6");
    EXPECT_EQ(await(model->path(model->trail().back())), RawPath("/scan/chain/d1/d2/d3/d4/d5/d6/leaf.txt"));

    // The search waits on the fake clock, so the time has to be advanced after the text is set or
    // no load would follow. The capitals show that case is ignored.
    loadAfter(*model, [&] {
        model->setSearchText(QStringLiteral("LEAF"));
        clock->advance(0.2);
    });
    ASSERT_EQ(model->rows().size(), 1u);
    EXPECT_EQ(model->rows()[0].id, leaf);
    // A location is the path of the folder holding the result, without the result's own name.
    EXPECT_EQ(model->locations().at(leaf), QStringLiteral("/scan/chain/d1/d2/d3/d4/d5/d6"));
}

TEST_F(ExplorerRealIndex, AFullPathSearchFindsThePathCopyPathGaveAndEveryTailOfIt) {
    // The index keeps each path from the scan root's last component down ("share/..."),
    // while Copy Path gives it whole.
    ScanTree scan;
    // The root's name has two components, so part of each full path lies above what the index
    // keeps. A search text may begin in that part, even in the middle of a component.
    int64_t root = scan.add(std::nullopt, "/usr/share", NodeKind::directory);
    int64_t doc = scan.add(root, "doc", NodeKind::directory);
    int64_t nodejs = scan.add(doc, "nodejs", NodeKind::directory);
    scan.add(nodejs, "changelog.gz", NodeKind::file, 10);
    int64_t lookalike = scan.add(root, "sharedoc", NodeKind::directory);
    scan.add(lookalike, "nodejs", NodeKind::file, 10);
    int64_t shared = scan.store(*storage, "/usr/share");
    ASSERT_NE(shared, 0);
    await(model->open(storage, shared, SizeMetric::allocated));
    await(model->copyPaths({model->trail().front()}));
    ASSERT_FALSE(desktop->clipboard.empty());
    // Later copies add to the clipboard list, so the root's path is kept here for the last check.
    QString copiedRoot = desktop->clipboard.back();
    EXPECT_EQ(copiedRoot, QStringLiteral("/usr/share"));

    // Starts from a new filter each time so that path matching is the only criterion, and sets
    // filter and text within one awaited load before advancing the clock past the search delay.
    auto found = [&](const QString& text, bool path) {
        FindFilter filter;
        filter.path = path;
        loadAfter(*model, [&] {
            model->setFindFilter(filter);
            model->setSearchText(text);
            clock->advance(0.2);
        });
        return ids(model->rows());
    };
    auto contains = [](const std::vector<int64_t>& rows, int64_t id) {
        return std::find(rows.begin(), rows.end(), id) != rows.end();
    };
    struct Case {
        const char* text;
        bool findsNodejs;
    };
    // A text matches when it occurs in the whole path, ignoring case. "r/share/doc/nodejs" starts
    // inside "usr" and is found. The trailing slash occurs only in the path of changelog.gz, not
    // in that of nodejs itself; "/opt" and "/usr/lib" disagree with the root; "/usr/sharedoc"
    // lacks a separator.
    for (Case c :
         {Case{"/usr/share/doc/nodejs", true}, Case{"usr/share/doc/nodejs", true},
          Case{"r/share/doc/nodejs", true}, Case{"/share/doc/nodejs", true}, Case{"share/doc/nodejs", true},
          Case{"doc/nodejs", true}, Case{"/doc/nodejs", true}, Case{"/USR/Share/Doc/NodeJS", true},
          Case{"/usr/share/doc/nodejs/", false}, Case{"/opt/share/doc/nodejs", false},
          Case{"/usr/lib/doc/nodejs", false}, Case{"/usr/sharedoc/nodejs", false}}) {
        SCOPED_TRACE(c.text);
        std::vector<int64_t> rows = found(QString::fromUtf8(c.text), true);
        // Membership is tested rather than equality because a folder's path is also part of the
        // paths below it, so changelog.gz may be among the rows too.
        EXPECT_EQ(contains(rows, nodejs), c.findsNodejs);
    }
    // Text wholly above the root is in every item's path.
    EXPECT_EQ(found(QStringLiteral("/usr"), true).size(), scan.records.size());
    // Names are matched as they are.
    EXPECT_TRUE(found(QStringLiteral("/usr/share/doc/nodejs"), false).empty());

    // What Copy Path gives of a result finds it alone.
    ASSERT_EQ(found(QStringLiteral("changelog"), false).size(), 1u);
    await(model->copyPaths(model->rows()));
    EXPECT_EQ(desktop->clipboard.back(), QStringLiteral("/usr/share/doc/nodejs/changelog.gz"));
    EXPECT_EQ(found(desktop->clipboard.back(), true).size(), 1u);
    // The root's own path is part of all six records' paths, the root's included.
    EXPECT_EQ(found(copiedRoot, true).size(), scan.records.size());
}

// A name is turned into text for the clipboard, where the odd byte becomes the four characters
// \xFF and paths are joined by a newline. Revealing must keep the raw byte, since an altered name
// would point to no file.
TEST_F(ExplorerRealIndex, ANameThatIsNotUtf8IsCopiedAsTextAndRevealedByteForByte) {
    FileNode node = row("caf\xFF.txt");
    await(model->copyPaths({node, row("many")}));
    ASSERT_EQ(desktop->clipboard.size(), 1u);
    EXPECT_EQ(desktop->clipboard[0], QStringLiteral("/scan/caf\\xFF.txt\n/scan/many"));
    await(model->reveal({node}));
    ASSERT_EQ(desktop->reveals.size(), 1u);
    EXPECT_EQ(rawPathOfFileURL(desktop->reveals[0][0]), RawPath("/scan/caf\xFF.txt"));
}

TEST_F(ExplorerRealIndex, TheMetricKeepsASizeSortsDirectionEmptiesTheColumnCacheAndReloadsOnce) {
    loadAfter(*model, [&] {
        model->setMode(Mode::columns);
        model->sort(ChildOrder::Key::size(SizeMetric::allocated), true);
    });
    // Only the root's column is open, so a change of metric has one column to read again.
    ASSERT_EQ(model->columns().size(), 1u);

    QSignalSpy loading(model.get(), &ExplorerModel::isLoadingChanged);
    QSignalSpy cache(model.get(), &ExplorerModel::columnCacheChanged);
    model->setMetric(SizeMetric::logical);
    // Not loading is also true before the reload begins, so the wait asks for both signals, on and
    // off, as well.
    settleUntil([&] { return !model->isLoading() && loading.count() >= 2; });
    QTest::qWait(20); // time for a second reload, were there one
    EXPECT_EQ(model->order(), (ChildOrder{ChildOrder::Key::size(SizeMetric::logical), true}));
    EXPECT_EQ(model->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortLogical, true}}));
    EXPECT_EQ(loading.count(), 2); // one reload: on, then off
    EXPECT_GE(cache.count(), 1);
    const auto& rows = model->columns()[0].rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const FileNode& a, const FileNode& b) {
        return a.measurement.logicalBytes < b.measurement.logicalBytes;
    }));
}

TEST_F(ExplorerRealIndex, AFileAYearAndASecondOldIsUntouchedAndOneAMinuteYoungerIsNot) {
    // The argument is the least size for the untouched list. Only old's two files of 200,000,000
    // bytes reach 100,000,000, so age alone decides between them.
    auto atRoot = await(model->ageSummary(100'000'000));
    ASSERT_TRUE(atRoot.histogram);
    EXPECT_EQ(ids(atRoot.untouched), (std::vector<int64_t>{untouched}));
    EXPECT_GT(atRoot.histogram->totalBytes, 400'000'000);

    await(model->navigate(old, true, std::nullopt, 1000));
    auto below = await(model->ageSummary(100'000'000));
    ASSERT_TRUE(below.histogram);
    // The summary covers the folder being shown: inside old it is exactly the two files, 2 ×
    // 200,000,000, whereas at the root other files add to it.
    EXPECT_EQ(below.histogram->totalBytes, 400'000'000);
    EXPECT_EQ(ids(below.untouched), (std::vector<int64_t>{untouched}));

    auto cancelled = std::make_shared<ScanCancellation>();
    cancelled->cancel();
    // The cancellation is set before the call, so the histogram is missing from the start, yet the
    // untouched list is still delivered.
    auto stopped = await(model->ageSummary(100'000'000, cancelled));
    EXPECT_FALSE(stopped.histogram);
    EXPECT_EQ(stopped.untouched.size(), 1u);
    (void)recent;
}

} // namespace
} // namespace brevanto::test
