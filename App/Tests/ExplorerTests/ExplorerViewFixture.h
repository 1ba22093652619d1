#pragma once
// The explorer's views over an application model whose explorer is the Explorer page's
// own model, reading either the fake index (the small scan of ExplorerFixture) or a real
// index in a temporary folder. Texts are made in U.S. English and dates in UTC whatever
// the machine's locale and zone are, so the tests can name them.

#include "Explorer/ExplorerModel.h"
#include "Explorer/StorageExplorerIndex.h"
#include "ExplorerFixture.h"
#include "ScanTree.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/FixedTimeZone.h"
#include "TestSupport/TempTree.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <memory>
#include <unicode/locid.h>

namespace brevanto::test {

/// An application model over fakes whose explorer is made by `makeExplorer`.
class ViewFixtureBase : public ::testing::Test {
protected:
    using Mode = ExplorerModel::Mode;

    void makeApp(std::function<std::unique_ptr<ExplorerModel>()> makeExplorer) {
        fixture.pages->makeExplorerModel = [makeExplorer] { return makeExplorer(); };
        app = fixture.make();
        explorer = qobject_cast<ExplorerModel*>(&app->explorer());
        ASSERT_NE(explorer, nullptr);
        cleanup = fixture.pages->cleanup;
        explorer->setOnStageSelection([this] {
            staged.push_back(explorer->selection());
            return readyFuture();
        });
        explorer->setOnReviewSelection([this] {
            reviewed.push_back(explorer->selection());
            return readyFuture();
        });
    }

    /// The rows' identifiers, in order.
    std::vector<int64_t> rowIDs() const { return ids(explorer->rows()); }

    EnglishTexts english;
    FixedTimeZone zone;
    AppModelFixture fixture;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::unique_ptr<AppModel> app;
    ExplorerModel* explorer = nullptr;
    QPointer<RecordingCleanupModel> cleanup;
    /// The selections the application model was asked to stage and to review.
    std::vector<std::set<int64_t>> staged;
    std::vector<std::set<int64_t>> reviewed;
};

/// Over the fake index and its small scan (ExplorerFixture's tree).
class FakeIndexViews : public ViewFixtureBase {
protected:
    FakeIndexViews() {
        index->nodes = smallScan();
        makeApp([this] {
            return std::make_unique<ExplorerModel>(ExplorerServices{
                clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& storage) {
                    return storage ? std::shared_ptr<ExplorerIndex>(index) : nullptr;
                }});
        });
    }

    void openScan() {
        await(explorer->open(storage, 1, app->metric()));
        settle();
    }

    FileNode nodeOf(int64_t id, int64_t scanID = 1) const {
        for (const FileNode& node : index->nodes)
            if (node.id == id && node.scanID == scanID)
                return node;
        ADD_FAILURE() << "no node " << id;
        return {};
    }

    std::shared_ptr<FakeExplorerIndex> index = std::make_shared<FakeExplorerIndex>();
    std::shared_ptr<FakeStorageIndex> storage = std::make_shared<FakeStorageIndex>();
};

/// A scan of exactly 1,000,000,000 allocated bytes for the views on a real index:
///
///   /scan
///   ├── big.mov        420,000,000 (42 %)
///   ├── Backups/        53,000,000 (5.3 %): 2024.tar 40,000,000, 2023.tar 13,000,000, empty.txt 0
///   ├── five.zip        50,000,000 (5.0 %)
///   ├── many/           2,500 files of 10 bytes
///   ├── chain/d1/d2/leaf.txt (100)
///   ├── locked/         unreadable and incomplete
///   ├── partial/        incomplete: seen.dat 4,000
///   ├── mnt/            a mount point not crossed
///   ├── disk.img        sparse: 4,096 on disk of 10,000,000,000
///   ├── server.log      compressed: 8,192 on disk of 65,536
///   ├── linked.txt      1,000, two links
///   ├── copy.txt        1,000, a second path of a hard-linked file
///   ├── .profile        hidden, 300
///   ├── tiny.txt        7 (< 0.1 %)
///   └── filler.bin      the rest
struct ListingTree {
    ScanTree scan;
    int64_t root = 0, big = 0, backups = 0, five = 0, many = 0, chain = 0, d1 = 0, d2 = 0, leaf = 0,
            locked = 0, partial = 0, mnt = 0, linked = 0, tiny = 0, copy = 0;

    /// The modification time the tree's files carry: noon UTC, 5 January 2024.
    static constexpr double modified = 1704456000;

    ListingTree() {
        root = scan.add(std::nullopt, "/scan", NodeKind::directory, 0, {}, modified);
        big = scan.add(root, "big.mov", NodeKind::file, 420'000'000, {}, modified);
        backups = scan.add(root, "Backups", NodeKind::directory, 0, {}, modified);
        scan.add(backups, "2024.tar", NodeKind::file, 40'000'000, {}, modified);
        scan.add(backups, "2023.tar", NodeKind::file, 13'000'000, {}, modified, 52'000'000);
        scan.add(backups, "empty.txt", NodeKind::file, 0, {}, modified);
        five = scan.add(root, "five.zip", NodeKind::file, 50'000'000, {}, modified);
        many = scan.add(root, "many", NodeKind::directory);
        for (int i = 0; i < 2500; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%04d", i);
            scan.add(many, name, NodeKind::file, 10);
        }
        chain = scan.add(root, "chain", NodeKind::directory);
        d1 = scan.add(chain, "d1", NodeKind::directory);
        d2 = scan.add(d1, "d2", NodeKind::directory);
        leaf = scan.add(d2, "leaf.txt", NodeKind::file, 100);
        locked =
            scan.add(root, "locked", NodeKind::directory, 0, {NodeFlags::unreadable, NodeFlags::incomplete});
        partial = scan.add(root, "partial", NodeKind::directory, 0, NodeFlags::incomplete);
        scan.add(partial, "seen.dat", NodeKind::file, 4'000);
        mnt = scan.add(root, "mnt", NodeKind::directory, 0, NodeFlags::mountPointSkipped);
        scan.add(root, "disk.img", NodeKind::file, 4'096, NodeFlags::allocatedBelowLogical, modified,
                 10'000'000'000);
        scan.add(root, "server.log", NodeKind::file, 8'192,
                 {NodeFlags::allocatedBelowLogical, NodeFlags::compressed}, modified, 65'536);
        linked = scan.add(root, "linked.txt", NodeKind::file, 1'000, NodeFlags::hardLinked, modified, -1, 2);
        copy =
            scan.add(root, "copy.txt", NodeKind::file, 1'000, NodeFlags::hardLinkSecondary, modified, -1, 2);
        scan.add(root, ".profile", NodeKind::file, 300, NodeFlags::hidden, modified);
        tiny = scan.add(root, "tiny.txt", NodeKind::file, 7, {}, modified);
        int64_t listed =
            420'000'000 + 53'000'000 + 50'000'000 + 25'000 + 100 + 4'000 + 4'096 + 8'192 + 2'000 + 300 + 7;
        scan.add(root, "filler.bin", NodeKind::file, 1'000'000'000 - listed, {}, modified);
    }
};

/// Over a real index in a temporary folder; the test lays out and stores the scan.
class RealIndexViews : public ViewFixtureBase {
protected:
    RealIndexViews() {
        auto opened = await(opener.open(RawPath(tree.path("Index/index.sqlite"))));
        EXPECT_TRUE(opened.has_value());
        if (opened)
            storage = *opened;
        makeApp([this] {
            return std::make_unique<ExplorerModel>(
                ExplorerServices{clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& index) {
                                     return opener.explorerIndex(index);
                                 }});
        });
    }
    // The application model and its explorer go before the index and the pool they read.
    ~RealIndexViews() override { app.reset(); }

    /// Stores `scan` and shows its root.
    void openScan(ScanTree& scan, const std::string& root = "/scan") {
        scanID = scan.store(*storage, root);
        await(explorer->open(storage, scanID, app->metric()));
        settle();
    }

    TempTree tree;
    AsyncWork work;
    StorageExplorerIndex::Opener opener{work};
    std::shared_ptr<StorageIndexInterface> storage;
    int64_t scanID = 0;
};

} // namespace brevanto::test
