/*
 * Exercises loading the entries below a System Data location from a scan index, page by page. Most
 * tests publish a report of scan 1 over a fake index, ask for children of one fixed location and
 * then check both the answer and which reads reached the index. The report has to be shown first,
 * because a load is answered only for the scan that report came from. The paging test reads a real
 * index made by scanning a temporary folder.
 */
#include "Model/StorageIndexAdapter.h"
#include "SystemDataFixture.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/TempTree.h"

namespace brevanto::test {
namespace {

using Children = std::optional<std::vector<SystemDataItem>>;

// The helpers agree on one parent: node() hangs its nodes below node 10, the node that parent()
// names, so answers from page() fit a load of parent().
struct SystemDataChildren : SystemDataFixture {
    /// A location of the shown report whose node the index holds.
    SystemDataItem parent() const {
        SystemDataItem item;
        item.id = "loc:/home/tester/.cache";
        item.title = "Caches";
        item.category = SystemDataCategory::caches;
        item.path = RawPath("/home/tester/.cache");
        item.nodeID = 10;
        return item;
    }

    // Sizes grow with the ID so that a mixed-up node shows: node 3 has 300 logical and 12,288
    // allocated bytes.
    static FileNode node(std::int64_t id, std::string name, NodeFlags flags = {},
                         NodeKind kind = NodeKind::file, std::int64_t descendants = 0) {
        return FileNode(1, id, 10, std::move(name), kind, flags,
                        StorageMeasurement{.logicalBytes = 100 * id,
                                           .allocatedBytes = 4096 * id,
                                           .descendantCount = descendants,
                                           .fileCount = 1},
                        {}, 1, Date::fromSecondsSince1970(1000), std::nullopt, 1);
    }

    // IDs run from `first` to `first + count - 1`, so page(201, 50) ends at 250. Sizes rise along
    // the list, so tests using it compare counts and contents, not the largest-first order.
    static StorageIndexInterface::NodeList page(std::int64_t first, std::int64_t count) {
        StorageIndexInterface::NodeList nodes;
        for (std::int64_t id = first; id < first + count; ++id)
            nodes.push_back(node(id, "child-" + std::to_string(id)));
        return nodes;
    }

    /// A model showing a report of scan 1.
    std::unique_ptr<SystemDataModel> shown() {
        // The scan is stored before the refresh so that the published report belongs to scan 1,
        // the default of load().
        storeScan(1);
        auto model = make();
        EXPECT_TRUE(refresh(*model));
        return model;
    }

    // Waits for the answer. An absent result means the load could not be answered; an empty vector
    // is an answer with no rows.
    Children load(SystemDataModel& model, bool more, std::int64_t scanID = 1, std::int64_t limit = 200) {
        return awaited(model.loadChildren(parent(), index, scanID, limit, more));
    }
};

TEST_F(SystemDataChildren, PagesThroughAFolderOf450InTheIndex) {
    TempTree tree;
    // These files hold 10 to 43,466 bytes, well below the 1,000,000 of "largest", which therefore
    // has to come first. The index is written beside "big", not in it, and does not add to the 450
    // entries.
    for (int i = 0; i < 449; ++i)
        tree.writeFile("big/file-" + std::to_string(i),
                       std::string(static_cast<std::size_t>(10 + i * 97), 'x'));
    tree.writeFile("big/largest", std::string(1'000'000, 'x'));
    std::string scanned = scanInto(tree.path("big"), tree.path("index.sqlite"));
    // The scan's text is its ID when it starts with a digit; otherwise it is printed as the reason
    // for the failure. Emptiness is tested first because front() needs a character.
    ASSERT_TRUE(!scanned.empty() && std::isdigit(static_cast<unsigned char>(scanned.front()))) << scanned;
    std::int64_t scanID = std::stoll(scanned);
    auto opened = StorageIndex::open(RawPath(tree.path("index.sqlite")));
    ASSERT_TRUE(opened);
    auto real =
        std::make_shared<StorageIndexAdapter>(std::shared_ptr<StorageIndex>(std::move(*opened)), *work);
    auto roots = awaited(real->rootNodes(scanID));
    ASSERT_TRUE(roots && roots->size() == 1);

    // The shown report must carry the real scan's ID, or the loads below would be refused.
    storeScan(scanID);
    auto model = make();
    ASSERT_TRUE(refresh(*model));
    SystemDataItem folder;
    folder.id = "loc:" + tree.path("big");
    folder.category = SystemDataCategory::developer;
    folder.path = RawPath(tree.path("big"));
    folder.nodeID = roots->front().id;

    std::vector<std::size_t> sizes;
    Children children;
    // Each answer holds everything loaded so far, not just the new page: 200, then 400, then 450
    // when the last page brings 50, and 450 again when nothing is left.
    for (bool more : {false, true, true, true}) {
        children = awaited(model->loadChildren(folder, real, scanID, 200, more));
        ASSERT_TRUE(children);
        sizes.push_back(children->size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{200, 400, 450, 450}));
    // Largest first, each once, each below the folder, only for looking.
    EXPECT_EQ(children->front().title, "largest");
    EXPECT_EQ(children->front().path, RawPath(tree.path("big/largest")));
    EXPECT_EQ(children->front().category, SystemDataCategory::developer);
    EXPECT_EQ(children->front().disposition, CleanupDisposition::reviewRequired);
    std::set<std::string> titles;
    for (std::size_t i = 0; i < children->size(); ++i) {
        titles.insert((*children)[i].title);
        if (i > 0) {
            // Neighbours may be equal, since files of different lengths can occupy the same number
            // of blocks.
            EXPECT_LE((*children)[i].allocatedBytes, (*children)[i - 1].allocatedBytes);
        }
    }
    // 450 distinct names among 450 rows show that no row is repeated or skipped where pages meet.
    EXPECT_EQ(titles.size(), 450u);
    real.reset();
}

TEST_F(SystemDataChildren, StoredPagesAreAnsweredWithoutReading) {
    auto model = shown();
    // One row more than the limit of 200. The model asks for 201 and shows 200; the extra row only
    // tells it that more follow.
    index->childrenCall.answer = page(1, 201);
    Children first = load(*model, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 200u);
    // Node, row limit and offset of the last read.
    EXPECT_EQ(index->lastChildren, std::tuple(std::int64_t(10), std::int64_t(201), std::int64_t(0)));
    EXPECT_EQ(index->childrenCall.calls, 1);
    // Without `more` the stored page comes back, even with more rows in the index.
    EXPECT_EQ(load(*model, false), first);
    EXPECT_EQ(index->childrenCall.calls, 1);
    // The second read starts at offset 200, so row 201, left out before, is read again. Its 50
    // rows are fewer than 201, which marks the end: 200 + 50 = 250.
    index->childrenCall.answer = page(201, 50);
    Children all = load(*model, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 250u);
    EXPECT_EQ(index->lastChildren, std::tuple(std::int64_t(10), std::int64_t(201), std::int64_t(200)));
    // No more rows: `more` reads nothing.
    EXPECT_EQ(load(*model, true), all);
    EXPECT_EQ(index->childrenCall.calls, 2);
}

TEST_F(SystemDataChildren, LoadsThatCannotBeAnsweredAreAbsent) {
    auto model = shown();
    index->childrenCall.answer = page(1, 3);
    // The shown report is of scan 1, so a load for scan 2 is refused.
    EXPECT_FALSE(load(*model, false, 2));
    SystemDataItem withoutNode = parent();
    withoutNode.nodeID.reset();
    EXPECT_FALSE(awaited(model->loadChildren(withoutNode, index, 1, 200, false)));
    SystemDataItem withoutPath = parent();
    withoutPath.path.reset();
    EXPECT_FALSE(awaited(model->loadChildren(withoutPath, index, 1, 200, false)));
    // The refusals happen before the index is asked.
    EXPECT_EQ(index->childrenCall.calls, 0);
    // Without a shown scan nothing can be loaded.
    EXPECT_FALSE(awaited(make()->loadChildren(parent(), index, 1, 200, false)));
}

TEST_F(SystemDataChildren, EveryPublicationEmptiesTheLoadedChildren) {
    auto model = shown();
    index->childrenCall.answer = page(1, 201);
    ASSERT_EQ(load(*model, false)->size(), 200u);
    // A report of another scan: the quick report published first empties them already.
    storeScan(2);
    // Holding the system keeps the refresh between its quick and its full report, so the children
    // can be loaded while the quick one is shown.
    system->hold(true);
    QFuture<bool> running = model->refresh(index, {}, {}, RawPath("/home/tester"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->report()->problems.back() == "quick"; }, 30'000));
    index->childrenCall.answer = page(1, 5);
    Children afterQuick = awaited(model->loadChildren(parent(), index, 2, 200, false));
    ASSERT_TRUE(afterQuick);
    EXPECT_EQ(afterQuick->size(), 5u);
    // Offset 0 shows that loading began anew instead of continuing after the 200 rows of the
    // earlier report.
    EXPECT_EQ(std::get<2>(*index->lastChildren), 0);
    system->release();
    ASSERT_TRUE(awaited(running));
    // And the full report again.
    index->childrenCall.answer = page(1, 7);
    // Seven rows rather than the five stored under the quick report: the full report emptied them
    // too.
    EXPECT_EQ(awaited(model->loadChildren(parent(), index, 2, 200, false))->size(), 7u);
}

TEST_F(SystemDataChildren, OverlappingLoadsAddOnePage) {
    auto model = shown();
    index->childrenCall.answer = page(1, 201);
    // Both loads start before either is answered, so both read the same first page. Appending both
    // answers would give 400 rows.
    index->childrenCall.holds = true;
    QFuture<Children> first = model->loadChildren(parent(), index, 1, 200, false);
    QFuture<Children> second = model->loadChildren(parent(), index, 1, 200, false);
    ASSERT_EQ(index->childrenCall.pendingCount(), 2u);
    index->childrenCall.release();
    EXPECT_EQ(awaited(first)->size(), 200u);
    EXPECT_EQ(awaited(second)->size(), 200u);
    index->childrenCall.holds = false;
    EXPECT_EQ(load(*model, false)->size(), 200u);
}

TEST_F(SystemDataChildren, AFailedReadIsAnEmptyPageWithNoMore) {
    auto model = shown();
    // Code 11 is SQLite's SQLITE_CORRUPT. The failure is kept like a last page, so asking for more
    // afterwards does not read again.
    index->childrenCall.answer = std::unexpected(SQLiteError{11, "database disk image is malformed"});
    Children first = load(*model, true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(load(*model, true), first);
    EXPECT_EQ(index->childrenCall.calls, 1);
}

// Holds only what differs between nodes; the loop derives the other expectations from the node
// itself.
struct ChildCase {
    const char* name;
    FileNode node;
    bool partial;
    EvidenceConfidence confidence;
    bool hasChildren;
};

TEST_F(SystemDataChildren, ChildItemsSayWhatTheIndexMeasured) {
    // An incomplete node is partial and its confidence drops to bounded, while an unreadable one
    // is partial but stays measured. A folder counts as having children only with a descendant
    // count above zero.
    const std::vector<ChildCase> cases = {
        {"measured file", node(3, "a.bin"), false, EvidenceConfidence::measured, false},
        {"incomplete", node(4, "b", NodeFlags::incomplete), true, EvidenceConfidence::bounded, false},
        {"unreadable", node(5, "c", NodeFlags::unreadable), true, EvidenceConfidence::measured, false},
        {"folder with entries", node(6, "d", {}, NodeKind::directory, 12), false,
         EvidenceConfidence::measured, true},
        {"empty folder", node(7, "e", {}, NodeKind::directory, 0), false, EvidenceConfidence::measured,
         false},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own index and model, since a model that already holds this parent's
        // children would answer from its stored page.
        index = std::make_shared<FakeStorageIndex>();
        auto model = shown();
        index->childrenCall.answer = StorageIndexInterface::NodeList{c.node};
        Children children = load(*model, false);
        ASSERT_TRUE(children && children->size() == 1);
        const SystemDataItem& child = children->front();
        EXPECT_EQ(child.id, "node:" + std::to_string(c.node.id));
        EXPECT_EQ(child.title, c.node.name);
        // The path is built from the parent's path and the node's name.
        EXPECT_EQ(child.path, RawPath("/home/tester/.cache").appending(c.node.name));
        EXPECT_EQ(child.nodeID, c.node.id);
        EXPECT_EQ(child.allocatedBytes, c.node.measurement.allocatedBytes);
        EXPECT_EQ(child.logicalBytes, c.node.measurement.logicalBytes);
        EXPECT_EQ(child.modifiedAt, c.node.modificationTime);
        EXPECT_EQ(child.isPartial, c.partial);
        EXPECT_EQ(child.hasChildren, c.hasChildren);
        EXPECT_FALSE(child.isProtected);
        EXPECT_FALSE(child.parentID);
        ASSERT_EQ(child.evidence.size(), 1u);
        EXPECT_EQ(child.evidence[0].source, MeasurementSource::scan);
        EXPECT_EQ(child.evidence[0].confidence, c.confidence);
        EXPECT_EQ(child.evidence[0].summary, "Indexed descendant; its allocation is part of the parent's.");
        EXPECT_EQ(child.evidence[0].bytes, c.node.measurement.allocatedBytes);
        ASSERT_TRUE(child.recoveryEstimate);
        // A child never promises space by itself: node 3 reports 12,288 allocated bytes as
        // evidence, yet 0 as the most recoverable and no minimum.
        EXPECT_EQ(child.recoveryEstimate->maximumRecoverableBytes, 0);
        EXPECT_EQ(child.recoveryEstimate->minimumRecoverableBytes, std::nullopt);
        EXPECT_EQ(child.recoveryEstimate->isPartial, c.partial);
        EXPECT_EQ(child.recoveryEstimate->confidence, EvidenceConfidence::unknown);
        EXPECT_EQ(
            child.recoveryEstimate->reasons,
            std::vector<std::string>{
                "Shown from the scan index; eligibility is decided on the candidate, not the directory."});
        // Empty even for the folder that has entries; hasChildren only says that a further load
        // would find some.
        EXPECT_TRUE(child.children.empty());
    }
}

} // namespace
} // namespace brevanto::test
