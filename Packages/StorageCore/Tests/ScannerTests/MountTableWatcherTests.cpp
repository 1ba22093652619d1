// The mount table followed as it changes: a tmpfs mounted and unmounted in a mount
// namespace of the test's own is told of within a second each time.

#include "Scanner/MountTableWatcher.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/TmpfsMount.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace brevanto {
namespace {

using namespace std::chrono_literals;

/// Counts what the watcher tells, from its thread, and waits for it.
struct Told {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void tell() {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    int now() {
        std::lock_guard lock(mutex);
        return count;
    }
    /// Whether more than `seen` were told within `wait`.
    bool beyond(int seen, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, [&] { return count > seen; });
    }
};

TEST(MountTableWatcher, TellsOfAMountAndOfItsUnmountWithinASecond) {
    if (!test::inOwnMountNamespace())
        return;
    test::TempTree tree;
    const std::string at = tree.makeDirectory("mounted");
    Told told;
    MountTableWatcher watcher([&told] { told.tell(); });
    ASSERT_TRUE(watcher.isWatching());
    // Nothing has changed since the table was opened.
    EXPECT_FALSE(told.beyond(0, 200ms));

    test::TmpfsMount card(at, "64k");
    if (!card.mounted())
        GTEST_SKIP() << "no tmpfs may be mounted here: " << card.error();
    EXPECT_TRUE(told.beyond(0, 1000ms)) << "the mount was not told of";

    // Let a second change be told on its own.
    std::this_thread::sleep_for(50ms);
    const int seen = told.now();
    ASSERT_TRUE(card.unmount()) << card.error();
    EXPECT_TRUE(told.beyond(seen, 1000ms)) << "the unmount was not told of";
}

TEST(MountTableWatcher, WatchesNothingWithoutATableAndStopsAtOnce) {
    test::TempTree tree;
    Told told;
    {
        MountTableWatcher missing([&told] { told.tell(); }, RawPath(tree.path("no-such-table")));
        EXPECT_FALSE(missing.isWatching());
        MountTableWatcher nul([&told] { told.tell(); }, RawPath(std::string("/proc/self/mount\0info", 21)));
        EXPECT_FALSE(nul.isWatching());
    }
    auto start = std::chrono::steady_clock::now();
    {
        MountTableWatcher watcher([&told] { told.tell(); });
        EXPECT_TRUE(watcher.isWatching());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(told.now(), 0);
}

} // namespace
} // namespace brevanto
