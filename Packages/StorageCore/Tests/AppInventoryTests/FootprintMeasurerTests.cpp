/*
 * Compares the footprint measurer with `du` on temporary trees, then replaces its walk with
 * injected functions to check how items are scheduled. Tests with real files build a tree, measure
 * it with an unset token and read the result from a map keyed by path. Scheduling tests use paths
 * such as /a that the injected function does not touch on disk, so that start order, concurrency
 * and cancellation are all that matter. The mount test needs a mount namespace of its own, and the
 * permission test needs to run without the rights that bypass folder modes.
 */
#include "AppInventory/FootprintMeasurer.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/mount.h>

using namespace brevanto;

namespace {

/// What `du -sB1` (with `-x` to stay on one file system) says the path occupies.
std::optional<std::int64_t> duBytes(const std::string& path, bool oneFileSystem = false) {
    // `-s` gives one total for the whole path and `-B1` counts in single bytes, so the figure is
    // allocated space rather than file length.
    std::vector<std::string> arguments{"/usr/bin/du", "-sB1"};
    if (oneFileSystem)
        arguments.push_back("-x");
    arguments.push_back(path);
    std::optional<test::ProgramRun> run = test::runProgram(arguments);
    if (!run || run->exitStatus != 0 || run->output.empty())
        return std::nullopt;
    // `du` prints the number, a tab and the path; stoll stops at the tab, so the path needs no
    // stripping.
    return std::stoll(run->output);
}

// Cancellation is state shared through the pointer, so a token set for one measurement must not be
// passed on to the next.
std::shared_ptr<ScanCancellation> freshToken() {
    return std::make_shared<ScanCancellation>();
}

} // namespace

TEST(FootprintMeasurer, MeasuresWhatDuMeasures) {
    test::TempTree tree;
    tree.writeFile("app/one", std::string(10'000, 'x'));
    tree.writeFile("app/deeper/two", std::string(100'000, 'y'));
    tree.makeHardLink("app/one", "app/deeper/one-again"); // counted once
    // The length is 50,000,000 bytes but next to nothing is allocated, so measuring by length
    // would miss the `du` figure by far.
    tree.makeSparseFile("app/sparse", 50'000'000);
    tree.makeSymlink("app/link", "/usr"); // not followed
    tree.makeDirectory("empty");
    tree.writeFile("file", std::string(5'000, 'z'));
    tree.makeSymlink("folder-link", tree.path("app")); // the link itself

    // Just the paths expected in the result; the duplicate and the missing path are added to
    // `paths` alone, making six inputs for four entries.
    const std::vector<std::string> items{"app", "empty", "file", "folder-link"};
    std::vector<RawPath> paths;
    for (const std::string& item : items)
        paths.push_back(RawPath(tree.path(item)));
    paths.push_back(paths.front()); // measured once
    paths.push_back(RawPath(tree.path("none")));

    const std::map<RawPath, ItemMeasurement> measured = FootprintMeasurer().measure(paths, freshToken());
    EXPECT_EQ(measured.size(), items.size()) << "the missing path is left out";
    for (const std::string& item : items) {
        const std::string path = tree.path(item);
        auto m = measured.find(RawPath(path));
        ASSERT_NE(m, measured.end()) << item;
        std::optional<std::int64_t> du = duBytes(path);
        ASSERT_TRUE(du) << "du could not run";
        EXPECT_EQ(m->second.allocatedBytes, *du) << item;
        EXPECT_TRUE(m->second.isComplete) << item;
        EXPECT_EQ(m->second.unreadableFolders, 0) << item;
    }
    // Four files: `one` together with its hard link, `two`, the sparse file and the symlink
    // itself. Folders add to the bytes but not to this count.
    EXPECT_EQ(measured.at(RawPath(tree.path("app"))).files, 4);
    EXPECT_EQ(measured.at(RawPath(tree.path("file"))),
              (ItemMeasurement{*duBytes(tree.path("file")), 5'000, 1, true, 0}));
    // One file shows that the link was not followed, since the folder it points to holds four.
    EXPECT_EQ(measured.at(RawPath(tree.path("folder-link"))).files, 1);
    // The length of a symlink is that of the target path stored in it, here the absolute path of
    // `app`.
    EXPECT_EQ(measured.at(RawPath(tree.path("folder-link"))).logicalBytes,
              static_cast<std::int64_t>(tree.path("app").size()));

    // No items give an empty map, while the static single-path form refuses a relative path by
    // returning no measurement.
    EXPECT_TRUE(FootprintMeasurer().measure({}, freshToken()).empty());
    EXPECT_FALSE(FootprintMeasurer::measure(RawPath("relative/path"),
                                            MountTable::current(FirmlinkMap::empty()), FirmlinkMap::empty(),
                                            freshToken()));
}

TEST(FootprintMeasurer, AFolderWithAnUnreadableSubfolderIsIncomplete) {
    test::TempTree tree;
    tree.writeFile("app/readable/file", "abc");
    test::makeRefusingFolder(tree, "app/shut");
    // A process with root's rights could read the shut folder and would see nothing wrong. The
    // outcome is packed into a string, which also keeps "absent" apart from a measurement that is
    // present but incomplete.
    std::optional<std::string> seen = test::runUnprivileged([&] {
        auto measured = FootprintMeasurer().measure({RawPath(tree.path("app"))}, freshToken());
        auto m = measured.find(RawPath(tree.path("app")));
        if (m == measured.end())
            return std::string("absent");
        return std::string(m->second.isComplete ? "complete" : "incomplete") + " " +
               std::to_string(m->second.unreadableFolders);
    });
    if (!seen)
        GTEST_SKIP() << "cannot give up the rights that pass permission checks";
    EXPECT_EQ(*seen, "incomplete 1");
}

TEST(FootprintMeasurer, AVolumeMountedInsideIsNoFailureAndNotCounted) {
    // The test body runs just in the child role. The caller starts that run and returns, and
    // FAIL() returns from the function too, so the refused case does not fall through to the
    // mount.
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        // Two sets of options: the first also asks for `-r`, the second goes without it. Private
        // propagation keeps the mount made below from spreading to the caller's namespace.
        test::runInOwnNamespaces(
            {{"-r", "-m", "--propagation", "private"}, {"-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        FAIL() << "started to mount but shares the caller's mount namespace";
    case test::NamespaceRole::child:
        break;
    }
    test::TempTree tree;
    tree.writeFile("app/own", std::string(20'000, 'a'));
    const std::string volume = tree.makeDirectory("app/volume");
    // The mount must come before `big` is written; otherwise its 1,000,000 bytes would land in the
    // folder's own file system and be counted rightly.
    ASSERT_EQ(::mount("brevanto-test", volume.c_str(), "tmpfs", 0, "size=8m"), 0) << std::strerror(errno);
    tree.writeFile("app/volume/big", std::string(1'000'000, 'b'));

    // Measure while the volume is still mounted. The unmount comes right after and before the
    // assertions, because a failed ASSERT returns at once and would skip it.
    auto measured = FootprintMeasurer().measure({RawPath(tree.path("app"))}, freshToken());
    ::umount2(volume.c_str(), MNT_DETACH);
    ASSERT_EQ(measured.size(), 1u);
    const ItemMeasurement& m = measured.begin()->second;
    EXPECT_TRUE(m.isComplete) << "a skipped mount point is no failure";
    EXPECT_EQ(m.unreadableFolders, 0);
    // The folder's own content is one file of 20,000 bytes, so the total stays far below the limit
    // unless `big` was counted.
    EXPECT_LT(m.allocatedBytes, 1'000'000) << "the mounted volume's bytes are not the folder's";
    EXPECT_EQ(m.files, 1);
}

TEST(FootprintMeasurer, StartsItemsInByteOrderAtMostTheCapAtATime) {
    // Unsorted on purpose and with /B twice, so four distinct items remain. By bytes 'B' (0x42)
    // sorts before 'a' (0x61), which an order ignoring case would not give.
    const std::vector<RawPath> paths{RawPath("/d"), RawPath("/B"), RawPath("/a"), RawPath("/c"),
                                     RawPath("/B")};
    for (int cap : {1, 2, 3}) {
        std::mutex mutex;
        std::vector<RawPath> started;
        std::atomic<int> running{0}, most{0};
        // With a cap above one this function may run on several threads at once, hence the atomic
        // counters and the mutex around `started`.
        FootprintMeasurer measurer(cap, [&](const RawPath& path, const MountTable&, const FirmlinkMap&,
                                            const std::shared_ptr<ScanCancellation>&) {
            const int now = ++running;
            // Raises `most` to `now` without a lock. A failed exchange reloads `seen`, so the loop
            // ends once the value is stored or another thread has recorded one at least as high.
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            {
                std::lock_guard lock(mutex);
                started.push_back(path);
            }
            --running;
            return std::optional<ItemMeasurement>(ItemMeasurement{1, 1, 1, true, 0});
        });
        EXPECT_EQ(measurer.maxConcurrentScans(), cap);
        EXPECT_EQ(measurer.measure(paths, freshToken()).size(), 4u);
        EXPECT_LE(most.load(), cap);
        // The recorded order equals the start order just when items run one at a time; with two or
        // more, a later item can reach the mutex first.
        if (cap == 1) {
            EXPECT_EQ(started,
                      (std::vector<RawPath>{RawPath("/B"), RawPath("/a"), RawPath("/c"), RawPath("/d")}));
        }
    }
    // Zero and negative caps are raised to one, so that a measurer can still make progress.
    EXPECT_EQ(FootprintMeasurer(0).maxConcurrentScans(), 1);
    EXPECT_EQ(FootprintMeasurer(-4).maxConcurrentScans(), 1);
}

TEST(FootprintMeasurer, ATokenSetStopsFurtherItemsAndLeavesRunningWalksIncomplete) {
    const std::vector<RawPath> paths{RawPath("/a"), RawPath("/b"), RawPath("/c"), RawPath("/d")};
    // Set while the second item is measured: it still comes back, those after it never start.
    {
        auto token = freshToken();
        // A cap of one makes the order certain: /a is finished before /b cancels. /b reads the
        // token after setting it and so reports itself incomplete, and /c and /d are absent from
        // the result.
        FootprintMeasurer measurer(1, [&](const RawPath& path, const MountTable&, const FirmlinkMap&,
                                          const std::shared_ptr<ScanCancellation>& given) {
            if (path == RawPath("/b"))
                given->cancel();
            return std::optional<ItemMeasurement>(ItemMeasurement{1, 1, 1, !given->isCancelled(), 0});
        });
        const auto measured = measurer.measure(paths, token);
        EXPECT_EQ(measured, (std::map<RawPath, ItemMeasurement>{{RawPath("/a"), {1, 1, 1, true, 0}},
                                                                {RawPath("/b"), {1, 1, 1, false, 0}}}));
    }
    // Set before the call: the first items of the fill still start.
    {
        auto token = freshToken();
        token->cancel();
        std::atomic<int> started{0};
        // The first fill starts as many items as the cap allows without looking at the token, so
        // two of the four paths are measured.
        FootprintMeasurer measurer(2, [&](const RawPath&, const MountTable&, const FirmlinkMap&,
                                          const std::shared_ptr<ScanCancellation>&) {
            ++started;
            return std::optional<ItemMeasurement>(ItemMeasurement{});
        });
        EXPECT_EQ(measurer.measure(paths, token).size(), 2u);
        EXPECT_EQ(started.load(), 2);
    }
    // A real walk that the token stops comes back incomplete.
    test::TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.writeFile("app/folder" + std::to_string(i) + "/file", "x");
    auto token = freshToken();
    token->cancel();
    // Stopping is not a failure to measure: the walk still returns a value, and the cleared
    // `isComplete` flag tells that its figures may be too low.
    std::optional<ItemMeasurement> walked = FootprintMeasurer::measure(
        RawPath(tree.path("app")), MountTable::current(FirmlinkMap::empty()), FirmlinkMap::empty(), token);
    ASSERT_TRUE(walked);
    EXPECT_FALSE(walked->isComplete);
}
