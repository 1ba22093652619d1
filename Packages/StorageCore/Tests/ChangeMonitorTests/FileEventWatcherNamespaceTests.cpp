// The watcher where only namespaces of the test's own let it be tried for real: a
// lowered watch limit (a user namespace keeps its own) and mounts made and taken down.

#include "ChangeMonitor/ChangeEvents.h"
#include "ChangeMonitor/FileEventWatcher.h"
#include "EventCollector.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace brevanto {
namespace {

constexpr auto noLatency = std::chrono::duration<double>(0);

TEST(FileEventWatcherInNamespaces, TheWatchLimitLeavesTheRootPartlyWatched) {
    bool goOn = false;
    test::withOwnWatchLimit(50, goOn);
    if (!goOn)
        return;
    test::TempTree tree;
    for (int i = 0; i < 200; ++i)
        tree.makeDirectory("folder" + std::to_string(i));
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();

    EXPECT_EQ(watcher.partiallyWatchedRoots(), std::vector<RawPath>{RawPath(tree.root())});
    // The user namespace's own limit is the one that bound, and is named.
    EXPECT_EQ(watcher.watchLimit(), (WatchLimit{50, WatchLimit::namespaceSetting}));
    std::vector<ChangeEvent> received = events.events();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, RawPath(tree.root()));
    EXPECT_TRUE(received[0].requiresRescan);
    EXPECT_EQ(ChangeEvents::reason(received[0].flags).shown(),
              "the system's limit of folder watches (fs.inotify.max_user_watches) was reached");
}

TEST(FileEventWatcherInNamespaces, MountsBelowARootAndTheRootsOwnUnmountAreReported) {
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        test::runInOwnNamespaces(
            {{"-r", "-m", "--propagation", "private"}, {"-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        GTEST_SKIP() << "no mount namespace of its own";
    case test::NamespaceRole::child:
        break;
    }
    test::TempTree tree;
    std::string below = tree.makeDirectory("watched/m");
    std::string root = tree.path("watched");
    std::string ownMount = tree.makeDirectory("stick");
    if (::mount("brevanto-test", ownMount.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    tree.makeDirectory("stick/photos");

    test::EventCollector events;
    FileEventWatcher watcher({RawPath(root), RawPath(ownMount)}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();

    ASSERT_EQ(::mount("brevanto-test", below.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    watcher.flush();
    EXPECT_EQ(events.flagsByPath(), (std::map<std::string, std::uint32_t>{{below, ChangeEventFlags::mount}}));
    // What happens inside another mount is not this root's.
    events.clear();
    tree.writeFile("watched/m/inside");
    watcher.flush();
    EXPECT_TRUE(events.paths().empty());

    ASSERT_EQ(::umount2(below.c_str(), 0), 0) << std::strerror(errno);
    watcher.flush();
    EXPECT_EQ(events.flagsByPath(),
              (std::map<std::string, std::uint32_t>{{below, ChangeEventFlags::unmount}}));

    // The watcher keeps no folder open: the tracked volume can be unmounted under it.
    events.clear();
    ASSERT_EQ(::umount2(ownMount.c_str(), 0), 0) << std::strerror(errno);
    watcher.flush();
    std::map<std::string, std::uint32_t> flags = events.flagsByPath();
    EXPECT_TRUE(flags[ownMount] & ChangeEventFlags::unmount);
    EXPECT_TRUE(ChangeEvents::requiresRescan(flags[ownMount]));
    EXPECT_EQ(ChangeEvents::reason(ChangeEventFlags::unmount).shown(),
              "a disk was mounted or unmounted inside it");
}

} // namespace
} // namespace brevanto
