// A scan on the real road: the real scanner on a temporary tree, the real index with its
// writer (which a test can hold at its first batch) and the real history store.

#include "Model/HistoryStoreAdapter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeScanWriter.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::await;
using test::settle;

/// What `find` counts below a folder, leaving out one subtree.
struct Counts {
    // Names are counted, not inodes, so a hard link adds one more file here.
    int64_t files = 0;
    int64_t directories = 0;
    int64_t symlinks = 0;
};

// The tally starts at one directory because the iterator visits what lies below root but not root
// itself. leftOut is matched as a whole path, so it has to be spelled as the iterator builds it:
// root, a slash, then the name.
Counts countBelow(const std::string& root, const std::string& leftOut) {
    Counts counts{0, 1, 0};
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Both steps are needed: continue keeps the folder out of the tally, and
        // disable_recursion_pending keeps the next increment from going down into it.
        if (it->path() == leftOut) {
            it.disable_recursion_pending();
            continue;
        }
        // Links are asked about first because is_directory and is_regular_file follow them.
        // Otherwise the link to d0/f1.txt would be counted as a file.
        if (it->is_symlink())
            ++counts.symlinks;
        else if (it->is_directory())
            ++counts.directories;
        else if (it->is_regular_file())
            ++counts.files;
    }
    return counts;
}

struct ScanRoad : testing::Test {
    // Members are built in this order and destroyed in reverse: folder needs the tree, and the
    // model goes before the index, the fixture and the files.
    test::TempTree tree;
    std::string folder = tree.makeDirectory("Projects");
    test::AppModelFixture fixture;
    std::shared_ptr<test::HoldingIndex> index;
    std::unique_ptr<AppModel> model;

    // The checks in here are EXPECT ones because gtest's ASSERT macros return from the function
    // and do not compile in a constructor.
    ScanRoad() {
        fixture.realHistoryOpener = std::make_shared<HistoryStoreAdapter::Opener>(*fixture.work);
        model = fixture.make();
        RawPath url(tree.path("index/index.sqlite"));
        auto opened = StorageIndex::open(url);
        EXPECT_TRUE(opened.has_value());
        index = std::make_shared<test::HoldingIndex>(std::shared_ptr<StorageIndex>(std::move(*opened)),
                                                     *fixture.work);
        model->setIndex(index);
        EXPECT_TRUE(settle(model->history().open(url)));
        model->setSelection(ScanTarget::folder(RawPath(folder)));
    }
    /// Requests a scan of the selected folder and waits for it to be shown and recorded.
    void scan() {
        // The request settles once the scan is under way, not when it is over. The scan has a
        // future of its own, so scanTask() is read after the request.
        ASSERT_TRUE(settle(model->requestScan()));
        ASSERT_EQ(model->activity(), AppModel::Activity::scanning);
        QFuture<void> running = model->scanTask();
        ASSERT_TRUE(settle(running));
    }
    /// Starts a scan that the writer holds at its first batch, stops it and lets it go.
    void scanAndStop() {
        // The gate has to be closed before the request, or a small tree could be written to its
        // end before the stop arrives.
        index->firstBatch->close();
        ASSERT_TRUE(settle(model->requestScan()));
        QFuture<void> running = model->scanTask();
        // An arrival means that the writer stands at the gate, so the cancel below falls in the
        // middle of a running scan.
        ASSERT_TRUE(QTest::qWaitFor([&] { return index->firstBatch->arrived() > 0; }));
        model->cancelScan();
        // Opening comes after the cancel and before the wait: the scan cannot end while its batch
        // is held.
        index->firstBatch->open();
        // The next call needs a gate without arrivals, or its wait would be met by the batch of
        // this scan.
        index->firstBatch = std::make_shared<test::ThreadGate>();
        ASSERT_TRUE(settle(running));
    }
    std::optional<ScanSession> storedScan(int64_t id) {
        // The answer has two layers: the outer one says whether the read worked, the inner one
        // whether the row exists. A failed read fails the test and comes back as no row.
        auto read = await(index->scan(id));
        EXPECT_TRUE(read.has_value());
        return read.value_or(std::nullopt);
    }
};

TEST_F(ScanRoad, AFolderIsScannedStoredShownAndRecorded) {
    for (int d = 0; d < 200; ++d)
        for (int f = 0; f < 10; ++f)
            tree.writeFile("Projects/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt",
                           std::string(static_cast<size_t>(f * 100), 'x'));
    tree.makeSymlink("Projects/link", "d0/f1.txt");
    tree.makeHardLink("Projects/d1/f1.txt", "Projects/hard.txt");
    for (int f = 0; f < 5; ++f)
        tree.writeFile("Projects/skip/s" + std::to_string(f), "secret");
    model->exclude(RawPath(folder + "/skip"));
    // Activities are collected during the scan and checked after it. Changes that clear the
    // progress are left out, since the model may be idle by then.
    std::vector<AppModel::Activity> duringProgress;
    QObject::connect(model.get(), &AppModel::progressChanged, [&] {
        if (model->progress())
            duringProgress.push_back(model->activity());
    });

    scan();
    ASSERT_TRUE(model->session().has_value());
    const ScanSession& session = *model->session();
    EXPECT_EQ(session.state, ScanState::completed);
    // The tree gives 200 * 10 files and the hard link, so 2001 files; Projects and d0 to d199, so
    // 201 directories; and one link. With the node for skip the session has 202 directories.
    Counts found = countBelow(folder, folder + "/skip");
    EXPECT_EQ(session.totals.files, found.files);
    // The excluded folder stands as a node of its own, without its contents.
    EXPECT_EQ(session.totals.directories, found.directories + 1);
    EXPECT_EQ(session.totals.symlinks, found.symlinks);
    ASSERT_TRUE(model->coverage().has_value());
    EXPECT_EQ(model->coverage()->countsByKind.at(CoverageIssueKind::excluded), 1);
    // One kind in the map means that neither the symlink nor the hard link raised an issue.
    EXPECT_EQ(model->coverage()->countsByKind.size(), 1u);
    EXPECT_EQ(fixture.pages->explorer->scanID(), session.id);
    EXPECT_FALSE(model->errorMessage().has_value());
    for (AppModel::Activity activity : duringProgress)
        EXPECT_NE(activity, AppModel::Activity::idle);

    ASSERT_EQ(model->history().snapshots().size(), 1u);
    const StorageSnapshot& header = model->history().snapshots()[0];
    EXPECT_EQ(header.title, "Projects");
    EXPECT_EQ(header.source, StorageSnapshot::Source::scan);
    EXPECT_EQ(header.scanID, session.id);
    // The entries are read back from the store by the header's id, so this also checks that the
    // snapshot was really written.
    auto snapshot = await(model->history().store()->snapshot(header.id));
    ASSERT_TRUE(snapshot.has_value() && snapshot->has_value());
    EXPECT_LE((*snapshot)->entries.size(), 3000u);
    for (const auto& entry : (*snapshot)->entries)
        EXPECT_LE(entry.depth, 2);
    EXPECT_EQ(model->history().compareNewer(), header.id);
}

TEST_F(ScanRoad, StoppedScansAreStoredShownAndRecordedAndTheCompletedOneBeforeThemStays) {
    for (int f = 0; f < 300; ++f)
        tree.writeFile("Projects/d" + std::to_string(f % 30) + "/f" + std::to_string(f), "data");
    scan();
    // Kept now because each stopped scan below replaces the session of the model.
    int64_t completed = model->session()->id;
    ASSERT_EQ(model->session()->state, ScanState::completed);

    // Two stops are needed. After one, the completed scan would still be among the two latest of
    // its scope; after two it is the third, and stays only as the newest completed one.
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop);
        scanAndStop();
        ASSERT_TRUE(model->session().has_value());
        EXPECT_EQ(model->session()->state, ScanState::cancelled);
        EXPECT_EQ(storedScan(model->session()->id)->state, ScanState::cancelled);
        EXPECT_FALSE(model->errorMessage().has_value());
    }
    // One snapshot for each of the three scans, the stopped ones included.
    EXPECT_EQ(model->history().snapshots().size(), 3u);
    // Pruned to the two latest of the scope, and the newest completed one.
    EXPECT_TRUE(storedScan(completed).has_value());
}

TEST_F(ScanRoad, AScanStoppedByLowSpaceOnTheIndexVolumeSaysWhy) {
    for (int f = 0; f < 12'000; ++f)
        tree.writeFile("Projects/d" + std::to_string(f % 100) + "/f" + std::to_string(f));
    // Plenty for the preflight, then less than the minimum for the writer's checks.
    fixture.probes->setAvailableBytes(100'000'000'000, 500'000'000);
    scan();
    // Sizes are given in decimal units: 500'000'000 bytes read as 500 MB and the minimum of
    // 1'000'000'000 as 1.00 GB.
    EXPECT_EQ(
        model->errorMessage(),
        QStringLiteral("The scan was stopped and its results are incomplete. Stopped saving scan results: "
                       "only 500 MB free on the index volume (minimum 1.00 GB). Free some space or scan a "
                       "smaller folder."));
    ASSERT_TRUE(model->session().has_value());
    // The test holds only that the scan does not pass for a completed one. It is still shown, and
    // recorded in history.
    EXPECT_NE(model->session()->state, ScanState::completed);
    EXPECT_EQ(model->history().snapshots().size(), 1u);
}

} // namespace
} // namespace brevanto
