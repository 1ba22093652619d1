// The watcher over the real kernel, on temporary trees, beside inotifywait, findmnt,
// stat and ps.

#include "ChangeMonitor/ChangeBatch.h"
#include "ChangeMonitor/ChangeEvents.h"
#include "ChangeMonitor/FileEventWatcher.h"
#include "ChangeMonitor/ProcessFootprint.h"
#include "ChangeMonitor/WatchSession.h"
#include "EventCollector.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>
#include <tuple>

namespace brevanto {
namespace {

using namespace std::chrono_literals;

// For tests about what is reported; those about when it is reported pass a latency of seconds or
// of an hour.
constexpr auto noLatency = std::chrono::duration<double>(0);

// A program's answer without its line end. A lone newline becomes the empty string, which the
// caller takes for no answer.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

TEST(FileEventWatcher, StartsOnceStopsSafelyAndStartsAgain) {
    test::TempTree tree;
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    watcher.stop(); // idle: nothing happens
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    // One watcher runs once at a time: a second `start` is refused, and must not disturb the
    // handler or the watches in use.
    EXPECT_FALSE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    // The refused start left the running one as it was.
    watcher.flush();
    tree.writeFile("while-running");
    watcher.flush();
    // The event names the folder that holds the file; the file itself appears just as a key in the
    // event's entries.
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.root()});
    events.clear();
    watcher.stop();
    watcher.stop();
    // Stopping twice is allowed, and a stopped watcher keeps its roots and handler, so it starts
    // again without being rebuilt.
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    tree.writeFile("after-restart");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.root()});

    // Only absolute paths without NUL bytes can be watched; with none left, nothing starts.
    FileEventWatcher unusable({RawPath("relative"), RawPath(std::string("/a\0b", 4))}, events.handler());
    // The second path is given with its length of 4, or the string would end at the NUL and become
    // the valid path /a. Unusable roots are left out at construction.
    EXPECT_TRUE(unusable.roots().empty());
    EXPECT_FALSE(unusable.start(std::nullopt, std::nullopt, noLatency, {}));
}

TEST(FileEventWatcher, WatchesARootByItsBytesAndReportsPathsWithoutTrailingSlashes) {
    test::TempTree tree;
    // Not text: the kernel takes the bytes as they are.
    std::string root = tree.makeDirectory("caf\xE9\xFF");
    test::EventCollector events;
    // The slashes at the end are dropped before events are named: the expected paths are built
    // from `root` without them.
    FileEventWatcher watcher({RawPath(root + "//")}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    tree.makeDirectory("caf\xE9\xFF/sub\x01");
    // Written without a flush in between, so the new folder may or may not be watched yet; the
    // walk of it has to make up for that.
    tree.writeFile("caf\xE9\xFF/sub\x01/f");
    watcher.flush();
    EXPECT_EQ(events.paths(), (std::set<std::string>{root, root + "/sub\x01"}));
}

TEST(FileEventWatcher, TheFirstChangeGoesOutAtOnceAndTheRestAfterTheLatency) {
    test::TempTree tree;
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    // An hour is longer than the test runs, so a second batch can come from `flush` and from
    // nothing else.
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, std::chrono::hours(1), {}));
    watcher.flush();
    tree.writeFile("first");
    // Waits without flushing, since a flush would deliver the change whatever the latency and
    // prove nothing.
    ASSERT_TRUE(events.waitForBatches(1)) << "the first change waited for the latency";
    tree.writeFile("second");
    tree.writeFile("third");
    EXPECT_EQ(events.batches().size(), 1u) << "a change within the latency went out at once";
    watcher.flush();
    std::vector<std::vector<ChangeEvent>> batches = events.batches();
    ASSERT_EQ(batches.size(), 2u);
    // Both files are changes of the folder that holds them: one event listing the two.
    std::vector<std::uint64_t> both{ChangeEvents::pathKey(tree.path("second")),
                                    ChangeEvents::pathKey(tree.path("third"))};
    // The entries are expected in ascending order of their keys, which need not be the order in
    // which the files were made.
    std::ranges::sort(both);
    // The identifier cannot be known beforehand and is taken from the event itself; path, flags,
    // rescan mark and entries are compared in full.
    EXPECT_EQ(batches[1],
              (std::vector<ChangeEvent>{{RawPath(tree.root()), batches[1].at(0).eventID, 0, false, both}}));
}

TEST(FileEventWatcher, DeliversEveryFolderInotifywaitPrintsAndNothingElse) {
    if (::access("/usr/bin/inotifywait", X_OK) != 0)
        GTEST_SKIP() << "inotifywait is missing (inotify-tools)";
    test::TempTree tree;
    tree.makeDirectory("excluded");
    // Its one change, last, marks the end of inotifywait's lines.
    tree.makeDirectory("zz-marker");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    ASSERT_TRUE(
        watcher.start(std::nullopt, std::nullopt, std::chrono::seconds(3), {RawPath(tree.path("excluded"))}));
    watcher.flush();
    // "%w" is the folder of each event, with a slash after it.
    test::RunningProgram inotifywait({"/usr/bin/inotifywait", "-m", "-r", "-e",
                                      "create,delete,modify,moved_from,moved_to", "--format", "%w",
                                      tree.root()});
    ASSERT_TRUE(inotifywait.started());
    // Changes made before inotifywait has its watches would be missing from its output and weaken
    // the comparison, so the test waits for its own word that it is ready.
    ASSERT_TRUE(inotifywait.waitForErrors("Watches established."));

    tree.makeDirectory("a/b/c");
    ASSERT_TRUE(events.waitForBatches(1));
    bool firstHoldsRoot = false;
    // The first batch is looked at alone: the parts of a/b/c may come in it or later, but the
    // making of a in the tracked folder started it.
    std::vector<ChangeEvent> first = events.batches().front();
    for (const ChangeEvent& event : first)
        firstHoldsRoot = firstHoldsRoot || event.path.bytes() == tree.root();
    EXPECT_TRUE(firstHoldsRoot) << "the making of a is a change of the tracked folder";
    // The new folders are watched before anything is made in them.
    watcher.flush();
    // One file goes through making, appending, moving and deletion. It touches a/b/c and a/b, and
    // those two folders are what should be reported, under neither of the file's names.
    std::string note = tree.writeFile("a/b/c/note", "one");
    test::appendTo(note, "two");
    ASSERT_EQ(::rename(note.c_str(), tree.path("a/b/renamed").c_str()), 0);
    ASSERT_EQ(::unlink(tree.path("a/b/renamed").c_str()), 0);
    tree.makeDirectory("fresh");
    tree.writeFile("fresh/inside", "x");
    tree.writeFile("excluded/hidden", "x");
    tree.writeFile("zz-marker/end");
    watcher.flush();
    // The marker's change is made last, so once its folder is printed the lines of the earlier
    // changes are in the output too.
    ASSERT_TRUE(inotifywait.waitForOutput("/zz-marker/\n"));

    std::set<std::string> ours = events.paths();
    bool excludedWasBusy = false;
    // A copy, because the slash after the folder is cut off; the length test keeps the path "/"
    // from becoming empty.
    for (std::string line : inotifywait.outputLines()) {
        while (line.size() > 1 && line.back() == '/')
            line.pop_back();
        if (RawPath(tree.path("excluded")).isPrefix(RawPath(line))) {
            excludedWasBusy = true;
            continue;
        }
        // Checked in this direction only: inotifywait can be late to watch a folder made under it,
        // so a folder it did not print is no error of the watcher. The exact set is held against
        // the script below.
        EXPECT_TRUE(ours.contains(line)) << line << " was printed by inotifywait, not delivered";
    }
    // Without this, an exclusion that went unused would pass: it shows that changes happened there
    // and were held back.
    EXPECT_TRUE(excludedWasBusy);
    std::set<std::string> script{tree.root()};
    for (const char* path : {"a", "a/b", "a/b/c", "fresh", "zz-marker"})
        script.insert(tree.path(path));
    EXPECT_EQ(ours, script) << "no file, only the folders that hold what changed";
    // Flags other than 0 would mean that the watcher lost track and asked for a rescan, although
    // the set of folders might still match.
    for (const ChangeEvent& event : events.events())
        EXPECT_EQ(event.flags, 0u) << event.path.bytes();
}

TEST(FileEventWatcher, ABurstOfFilesIsOneEventOfTheirFolderListingEachFileOnce) {
    test::TempTree tree;
    tree.makeDirectory("a/b");
    tree.makeDirectory("c");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    // With an hour of latency the burst gathers until the flush, apart from the change that goes
    // out at once.
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, std::chrono::hours(1), {}));
    watcher.flush();
    for (int i = 0; i < 10'000; ++i)
        tree.writeFile("a/b/file" + std::to_string(i));
    tree.writeFile("c/one");
    // Made and written, as `echo x > file` does, then written again: one path each.
    for (int i = 0; i < 50; ++i) {
        // Making, writing and appending are several kernel events for one path, which must be
        // listed once.
        std::string echoed = tree.writeFile("c/echo" + std::to_string(i), "x\n");
        test::appendTo(echoed, "y\n");
    }
    watcher.flush();
    // What the folders' events list, all batches together, and how many listings.
    auto listed = [&] {
        // `paths` holds the different keys of a folder, `listings` how many keys its events
        // carried in all. A key in two batches adds 1 to the first and 2 to the second, so the gap
        // between them shows repetition.
        std::map<std::string, std::set<std::uint64_t>> paths;
        std::map<std::string, std::size_t> listings;
        for (const ChangeEvent& event : events.events()) {
            paths[event.path.bytes()].insert(event.entries.begin(), event.entries.end());
            listings[event.path.bytes()] += event.entries.size();
        }
        return std::pair(paths, listings);
    };
    auto [paths, listings] = listed();
    std::map<std::string, std::size_t> counts;
    for (const auto& [folder, keys] : paths)
        counts[folder] = keys.size();
    // 51 is the file one and the 50 echo files, though each of those was written twice.
    EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{tree.path("a/b"), 10'000}, {tree.path("c"), 51}}));
    EXPECT_TRUE(paths[tree.path("c")].contains(ChangeEvents::pathKey(tree.path("c/echo7"))));
    // The first change went out at once, the rest once flushed, each path once a batch.
    EXPECT_LE(listings[tree.path("a/b")], 10'001u);
    // One more than the 51 paths: the path that went out in the first batch may change again and
    // be listed once more in the next.
    EXPECT_LE(listings[tree.path("c")], 52u);
    // However large the burst, a single event must keep within the batch's own bound.
    for (const ChangeEvent& event : events.events())
        EXPECT_LE(event.entries.size(), ChangeBatch::maxEntriesPerEvent);

    // A folder made with its files already in it: each file counts for it, its own
    // making for its parent.
    events.clear();
    test::TempTree outside;
    for (int i = 0; i < 50; ++i)
        outside.writeFile("made/f" + std::to_string(i));
    // The folder arrives whole by one rename. Its 50 files changed in no way, so nothing but the
    // entry in c is reported.
    ASSERT_EQ(::rename(outside.path("made").c_str(), tree.path("c/made").c_str()), 0);
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.path("c")}) << "moved in: nothing was made in it";
    events.clear();
    std::string staged = tree.makeDirectory("c/.staging");
    for (int i = 0; i < 50; ++i)
        tree.writeFile("c/.staging/f" + std::to_string(i));
    watcher.flush();
    std::tie(paths, listings) = listed();
    // c lists the one thing made in it, the staging folder; the files belong to the folder that
    // holds them and not to its parent.
    EXPECT_EQ(paths[tree.path("c")], std::set<std::uint64_t>{ChangeEvents::pathKey(staged)});
    // A file may be found by the walk and told by the kernel as well. The keys are collected in a
    // set, so both together are still one of the 50.
    EXPECT_EQ(paths[staged].size(), 50u) << "found by the walk of the new folder or reported after it";
}

TEST(FileEventWatcher, FollowsFoldersMovedWithinOutOfAndIntoTheTree) {
    test::TempTree tree;
    test::TempTree outside;
    tree.makeDirectory("a/x");
    outside.makeDirectory("in/deep");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();

    // A watch follows the folder and not its path, so after the rename the watcher has to give a
    // and what lies below it new names, or b/x/f would be reported under a/x.
    ASSERT_EQ(::rename(tree.path("a").c_str(), tree.path("b").c_str()), 0);
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.root()}) << "the folder that held both names";
    events.clear();
    tree.writeFile("b/x/f");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.path("b/x")}) << "known by its new name";

    events.clear();
    // The kernel's watch would follow the folder out of the tree, so the watcher must drop it as
    // the folder leaves.
    ASSERT_EQ(::rename(tree.path("b/x").c_str(), outside.path("x").c_str()), 0);
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.path("b")});
    events.clear();
    outside.writeFile("x/g");
    watcher.flush();
    EXPECT_TRUE(events.paths().empty()) << "a folder moved away still reports";

    // deep existed before the move and no event tells of its making; it must be found by walking
    // the folder that came in.
    ASSERT_EQ(::rename(outside.path("in").c_str(), tree.path("in").c_str()), 0);
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.root()});
    events.clear();
    tree.writeFile("in/deep/h");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{tree.path("in/deep")});
}

// Concerns a link inside the tree: what it points to belongs elsewhere and is left alone. A root
// that is itself a link is treated differently, as the next test shows.
TEST(FileEventWatcher, FollowsNoLink) {
    test::TempTree tree;
    test::TempTree outside;
    outside.makeDirectory("target");
    tree.makeSymlink("link", outside.path("target"));
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    outside.writeFile("target/f");
    watcher.flush();
    EXPECT_TRUE(events.paths().empty());
}

TEST(FileEventWatcher, ATrackedFolderThatIsALinkIsWatchedWhereItLeadsUnderItsOwnName) {
    test::TempTree tree;
    test::TempTree outside;
    outside.makeDirectory("target/inner");
    outside.makeDirectory("other");
    // The link's path is the root's name throughout: events from the target are expected under it,
    // and the target's own path does not appear.
    std::string link = tree.makeSymlink("link", outside.path("target"));
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(link)}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    EXPECT_TRUE(events.paths().empty()) << "watched from the start, as a folder is";
    EXPECT_TRUE(watcher.missingRoots().empty());
    outside.writeFile("target/inner/f");
    outside.makeDirectory("target/new");
    outside.writeFile("target/new/g");
    tree.writeFile("beside-the-link");
    watcher.flush();
    EXPECT_EQ(events.paths(), (std::set<std::string>{link, link + "/inner", link + "/new"}))
        << "by the link's name, and nothing of the folder that holds the link";

    // The link pointed elsewhere: that folder is watched instead, and said to be another.
    events.clear();
    // The old link goes and a new one comes under the same name before the flush, so the watcher
    // has to compare where the path leads, not merely whether it exists.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    tree.makeSymlink("link", outside.path("other"));
    watcher.flush();
    // Tested as a bit, because the replacement may come with other flags as well.
    EXPECT_TRUE(events.flagsByPath()[link] & ChangeEventFlags::rootChanged);
    events.clear();
    // The former target is still there and still changes; hearing of it now, under inner, would
    // mean its watches were left behind.
    outside.writeFile("target/inner/h");
    outside.writeFile("other/i");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{link});

    // A link to nothing, or to a file, is no folder: missing, until it leads to one.
    for (const std::string& target : {outside.path("nothing"), outside.writeFile("a-file")}) {
        SCOPED_TRACE(target);
        // The loop starts from the link of the round before, so each round removes one and makes
        // the next.
        ASSERT_EQ(::unlink(link.c_str()), 0);
        tree.makeSymlink("link", target);
        watcher.flush();
        EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(link)});
    }
    ASSERT_EQ(::unlink(link.c_str()), 0);
    // A target that was watched before must be taken up anew: its earlier watches were given up
    // when the link moved on.
    tree.makeSymlink("link", outside.path("target"));
    watcher.flush();
    EXPECT_TRUE(watcher.missingRoots().empty());
    events.clear();
    outside.writeFile("target/j");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{link});
}

TEST(FileEventWatcher, AFolderReplacedByALinkToAFolderIsWatchedThroughIt) {
    test::TempTree base;
    test::TempTree outside;
    std::string root = base.makeDirectory("root");
    outside.makeDirectory("elsewhere");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(root)}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    // A real folder at first and a link afterwards, both before one flush: the root's name stays
    // while its kind changes, and it must not be counted as missing.
    std::filesystem::remove_all(root);
    base.makeSymlink("root", outside.path("elsewhere"));
    watcher.flush();
    EXPECT_TRUE(events.flagsByPath()[root] & ChangeEventFlags::rootChanged);
    EXPECT_TRUE(watcher.missingRoots().empty());
    events.clear();
    outside.writeFile("elsewhere/f", "x");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{root});
}

// What goes away is a folder above the root, so no event of the root's own parent can announce its
// return. The watcher has to wait at the nearest folder that is left and follow the path down
// again.
TEST(FileEventWatcher, ARootWhosePathWentAboveItIsWatchedAgainAsThePathComesBack) {
    struct Case {
        const char* name;
        const char* removed; // below the base, with the root
        std::function<void(const test::TempTree&)> back;
    };
    const Case cases[] = {
        {"its parent, made again in one go", "t/a",
         [](const test::TempTree& base) { base.makeDirectory("t/a/b"); }},
        {"two levels, made again in one go", "t",
         [](const test::TempTree& base) { base.makeDirectory("t/a/b"); }},
        {"two levels, made again a folder at a time", "t",
         [](const test::TempTree& base) {
             for (const char* step : {"t", "t/a", "t/a/b"}) {
                 base.makeDirectory(step);
                 // The pause gives the watcher time to see a level by itself, before the next is
                 // made, so it also meets the path half restored.
                 std::this_thread::sleep_for(20ms);
             }
         }},
        {"two levels, moved back into place whole", "t",
         [](const test::TempTree& base) {
             base.makeDirectory("staged/a/b");
             // One rename brings all three levels at once. The kernel tells of t alone, and a and
             // b must be found by looking below it.
             ASSERT_EQ(::rename(base.path("staged").c_str(), base.path("t").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempTree base;
        const std::string root = base.makeDirectory("t/a/b");
        test::EventCollector events;
        FileEventWatcher watcher({RawPath(root)}, events.handler());
        ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
        watcher.flush();
        std::filesystem::remove_all(base.path(c.removed));
        watcher.flush();
        EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});

        // Cleared after the removal was reported, so the root's flag checked next comes from its
        // return.
        events.clear();
        c.back(base);
        watcher.flush();
        EXPECT_TRUE(events.flagsByPath()[root] & ChangeEventFlags::rootChanged) << "said to be another";
        EXPECT_TRUE(watcher.missingRoots().empty());
        events.clear();
        base.writeFile("t/a/b/new", "x");
        base.makeDirectory("t/a/b/sub");
        base.writeFile("t/a/b/sub/deeper");
        watcher.flush();
        EXPECT_EQ(events.paths(), (std::set<std::string>{root, root + "/sub"}));
        events.clear();
        // Both files lie in folders above the root, which may be watched to find the way to it;
        // their own contents must not come through as changes.
        base.writeFile("t/unrelated");
        base.writeFile("elsewhere");
        watcher.flush();
        EXPECT_TRUE(events.paths().empty()) << "the folders above it tell only of the way to it";
    }
}

TEST(FileEventWatcher, LooksAgainForAMissingRootWhenAsked) {
    // The way to the root leads through a link; pointing it elsewhere makes no event
    // where the watcher watches, so only a look finds the root there.
    test::TempTree base;
    base.makeDirectory("x");
    base.makeDirectory("y/root");
    std::string way = base.makeSymlink("way", base.path("x"));
    // The root is named through the link, so whether it exists depends on where the link leads: x
    // has no root in it, y has.
    const std::string root = way + "/root";
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(root)}, events.handler());
    watcher.lookAgain(); // not running: nothing
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});
    ASSERT_EQ(::unlink(way.c_str()), 0);
    base.makeSymlink("way", base.path("y"));
    watcher.flush();
    // Still missing after a flush, although the path now leads to a folder: a flush delivers what
    // the kernel told and searches for nothing.
    EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});
    events.clear();
    watcher.lookAgain();
    // The look happens on the watcher's thread, before the flush asked after it.
    watcher.flush();
    EXPECT_TRUE(watcher.missingRoots().empty());
    EXPECT_TRUE(events.flagsByPath()[root] & ChangeEventFlags::rootChanged);
    events.clear();
    base.writeFile("y/root/f");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{root});
}

TEST(FileEventWatcher, UsesOnlyTheFirstEightExclusions) {
    test::TempTree tree;
    std::vector<RawPath> exclude;
    for (int i = 0; i < 10; ++i)
        exclude.emplace_back(tree.makeDirectory("ex" + std::to_string(i)));
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    // More exclusions than are used do not make `start` fail. The order of the list decides: ex0
    // to ex7 are left out, and ex8 and ex9 are watched like other folders.
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, exclude));
    watcher.flush();
    for (int i = 0; i < 10; ++i)
        tree.writeFile("ex" + std::to_string(i) + "/f");
    watcher.flush();
    EXPECT_EQ(events.paths(), (std::set<std::string>{tree.path("ex8"), tree.path("ex9")}));
}

TEST(FileEventWatcher, ResumesFromAMomentOnTheSameVolumeOnly) {
    test::TempTree tree;
    tree.makeDirectory("d/e");
    std::string appended = tree.writeFile("g", "x");
    // The replay counts times close to the moment as after it; the tree must be older.
    std::uint64_t built = FileEventWatcher::currentEventID();
    // The slack is added straight to identifiers, so both are in the same unit. The loop ends when
    // the clock is past the tree's making by more than the slack; otherwise the replay below could
    // report d or g as changed though nothing touched them.
    auto slack = static_cast<std::uint64_t>(WatchSession::timestampSlack.count());
    while (FileEventWatcher::currentEventID() < built + slack + 100'000'000)
        std::this_thread::sleep_for(50ms);

    std::optional<std::string> volume = FileEventWatcher::volumeUUID(RawPath(tree.root()));
    if (!volume)
        GTEST_SKIP() << "the temporary folder's volume has no identity";
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(tree.root())}, events.handler());
    std::optional<FileEventWatcher::Start> first = watcher.start(std::nullopt, volume, noLatency, {});
    ASSERT_TRUE(first);
    // Without a moment there is nothing to resume from, but the volume's identity is returned all
    // the same, ready to be stored with a moment for later.
    EXPECT_FALSE(first->resumed);
    EXPECT_EQ(first->volumeUUID, volume);
    watcher.flush();
    // Taken after the flush and before the stop, so the changes made below fall after it.
    std::uint64_t moment = FileEventWatcher::currentEventID();
    watcher.stop();

    // Made while no watcher runs, so no kernel event tells of them. d/e gains an entry and so does
    // the root, by f; the append to g changes a file of the root and must be found by the file
    // itself.
    tree.writeFile("d/e/new", "x");
    tree.writeFile("f", "x");
    test::appendTo(appended, "more");

    struct Case {
        const char* name;
        std::optional<std::uint64_t> since;
        std::optional<std::string> uuid;
        bool resumed;
    };
    // One condition fails at a time: a different volume, a moment ahead of the clock, no volume to
    // compare, no moment. Resuming needs all of them in order.
    const Case cases[] = {
        {"the same volume", moment, volume, true},
        {"another volume", moment, std::string("another-volume"), false},
        {"a moment in the future", FileEventWatcher::currentEventID() + 3'600'000'000'000, volume, false},
        {"no stored volume", moment, std::nullopt, false},
        {"no moment", std::nullopt, volume, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        std::optional<FileEventWatcher::Start> started = watcher.start(c.since, c.uuid, noLatency, {});
        ASSERT_TRUE(started);
        EXPECT_EQ(started->resumed, c.resumed);
        watcher.flush();
        watcher.stop();
        std::map<std::string, std::uint32_t> expected;
        // Resumed, the changes come as ordinary events with flags 0. Otherwise nothing is
        // delivered, and the caller learns from `resumed` alone that there is a gap.
        if (c.resumed)
            expected = {{tree.path("d/e"), 0}, {tree.root(), 0}};
        EXPECT_EQ(events.flagsByPath(), expected);
    }
}

TEST(FileEventWatcher, ARootRemovedOrReplacedIsReportedAndWatchedAgain) {
    test::TempTree base;
    std::string root = base.makeDirectory("root/sub/deep");
    // The variable first takes the deepest folder just to have the whole path made, then is set to
    // the folder that is tracked.
    root = base.path("root");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(root)}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();

    EXPECT_TRUE(watcher.missingRoots().empty());
    std::filesystem::remove_all(root);
    watcher.flush();
    // The exact flag, not a bit test: the removal of sub and deep on the way must not add others
    // to the root.
    EXPECT_EQ(events.flagsByPath()[root], ChangeEventFlags::rootChanged);
    EXPECT_TRUE(ChangeEvents::requiresRescan(events.flagsByPath()[root]));
    EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});

    events.clear();
    base.makeDirectory("root");
    watcher.flush();
    // The folder that comes back is a different one under the old name, so it is reported as
    // changed again even though the flag was already sent when it went.
    EXPECT_EQ(events.flagsByPath(),
              (std::map<std::string, std::uint32_t>{{root, ChangeEventFlags::rootChanged}}));
    EXPECT_TRUE(watcher.missingRoots().empty());
    events.clear();
    base.writeFile("root/new");
    base.writeFile("elsewhere");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{root}) << "the parent's other entries concern no root";
    EXPECT_TRUE(watcher.partiallyWatchedRoots().empty());

    // Moved away is missing too; a file in its place is no folder to track.
    events.clear();
    // Something exists at the path again before the watcher looks, so existence alone is not
    // enough: it has to be a folder.
    ASSERT_EQ(::rename(root.c_str(), base.path("moved").c_str()), 0);
    base.writeFile("root");
    watcher.flush();
    EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});
    EXPECT_TRUE(events.flagsByPath()[root] & ChangeEventFlags::rootChanged);
}

TEST(FileEventWatcher, AMissingRootIsUnknownUntilItAppears) {
    test::TempTree base;
    std::string root = base.path("later");
    test::EventCollector events;
    FileEventWatcher watcher({RawPath(root)}, events.handler());
    ASSERT_TRUE(watcher.start(std::nullopt, std::nullopt, noLatency, {}));
    watcher.flush();
    // A root that is not there at the start has not changed as far as the watcher knows, so it is
    // marked for a scan and not as replaced. That flag comes once it appears.
    EXPECT_EQ(events.flagsByPath(),
              (std::map<std::string, std::uint32_t>{{root, ChangeEventFlags::mustScanSubdirectories}}));
    EXPECT_EQ(watcher.missingRoots(), std::vector<RawPath>{RawPath(root)});
    events.clear();
    // Two levels are made together, so inner may exist before later is watched; the write into
    // inner below shows that the walk found it.
    base.makeDirectory("later/inner");
    watcher.flush();
    EXPECT_EQ(events.flagsByPath()[root], ChangeEventFlags::rootChanged);
    EXPECT_TRUE(watcher.missingRoots().empty());
    events.clear();
    base.writeFile("later/inner/x");
    watcher.flush();
    EXPECT_EQ(events.paths(), std::set<std::string>{root + "/inner"});
}

TEST(FileEventWatcher, VolumeIdentityIsWhatFindmntOrStatSays) {
    test::TempTree tree;
    // Three kinds of place: a folder of the test's own, a file system with no disk behind it, and
    // the root.
    for (const std::string& path : {tree.root(), std::string("/proc"), std::string("/")}) {
        SCOPED_TRACE(path);
        std::optional<test::ProgramRun> findmnt =
            test::runProgram({"/usr/bin/findmnt", "-no", "UUID", "--target", path});
        std::optional<test::ProgramRun> stat = test::runProgram({"/usr/bin/stat", "-f", "-c", "%i", path});
        if (!findmnt || !stat || stat->exitStatus != 0)
            GTEST_SKIP() << "findmnt or stat cannot run";
        std::string uuid = trimmed(findmnt->output);
        // The order of preference: a UUID that udev links, then the file system's number with the
        // prefix "fsid-". A number of 0 identifies nothing, and then no identity is expected.
        std::optional<std::string> expected;
        // findmnt may probe the device itself; the watcher reads udev's links only.
        if (!uuid.empty() && ::access(("/dev/disk/by-uuid/" + uuid).c_str(), F_OK) == 0)
            expected = uuid;
        else if (std::string id = trimmed(stat->output); id != "0")
            expected = "fsid-" + id;
        EXPECT_EQ(FileEventWatcher::volumeUUID(RawPath(path)), expected);
    }
    // A path that cannot be looked up yields no identity, instead of that of the folder above it.
    EXPECT_FALSE(FileEventWatcher::volumeUUID(RawPath(tree.path("missing"))));
}

TEST(FileEventWatcher, FileSystemIDsReadAsStatPrintsThem) {
    // The two words are read as one number in hex, the first on top: 0x18 and 0 give 18 followed
    // by eight zeros. Zeros in front are left out, so 0 and 0x2a give just 2a, and 0 with 0 is no
    // identity.
    EXPECT_EQ(fileSystemIDText(0x18, 0), "1800000000");
    EXPECT_EQ(fileSystemIDText(0xc14d0374, 0x34b4a9f1), "c14d037434b4a9f1");
    EXPECT_EQ(fileSystemIDText(0, 0x2a), "2a");
    EXPECT_FALSE(fileSystemIDText(0, 0));
}

TEST(ProcessFootprint, IsTheResidentSetPsReports) {
    // Read before ps is started, so that the memory spent on running it does not widen the gap
    // between the two figures.
    std::optional<std::int64_t> mine = ProcessFootprint::current();
    std::optional<test::ProgramRun> ps =
        test::runProgram({"/bin/ps", "-o", "rss=", "-p", std::to_string(::getpid())});
    if (!ps || ps->exitStatus != 0)
        GTEST_SKIP() << "ps cannot run";
    ASSERT_TRUE(mine);
    // ps prints units of 1024 bytes. The two readings are taken at different moments, hence the
    // margin of a tenth.
    double theirs = std::stod(ps->output) * 1024;
    EXPECT_NEAR(static_cast<double>(*mine), theirs, theirs * 0.10);
}

TEST(ProcessFootprint, ReadsTheResidentLineOfAStatusText) {
    struct Case {
        const char* status;
        std::optional<std::int64_t> bytes;
    };
    // The line is found by its name and must carry kB: VmHWM does not stand in for VmRSS, and MB
    // is not converted. A missing line end is accepted, while a negative number or one beyond 64
    // bits gives nothing instead of a wrong size.
    const Case cases[] = {
        {"Name:\tx\nVmRSS:\t    1234 kB\nVmData:\t 9 kB\n", 1234 * 1024},
        {"VmRSS:\t0 kB", 0},
        {"Name:\tx\nVmHWM:\t 5 kB\n", std::nullopt},
        {"VmRSS:\t  12 MB\n", std::nullopt},
        {"VmRSS:\t-3 kB\n", std::nullopt},
        {"VmRSS:\t99999999999999999999 kB\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessFootprint::residentBytes(c.status), c.bytes) << c.status;
}

// The limit that binds is the smaller of the machine's and the user namespace's own, and
// it is named for the setting that holds it.
TEST(WatchLimit, TheSmallerLimitBindsAndIsNamed) {
    struct Case {
        std::optional<std::int64_t> machine, own;
        std::optional<WatchLimit> binding;
    };
    // On a tie the machine's setting is named, as with 8192 and 8192. A limit that could not be
    // read takes no part, so 50 alone binds, and with neither there is no limit to report.
    const Case cases[] = {
        {8192, 8192, WatchLimit{8192, WatchLimit::machineSetting}},
        {8192, 50, WatchLimit{50, WatchLimit::namespaceSetting}},
        {100, 500, WatchLimit{100, WatchLimit::machineSetting}},
        {std::nullopt, 50, WatchLimit{50, WatchLimit::namespaceSetting}},
        {8192, std::nullopt, WatchLimit{8192, WatchLimit::machineSetting}},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // In the failure message -1 stands for a limit that was not given.
    for (const Case& c : cases)
        EXPECT_EQ(WatchLimit::binding(c.machine, c.own), c.binding)
            << c.machine.value_or(-1) << " " << c.own.value_or(-1);
}

} // namespace
} // namespace brevanto
