// Background rescans of tracked folders, asked for as change tracking asks: with the
// real scanner on a temporary tree, a fake index and a writer that can hold the scan.

#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeScanWriter.h"
#include "TestSupport/TempTree.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::await;
using test::settle;

// A model whose index, history and scan writer are fakes, set up so that a rescan of the tracked
// folder succeeds. Tests use it as the base of their fixture, and Refusals also makes a fresh one
// for each row. The order of the members matters: the references reach into the fixture, and the
// model is made from it.
struct RescanSetup {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("tracked");
    std::string other = tree.makeDirectory("other");
    AppModelFixture fixture;
    test::FakeStorageIndex& index = *fixture.indexOpener->index;
    test::FakeHistoryStore& history = *fixture.historyOpener->store;
    std::shared_ptr<test::FakeScanWriter> writer = std::make_shared<test::FakeScanWriter>();
    std::unique_ptr<AppModel> model = fixture.make();

    RescanSetup() {
        tree.writeFile("tracked/notes.txt", "notes");
        tree.writeFile("tracked/deep/more.txt", "more");
        tree.writeFile("other/x.bin", "x");
        index.writer = writer;
        // Row 11 is what the index hands out for the new scan, and the stored session below
        // carries the same number, so a test can tell the rescan's result from a session it put on
        // screen itself, such as 3.
        index.beginScanCall.answer = 11;
        index.scanCall.answer =
            std::optional<ScanSession>(test::storedScan(11, ScanState::completed, roots()));
        index.makeSnapshotCall.answer = std::optional<StorageSnapshot>(StorageSnapshot{});
        model->setIndex(fixture.indexOpener->index);
    }
    std::vector<ScanRoot> roots() const { return {ScanRoot{RawPath(folder)}}; }
    // Calls the function held by the tracking page, so a test enters the model by the same way as
    // change tracking does.
    QFuture<std::optional<ScanSession>> rescan(const std::string& path) {
        return fixture.pages->tracking->rescan()(RawPath(path));
    }
    void openHistory() { EXPECT_TRUE(settle(model->history().open(std::nullopt))); }
};

struct RescanTest : testing::Test, RescanSetup {};

TEST_F(RescanTest, ARescanIsStoredRecordedAndPrunedButNotShownForAnotherTarget) {
    openHistory();
    // The other folder is selected, so the result must be stored without taking over the screen:
    // the model still has no session at the end.
    model->setSelection(ScanTarget::folder(RawPath(other)));
    model->exclude(RawPath(folder + "/deep"));
    QFuture<std::optional<ScanSession>> rescanning = rescan(folder);
    // Checked before waiting: the model counts as busy as soon as the call returns.
    EXPECT_TRUE(model->isBackgroundScanning());
    std::optional<ScanSession> session = await(rescanning);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->id, 11);
    EXPECT_FALSE(model->isBackgroundScanning());

    ASSERT_EQ(index.begun.size(), 1u);
    const ScanOptions& options = index.begun[0].first;
    // A rescan runs with two workers and stays on its file system, takes over the model's
    // exclusions, and has no volume record, as its root is a plain folder.
    EXPECT_EQ(options.roots, roots());
    EXPECT_EQ(options.maxConcurrency, 2);
    EXPECT_EQ(options.reader, DirectoryReaderKind::bulk);
    EXPECT_FALSE(options.crossMountPoints);
    EXPECT_EQ(options.exclusions, std::vector<RawPath>{RawPath(folder + "/deep")});
    EXPECT_FALSE(index.begun[0].second.has_value());
    ASSERT_EQ(index.snapshotsMade.size(), 1u);
    // The snapshot is named after the last part of the path and marked as made by tracking, which
    // sets it apart from one made by a scan the user asked for.
    EXPECT_EQ(index.snapshotsMade[0],
              std::make_pair(std::string("tracked"), StorageSnapshot::Source::tracking));
    EXPECT_EQ(history.recorded.size(), 1u);
    EXPECT_EQ(index.pruneScansCall.calls, 1);
    EXPECT_FALSE(model->session().has_value());
}

TEST_F(RescanTest, ARescanOfTheSelectedFolderIsShown) {
    // An older session of the same folder is on screen, so the test sees 3 replaced by 11 in both
    // the model and the explorer.
    model->setSession(test::storedScan(3, ScanState::completed, roots()));
    model->setSelection(ScanTarget::folder(RawPath(folder)));
    ASSERT_TRUE(await(rescan(folder)).has_value());
    ASSERT_TRUE(model->session().has_value());
    EXPECT_EQ(model->session()->id, 11);
    EXPECT_EQ(fixture.pages->explorer->scanID(), 11);
}

TEST_F(RescanTest, Refusals) {
    struct Case {
        const char* name;
        std::function<void(RescanSetup&)> arrange;
        std::string path;
    };
    // A refusal is silent: the future finishes without a session, no row is made in the index and
    // no error appears, since the user did not ask for this scan.
    const Case cases[] = {
        {"a foreground scan runs", [](RescanSetup& t) { t.model->setActivity(AppModel::Activity::scanning); },
         "tracked"},
        {"a foreground scan stops",
         [](RescanSetup& t) { t.model->setActivity(AppModel::Activity::cancelling); }, "tracked"},
        {"no index", [](RescanSetup& t) { t.model->setIndex(nullptr); }, "tracked"},
        {"a folder that is gone", [](RescanSetup&) {}, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows change the model's activity or take away its index, so each needs a setup of
        // its own.
        RescanSetup t;
        c.arrange(t);
        EXPECT_FALSE(await(t.rescan(t.tree.path(c.path))).has_value());
        EXPECT_TRUE(t.index.begun.empty());
        EXPECT_FALSE(t.model->isBackgroundScanning());
        EXPECT_FALSE(t.model->errorMessage().has_value());
    }
}

TEST_F(RescanTest, OneRescanAtATime) {
    // The closed gate holds the writer at its first batch, which keeps the rescan running for as
    // long as the test needs. Waiting for one arrival makes sure that it has got there.
    writer->firstBatch.close();
    QFuture<std::optional<ScanSession>> first = rescan(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    // The second request finishes empty while the first is still held, so it is turned away and
    // not queued; the count below confirms that it made no row later either.
    EXPECT_FALSE(await(rescan(other)).has_value());
    writer->firstBatch.open();
    EXPECT_TRUE(await(first).has_value());
    EXPECT_EQ(index.begun.size(), 1u);
}

TEST_F(RescanTest, AForegroundScanStopsTheRescanAndWaitsForIt) {
    openHistory();
    model->setSelection(ScanTarget::folder(RawPath(other)));
    writer->firstBatch.close();
    QFuture<std::optional<ScanSession>> rescanning = rescan(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    // The request finishes although the scan cannot begin yet: the model already counts as
    // scanning, while the index still knows only the rescan's row.
    ASSERT_TRUE(settle(model->requestScan()));
    EXPECT_EQ(model->activity(), AppModel::Activity::scanning);
    // The foreground scan has no row while the rescan's runs.
    EXPECT_EQ(index.begun.size(), 1u);
    // Changed before the gate opens, so that the rescan finds its row cancelled when it reads it
    // back at the end.
    index.scanCall.answer = std::optional<ScanSession>(test::storedScan(11, ScanState::cancelled, roots()));
    writer->firstBatch.open();
    std::optional<ScanSession> session = await(rescanning);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->state, ScanState::cancelled);
    // The session above may only repeat the prepared answer; the writer's record shows that the
    // scan itself ended as cancelled.
    EXPECT_EQ(writer->finished()->state, ScanState::cancelled);
    ASSERT_TRUE(settle(model->scanTask()));
    ASSERT_EQ(index.begun.size(), 2u);
    EXPECT_EQ(index.begun[1].first.roots, (std::vector<ScanRoot>{ScanRoot{RawPath(other)}}));
    // The stopped rescan wrote no snapshot: the only one is the foreground scan's.
    ASSERT_EQ(index.snapshotsMade.size(), 1u);
    EXPECT_EQ(index.snapshotsMade[0].second, StorageSnapshot::Source::scan);
}

TEST_F(RescanTest, StoppingAForegroundScanThatWaitsForARescanMakesNoRow) {
    model->setSession(test::storedScan(3, ScanState::completed, roots()));
    model->setSelection(ScanTarget::folder(RawPath(other)));
    writer->firstBatch.close();
    QFuture<std::optional<ScanSession>> rescanning = rescan(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    ASSERT_TRUE(settle(model->requestScan()));
    // Taken before the cancel, so that the test waits for this very task, whatever the model keeps
    // afterwards.
    QFuture<void> scanning = model->scanTask();
    model->cancelScan();
    writer->firstBatch.open();
    ASSERT_TRUE(settle(scanning));
    ASSERT_TRUE(settle(rescanning));
    // The one row is the rescan's. The cancelled scan leaves no trace: the model is idle, session
    // 3 is still on screen and there is no error.
    EXPECT_EQ(index.begun.size(), 1u);
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    EXPECT_EQ(model->session()->id, 3);
    EXPECT_FALSE(model->errorMessage().has_value());
}

/// Nice value and I/O priority of each thread of this process, by name.
struct ThreadPriority {
    std::string name;
    int nice = 0;
    // As the kernel packs it: the class in the bits from 13 up, the level below them.
    long ioprio = 0;
};

// Reads the kernel's list of this process's threads. If the list cannot be opened the result is
// empty, and the caller's check for the expected names then fails.
std::vector<ThreadPriority> threadPriorities() {
    std::vector<ThreadPriority> threads;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string base = std::string("/proc/self/task/") + entry->d_name;
        ThreadPriority thread;
        std::ifstream(base + "/comm") >> thread.name;
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        // The name stands in parentheses and may itself contain spaces or a parenthesis, so the
        // split starts after the last one: "7 (a b) S 1" leaves "S 1", with the state as its first
        // field.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // After the name: state is field 3, nice is field 19.
        for (int i = 3; i <= 19 && fields >> field; ++i)
            if (i == 19)
                thread.nice = std::stoi(field);
        // glibc has no wrapper for this call. The 1 says that the next argument is the id of a
        // single thread.
        thread.ioprio = ::syscall(SYS_ioprio_get, 1, std::stol(entry->d_name));
        threads.push_back(thread);
    }
    ::closedir(tasks);
    return threads;
}

TEST_F(RescanTest, TheRescansThreadsRunAtALowerPriority) {
    // Class 2 is best effort and 7 its lowest level: 2 shifted by 13 bits is 16384, and with the
    // level 16391.
    constexpr long bestEffortLowest = (2 << 13) | 7;
    writer->firstBatch.close();
    QFuture<std::optional<ScanSession>> rescanning = rescan(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    // Taken while the gate holds the scan, as its threads may be gone once it ends. The gate opens
    // before the checks, so a failed one cannot leave the rescan stuck.
    std::vector<ThreadPriority> threads = threadPriorities();
    writer->firstBatch.open();
    ASSERT_TRUE(settle(rescanning));

    std::set<std::string> lowered;
    for (const ThreadPriority& thread : threads) {
        if (thread.name.starts_with("brv-")) {
            SCOPED_TRACE(thread.name);
            EXPECT_EQ(thread.nice, 10);
            EXPECT_EQ(thread.ioprio, bestEffortLowest);
            // The workers have names of their own behind the common prefix and are counted as one;
            // the coordinator shares the prefix and is kept apart.
            lowered.insert(thread.name.starts_with("brv-scan-") && thread.name != "brv-scan-coord"
                               ? "worker"
                               : thread.name);
        } else if (thread.name == "ModelTests") {
            // The thread that carries the program's name must keep its normal priority: the
            // lowering applies to the rescan's threads and not to the whole process.
            EXPECT_EQ(thread.nice, 0);
            EXPECT_NE(thread.ioprio, bestEffortLowest);
        }
    }
    // Requires all three kinds to have been seen; without this the test would pass if the loop met
    // no thread of the rescan.
    EXPECT_EQ(lowered, (std::set<std::string>{"brv-rescan", "brv-scan-coord", "worker"}));
}

} // namespace
} // namespace brevanto
