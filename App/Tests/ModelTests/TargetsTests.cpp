// Targets and hand-offs: selecting a target and loading its newest scan, the folder
// targets, the folder chooser, the ways into the Explorer and the Explorer's selection
// handed to cleanup; on a fake index and page models, with real temporary folders.

#include "StorageDomain/Json.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::settle;

// Builds only what the tests here read: the id, the parent and the allocated size. A `parent` of
// `std::nullopt` makes the node a scan root, which the staging and review tests expect to be held
// back; other fields keep their defaults unless a test sets them.
FileNode node(int64_t id, std::optional<int64_t> parent, int64_t allocated = 100) {
    FileNode n;
    n.id = id;
    n.parentID = parent;
    n.measurement.allocatedBytes = allocated;
    return n;
}

// State for one test, kept apart from `testing::Test` so that a test can also build a new one for
// each of its cases. Declaration order matters: the folders need `tree`, `model` needs `fixture`,
// and `index` and `explorer` are references into `fixture`. Destruction runs in reverse, so the
// model goes before the fixture and the folders last.
struct TargetsSetup {
    test::TempTree tree;
    std::string photos = tree.makeDirectory("photos");
    std::string music = tree.makeDirectory("music");
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    test::FakeStorageIndex& index = *fixture.indexOpener->index;
    test::RecordingExplorerModel& explorer = *fixture.pages->explorer;

    // Hands the model the same fake index that `index` refers to, so an answer changed in a test
    // reaches the model's next query.
    TargetsSetup() { model->setIndex(fixture.indexOpener->index); }
    std::vector<ScanRoot> rootsOf(const std::string& folder) const { return {ScanRoot{RawPath(folder)}}; }
    // Counts the writes under the folder targets key alone, so saving another preference does not
    // change the number.
    int folderTargetWrites() const {
        return static_cast<int>(std::count(fixture.recorded().writes.begin(), fixture.recorded().writes.end(),
                                           AppModel::folderTargetsKey));
    }
};

struct TargetsTest : testing::Test, TargetsSetup {};

// Selecting takes two queries: `latestScanCall` finds the newest scan for the target's roots, then
// `scanCall` reads that scan. Both answers are therefore set for a folder with a scan, while an
// empty or failed first answer ends the load there.
TEST_F(TargetsTest, SelectingAFolderShowsItsNewestScanOrNothing) {
    // A folder with a stored scan.
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(photos)), Page::explorer)));
    EXPECT_EQ(index.lastRoots, rootsOf(photos));
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_TRUE(model->session().has_value());
    EXPECT_EQ(model->session()->id, 4);
    EXPECT_EQ(explorer.scanID(), 4);

    // A folder with none: empty views, no message.
    index.latestScanCall.answer = std::optional<ScanSession>();
    // The first selection left scan 4 in the model and the Explorer, so the empty values below
    // show that both were cleared. No page is named, as `std::nullopt` asks for none.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(music)), std::nullopt)));
    EXPECT_FALSE(model->session().has_value());
    EXPECT_FALSE(model->coverage().has_value());
    EXPECT_FALSE(explorer.scanID().has_value());
    EXPECT_FALSE(model->errorMessage().has_value());

    // A removed folder: the resolver's words.
    std::string removed = tree.path("removed");
    // `tree.path` only names the folder and does not create it, so resolving the target fails with
    // the system's text for a missing file. That text reaches the banner together with the path.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(removed)), std::nullopt)));
    EXPECT_EQ(model->errorMessage(),
              QString::fromStdString("Cannot access " + removed + ": No such file or directory"));
    EXPECT_FALSE(model->session().has_value());

    // A failing query: its own text.
    index.latestScanCall.answer = std::unexpected(SQLiteError{5, "database is locked"});
    // An error in the answer is not the same as an empty one: an empty answer means there is no
    // scan and stays silent, while an error shows its code and text in the banner.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(photos)), std::nullopt)));
    EXPECT_EQ(model->errorMessage(), QStringLiteral("SQLite error 5: database is locked"));
}

// The answers arrive in the opposite order to the selections: music's scan 9 first, then photos'
// scan 4. What is shown must follow the current selection and not the query that finishes last.
TEST_F(TargetsTest, OfOverlappingSelectionsTheLastTargetsScanIsShown) {
    index.latestScanCall.holds = true;
    QFuture<void> first = model->select(ScanTarget::folder(RawPath(photos)), std::nullopt);
    // Waiting for the first query to be pending before selecting again fixes the order of the held
    // calls. Without it `releaseLast` below might not release the query for music.
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.latestScanCall.pendingCount() == 1; }));
    QFuture<void> second = model->select(ScanTarget::folder(RawPath(music)), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.latestScanCall.pendingCount() == 2; }));
    // Both queries answer; the first one's scan is not the selected target's.
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(9, ScanState::completed, rootsOf(music)));
    index.scanCall.answer =
        std::optional<ScanSession>(test::storedScan(9, ScanState::completed, rootsOf(music)));
    // Held calls take the answer in place when they are released, so the answer is set just before
    // each release. This one completes music's query and leaves photos' pending.
    index.latestScanCall.releaseLast();
    ASSERT_TRUE(settle(second));
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    // Photos' query now returns scan 4 although music is selected. Its future must still finish,
    // but the selection and scan 9 must stay as they are.
    index.latestScanCall.release();
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(music)));
    EXPECT_EQ(model->session()->id, 9);
    EXPECT_EQ(explorer.scanID(), 9);
}

// A refresh during the load replaces the selected volume's record with one that has the same
// identifier but other free space. A check for outdated results that took this for a new target
// would drop the scan, so both waiting points of the load are tried.
TEST_F(TargetsTest, AReListingWhileAVolumesScanIsReadStillShowsIt) {
    struct Case {
        const char* name;
        // Called with true before selecting, to park the query, and with false after the refresh,
        // to let it finish. The flag is cleared before the release, so later calls to the same
        // query are not parked.
        std::function<void(TargetsSetup&, bool)> hold;
        std::function<size_t(TargetsSetup&)> pending;
    };
    const Case cases[] = {
        {"its newest scan is looked for",
         [](TargetsSetup& t, bool held) {
             t.index.latestScanCall.holds = held;
             if (!held)
                 t.index.latestScanCall.release();
         },
         [](TargetsSetup& t) { return t.index.latestScanCall.pendingCount(); }},
        {"that scan is read",
         [](TargetsSetup& t, bool held) {
             t.index.scanCall.holds = held;
             if (!held)
                 t.index.scanCall.release();
         },
         [](TargetsSetup& t) { return t.index.scanCall.pendingCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own model, index and folders, so no scan loaded in the first case can
        // satisfy the checks of the second. The helpers take `t` for this reason and leave the
        // test's own members alone.
        TargetsSetup t;
        // Two records from this helper differ only in free space, 1000 when selected and 2000 when
        // listed again; the identifier and the mount point stay the same.
        auto record = [&t](int64_t freeBytes) {
            return test::volume("uuid:USB", t.tree.root(), {VolumeRole::userVolume}, freeBytes);
        };
        std::vector<ScanRoot> roots{ScanRoot{RawPath(t.tree.root())}};
        t.index.latestScanCall.answer =
            std::optional<ScanSession>(test::storedScan(4, ScanState::completed, roots));
        t.index.scanCall.answer = t.index.latestScanCall.answer;
        c.hold(t, true);
        QFuture<void> selecting = t.model->select(ScanTarget::volume(record(1000)), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.pending(t) == 1; }));
        t.fixture.volumes->set(std::vector<Volume>{record(2000)});
        ASSERT_TRUE(settle(t.model->refreshVolumes()));
        // Makes sure the refresh really replaced the selected record while the query was held.
        // Otherwise the checks after the release would not cover the change.
        ASSERT_EQ(t.model->selection(), ScanTarget::volume(record(2000)));
        c.hold(t, false);
        ASSERT_TRUE(settle(selecting));
        ASSERT_TRUE(t.model->session().has_value());
        EXPECT_EQ(t.model->session()->id, 4);
        EXPECT_EQ(t.explorer.scanID(), 4);
    }
}

// Holds the second step of the load, the reading of the scan, after its lookup has already
// succeeded. The selection therefore has to be checked again after that read and not only after
// the lookup.
TEST_F(TargetsTest, ALateScanOfATargetNoLongerSelectedIsDropped) {
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer = index.latestScanCall.answer;
    index.scanCall.holds = true;
    QFuture<void> first = model->select(ScanTarget::folder(RawPath(photos)), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.scanCall.pendingCount() == 1; }));
    // "music" has no stored scan: its empty state is shown at once.
    index.latestScanCall.answer = std::optional<ScanSession>();
    // With an empty lookup the load of music ends without reading a scan, so it can settle while
    // `scanCall` is still holding the read for photos.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(music)), std::nullopt)));
    index.scanCall.release();
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(music)));
    EXPECT_FALSE(model->session().has_value());
    EXPECT_FALSE(explorer.scanID().has_value());
    // The late scan is dropped before its coverage is asked for, so no further query is made for a
    // target that has been left.
    EXPECT_EQ(index.coverageCall.calls, 0);
}

TEST_F(TargetsTest, SelectingTheSameTargetOrDuringAScan) {
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(4, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer = index.latestScanCall.answer;
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(photos)), std::nullopt)));
    // Taken after the first load, so the checks below count only the queries made by the later
    // selections.
    int queries = index.latestScanCall.calls;
    // Already selected and shown: only the page changes.
    model->setErrorMessage(QStringLiteral("old"));
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(photos)), Page::drives)));
    EXPECT_EQ(index.latestScanCall.calls, queries);
    EXPECT_EQ(model->page(), Page::drives);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("old"));
    // Selected but nothing shown: loaded again, the banner cleared.
    model->setSession(std::nullopt);
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(photos)), std::nullopt)));
    EXPECT_EQ(index.latestScanCall.calls, queries + 1);
    EXPECT_FALSE(model->errorMessage().has_value());
    // While a scan runs only the page changes.
    model->setActivity(AppModel::Activity::scanning);
    // The target is ignored while scanning, yet the page is honoured and the future still
    // finishes, so a caller can wait on it in either case.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(music)), Page::overview)));
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(photos)));
    EXPECT_EQ(model->page(), Page::overview);
}

// Follows the list through adding, a duplicate, a refusal and removals. A call that leaves the
// list as it was must not write the preference; the count at the end adds this up.
TEST_F(TargetsTest, FolderTargetsAreSavedWhenTheyChange) {
    model->addFolderTarget(RawPath(photos));
    model->addFolderTarget(RawPath(photos));
    EXPECT_EQ(model->folderTargets(), std::vector<RawPath>{RawPath(photos)});
    EXPECT_EQ(folderTargetWrites(), 1);
    model->addFolderTarget(RawPath(music));
    // Reads back the stored JSON instead of the model's list, to show that what was saved has both
    // folders in the order they were added.
    EXPECT_EQ(decodeJson<std::vector<RawPath>>(
                  fixture.preferences->data(AppModel::folderTargetsKey)->toStdString()),
              (std::vector<RawPath>{RawPath(photos), RawPath(music)}));

    // The volume has to be known before the selected folder is removed, since the selection falls
    // back to the first one in the model's list.
    Volume root = test::volume("uuid:ROOT", "/", {VolumeRole::startupData});
    model->setVolumes({root});
    model->setSelection(ScanTarget::folder(RawPath(music)));
    // Refused while a scan runs.
    model->setActivity(AppModel::Activity::scanning);
    model->removeFolderTarget(RawPath(music));
    EXPECT_EQ(model->folderTargets().size(), 2u);
    model->setActivity(AppModel::Activity::idle);
    // Removing another one leaves the selection; removing the selected one selects the
    // first volume, on the same page.
    model->setPage(Page::drives);
    model->removeFolderTarget(RawPath(photos));
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(music)));
    model->removeFolderTarget(RawPath(music));
    EXPECT_TRUE(model->folderTargets().empty());
    // The fallback selection is not awaited through a future here, so the test runs the event loop
    // until the selection has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selection() == ScanTarget::volume(root); }));
    EXPECT_EQ(model->page(), Page::drives);
    // Four writes: photos added, music added, photos removed, music removed. The second adding of
    // photos and the removal refused during the scan wrote nothing.
    EXPECT_EQ(folderTargetWrites(), 4);
}

TEST_F(TargetsTest, ChoosingAFolder) {
    // Cancelled: nothing changes.
    ASSERT_TRUE(settle(model->chooseFolder()));
    ASSERT_EQ(fixture.panels->requests.size(), 1u);
    // A reference into the recorded requests. It is read only before the next `chooseFolder`,
    // which records another request and may move the elements.
    const OpenPanelRequest& asked = fixture.panels->requests[0];
    EXPECT_EQ(asked.prompt, QStringLiteral("Choose"));
    EXPECT_EQ(asked.message, QStringLiteral("Choose a folder to measure. Nothing is changed on disk."));
    EXPECT_TRUE(asked.chooseFolders);
    EXPECT_FALSE(asked.chooseFiles);
    EXPECT_FALSE(asked.multiple);
    EXPECT_TRUE(asked.packagesAsFolders);
    EXPECT_TRUE(model->folderTargets().empty());

    // Chosen, even when it is a target already: selected in the Explorer.
    model->addFolderTarget(RawPath(photos));
    // The folder is already a target, so choosing it must not add it again but must still select
    // it and open the Explorer. The list stays at one entry.
    fixture.panels->chooseCall.answer = QStringList{QString::fromStdString(photos)};
    ASSERT_TRUE(settle(model->chooseFolder()));
    EXPECT_EQ(model->folderTargets().size(), 1u);
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(photos)));
    EXPECT_EQ(model->page(), Page::explorer);
}

// The name holds bytes that are not valid UTF-8. The dialog returns a `QString`, and encoding that
// again gives another name, one that does not exist on disk. Such a folder must not become a
// target, because its path would point nowhere.
TEST_F(TargetsTest, AChosenNameThatDoesNotSurviveTheDialogIsRefused) {
    std::string raw = tree.makeDirectory("Fotos \xe9t\xe9");
    // What Qt makes of the name on the way through the dialog.
    QString decoded = QFile::decodeName(QByteArray::fromStdString(raw));
    // The test means something only if the round trip changes the name. Where the bytes came back
    // unchanged, the folder would be found and the refusal could not be seen.
    ASSERT_NE(QFile::encodeName(decoded).toStdString(), raw);
    fixture.panels->chooseCall.answer = QStringList{decoded};
    ASSERT_TRUE(settle(model->chooseFolder()));
    EXPECT_TRUE(model->folderTargets().empty());
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Cannot access ")));
    EXPECT_TRUE(model->errorMessage()->endsWith(QStringLiteral(": No such file or directory")));
}

// A quick win is opened in one of two ways: large files switch the Explorer to its file list with
// a minimum size and no navigation, while one that names a node navigates to that node.
TEST_F(TargetsTest, QuickWinsOpenInTheExplorer) {
    // What a search left behind is not what the quick win names.
    explorer.setSearchText(QStringLiteral("report"));
    QuickWin files;
    files.kind = QuickWin::Kind::largeFiles;
    ASSERT_TRUE(settle(model->openQuickWin(files)));
    EXPECT_EQ(explorer.mode(), ExplorerModelInterface::Mode::largestFiles);
    EXPECT_EQ(explorer.searchText(), QString());
    ASSERT_EQ(explorer.filesShown.size(), 1u);
    EXPECT_EQ(explorer.filesShown[0].minimum, AppModel::largeFileBytes);
    EXPECT_EQ(model->page(), Page::explorer);
    EXPECT_TRUE(explorer.navigations.empty());

    model->setPage(Page::overview);
    QuickWin folder;
    folder.nodeID = 42;
    ASSERT_TRUE(settle(model->openQuickWin(folder)));
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_EQ(explorer.navigations.size(), 1u);
    // The jump is recorded in the history, so it can be undone like other navigation; it
    // preselects nothing and asks for a first page of up to 1000 entries.
    EXPECT_EQ(explorer.navigations[0].target, 42);
    EXPECT_TRUE(explorer.navigations[0].recordHistory);
    EXPECT_FALSE(explorer.navigations[0].select.has_value());
    EXPECT_EQ(explorer.navigations[0].pageLimit, 1000);
}

// The node id comes from the scan in `space.measured`, and is only meaningful within that scan.
// The model finds the target that fits the scan's roots, selects it, and navigates only if the
// scan then loaded is the same one.
TEST_F(TargetsTest, ANodeOfTheSpacePagesScanInTheExplorer) {
    test::RecordingSpaceModel& space = *fixture.pages->space;
    Volume root = test::volume("uuid:ROOT", "/", {VolumeRole::startupData});
    ScanSession startup =
        test::storedScan(6, ScanState::completed, model->resolver().startupVolumeGroupRoots());

    // No basis: nothing.
    ASSERT_TRUE(settle(model->showInExplorer(5)));
    EXPECT_TRUE(explorer.navigations.empty());

    // The startup disk's scan, with the volume at "/" standing for the system volume.
    space.measured = startup;
    // The scan covers the roots of the startup volume group and not just "/". The listed volume
    // mounted at "/" is what lets the model turn those roots into a target it can select.
    model->setVolumes({root});
    index.latestScanCall.answer = std::optional<ScanSession>(startup);
    index.scanCall.answer = std::optional<ScanSession>(startup);
    ASSERT_TRUE(settle(model->showInExplorer(5)));
    EXPECT_EQ(model->selection(), ScanTarget::volume(root));
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_EQ(explorer.navigations.size(), 1u);
    EXPECT_EQ(explorer.navigations[0].target, 5);

    // A one-root scan that is no longer its folder's newest.
    space.measured = test::storedScan(3, ScanState::completed, rootsOf(photos));
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(8, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer = index.latestScanCall.answer;
    // Node 5 belongs to scan 3, but the folder's newest is scan 8, where the same id could be
    // another item. The folder is still added and selected; only the navigation is left out, so
    // the count stays at 1 and the notice explains why.
    ASSERT_TRUE(settle(model->showInExplorer(5)));
    EXPECT_EQ(model->folderTargets(), std::vector<RawPath>{RawPath(photos)});
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(photos)));
    EXPECT_EQ(explorer.navigations.size(), 1u);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("That scan is not the latest one for its location; scan again to explore it."));
}

// A folder chosen inside a folder already scanned: the newest scan holding it, and what
// it measured of it, shown in the Explorer on request.
TEST_F(TargetsTest, AFolderInsideAStoredScanIsFoundThereAndShown) {
    RawPath inside(photos + "/2024");
    FileNode measured = node(31, 3, 4'000);
    measured.name = "2024";
    measured.scanID = 9;
    ScanSession running = test::storedScan(12, ScanState::running, rootsOf(photos));
    ScanSession elsewhere = test::storedScan(11, ScanState::completed, rootsOf(music));
    ScanSession holding = test::storedScan(9, ScanState::cancelled, rootsOf(photos));
    ScanSession older = test::storedScan(5, ScanState::completed, rootsOf(photos));
    // Listed newest first, and gone through in that order: 12 is still running, 11 has another
    // root, and 9 was cancelled but holds the folder, so it is taken. Scan 5 would fit as well but
    // is older and is not asked.
    index.scansCall.answer = std::vector<ScanSession>{running, elsewhere, holding, older};
    index.nodeCall.answer = std::optional<FileNode>(measured);

    std::optional<AppModel::HeldInScan> held = test::await(model->scanHolding(inside));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->scan.id, 9) << "the newest one not running, stopped or not";
    EXPECT_EQ(held->node.id, 31);
    EXPECT_EQ(index.nodeCall.calls, 1) << "only a scan whose root holds the folder is asked";

    // Its own root is not held by a scan of it; a scan without the node holds nothing.
    EXPECT_FALSE(test::await(model->scanHolding(RawPath(photos))).has_value());
    index.nodeCall.answer = std::optional<FileNode>();
    EXPECT_FALSE(test::await(model->scanHolding(inside)).has_value());
    index.scansCall.answer = std::unexpected(SQLiteError{10, "disk I/O error"});
    // A failed query gives the same empty result as finding no scan; the caller gets no error from
    // `scanHolding`.
    EXPECT_FALSE(test::await(model->scanHolding(inside)).has_value());

    // Shown: the scan's folder is selected and the Explorer goes to the node.
    index.latestScanCall.answer = std::optional<ScanSession>(holding);
    index.scanCall.answer = std::optional<ScanSession>(holding);
    ASSERT_TRUE(settle(model->showHeld(*held)));
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(photos)));
    EXPECT_NE(std::ranges::find(model->folderTargets(), RawPath(photos)), model->folderTargets().end());
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_EQ(explorer.navigations.size(), 1u);
    EXPECT_EQ(explorer.navigations[0].target, 31);
    EXPECT_TRUE(explorer.navigations[0].recordHistory);

    // A newer scan of that folder came since: it is not the one that measured the node.
    index.latestScanCall.answer =
        std::optional<ScanSession>(test::storedScan(14, ScanState::completed, rootsOf(photos)));
    index.scanCall.answer = index.latestScanCall.answer;
    // Moves the selection away first. With photos selected and scan 9 still shown, selecting
    // photos again would change only the page and scan 14 would never be loaded.
    model->setSelection(ScanTarget::folder(RawPath(music)));
    ASSERT_TRUE(settle(model->showHeld(*held)));
    EXPECT_EQ(explorer.navigations.size(), 1u);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("That scan is not the latest one for its location; scan again to explore it."));
}

// Starts with scan 7 open in the Explorer, without going through a target. Each path query answers
// "/data/item" whatever the node, so a test that needs different paths changes the answer between
// reads.
struct SelectionTest : TargetsTest {
    SelectionTest() {
        explorer.open(fixture.indexOpener->index, 7, SizeMetric::allocated);
        index.pathCall.answer = std::optional<RawPath>(RawPath("/data/item"));
    }
    // Sets the selected ids and the loaded nodes together, so that they agree. The ids are
    // collected before `nodes` is moved from. A test that wants them to differ adds an id to
    // `selected` afterwards.
    void selectNodes(std::vector<FileNode> nodes) {
        explorer.selected.clear();
        for (const FileNode& n : nodes)
            explorer.selected.insert(n.id);
        explorer.selectedNodeList = std::move(nodes);
    }
};

TEST_F(SelectionTest, StagingTheExplorersSelection) {
    test::RecordingSmartCleanupModel& smart = *fixture.pages->smartCleanup;
    selectNodes({node(11, 1, 500), node(12, 1, 700)});
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    ASSERT_EQ(smart.staged.size(), 1u);
    // Each selected node gives one entry, its path read from the index and its size from
    // `allocatedBytes`. The paths are equal only because the fake gives one answer to both reads.
    EXPECT_EQ(smart.staged[0], (std::vector<SmartCleanupModelInterface::StagedPath>{
                                   {RawPath("/data/item"), 500}, {RawPath("/data/item"), 700}}));
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("Added 2 items to the Cleanup list. Review them on the Cleanup page."));

    selectNodes({node(13, 1)});
    index.pathCall.answer = std::optional<RawPath>(RawPath("/data/other"));
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("Added 1 item to the Cleanup list. Review them on the Cleanup page."));
    // The recording model's own `staged` keeps the calls; the list is the interface's.
    auto list = [&smart] { return static_cast<const SmartCleanupModelInterface&>(smart).staged(); };
    const std::vector<SmartCleanupModelInterface::StagedPath> listed = list();
    // Three entries were handed over, two for "/data/item" and one for "/data/other". The list
    // keeps one for each path, which makes 2.
    ASSERT_EQ(listed.size(), 2u);

    // What is on the list already is not counted as added, and the notice says where it is.
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    EXPECT_EQ(list(), listed);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("It is on the Cleanup list already. Review it on the Cleanup page."));
    selectNodes({node(11, 1), node(13, 1)});
    // Both nodes resolve to "/data/other", which is on the list. The plural wording follows from
    // the two selected items, not from the number of different paths.
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("They are on the Cleanup list already. Review them on the Cleanup page."));
    // Holding the path query lets each node get its own path. The reads come one after the other:
    // the first gets "/data/item", already listed, and only after its release does the second
    // become pending, to get "/data/new".
    index.pathCall.holds = true;
    QFuture<void> mixed = model->stageExplorerSelection();
    index.pathCall.answer = std::optional<RawPath>(RawPath("/data/item"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.pathCall.pendingCount() == 1; }));
    index.pathCall.releaseLast();
    index.pathCall.answer = std::optional<RawPath>(RawPath("/data/new"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return index.pathCall.pendingCount() == 1; }));
    index.pathCall.releaseLast();
    index.pathCall.holds = false;
    ASSERT_TRUE(settle(mixed));
    EXPECT_EQ(model->noticeMessage(), QStringLiteral("Added 1 item to the Cleanup list. Review them on the "
                                                     "Cleanup page. 1 other was on it already."));
    // The list now has "/data/item", "/data/other" and "/data/new"; only the last was added by
    // this staging.
    EXPECT_EQ(list().size(), 3u);

    // With a scan root among them nothing is staged, and nothing is said.
    model->setNoticeMessage(std::nullopt);
    selectNodes({node(1, std::nullopt), node(11, 1)});
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    // Five calls were made before this one, including those whose paths were all listed already.
    // The count staying at 5 shows that the root held back the whole selection, node 11 included.
    EXPECT_EQ(smart.staged.size(), 5u);
    EXPECT_FALSE(model->noticeMessage().has_value());
}

// The selection is the set of ids, while the loaded nodes cover only part of it. An id without a
// loaded node is looked up in the index for its size and parent, and then treated like the others.
TEST_F(SelectionTest, ASelectedNodeTheExplorerHasNotLoadedIsReadFromTheIndex) {
    test::RecordingSmartCleanupModel& smart = *fixture.pages->smartCleanup;
    // 42 lies beyond the page the explorer loaded: it is selected but not among its nodes.
    selectNodes({node(11, 1, 500)});
    explorer.selected.insert(42);
    index.nodeCall.answer = std::optional<FileNode>(node(42, 1, 900));
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    ASSERT_EQ(smart.staged.size(), 1u);
    EXPECT_EQ(smart.staged[0], (std::vector<SmartCleanupModelInterface::StagedPath>{
                                   {RawPath("/data/item"), 500}, {RawPath("/data/item"), 900}}));

    // One the index does not hold either is said to be stale, never passed over in silence.
    model->setNoticeMessage(std::nullopt);
    index.nodeCall.answer = std::optional<FileNode>();
    // One id that cannot be found stops the whole hand-off: node 11 is loaded and valid, but it is
    // not staged alone, and the number of calls stays at 1.
    ASSERT_TRUE(settle(model->stageExplorerSelection()));
    EXPECT_EQ(smart.staged.size(), 1u);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("The scan or selection changed. Select the items again."));

    // An unloaded root is held back as a loaded one is.
    model->setNoticeMessage(std::nullopt);
    // Here the missing parent is known only from the index's answer, so the check for a root has
    // to come after that lookup. Reviewing uses the same rule as staging: nothing is handed on and
    // no notice appears.
    index.nodeCall.answer = std::optional<FileNode>(node(42, std::nullopt, 900));
    ASSERT_TRUE(settle(model->reviewExplorerSelection()));
    EXPECT_TRUE(fixture.pages->cleanup->manualSelections.empty());
    EXPECT_FALSE(model->noticeMessage().has_value());
}

// Paths are read asynchronously, so the scan or the selection may change between the request and
// the last answer. The model must compare them again before handing on, and a node without a path
// counts as such a change.
TEST_F(SelectionTest, ASelectionThatChangesWhileItsPathsAreReadIsNotHandedOn) {
    struct Case {
        const char* name;
        std::function<void(SelectionTest&)> meanwhile;
    };
    const Case cases[] = {
        {"another scan",
         [](SelectionTest& t) { t.explorer.open(t.fixture.indexOpener->index, 8, SizeMetric::allocated); }},
        {"another selection", [](SelectionTest& t) { t.explorer.selected.insert(99); }},
        {"no path", [](SelectionTest& t) { t.index.pathCall.answer = std::optional<RawPath>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setNoticeMessage(std::nullopt);
        // Also undoes the previous case, since the selection is rebuilt and the extra id 99 is
        // gone.
        selectNodes({node(11, 1), node(12, 1)});
        index.pathCall.answer = std::optional<RawPath>(RawPath("/data/item"));
        index.pathCall.holds = true;
        QFuture<void> staging = model->stageExplorerSelection();
        // The change must fall while the first path is being read. Made any earlier, it would be
        // part of the selection the model started from and nothing would differ later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return index.pathCall.pendingCount() == 1; }));
        c.meanwhile(*this);
        // Cleared before the release because two nodes are selected: the read for the second must
        // pass straight through, or `staging` would not finish.
        index.pathCall.holds = false;
        index.pathCall.release();
        ASSERT_TRUE(settle(staging));
        EXPECT_TRUE(fixture.pages->smartCleanup->staged.empty());
        EXPECT_EQ(model->noticeMessage(),
                  QStringLiteral("The scan or selection changed. Select the items again."));
        // Brings back scan 7 after the case that opened scan 8, so each case starts from the same
        // scan.
        explorer.open(fixture.indexOpener->index, 7, SizeMetric::allocated);
    }
}

// Reviewing hands the cleanup page the paths alone, without the sizes that staging passes along.
// With the Explorer cleared there is no scan to read paths from, so the count of hand-offs stays
// at 1.
TEST_F(SelectionTest, ReviewingTheExplorersSelection) {
    selectNodes({node(11, 1)});
    ASSERT_TRUE(settle(model->reviewExplorerSelection()));
    ASSERT_EQ(fixture.pages->cleanup->manualSelections.size(), 1u);
    EXPECT_EQ(fixture.pages->cleanup->manualSelections[0], std::vector<RawPath>{RawPath("/data/item")});
    // Without a scan in the Explorer nothing happens.
    explorer.clear();
    ASSERT_TRUE(settle(model->reviewExplorerSelection()));
    EXPECT_EQ(fixture.pages->cleanup->manualSelections.size(), 1u);
}

} // namespace
} // namespace brevanto
