// The watcher when the system fails it: lost events, refused watches, no instance, no
// descriptors, another volume, a file system that must not be walked.

#include "ChangeMonitor/ChangeEvents.h"
#include "ChangeMonitor/FileEventWatcher.h"
#include "EventCollector.h"
#include "FaultyFileEventSystem.h"
#include "ScannerTests/FakeSystemCalls.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Changes need not sit out a latency here, but delivery is still not immediate for the test: it
// calls `flush` before it reads the collector.
constexpr auto noLatency = std::chrono::duration<double>(0);

// The order of the members matters. The watcher is declared last and so destroyed first, while the
// collector its handler points to and the fake calls still exist.
struct Watched {
    test::EventCollector events;
    // Not owned: it points into the object handed to the watcher, and is good for as long as the
    // watcher lives.
    test::FaultyFileEventSystem* system = nullptr;
    test::FakeSystemCalls calls;
    std::unique_ptr<FileEventWatcher> watcher;

    explicit Watched(std::vector<RawPath> roots) {
        auto faulty = std::make_unique<test::FaultyFileEventSystem>();
        // Taken before the move below, which leaves `faulty` empty. Tests set failures through
        // this pointer, mostly before `start`.
        system = faulty.get();
        watcher =
            std::make_unique<FileEventWatcher>(std::move(roots), events.handler(), std::move(faulty), calls);
    }
};

TEST(FileEventWatcherFaults, AnOverflowMarksEveryRootAndWatchesWhatWasMissed) {
    test::TempTree one;
    test::TempTree two;
    Watched watched({RawPath(one.root()), RawPath(two.root())});
    // Swallows the kernel's word of the new folder by name. The hook stays in place to the end,
    // but looks at real records alone, so the injected overflow passes it.
    watched.system->dropEvent = [](const WatchRecord& record) { return record.name == "missed"; };
    ASSERT_TRUE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
    watched.watcher->flush();
    one.makeDirectory("missed");
    watched.watcher->flush();
    ASSERT_TRUE(watched.events.paths().empty());

    // An overflow belongs to no watch, hence -1. It cannot say which folder lost events, so both
    // roots are marked.
    watched.system->inject(WatchRecord{-1, IN_Q_OVERFLOW, 0, ""});
    watched.watcher->flush();
    EXPECT_EQ(watched.events.flagsByPath(),
              (std::map<std::string, std::uint32_t>{{one.root(), ChangeEventFlags::kernelDropped},
                                                    {two.root(), ChangeEventFlags::kernelDropped}}));
    EXPECT_EQ(ChangeEvents::reason(ChangeEventFlags::kernelDropped).shown(),
              "the system dropped change events");

    // The walk after the overflow found the folder whose making was lost.
    watched.events.clear();
    // An event from inside the folder can come only if it is watched by now, although its making
    // was swallowed.
    one.writeFile("missed/found");
    watched.watcher->flush();
    EXPECT_EQ(watched.events.paths(), std::set<std::string>{one.path("missed")});
}

TEST(FileEventWatcherFaults, NoRoomForWatchesEndsTheWalkAndMarksTheRootOnce) {
    // ENOSPC is the kernel's answer at the limit of watches, ENOMEM the one for lack of memory;
    // both must end the same way.
    for (int error : {ENOSPC, ENOMEM}) {
        SCOPED_TRACE(std::strerror(error));
        test::TempTree tree;
        tree.makeDirectory("a");
        tree.makeDirectory("b");
        tree.makeDirectory("c");
        Watched watched({RawPath(tree.root())});
        // Two watches for four folders: the root gets the first, one of a, b and c the second, and
        // the third request is refused. Were the walk to go on after that, the root could be
        // marked more than once.
        int allowed = 2;
        watched.system->watchError = [&](const RawPath&) -> std::optional<int> {
            if (allowed == 0)
                return error;
            --allowed;
            return std::nullopt;
        };
        ASSERT_TRUE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
        watched.watcher->flush();
        EXPECT_EQ(watched.system->watchesPlaced(), 2);
        EXPECT_EQ(watched.watcher->partiallyWatchedRoots(), std::vector<RawPath>{RawPath(tree.root())});
        const std::uint32_t limit = ChangeEventFlags::mustScanSubdirectories | ChangeEventFlags::watchLimit;
        EXPECT_EQ(watched.events.flagsByPath(), (std::map<std::string, std::uint32_t>{{tree.root(), limit}}));
        EXPECT_EQ(ChangeEvents::reason(limit).shown(),
                  "the system's limit of folder watches (fs.inotify.max_user_watches) was reached");

        // A folder made later that cannot be watched either asks for nothing more.
        watched.events.clear();
        // Making d is still an event of the root, which has its watch, but with flags 0: the root
        // is known to be partly watched and the refusal adds no second request for a rescan.
        tree.makeDirectory("d");
        watched.watcher->flush();
        EXPECT_EQ(watched.events.flagsByPath(), (std::map<std::string, std::uint32_t>{{tree.root(), 0}}));
    }
}

TEST(FileEventWatcherFaults, OutOfDescriptorsLeavesTheRootPartlyWatched) {
    test::TempTree tree;
    tree.makeDirectory("shut/inner");
    tree.makeDirectory("open");
    Watched watched({RawPath(tree.root())});
    // A folder that cannot be opened cannot be listed either, so the failure of shut also hides
    // shut/inner, while its sibling open is watched as usual.
    watched.calls.openatError = [](const std::string& name) -> std::optional<int> {
        return name == "shut" ? std::optional<int>(EMFILE) : std::nullopt;
    };
    ASSERT_TRUE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
    watched.watcher->flush();
    EXPECT_EQ(watched.watcher->partiallyWatchedRoots(), std::vector<RawPath>{RawPath(tree.root())});
    EXPECT_EQ(watched.events.flagsByPath(), (std::map<std::string, std::uint32_t>{
                                                {tree.root(), ChangeEventFlags::mustScanSubdirectories}}));
    watched.events.clear();
    tree.writeFile("open/f");
    tree.writeFile("shut/inner/g");
    watched.watcher->flush();
    EXPECT_EQ(watched.events.paths(), std::set<std::string>{tree.path("open")});
}

TEST(FileEventWatcherFaults, WithoutAnInstanceNothingStarts) {
    test::TempTree tree;
    Watched watched({RawPath(tree.root())});
    watched.system->openError = EMFILE;
    EXPECT_FALSE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
    watched.watcher->flush(); // idle: returns at once
    // A failed `start` must leave the watcher idle and not half started, so the same object can
    // start once an instance is to be had.
    watched.system->openError.reset();
    EXPECT_TRUE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
}

TEST(FileEventWatcherFaults, ResumesOnlyOnTheVolumeOfTheCheckpoint) {
    test::TempTree tree;
    Watched watched({RawPath(tree.root())});
    const std::uint64_t moment = FileEventWatcher::currentEventID();
    struct Case {
        std::optional<std::string> volume;
        std::optional<std::string> stored;
        bool resumed;
    };
    // Identities are compared letter by letter, so "A" and "a" differ, and a volume without
    // identity matches nothing.
    const Case cases[] = {
        {"A", "A", true},
        {"A", "B", false},
        {"A", "a", false},
        {std::nullopt, "A", false},
    };
    for (const Case& c : cases) {
        // An empty `c.volume` still fills the outer optional, so the fake answers that there is no
        // identity instead of asking the real system.
        watched.system->volume = c.volume;
        std::optional<FileEventWatcher::Start> started =
            watched.watcher->start(moment, c.stored, noLatency, {});
        ASSERT_TRUE(started);
        EXPECT_EQ(*started, (FileEventWatcher::Start{c.volume, c.resumed}));
        watched.watcher->stop();
    }
}

TEST(FileEventWatcherFaults, AFolderOnANetworkFileSystemIsNotWalked) {
    test::TempTree tree;
    tree.makeDirectory("a/b");
    Watched watched({RawPath(tree.root())});
    // One line in the form of mountinfo that puts the root on nfs4. The folder is really local, so
    // nothing but the type in the mount list can keep the watcher from walking it.
    watched.system->mounts = "20 1 0:40 / " + tree.root() + " rw,relatime - nfs4 server:/export rw\n";
    ASSERT_TRUE(watched.watcher->start(std::nullopt, std::nullopt, noLatency, {}));
    watched.watcher->flush();
    // Not a single watch, not even on the root: the watcher can then report nothing by itself,
    // hence the request for a rescan.
    EXPECT_EQ(watched.system->watchesPlaced(), 0);
    EXPECT_EQ(watched.watcher->partiallyWatchedRoots(), std::vector<RawPath>{RawPath(tree.root())});
    EXPECT_EQ(watched.events.flagsByPath(), (std::map<std::string, std::uint32_t>{
                                                {tree.root(), ChangeEventFlags::mustScanSubdirectories}}));
}

} // namespace
} // namespace brevanto
