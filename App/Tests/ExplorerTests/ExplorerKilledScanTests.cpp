// A scan whose process was killed half-way, as the next start finds it in a real index:
// the explorer shows what it stored, from its root down, marked partial, in pictures of
// the page at its smallest size, light and dark.

#include "Design/EmptyState.h"
#include "Explorer/ExplorerPage.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/NodeTable.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "Scanner/MountTable.h"
#include "Scanner/Scanner.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <QTest>
#include <atomic>

namespace brevanto::test {
namespace {

/// Hands the writer what the scanner gives until `handedOver` batches of nodes have gone,
/// then nothing more, and never finishes it: what a killed process leaves committed.
class KilledSink final : public ScanSink {
public:
    KilledSink(std::shared_ptr<ScanWriter> writer, int handedOver)
        : writer_(std::move(writer))
        , left_(handedOver) {}
    void accept(const std::vector<NodeRecord>& nodes) override {
        if (left_.fetch_sub(1) > 0)
            writer_->accept(nodes);
    }
    void accept(const std::vector<CoverageIssue>&) override {}
    void acceptUnfinishedFolders(const std::vector<NodeRecord>& folders) override {
        if (left_.load() > 0)
            writer_->acceptUnfinishedFolders(folders);
    }
    bool finish(const ScanSummary&) override { return false; }

private:
    std::shared_ptr<ScanWriter> writer_;
    std::atomic<int> left_;
};

class KilledScan : public RealIndexViews {
protected:
    /// /scan/a0…a5/b0…b5/f0…f7 of 100 bytes, scanned by one worker, which finishes one
    /// folder a… before it begins the next, until 9 listings were stored: one a… done,
    /// another half-way, the rest never; then the next start.
    void writeKilledScan() {
        root = tree.makeDirectory("scan");
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b)
                for (int c = 0; c < 8; ++c)
                    tree.writeFile("scan/a" + std::to_string(a) + "/b" + std::to_string(b) + "/f" +
                                       std::to_string(c),
                                   std::string(100, 'x'));
        ScanOptions options({ScanRoot{RawPath(root), ScanRoot::Purpose::selected, {}}},
                            DirectoryReaderKind::posix, 1, false, {});
        auto begun = await(storage->beginScan(options, std::nullopt));
        ASSERT_TRUE(begun.has_value());
        scanID = *begun;
        std::weak_ptr<ScanWriter> stored;
        {
            auto writer = storage->makeWriter(scanID, unmeasuredIndexSpace(), {});
            ASSERT_TRUE(writer.has_value());
            stored = *writer;
            Scanner::scan(options, std::make_shared<KilledSink>(*writer, 9),
                          MountTable::current(FirmlinkMap::empty()), FirmlinkMap::empty(),
                          std::make_shared<ScanCancellation>());
        }
        // A thread of the scan may let go of the sink a moment after the scan returns;
        // the writer has committed what it was handed once it is gone, as a killed
        // process had committed what it left behind before the next start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored.expired(); }, 10'000));
        auto marked = await(storage->markInterruptedScans());
        ASSERT_TRUE(marked.has_value());
        EXPECT_EQ(*marked, 1);
    }

    std::string root;
};

TEST_F(KilledScan, WhatItStoredHangsFromItsRootAndEachUnfinishedFolderAddsUpWhatIsInIt) {
    writeKilledScan();
    auto session = await(storage->scan(scanID));
    ASSERT_TRUE(session.has_value() && session->has_value());
    EXPECT_EQ((*session)->state, ScanState::interrupted);
    auto roots = await(storage->rootNodes(scanID));
    ASSERT_TRUE(roots.has_value());
    ASSERT_EQ(roots->size(), 1u) << "the root was stored ahead of anything in it";
    const FileNode top = roots->front();
    EXPECT_EQ(top.name, root);
    EXPECT_TRUE(top.flags.contains(NodeFlags::incomplete));
    std::vector<FileNode> folders{top};
    std::vector<std::string> unfinished;
    int64_t files = 0;
    while (!folders.empty()) {
        FileNode folder = folders.back();
        folders.pop_back();
        auto children = await(storage->children(scanID, folder.id, SizeMetric::allocated, 100'000, 0));
        ASSERT_TRUE(children.has_value());
        int64_t allocated = 0, fileCount = 0;
        for (const FileNode& child : *children) {
            allocated += child.measurement.allocatedBytes;
            fileCount += child.measurement.fileCount;
            if (child.kind == NodeKind::directory)
                folders.push_back(child);
            else
                ++files;
        }
        if (folder.flags.contains(NodeFlags::incomplete)) {
            unfinished.push_back(folder.displayName);
            EXPECT_EQ(folder.measurement.allocatedBytes, allocated) << folder.displayName;
            EXPECT_EQ(folder.measurement.fileCount, fileCount) << folder.displayName;
        }
    }
    EXPECT_EQ(files, 9 * 8);
    EXPECT_EQ(top.measurement.fileCount, files);
    ASSERT_EQ(unfinished.size(), 2u);
    EXPECT_EQ(unfinished[0], root);
    EXPECT_TRUE(unfinished[1].starts_with("a")) << unfinished[1];
}

TEST_F(KilledScan, PicturesOfThePageShowWhatWasMeasuredMarkedPartial) {
    writeKilledScan();
    await(explorer->open(storage, scanID, app->metric()));
    app->setSelection(ScanTarget::folder(RawPath(root)));
    app->setSession(*await(storage->scan(scanID)).value());
    settle();
    for (bool dark : {false, true}) {
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        ExplorerPage::Services services;
        services.showCoverage = {[] { return false; }, [](bool) {}};
        ExplorerPage page(*app, std::move(services));
        page.resize(900, 600);
        page.show();
        settle();
        EXPECT_EQ(explorer->rows().size(), 2u);
        EXPECT_EQ(page.explorerView()->table()->overlayView(), nullptr) << "not an empty page";
        Pictures::grab(page, dark ? "killed-scan-dark" : "killed-scan");
    }
}

} // namespace
} // namespace brevanto::test
