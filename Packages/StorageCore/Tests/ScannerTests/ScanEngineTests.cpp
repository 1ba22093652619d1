/*
 * Runs ScanEngine over scripted folder trees and checks the three things it gives back: batches of
 * nodes and issues at the sink, the final summary, and the progress snapshots. optionsFor and
 * runEngine do the set-up, the fake readers can hang, slow down or fail a listing, and
 * RecordingSink keeps each call for comparison afterwards. Two rules recur: children reach the
 * sink before their parents, and finish is the last call. A test that leaves listings hung has to
 * release them and wait until the engine's threads drop the sink before its tree goes away.
 */
#include "FakeDirectoryReader.h"
#include "FakePartsReader.h"
#include "RecordingSink.h"
#include "Scanner/ScanEngine.h"
#include "StorageDomain/SpaceCategory.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace brevanto {
namespace {

using namespace std::chrono_literals;
using test::FakeTree;
using test::RecordingSink;

// Roots keep the order given, and that order fixes their node identifiers: the first root becomes
// node 1, the second node 2, whether or not they can be opened.
ScanOptions optionsFor(std::vector<RawPath> roots, std::int64_t workers = 4) {
    ScanOptions options;
    for (auto& root : roots)
        options.roots.push_back(ScanRoot{std::move(root), ScanRoot::Purpose::selected, {}});
    options.reader = DirectoryReaderKind::posix;
    options.maxConcurrency = workers;
    return options;
}

struct EngineRun {
    ScanSummary summary;
    std::shared_ptr<RecordingSink> sink;
    std::vector<ScanProgress> snapshots;
};

// Starts from the engine's own limits, so a test sets only what it is about. The token is held by
// shared pointer, so a test can keep a copy and cancel from another thread while the run, which
// takes the settings by value, is under way.
struct RunSettings {
    std::chrono::nanoseconds listingTimeout = ScanEngine::defaultListingTimeout;
    std::shared_ptr<ScanCancellation> token = std::make_shared<ScanCancellation>();
    MountTable mountTable;
    bool finishResult = true;
    bool dawdlingSink = false;
    int liveEntryLimit = ScanEngine::defaultLiveEntryLimit;
    std::size_t listingPartSize = ScanEngine::defaultListingPartSize;
};

EngineRun runEngine(const std::shared_ptr<const DirectoryReading>& reader, ScanOptions options,
                    RunSettings settings = {}) {
    EngineRun run;
    run.sink = std::make_shared<RecordingSink>(settings.finishResult, settings.dawdlingSink);
    {
        // The inner block destroys the engine before the run is returned, which drops the engine's
        // own hold on the sink. A thread stuck in a hung listing may still hold the sink after
        // that; releaseAndSettle deals with those.
        ScanEngine engine(std::move(options), reader, run.sink, settings.mountTable, FirmlinkMap(),
                          settings.liveEntryLimit, settings.listingTimeout, settings.listingPartSize);
        // The callback appends to the snapshots without a lock, so it relies on progress being
        // reported by one thread at a time and not after run has returned. Tests read the last
        // snapshot as the final state of the scan.
        run.summary =
            engine.run(settings.token, 10ms, [&](const ScanProgress& p) { run.snapshots.push_back(p); });
    }
    return run;
}

/// Lets hung listings return and waits until the engine's last thread has let go of the
/// sink, so that nothing of the scan outlives the test.
void releaseAndSettle(FakeTree& tree, const std::shared_ptr<RecordingSink>& sink) {
    // The release has to come first, since a hung thread keeps its reference until its listing
    // returns. A count of 1 means that only the test still holds the sink. The wait has no time
    // limit, so a listing that is never released keeps the test here.
    tree.reader()->release();
    while (sink.use_count() > 1)
        std::this_thread::sleep_for(1ms);
}

// A tree of `depth` levels below the root with `fanout` folders and two files in each.
void buildTree(FakeTree& tree, const std::string& at, int depth, int fanout, std::int64_t& files) {
    // Each folder gets its two files before its subfolders, and the count is added to the caller's
    // variable rather than returned, so it must start at zero. Depth 4 with fanout 4 makes 1 + 4 +
    // 16 + 64 + 256 = 341 folders and 682 files.
    for (int f = 0; f < 2; ++f) {
        tree.addFile(at + (at.empty() ? "" : "/") + "file" + std::to_string(f), 100, 4096);
        ++files;
    }
    if (depth == 0)
        return;
    for (int d = 0; d < fanout; ++d) {
        std::string child = at + (at.empty() ? "" : "/") + "dir" + std::to_string(d);
        tree.addDirectory(child);
        buildTree(tree, child, depth - 1, fanout, files);
    }
}

// Identifiers and delivery run in opposite directions: a parent is numbered before its children
// but delivered after them. With a root 1 and a file 2, the sink must see 2 and then 1. Positions
// are collected in a first pass, because a parent lies further on in the list than the child being
// checked.
void expectChildrenBeforeParents(const std::vector<NodeRecord>& nodes) {
    std::unordered_map<std::int64_t, std::size_t> position;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(position.emplace(nodes[i].id, i).second) << "duplicate node id " << nodes[i].id;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeRecord& node = nodes[i];
        if (!node.parentID)
            continue;
        auto parent = position.find(*node.parentID);
        // A failed assertion leaves only this helper; the calling test goes on with its remaining
        // checks.
        ASSERT_NE(parent, position.end()) << "parent of " << node.id << " never delivered";
        EXPECT_GT(parent->second, i) << "parent of " << node.id << " delivered before it";
        EXPECT_GT(node.id, *node.parentID);
    }
}

TEST(ScanEngineTests, NodesReachTheSinkChildrenFirstWithUniqueIdentifiers) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    std::int64_t files = 0;
    buildTree(tree, "", 4, 4, files);

    RunSettings settings;
    // The sink sleeps for a random time before taking its lock, so batches handed over by two
    // threads at once could arrive in the wrong order. Without the delay such an overlap would
    // seldom show.
    settings.dawdlingSink = true;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 8), settings);

    ASSERT_EQ(run.summary.state, ScanState::completed);
    std::vector<NodeRecord> nodes = run.sink->nodes();
    expectChildrenBeforeParents(nodes);
    ASSERT_FALSE(nodes.empty());
    // The root is numbered first and delivered last, so its record already holds the totals of the
    // whole tree: 682 files of 100 bytes make 68,200 logical bytes.
    EXPECT_EQ(nodes.back().id, 1);
    EXPECT_FALSE(nodes.back().parentID.has_value());
    EXPECT_EQ(nodes.back().measurement.fileCount, files);
    EXPECT_EQ(nodes.back().measurement.logicalBytes, files * 100);
    // Every node except the root is a descendant of it, so the 1023 delivered nodes match a
    // descendant count of 1022.
    EXPECT_EQ(static_cast<std::int64_t>(nodes.size()), nodes.back().measurement.descendantCount + 1);
    EXPECT_EQ(run.summary.totals.files, files);
    EXPECT_EQ(run.summary.rootNodeIDs, std::vector<std::int64_t>{1});
    EXPECT_EQ(run.sink->finishCount(), 1);
    EXPECT_EQ(run.sink->calls().back(), RecordingSink::Call::finish);
}

/// A sink whose first node batch waits until the reader has been asked for `listings`
/// listings, or a short while when the walk never gets that far; it notes how far the
/// walk ever ran ahead of what it had been given.
class HoldingSink final : public ScanSink {
public:
    HoldingSink(std::shared_ptr<const test::FakeDirectoryReader> reader, int listings)
        : reader_(std::move(reader))
        , listings_(listings) {}

    void accept(const std::vector<NodeRecord>& nodes) override {
        // The exchange lets exactly one call in to wait, and the wait happens before the mutex is
        // taken, so other calls are not blocked on the lock meanwhile. If the walk is held back as
        // it should be, the wanted number of listings is never reached and the 300 ms limit ends
        // the wait.
        if (first_.exchange(false)) {
            auto giveUp = std::chrono::steady_clock::now() + 300ms;
            while (reader_->calls() < listings_ && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
        }
        std::lock_guard lock(mutex_);
        // Listings asked for so far minus the batches received before this one. If the reader has
        // been asked 40 times when the first batch gets here, the walk is 40 ahead. The count is
        // raised afterwards, so the batch in hand still counts as outstanding.
        maxAhead_ = std::max(maxAhead_, reader_->calls() - delivered_);
        ++delivered_;
        nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
    }
    void accept(const std::vector<CoverageIssue>&) override {}
    bool finish(const ScanSummary&) override { return true; }

    int maxAhead() const {
        std::lock_guard lock(mutex_);
        return maxAhead_;
    }
    std::vector<NodeRecord> nodes() const {
        std::lock_guard lock(mutex_);
        return nodes_;
    }

private:
    const std::shared_ptr<const test::FakeDirectoryReader> reader_;
    const int listings_;
    // Atomic because it is read and cleared before the mutex is taken.
    std::atomic<bool> first_{true};
    mutable std::mutex mutex_;
    int delivered_ = 0;
    int maxAhead_ = 0;
    std::vector<NodeRecord> nodes_;
};

TEST(ScanEngineTests, ASinkThatFallsBehindHoldsTheWalkBack) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    const int folders = 300;
    for (int i = 0; i < folders; ++i) {
        tree.addDirectory("d" + std::to_string(i));
        tree.addFile("d" + std::to_string(i) + "/f", 1, 4096);
    }
    const int workers = 4;
    // Asks for all 301 listings, the root's and one for each folder. A walk without a limit would
    // reach them during the wait and push the recorded lead far beyond the bound checked below.
    auto sink = std::make_shared<HoldingSink>(tree.reader(), folders + 1);
    ScanEngine engine(optionsFor({tree.root()}, workers), tree.reader(), sink, MountTable(), FirmlinkMap());
    ScanSummary summary = engine.run(std::make_shared<ScanCancellation>());

    EXPECT_EQ(summary.state, ScanState::completed);
    EXPECT_EQ(summary.totals.files, folders);
    std::vector<NodeRecord> nodes = sink->nodes();
    // A folder and its one file make two nodes for each of the 300 folders, and the root makes
    // 601.
    EXPECT_EQ(nodes.size(), static_cast<std::size_t>(2 * folders + 1));
    expectChildrenBeforeParents(nodes);
    // Each listing of a folder gives one batch. While the sink sits on one, the walk
    // may run ahead by the batches the engine queues (32), one more per worker, the
    // listings in progress and the root's own listing, which gives no batch.
    EXPECT_LE(sink->maxAhead(), 32 + 2 * workers + 2);
}

TEST(ScanEngineTests, OneWorkerWalksDepthFirstAndNumbersEachListingAsABlock) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // The order in which entries are added is the order in which the fake lists them, and the
    // identifiers expected below depend on it: empty, full and g take 2, 3 and 4.
    tree.addDirectory("empty");
    tree.addDirectory("full");
    tree.addFile("g", 1, 4096);
    tree.addDirectory("full/inner");
    tree.addFile("full/f", 1, 4096);
    tree.addFile("full/inner/h", 1, 4096);

    // A single worker makes the order of listings, and with it the numbering, repeatable. With
    // more workers the blocks of identifiers would go to whichever listing came back first.
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 1));
    ASSERT_EQ(run.summary.state, ScanState::completed);
    // The folder pushed last is listed first, and a folder's subfolders before its
    // siblings.
    EXPECT_EQ(tree.reader()->listed(), (std::vector<RawPath>{tree.root(), tree.path("full"),
                                                             tree.path("full/inner"), tree.path("empty")}));
    // The root listing takes 2...4, "full" 5...6, "full/inner" 7; the empty folder
    // reserves nothing.
    const std::pair<const char*, std::int64_t> ids[] = {
        {"", 1}, {"empty", 2}, {"full", 3}, {"g", 4}, {"full/inner", 5}, {"full/f", 6}, {"full/inner/h", 7},
    };
    for (const auto& [relative, id] : ids) {
        auto node = run.sink->node(tree.path(relative));
        ASSERT_TRUE(node) << relative;
        EXPECT_EQ(node->id, id) << relative;
    }
    // Guards against extra nodes, which the lookups by path above would not notice.
    EXPECT_EQ(run.sink->nodes().size(), std::size(ids));
    expectChildrenBeforeParents(run.sink->nodes());
}

TEST(ScanEngineTests, HungListingsAreGivenUpAndTheirWorkersReplaced) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // Forty is exactly what the pool can lose: 8 workers and 32 replacements. Each thread is used
    // up by one hung folder and no folder is left without a thread.
    for (int i = 0; i < 40; ++i) {
        tree.addDirectory("hung" + std::to_string(i));
        tree.directory("hung" + std::to_string(i)).hang = true;
    }
    tree.addFile("kept", 10, 4096);

    // Long enough that a busy machine does not make the quick root listing look hung.
    RunSettings settings;
    settings.listingTimeout = 150ms;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 8), settings);

    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 40);

    std::vector<CoverageIssue> issues = run.sink->issues();
    EXPECT_EQ(issues.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        RawPath path = tree.path("hung" + std::to_string(i));
        auto node = run.sink->node(path);
        ASSERT_TRUE(node) << i;
        EXPECT_TRUE(node->flags.contains(NodeFlags::unreadable | NodeFlags::incomplete));
        EXPECT_EQ(node->errorCode, ETIMEDOUT);
        EXPECT_NE(std::find(issues.begin(), issues.end(),
                            CoverageIssue{CoverageIssueKind::timedOut, path, ETIMEDOUT, node->id}),
                  issues.end());
    }
    auto root = run.sink->node(tree.root());
    ASSERT_TRUE(root);
    // A gap below marks the root incomplete, yet the file beside the hung folders is still
    // measured and counted.
    EXPECT_TRUE(root->flags.contains(NodeFlags::incomplete));
    EXPECT_EQ(root->measurement.fileCount, 1);
    EXPECT_EQ(run.sink->finishCount(), 1);
    EXPECT_EQ(run.sink->calls().back(), RecordingSink::Call::finish);
    expectChildrenBeforeParents(run.sink->nodes());

    // The threads must be done before the next two checks. A late thread could still call the sink
    // after finish, and the set of thread names is complete only when none is running.
    releaseAndSettle(tree, run.sink);
    EXPECT_EQ(run.sink->callsAfterFinish(), 0);
    // 8 workers plus 32 replacements, each of which ended up in a hung listing. (A
    // worker may be given up before it even reached the reader, so count once all
    // threads are done.)
    std::set<std::string> names = tree.reader()->threadNames();
    // Replacements continue the numbering of the first workers instead of reusing names, so 40
    // distinct names, from brv-scan-0 to brv-scan-39, show that 40 threads reached the reader.
    EXPECT_EQ(names.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(names.contains("brv-scan-" + std::to_string(i))) << i;
}

TEST(ScanEngineTests, FoldersLeftWhenThePoolRunsOutAreReportedUnreadable) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // Eight more folders than the pool has threads to lose, so some are still queued when the last
    // thread is given up. The scan must end all the same rather than wait for a worker that will
    // not come.
    for (int i = 0; i < 48; ++i) {
        tree.addDirectory("hung" + std::to_string(i));
        tree.directory("hung" + std::to_string(i)).hang = true;
    }

    RunSettings settings;
    settings.listingTimeout = 100ms;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 8), settings);

    // 8 workers and 32 replacements time out; nobody is left for the last 8 folders.
    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 48);
    int timedOut = 0;
    int neverListed = 0;
    for (const CoverageIssue& issue : run.sink->issues()) {
        // Both groups share this kind and differ only in the error code: ETIMEDOUT for a listing
        // that was begun and given up, another value or none for a folder that no thread was left
        // to list.
        EXPECT_EQ(issue.kind, CoverageIssueKind::timedOut);
        auto node = run.sink->node(issue.path);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->flags.contains(NodeFlags::unreadable | NodeFlags::incomplete));
        EXPECT_EQ(node->errorCode, issue.errorCode);
        (issue.errorCode == ETIMEDOUT ? timedOut : neverListed) += 1;
    }
    EXPECT_EQ(timedOut, 40);
    EXPECT_EQ(neverListed, 8);
    // Summed over all volumes and categories, so the check does not depend on the category a
    // folder is put in.
    std::int64_t unreadableItems = 0;
    for (const VolumeUsage& usage : run.summary.volumeUsage)
        for (const auto& [category, count] : usage.unreadableItems)
            unreadableItems += count;
    EXPECT_EQ(unreadableItems, 48);
    EXPECT_EQ(run.sink->calls().back(), RecordingSink::Call::finish);

    releaseAndSettle(tree, run.sink);
    EXPECT_EQ(run.sink->callsAfterFinish(), 0);
    // The eight folders never listed must not have cost a thread: the names stop at 40, not 48.
    EXPECT_EQ(tree.reader()->threadNames().size(), 40u);
}

TEST(ScanEngineTests, AListingThatKeepsReadingIsNotGivenUp) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addDirectory("large");
    for (int i = 0; i < 60; ++i)
        tree.addFile("large/f" + std::to_string(i), 1, 4096);
    // Sixty entries at 20 ms each take about 1.2 s, three times the 400 ms time-out, while the gap
    // between two entries stays far below it. A time-out measured from the start of the listing
    // would give this folder up.
    tree.directory("large").pausePerEntry = 20ms;

    // Reading all of it takes far longer than the time-out, but entries keep coming.
    RunSettings settings;
    settings.listingTimeout = 400ms;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2), settings);

    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_TRUE(run.sink->issues().empty());
    EXPECT_EQ(run.summary.totals.files, 60);
    auto large = run.sink->node(tree.path("large"));
    ASSERT_TRUE(large);
    EXPECT_FALSE(large->flags.contains(NodeFlags::unreadable));
    EXPECT_EQ(large->measurement.fileCount, 60);
}

TEST(ScanEngineTests, CancellingDuringAScanLeavesUnfinishedFoldersIncomplete) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    for (int i = 0; i < 20; ++i) {
        tree.addDirectory("d" + std::to_string(i));
        tree.addFile("d" + std::to_string(i) + "/f", 10, 4096);
    }
    // One worker takes the folder pushed last first; it hangs until released.
    tree.directory("d19").hang = true;

    RunSettings settings;
    auto token = settings.token;
    // Waits until d19 is really hanging before it cancels. An earlier cancel could stop the scan
    // before the root was listed, and then neither the 20 folder nodes nor the live entries
    // checked below would exist.
    std::thread canceller([&] {
        tree.reader()->waitUntilHanging(1);
        token->cancel();
    });
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 1), settings);
    canceller.join();

    EXPECT_EQ(run.summary.state, ScanState::cancelled);
    // Being stopped is not a problem with a folder: the nodes are incomplete but not unreadable,
    // and no issue is raised. That is what tells a cancelled folder from one that failed.
    EXPECT_TRUE(run.sink->issues().empty());
    for (int i = 0; i < 20; ++i) {
        auto node = run.sink->node(tree.path("d" + std::to_string(i)));
        ASSERT_TRUE(node) << i;
        EXPECT_TRUE(node->flags.contains(NodeFlags::incomplete)) << i;
        EXPECT_FALSE(node->flags.contains(NodeFlags::unreadable)) << i;
    }
    auto root = run.sink->node(tree.path(""));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->flags.contains(NodeFlags::incomplete));
    EXPECT_EQ(run.sink->finishCount(), 1);
    expectChildrenBeforeParents(run.sink->nodes());

    // The live view's last word: nothing stopped is done, and only the folder the worker
    // was listing was entered at all.
    ASSERT_FALSE(run.snapshots.empty());
    ASSERT_EQ(run.snapshots.back().live.size(), 1u);
    const LiveRoot& live = run.snapshots.back().live[0];
    EXPECT_FALSE(live.isComplete);
    ASSERT_EQ(live.entries.size(), 20u);
    for (const LiveEntry& entry : live.entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.isComplete);
        EXPECT_TRUE(entry.flags.contains(NodeFlags::incomplete));
        EXPECT_EQ(entry.isEntered, entry.name == "d19");
    }

    // The worker is still inside d19 although run has returned, so it is let go only now. Whatever
    // it brings back must not reach the sink after finish.
    releaseAndSettle(tree, run.sink);
    EXPECT_EQ(run.sink->callsAfterFinish(), 0);
    EXPECT_EQ(run.sink->calls().back(), RecordingSink::Call::finish);
}

TEST(ScanEngineTests, ATokenSetBeforeTheScanStopsItAtOnce) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addFile("f", 1, 4096);
    RunSettings settings;
    settings.token->cancel();
    // The same root is given twice and no listing is made, yet each one still gets its own node,
    // incomplete and with nothing measured. A sink can therefore count on a node for each root
    // even when the scan stops at once.
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root(), tree.root()}, 2), settings);

    EXPECT_EQ(run.summary.state, ScanState::cancelled);
    EXPECT_EQ(tree.reader()->calls(), 0);
    std::vector<NodeRecord> nodes = run.sink->nodes();
    ASSERT_EQ(nodes.size(), 2u);
    for (const NodeRecord& node : nodes) {
        EXPECT_TRUE(node.flags.contains(NodeFlags::incomplete));
        EXPECT_EQ(node.measurement, StorageMeasurement::zero);
    }
    EXPECT_TRUE(run.sink->issues().empty());
}

TEST(ScanEngineTests, EveryIssueReachesTheSinkButTheSummaryKeepsTenThousand) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // An error on a single entry raises one issue per file, so one listing yields 12,000 issues,
    // 2,000 more than the summary keeps.
    for (int i = 0; i < 12000; ++i)
        tree.addFile("f" + std::to_string(i), 0, 0).errorCode = EACCES;

    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));

    EXPECT_EQ(run.sink->issues().size(), 12000u);
    EXPECT_EQ(run.summary.issues.size(), 10000u);
    EXPECT_EQ(run.summary.droppedIssueCount, 2000);
    EXPECT_EQ(run.summary.issues.front().path, tree.path("f0"));
    // The first ten thousand are kept in listing order, f0 to f9999, and the remaining 2,000 are
    // only counted.
    EXPECT_EQ(run.summary.issues.back().path, tree.path("f9999"));
    EXPECT_EQ(run.summary.issues.front().kind, CoverageIssueKind::permissionDenied);
    EXPECT_EQ(run.summary.state, ScanState::completed);
    ASSERT_EQ(run.summary.volumeUsage.size(), 1u);
    std::int64_t unreadable = 0;
    for (const auto& [category, count] : run.summary.volumeUsage[0].unreadableItems)
        unreadable += count;
    // The limit applies to the list of issues alone. The unreadable items of the volume and the
    // issue count in the last snapshot still cover all 12,000.
    EXPECT_EQ(unreadable, 12000);
    EXPECT_EQ(run.snapshots.back().issues, 12000);
}

TEST(ScanEngineTests, RootsThatCannotBeOpenedGetANodeAndAnIssue) {
    test::TempTree temp;
    std::string file = temp.writeFile("plain", "x");
    std::string folder = temp.makeDirectory("folder");
    FakeTree tree(folder);
    tree.addFile("f", 5, 4096);
    RawPath missing(temp.path("missing"));

    // The one usable root stands between two bad ones, a plain file and a missing path. This shows
    // that identifiers go by position, 1 to 3, and that one readable root is enough for the scan
    // to count as completed.
    EngineRun run = runEngine(tree.reader(), optionsFor({RawPath(file), tree.root(), missing}, 2));

    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.rootNodeIDs, (std::vector<std::int64_t>{1, 2, 3}));
    auto plain = run.sink->node(RawPath(file));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->id, 1);
    EXPECT_EQ(plain->errorCode, ENOTDIR);
    EXPECT_EQ(plain->flags, NodeFlags::unreadable | NodeFlags::incomplete);
    // The path is a plain file, but a root is recorded as a directory whatever is found there.
    EXPECT_EQ(plain->kind, NodeKind::directory);
    auto gone = run.sink->node(missing);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->id, 3);
    EXPECT_EQ(gone->errorCode, ENOENT);
    auto scanned = run.sink->node(tree.root());
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->id, 2);
    EXPECT_EQ(scanned->measurement.fileCount, 1);
    EXPECT_EQ(run.summary.issues,
              (std::vector<CoverageIssue>{{CoverageIssueKind::vanished, RawPath(file), ENOTDIR, 1},
                                          {CoverageIssueKind::vanished, missing, ENOENT, 3}}));
    // The roots that could not be opened come first, before any worker exists.
    std::vector<RecordingSink::Call> calls = run.sink->calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], RecordingSink::Call::nodes);
    EXPECT_EQ(calls[1], RecordingSink::Call::issues);
}

TEST(ScanEngineTests, NoRootsOrNoReadableRootFails) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // Two ways to fail that leave different traces: without roots nothing is delivered, while a
    // root that cannot be opened still gets its node. The sink is told to finish once in both
    // cases, so it can close what it has begun.
    EngineRun none = runEngine(tree.reader(), optionsFor({}, 2));
    EXPECT_EQ(none.summary.state, ScanState::failed);
    EXPECT_TRUE(none.sink->nodes().empty());
    EXPECT_TRUE(none.summary.rootNodeIDs.empty());
    EXPECT_EQ(none.summary.totals, ScanTotals{});
    EXPECT_EQ(none.sink->finishCount(), 1);

    EngineRun unreadable = runEngine(tree.reader(), optionsFor({RawPath(temp.path("nothing"))}, 2));
    EXPECT_EQ(unreadable.summary.state, ScanState::failed);
    EXPECT_EQ(unreadable.sink->nodes().size(), 1u);
    EXPECT_EQ(unreadable.sink->finishCount(), 1);
}

TEST(ScanEngineTests, AWorkerCountOfZeroStillMeasures) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addFile("f", 7, 4096);
    ScanOptions options = optionsFor({tree.root()});
    // Zero must still lead to a worker that lists; otherwise the root would be left queued with
    // nothing measured.
    options.maxConcurrency = 0;
    EngineRun run = runEngine(tree.reader(), options);
    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.totals.files, 1);
    auto root = run.sink->node(tree.root());
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->flags.contains(NodeFlags::incomplete));
    EXPECT_EQ(root->measurement.logicalBytes, 7);
}

TEST(ScanEngineTests, ARefusedSummaryFailsTheScan) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    RunSettings settings;
    settings.finishResult = false;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}), settings);
    // The refusal is known only after finish has returned, so the summary handed to the sink and
    // the one returned by run differ in state. Callers have to go by the returned one.
    EXPECT_EQ(run.summary.state, ScanState::failed);
    // The sink itself was told how the scan ended.
    ASSERT_TRUE(run.sink->summary());
    EXPECT_EQ(run.sink->summary()->state, ScanState::completed);
}

TEST(ScanEngineTests, FoldersThatCannotBeListedOrChangedAreUnreadable) {
    // One row per way a folder can fail. The error decides the kind of issue, and the two changed
    // cases, loop and replaced, carry an extra flag. Only replaced has no error code, because its
    // listing succeeded and just belonged to a different folder.
    struct Case {
        const char* name;
        std::optional<DirectoryReadError> error;
        bool identityChanged;
        CoverageIssueKind kind;
        std::optional<std::int32_t> errorCode;
        NodeFlags flags;
    };
    const Case cases[] = {
        {"denied", DirectoryReadError{EACCES, "open"}, false, CoverageIssueKind::permissionDenied, EACCES,
         NodeFlags::unreadable | NodeFlags::incomplete},
        {"gone", DirectoryReadError{ENOENT, "open"}, false, CoverageIssueKind::vanished, ENOENT,
         NodeFlags::unreadable | NodeFlags::incomplete},
        {"loop", DirectoryReadError{ELOOP, "open"}, false, CoverageIssueKind::changedDuringScan, ELOOP,
         NodeFlags::unreadable | NodeFlags::incomplete | NodeFlags::changedDuringScan},
        {"broken", DirectoryReadError{EIO, "readdir"}, false, CoverageIssueKind::ioError, EIO,
         NodeFlags::unreadable | NodeFlags::incomplete},
        {"replaced", std::nullopt, true, CoverageIssueKind::changedDuringScan, std::nullopt,
         NodeFlags::unreadable | NodeFlags::incomplete | NodeFlags::changedDuringScan},
    };
    test::TempTree temp;
    FakeTree tree(temp.root());
    for (const Case& c : cases) {
        tree.addDirectory(c.name);
        tree.addFile(std::string(c.name) + "/f", 1, 4096);
        if (c.error)
            tree.directory(c.name).error = c.error;
        // Moves the identity that the folder's own listing reports one inode away from the one in
        // the parent's listing, as if the folder had been swapped between the two reads.
        if (c.identityChanged)
            tree.directory(c.name).identity.inode += 1;
    }
    tree.addDirectory("fine");

    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));
    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 5);
    // Each failing folder contains a file, so a count above zero would mean that contents were
    // taken from a folder that was refused. This matters most for replaced, whose entries could be
    // read.
    EXPECT_EQ(run.summary.totals.files, 0);
    std::vector<CoverageIssue> issues = run.sink->issues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = run.sink->node(tree.path(c.name));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->flags, c.flags);
        EXPECT_EQ(node->errorCode, c.errorCode);
        EXPECT_EQ(node->measurement, StorageMeasurement::zero);
        CoverageIssue expected{c.kind, tree.path(c.name), c.errorCode, node->id};
        EXPECT_NE(std::find(issues.begin(), issues.end(), expected), issues.end());
    }
    auto root = run.sink->node(tree.root());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->flags.contains(NodeFlags::incomplete));
    // Incomplete passes up to the parent, unreadable does not: the root's own listing worked.
    EXPECT_FALSE(root->flags.contains(NodeFlags::unreadable));
    ASSERT_EQ(run.summary.volumeUsage.size(), 1u);
    std::int64_t unreadableItems = 0;
    for (const auto& [category, count] : run.summary.volumeUsage[0].unreadableItems)
        unreadableItems += count;
    EXPECT_EQ(unreadableItems, 5);
}

TEST(ScanEngineTests, AFirmlinkSourceIsListedWhenItsOwnStatusAgrees) {
    // The parent's listing reports one identity, the folder's own listing another (the
    // other side of a firmlink); only a firmlink source whose status gives exactly the
    // listed identity is accepted.
    test::TempTree temp;
    temp.makeDirectory("linked");
    temp.makeDirectory("plain");
    FakeTree tree(temp.root());
    for (const char* name : {"linked", "plain"}) {
        tree.addDirectory(name);
        tree.addFile(std::string(name) + "/f", 3, 4096);
        // The status comes from the real folders in the temporary tree, because the engine
        // compares against what the file system says about the path. Both folders get such an
        // identity, so being listed as a firmlink source is the only difference between them.
        struct stat status {};
        ASSERT_EQ(::lstat(temp.path(name).c_str(), &status), 0);
        tree.directory(name).identity =
            FileIdentity{static_cast<std::uint64_t>(status.st_dev), status.st_ino};
    }
    FirmlinkMap firmlinks({FirmlinkMap::Link{tree.path("linked"), RawPath("/elsewhere/linked")}});
    auto sink = std::make_shared<RecordingSink>();
    ScanEngine engine(optionsFor({tree.root()}, 2), tree.reader(), sink, MountTable(), firmlinks);
    ScanSummary summary = engine.run(std::make_shared<ScanCancellation>());

    // Only linked/f is counted; plain/f is left out with its folder.
    EXPECT_EQ(summary.totals.files, 1);
    auto linked = sink->node(tree.path("linked"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->measurement.fileCount, 1);
    EXPECT_FALSE(linked->flags.contains(NodeFlags::unreadable));
    auto plain = sink->node(tree.path("plain"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->flags.contains(NodeFlags::changedDuringScan));
    EXPECT_EQ(sink->issues(), (std::vector<CoverageIssue>{{CoverageIssueKind::changedDuringScan,
                                                           tree.path("plain"), std::nullopt, plain->id}}));
}

TEST(ScanEngineTests, AFolderReachedTwiceIsListedOnce) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addDirectory("a");
    tree.addFile("a/f", 10, 4096);
    // "b" is the same folder as "a", reached by another path.
    FileIdentity shared = tree.directory("a").identity;
    // The identity has to match in both places, in what adding b returns and in b's own listing. A
    // mismatch would be reported as a change during the scan instead. The copy also gives b the
    // file f, so a second listing would show up as two files.
    tree.addDirectory("b").identity = shared;
    tree.directory("b") = tree.directory("a");

    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 1));
    EXPECT_EQ(run.summary.totals.files, 1);
    std::vector<CoverageIssue> issues = run.sink->issues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, CoverageIssueKind::alreadyVisited);
    EXPECT_FALSE(issues[0].errorCode);
    // Looked up by the path in the issue, so the test does not depend on whether a or b is reached
    // first.
    auto second = run.sink->node(issues[0].path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->flags, NodeFlags::coveredElsewhere);
    EXPECT_EQ(second->measurement, StorageMeasurement::zero);
    auto root = run.sink->node(tree.root());
    // A folder covered elsewhere is no gap: its contents are counted under the other path, so
    // neither the root nor the unreadable total is affected.
    EXPECT_FALSE(root->flags.contains(NodeFlags::incomplete));
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 0);
}

TEST(ScanEngineTests, ListingsThatNeededTheFallbackAreCounted) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addDirectory("a");
    tree.addDirectory("b");
    // Fallbacks are counted per listing: of the three made here, for the root, a and b, only this
    // one needed it.
    tree.directory("a").usedFallback = true;
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));
    EXPECT_EQ(run.summary.readerFallbacks, 1);
    EXPECT_EQ(run.summary.readerUsed, DirectoryReaderKind::posix);
}

TEST(ScanEngineTests, TheLiveViewShowsTheLargestChildrenOfARoot) {
    // One count on each side of the 200 entries shown by default, because the order of the view
    // differs between the two.
    for (int count : {150, 250}) {
        SCOPED_TRACE(count);
        test::TempTree temp;
        FakeTree tree(temp.root());
        // Gives 50 different sizes, from 1 to 50 blocks, out of size order: f0 has 1 block, f1 has
        // 8 and f7 has 50. Each size occurs count / 50 times, so there are ties for the order
        // check below.
        for (int i = 0; i < count; ++i)
            tree.addFile("f" + std::to_string(i), i, 4096 * ((i * 7) % 50 + 1));
        EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));
        ASSERT_FALSE(run.snapshots.empty());
        const ScanProgress& last = run.snapshots.back();
        ASSERT_EQ(last.live.size(), 1u);
        const LiveRoot& root = last.live[0];
        EXPECT_EQ(root.entryCount, count);
        EXPECT_TRUE(root.isComplete);
        EXPECT_EQ(root.nodeID, 1);
        EXPECT_EQ(root.measuredSoFar.fileCount, count);
        std::size_t shown = std::min(count, 200);
        ASSERT_EQ(root.entries.size(), shown);
        // While everything fits, children stay in the order they were met. Only a root with more
        // children than can be shown is ordered by size.
        if (count <= 200) {
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(root.entries[i].name, "f" + std::to_string(i));
        } else {
            for (std::size_t i = 1; i < shown; ++i) {
                const LiveEntry& a = root.entries[i - 1];
                const LiveEntry& b = root.entries[i];
                EXPECT_GE(a.measurement.allocatedBytes, b.measurement.allocatedBytes);
                if (a.measurement.allocatedBytes == b.measurement.allocatedBytes) {
                    EXPECT_LT(a.id, b.id); // equal sizes keep the order they were met
                }
            }
        }
        // Nothing may be left waiting in the last snapshot of a completed scan.
        EXPECT_EQ(last.directoriesPending, 0);
    }
}

TEST(ScanEngineTests, LiveSlotsOfSubfoldersCompleteWithTheirSubtree) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addDirectory("sub");
    tree.addDirectory("sub/deeper");
    tree.addFile("sub/deeper/f", 100, 8192);
    tree.addFile("g", 1, 4096);
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));
    const LiveRoot& root = run.snapshots.back().live.at(0);
    ASSERT_EQ(root.entries.size(), 2u);
    const LiveEntry& sub = root.entries[0];
    EXPECT_EQ(sub.name, "sub");
    EXPECT_EQ(sub.kind, NodeKind::directory);
    EXPECT_TRUE(sub.isComplete);
    EXPECT_TRUE(sub.isEntered);
    EXPECT_TRUE(root.entries[1].isEntered) << "a file needs no listing";
    auto subNode = run.sink->node(tree.path("sub"));
    ASSERT_TRUE(subNode);
    // The live entry and the stored node must end up with the same figures. For sub that is two
    // descendants, deeper and f, and one file.
    EXPECT_EQ(sub.measurement, subNode->measurement);
    EXPECT_EQ(sub.measurement.descendantCount, 2);
    EXPECT_EQ(sub.measurement.fileCount, 1);
    auto rootNode = run.sink->node(tree.root());
    EXPECT_EQ(root.measuredSoFar, rootNode->measurement);
}

TEST(ScanEngineTests, ADeepChainIsEmittedInnermostFirstWithoutRecursion) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // Deep enough that finishing one stack frame per level would put the thread's stack at risk
    // when the innermost folder completes all of its parents in turn.
    const int depth = 3000;
    std::string relative;
    for (int i = 0; i < depth; ++i) {
        relative += (i ? "/d" : "d");
        tree.addDirectory(relative);
    }
    tree.addFile(relative + "/leaf", 1, 4096);
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 2));
    ASSERT_EQ(run.summary.state, ScanState::completed);
    std::vector<NodeRecord> nodes = run.sink->nodes();
    // The 3000 folders, the leaf and the root.
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(depth + 2));
    EXPECT_EQ(nodes[0].name, "leaf");
    // In a single chain each node's parent is delivered right after it, so neighbours can be
    // compared directly. The descendant count grows by one per step, from 0 at the leaf to 3001 at
    // the root.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i - 1].parentID, nodes[i].id);
        EXPECT_EQ(nodes[i].measurement.descendantCount, nodes[i - 1].measurement.descendantCount + 1);
        EXPECT_EQ(nodes[i].depth + 1, nodes[i - 1].depth);
    }
}

TEST(ScanEngineTests, HardLinksCountOnceAcrossFolders) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    // One identity for three names, each reporting a link count of 3. The bytes are counted for
    // the first name claimed, giving 1000, while the total over all paths is 3000 and the other
    // two names are secondary paths.
    FileIdentity shared{tree.device(), 77};
    tree.addDirectory("a");
    tree.addDirectory("b");
    tree.addFile("a/one", 1000, 4096, 3, shared);
    tree.addFile("b/two", 1000, 4096, 3, shared);
    tree.addFile("three", 1000, 4096, 3, shared);
    EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}, 4));
    EXPECT_EQ(run.summary.totals.files, 3);
    EXPECT_EQ(run.summary.totals.logicalBytes, 1000);
    EXPECT_EQ(run.summary.totals.logicalBytesAllPaths, 3000);
    EXPECT_EQ(run.summary.totals.hardLinkSecondaryPaths, 2);
    auto root = run.sink->node(tree.root());
    EXPECT_EQ(root->measurement.logicalBytes, 1000);
    // Names are counted, not inodes, so all three files remain in the count. Which name carries
    // the bytes is left open, since four workers may claim them in any order.
    EXPECT_EQ(root->measurement.fileCount, 3);
}

TEST(ScanEngineTests, TheVolumeUsageNamesTheFileSystemsOwnMount) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    tree.addFile("f", 10, 4096);
    const std::uint64_t device = tree.device();
    // A mount root of / stands for a file system's own mount; anything else stands for a bind
    // mount of a folder inside it.
    auto at = [](const char* path, std::uint64_t device, const char* source, const char* root = "/") {
        MountEntry entry;
        entry.mountPath = RawPath(path);
        entry.deviceNode = source;
        entry.deviceID = device;
        entry.mountRoot = RawPath(root);
        return entry;
    };
    // Mount 5 shares its path and its parent 1 with mount 6 in the case below. The later one
    // covers it, so it must not be chosen although it is the file system's own mount.
    auto hidden = [&](MountEntry entry) {
        // Mounted over by a later mount on the same path.
        entry.mountID = 5;
        entry.parentID = 1;
        return entry;
    };
    auto withIDs = [](MountEntry entry, std::uint64_t id, std::uint64_t parent) {
        entry.mountID = id;
        entry.parentID = parent;
        return entry;
    };
    auto ofType = [](MountEntry entry, const char* type) {
        entry.filesystemType = type;
        return entry;
    };
    // The rows give the order of preference: a visible mount of the whole file system wherever it
    // stands in the table, then the first visible bind mount, then the mount around the path if
    // its type is btrfs, where subvolumes have device numbers of their own. Device 1 stands for
    // another file system, so the scanned tree must not have that number.
    struct Case {
        const char* label;
        std::vector<MountEntry> entries;
        std::optional<std::string> mountPath; // absent: the usage stays unnamed
        std::optional<std::string> deviceNode;
    } cases[] = {
        {"the root file system before a bind mount of its folder",
         {at("/srv/data", device, "/dev/vda", "/srv"), at("/", device, "/dev/vda")},
         "/",
         "/dev/vda"},
        {"its own mount elsewhere before a bind mount",
         {at("/", 1, "/dev/root"), at("/b", device, "/dev/sdb", "/sub"), at("/mnt/x", device, "/dev/sdb")},
         "/mnt/x",
         "/dev/sdb"},
        {"only bind mounts: the first",
         {at("/", 1, "/dev/root"), at("/b1", device, "/dev/sdb", "/one"),
          at("/b2", device, "/dev/sdb", "/two")},
         "/b1",
         "/dev/sdb"},
        {"a hidden own mount after a visible bind mount",
         {withIDs(at("/", 1, "/dev/root"), 1, 0), hidden(at("/m", device, "/dev/old")),
          withIDs(at("/m", 1, "/dev/root", "/x"), 6, 1), withIDs(at("/b", device, "/dev/sdb", "/sub"), 7, 1)},
         "/b",
         "/dev/sdb"},
        {"no mount of the device, a plain file system around its path",
         {ofType(at("/", 1, "/dev/root"), "ext4")},
         std::nullopt,
         std::nullopt},
        {"no mount of the device, a btrfs subvolume inside a mount",
         {ofType(at("/", 1, "/dev/root"), "btrfs")},
         "/",
         "/dev/root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunSettings settings;
        settings.mountTable = MountTable(c.entries, FirmlinkMap());
        EngineRun run = runEngine(tree.reader(), optionsFor({tree.root()}), settings);
        ASSERT_EQ(run.summary.volumeUsage.size(), 1u);
        const VolumeUsage& usage = run.summary.volumeUsage[0];
        EXPECT_EQ(usage.device, device);
        EXPECT_EQ(usage.mountPath,
                  c.mountPath ? std::optional<RawPath>(RawPath(*c.mountPath)) : std::nullopt);
        EXPECT_EQ(usage.deviceNode, c.deviceNode);
        EXPECT_EQ(usage.samplePath, tree.root());
        EXPECT_EQ(usage.files, 1);
        EXPECT_EQ(usage.allocatedBytes, 8192); // the root's own allocation and the file's
    }
}

// MARK: - Listings in parts

/// A folder `large` of `count` files of one block each, below the root.
void addLargeFolder(FakeTree& tree, int count) {
    tree.addDirectory("large");
    for (int i = 0; i < count; ++i)
        tree.addFile("large/f" + std::to_string(i), 1, 4096);
}

/// A root of `files` files, a folder with files of its own after every 25th, and a file
/// with two names far apart in the listing.
void buildLargeFolder(FakeTree& tree, int files) {
    FileIdentity shared{tree.device(), 77};
    // The two names are the first and the last entry of the root, so a listing in parts meets them
    // in different parts. Their 8192 bytes must be counted once even when two workers measure
    // those parts at the same time.
    tree.addFile("linked-first", 5000, 8192, 2, shared);
    for (int i = 0; i < files; ++i) {
        tree.addFile("f" + std::to_string(i), i, 4096 * (i % 7 + 1));
        if (i % 25 == 0) {
            std::string folder = "d" + std::to_string(i);
            tree.addDirectory(folder);
            for (int j = 0; j < 3; ++j)
                tree.addFile(folder + "/" + folder + "-g" + std::to_string(j), 10, 4096);
        }
    }
    tree.addFile("linked-last", 5000, 8192, 2, shared);
}

/// Each node's kind, flags, measurement and depth, by its name (unique in these trees).
std::map<std::string, std::tuple<NodeKind, std::uint32_t, StorageMeasurement, std::int32_t>>
byName(const std::vector<NodeRecord>& nodes) {
    // Identifiers and parents are left out because they depend on how listings interleave, which
    // differs between a run in parts and a run on whole listings.
    std::map<std::string, std::tuple<NodeKind, std::uint32_t, StorageMeasurement, std::int32_t>> result;
    for (const NodeRecord& node : nodes)
        result[node.name] = {node.kind, node.flags.rawValue, node.measurement, node.depth};
    return result;
}

TEST(ScanEngineTests, AFolderListedInPartsIsMeasuredAsWhenListedWhole) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    buildLargeFolder(tree, 1000);
    // The plain fake reader returns each folder in one piece, and this run is the reference for
    // the runs in parts.
    EngineRun whole = runEngine(tree.reader(), optionsFor({tree.root()}, 4));

    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        auto parts = std::make_shared<test::FakePartsReader>(tree.reader());
        RunSettings settings;
        // The root has 1042 entries: 1000 files, 40 folders and the two linked names. Parts of 64
        // therefore need at least 17 reads, enough to keep several workers busy on one folder.
        settings.listingPartSize = 64;
        settings.dawdlingSink = true;
        EngineRun run = runEngine(parts, optionsFor({tree.root()}, workers), settings);

        ASSERT_EQ(run.summary.state, ScanState::completed);
        EXPECT_EQ(run.summary.totals, whole.summary.totals);
        EXPECT_EQ(run.summary.volumeUsage, whole.summary.volumeUsage);
        std::vector<NodeRecord> nodes = run.sink->nodes();
        expectChildrenBeforeParents(nodes);
        // Of the file's two names, the one claimed first carries its bytes; parts of a
        // listing are measured in any order.
        auto measured = byName(nodes), measuredWhole = byName(whole.sink->nodes());
        // Adds up the bytes of both names and removes them from the map, so it must run before the
        // maps are compared. One name holds 8192 and the other 0; a double count would give
        // 16,384.
        auto carried = [](auto& all) {
            std::int64_t bytes = 0;
            for (const char* name : {"linked-first", "linked-last"}) {
                bytes += std::get<2>(all.at(name)).allocatedBytes;
                all.erase(name);
            }
            return bytes;
        };
        EXPECT_EQ(carried(measured), 8192);
        EXPECT_EQ(carried(measuredWhole), 8192);
        EXPECT_EQ(measured, measuredWhole);
        EXPECT_EQ(nodes.back().id, 1);
        EXPECT_TRUE(run.sink->issues().empty());
        // Handed on a part at a time: no batch holds more than a part's entries and the
        // folders the part finished.
        for (std::size_t size : run.sink->nodeBatchSizes())
            EXPECT_LE(size, 64u + 2u);
        // Integer division makes this 15, a floor well below the parts needed. It fails if the
        // folder was listed in one piece after all.
        EXPECT_GE(parts->partsStatted(), 1002 / 64);
        // The names read ahead stay bounded, whatever the folder's size: at most one part
        // per worker waiting, one per worker taken, and the reader's own.
        EXPECT_LE(parts->mostPartsAhead(), 2 * workers + 1);

        // The same children shown, in the same order (their identifiers differ: other
        // folders' listings take theirs between the parts).
        const LiveRoot& root = run.snapshots.back().live.at(0);
        const LiveRoot& wholeRoot = whole.snapshots.back().live.at(0);
        EXPECT_EQ(root.entryCount, wholeRoot.entryCount);
        auto shown = [](const LiveRoot& r) {
            std::vector<std::pair<std::string, StorageMeasurement>> result;
            for (const LiveEntry& entry : r.entries)
                result.emplace_back(entry.name, entry.measurement);
            return result;
        };
        EXPECT_EQ(shown(root), shown(wholeRoot));
        EXPECT_EQ(root.measuredSoFar, nodes.back().measurement);
    }
}

TEST(ScanEngineTests, AListingThatFailsPartWayKeepsWhatWasReadAndIsUnreadable) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    addLargeFolder(tree, 100);
    tree.addFile("kept", 1, 4096);
    auto parts = std::make_shared<test::FakePartsReader>(tree.reader());
    // The third read of names fails, after two parts of 10 have been handed on. Their 20 files and
    // kept make the 21 files expected below.
    parts->set(tree.path("large"), {.failingRead = 3, .error = EIO});
    RunSettings settings;
    settings.listingPartSize = 10;
    EngineRun run = runEngine(parts, optionsFor({tree.root()}, 2), settings);

    EXPECT_EQ(run.summary.state, ScanState::completed);
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 1);
    // The first two parts were read and measured.
    EXPECT_EQ(run.summary.totals.files, 21);
    auto large = run.sink->node(tree.path("large"));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->flags.contains(NodeFlags::unreadable | NodeFlags::incomplete));
    EXPECT_EQ(large->errorCode, EIO);
    // Unlike a folder that could not be opened, this one keeps a partial measurement, so
    // unreadable does not imply zero.
    EXPECT_EQ(large->measurement.fileCount, 20);
    EXPECT_EQ(run.sink->issues(),
              (std::vector<CoverageIssue>{{CoverageIssueKind::ioError, tree.path("large"), EIO, large->id}}));
    EXPECT_TRUE(run.sink->node(tree.root())->flags.contains(NodeFlags::incomplete));
    expectChildrenBeforeParents(run.sink->nodes());
}

TEST(ScanEngineTests, HungPartsOfAListingAreGivenUpOnceForTheFolder) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    addLargeFolder(tree, 100);
    auto parts = std::make_shared<test::FakePartsReader>(tree.reader());
    // Two of the ten parts hang, so two threads are lost on the same folder. At most 80 of the 100
    // files can be measured.
    parts->set(tree.path("large"), {.hangingParts = {2, 5}});
    RunSettings settings;
    settings.listingPartSize = 10;
    settings.listingTimeout = 150ms;
    auto sink = std::make_shared<RecordingSink>();
    ScanSummary summary;
    {
        ScanEngine engine(optionsFor({tree.root()}, 4), parts, sink, MountTable(), FirmlinkMap(),
                          ScanEngine::defaultLiveEntryLimit, settings.listingTimeout,
                          settings.listingPartSize);
        summary = engine.run(std::make_shared<ScanCancellation>());
    }

    // What was measured stays: every part but the two hung ones when others took them,
    // less when the worker reading the names hung (the rest of the listing went with it).
    EXPECT_EQ(summary.state, ScanState::completed);
    EXPECT_EQ(summary.totals.unreadableDirectories, 1);
    EXPECT_LE(summary.totals.files, 80);
    auto large = sink->node(tree.path("large"));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->flags.contains(NodeFlags::unreadable | NodeFlags::incomplete));
    EXPECT_EQ(large->errorCode, ETIMEDOUT);
    // The tree has no files outside this folder, so its count and the total must agree even though
    // the exact number varies from run to run.
    EXPECT_EQ(large->measurement.fileCount, summary.totals.files);
    // One issue although two parts hung: the folder is reported once, not each part.
    EXPECT_EQ(sink->issues(), (std::vector<CoverageIssue>{
                                  {CoverageIssueKind::timedOut, tree.path("large"), ETIMEDOUT, large->id}}));
    expectChildrenBeforeParents(sink->nodes());

    // The hang was set on the parts reader, so that is the one to release. The wait then works as
    // in releaseAndSettle.
    parts->release();
    while (sink.use_count() > 1)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(sink->callsAfterFinish(), 0);
}

TEST(ScanEngineTests, CancellingWhileAFolderIsListedInPartsLeavesItIncomplete) {
    test::TempTree temp;
    FakeTree tree(temp.root());
    addLargeFolder(tree, 200);
    RunSettings settings;
    settings.listingPartSize = 10;
    auto parts = std::make_shared<test::FakePartsReader>(tree.reader());
    // The reader itself cancels the token when it comes to part 3 of 20, so the cancel always
    // falls in the middle of the listing without any timing in the test.
    parts->set(tree.path("large"), {.cancelAtPart = 3, .cancel = settings.token});
    EngineRun run = runEngine(parts, optionsFor({tree.root()}, 2), settings);

    EXPECT_EQ(run.summary.state, ScanState::cancelled);
    // Only an upper bound, because a part already taken by the other worker may or may not still
    // be measured.
    EXPECT_LT(run.summary.totals.files, 200);
    auto large = run.sink->node(tree.path("large"));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->flags.contains(NodeFlags::incomplete));
    EXPECT_FALSE(large->flags.contains(NodeFlags::unreadable));
    EXPECT_EQ(run.summary.totals.unreadableDirectories, 0);
    EXPECT_TRUE(run.sink->issues().empty());
    expectChildrenBeforeParents(run.sink->nodes());
    EXPECT_EQ(run.sink->calls().back(), RecordingSink::Call::finish);
}

TEST(ScanEngineTests, TheLiveViewOfAHugeRootKeepsOnlyWhatItCanShow) {
    // Files met in an order that keeps pushing smaller ones out of view, a folder that
    // grows past them, and a limit far below the number of children.
    test::TempTree temp;
    FakeTree tree(temp.root());
    // Since 37 and 101 have no common factor, the sizes run through all values from 1 to 101
    // blocks in scattered order, each occurring four or five times.
    for (int i = 0; i < 500; ++i)
        tree.addFile("f" + std::to_string(i), i, 4096 * ((i * 37) % 101 + 1));
    tree.addDirectory("grows");
    for (int j = 0; j < 30; ++j)
        tree.addFile("grows/g" + std::to_string(j), 1, 4096 * 100);
    RunSettings settings;
    // Seven entries for 501 children. The folder grows holds 30 files of 100 blocks, 3000 blocks
    // in all, so it takes the first place and leaves six for files.
    settings.liveEntryLimit = 7;
    settings.listingPartSize = 50;
    EngineRun run = runEngine(std::make_shared<test::FakePartsReader>(tree.reader()),
                              optionsFor({tree.root()}, 2), settings);

    const LiveRoot& root = run.snapshots.back().live.at(0);
    // The count covers all children, including those dropped from view.
    EXPECT_EQ(root.entryCount, 501);
    // The 7 largest children, equal sizes in the order they were met.
    std::vector<NodeRecord> children;
    for (const NodeRecord& node : run.sink->nodes())
        if (node.parentID == 1)
            children.push_back(node);
    std::stable_sort(children.begin(), children.end(), [](const NodeRecord& a, const NodeRecord& b) {
        return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
    });
    ASSERT_EQ(root.entries.size(), 7u);
    EXPECT_EQ(root.entries[0].name, "grows");
    std::vector<std::string> expected, shown;
    std::vector<NodeRecord> files;
    for (const NodeRecord& child : children)
        if (child.kind == NodeKind::file)
            files.push_back(child);
    // Ties go by identifier because the records are in the order of delivery, which need not match
    // the numbering when two workers measure parts.
    std::stable_sort(files.begin(), files.end(), [](const NodeRecord& a, const NodeRecord& b) {
        if (a.measurement.allocatedBytes != b.measurement.allocatedBytes)
            return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
        return a.id < b.id;
    });
    // Five files have 101 blocks, f30, f131, f232, f333 and f434, so the sixth place goes to one
    // of 100 blocks. This checks both the cut by size and the choice among equals.
    for (std::size_t i = 0; i < 6; ++i)
        expected.push_back(files[i].name);
    for (std::size_t i = 1; i < root.entries.size(); ++i)
        shown.push_back(root.entries[i].name);
    EXPECT_EQ(shown, expected);
}

} // namespace
} // namespace brevanto
