/*
 * Exercises the bookkeeping of change events in memory, with no watcher running. Flags are first
 * checked for the rescan decision and the reason text they lead to; batches of hand-made events
 * then go into a ledger through `ingest`, and its areas, counts, marks and identifiers are read
 * back. The tests choose the identifiers themselves, so order of arrival and order of identifiers
 * can be set against each other. `reset` depends on that difference: it weighs a root's newest
 * identifier against the moment of a rescan to decide whether the root may be cleared.
 */
#include "ChangeMonitor/ChangeEvents.h"
#include "ChangeMonitor/ChangeLedger.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace brevanto {
namespace {

// The rescan mark is not a parameter: `make` derives it from the flags, so an event here cannot
// contradict its own flags. Without flags and entries it is a plain change of the path itself.
ChangeEvent event(const char* path, std::uint64_t id, std::uint32_t flags = 0,
                  std::vector<std::uint64_t> entries = {}) {
    return ChangeEvents::make(RawPath(path), id, flags, std::move(entries));
}

/// The keys of `count` files in `folder`, named from `first` on.
std::vector<std::uint64_t> files(const std::string& folder, int count, int first = 0) {
    std::vector<std::uint64_t> keys;
    // `first` lets two listings join or overlap: one file from 0 is f0, two files from 1 are f1
    // and f2, so together they are three different paths; two listings that both start at 0 share
    // keys and must not count twice.
    for (int i = first; i < first + count; ++i)
        keys.push_back(ChangeEvents::pathKey(folder + "/f" + std::to_string(i)));
    return keys;
}

// A reason is one text even when several bits are set, so the table pins which bit wins as well as
// what each says.
TEST(ChangeEvents, TheRescanMaskAndTheReasonsFollowTheFirstBitThatExplains) {
    struct Case {
        std::uint32_t flags;
        bool rescan;
        const char* darwin;
        const char* linux;
    };
    // Worked mixes: 0x24 is 0x04 with 0x20, and the dropped events win over the moved folder; 0x28
    // is 0x08 with 0x20, and the restarted history wins; 0x41 is 0x40 with 0x01, and the mount
    // wins because 0x01 alone has just the general text. 0x1100 holds no bit that explains
    // anything, so it reads like 0.
    const Case cases[] = {
        {0x00, false, "macOS asked for a full rescan",
         "Brevanto does not know what changed while it was not watching"},
        {0x10, false, "macOS asked for a full rescan",
         "Brevanto does not know what changed while it was not watching"},
        {0x01, true, "macOS asked for a full rescan",
         "Brevanto does not know what changed while it was not watching"},
        {0x24, true, "macOS dropped change events", "the system dropped change events"},
        {0x02, true, "macOS dropped change events", "the system dropped change events"},
        {0x28, true, "change history restarted", "change history restarted"},
        {0x20, true, "the folder was moved or replaced", "the folder was moved or replaced"},
        {0x41, true, "a disk was mounted or unmounted inside it",
         "a disk was mounted or unmounted inside it"},
        {0x80, true, "a disk was mounted or unmounted inside it",
         "a disk was mounted or unmounted inside it"},
        {0x100001, true, "the system's limit of folder watches (fs.inotify.max_user_watches) was reached",
         "the system's limit of folder watches (fs.inotify.max_user_watches) was reached"},
        // The limit bit lies outside the mask: alone it asks for nothing.
        {0x100000, false, "the system's limit of folder watches (fs.inotify.max_user_watches) was reached",
         "the system's limit of folder watches (fs.inotify.max_user_watches) was reached"},
        {0x1100, false, "macOS asked for a full rescan",
         "Brevanto does not know what changed while it was not watching"},
    };
    for (const Case& c : cases) {
        // The trace prints the flags in decimal: a failure of 0x24 shows as 36.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ChangeEvents::requiresRescan(c.flags), c.rescan);
        // The same answer is asked for twice, of the mask and of the field that `make` stores,
        // because the ledger is fed events and not bare flags.
        EXPECT_EQ(ChangeEvents::make(RawPath("/a"), 1, c.flags).requiresRescan, c.rescan);
        PlatformText reason = ChangeEvents::reason(c.flags);
        EXPECT_EQ(reason.darwinText, c.darwin);
        // `shown` is held to the Linux column and `darwinText` to the other, so one run on Linux
        // checks both wordings.
        EXPECT_EQ(reason.shown(), c.linux);
    }
}

// Each case feeds batches into a ledger over the roots and checks what it then says.
TEST(ChangeLedger, AttributesEventsToTheDeepestRootAndItsArea) {
    // `areas` is compared in order and `changed` as a set. `changeCount` can exceed the sum of the
    // areas, since a path whose area found no room still counts.
    struct Case {
        const char* name;
        std::vector<const char*> roots;
        std::int64_t maxAreas;
        std::vector<ChangeEvent> events;
        std::vector<std::pair<const char*, std::int64_t>> areas; // path, paths, busiest first
        std::vector<const char*> changed;
        std::int64_t changeCount;
        bool overflowed;
    };
    // The case with 10'000 files adds up so: c told twice is 1; the files of a/b are 10'000, and
    // neither the five listed again nor f7 told by its own path adds to them; a/a gets 1 for
    // itself and 1 for the folder b it lists. That makes 10'000 + 2 + 1 = 10'003.
    const Case cases[] = {
        {"history done is an ordinary event",
         {"/home/a"},
         500,
         {event("/home/a/x", 5, 0x10)},
         {{"/home/a/x", 1}},
         {"/home/a"},
         1,
         false},
        {"the deeper root takes the event, areas two levels down",
         {"/home/a", "/home/a/Projects"},
         500,
         {event("/home/a/Projects/x/y/z", 1), event("/home/a/Documents", 2)},
         {{"/home/a/Documents", 1}, {"/home/a/Projects/x/y", 1}},
         {"/home/a", "/home/a/Projects"},
         2,
         false},
        {"an event above the root counts for the root itself",
         {"/home/a"},
         500,
         {event("/home", 3)},
         {{"/home/a", 1}},
         {"/home/a"},
         1,
         false},
        {"the prefix test is by component, not by byte",
         {"/home/a"},
         500,
         {event("/home/ab", 3)},
         {},
         {},
         0,
         false},
        {"a new area past the most kept overflows but still counts",
         {"/home/a"},
         1,
         {event("/home/a/one/f", 1), event("/home/a/two/f", 2)},
         {{"/home/a/one/f", 1}},
         {"/home/a"},
         2,
         true},
        {"equal counts list the byte-wise smaller path first",
         {"/home/a"},
         500,
         {event("/home/a/b", 1, 0, files("/home/a/b", 1)), event("/home/a/a", 2, 0, files("/home/a/a", 2)),
          event("/home/a/b", 3, 0, files("/home/a/b", 2, 1)),
          event("/home/a/a", 4, 0, files("/home/a/a", 1, 2)), event("/home/a/c", 7)},
         {{"/home/a/a", 3}, {"/home/a/b", 3}, {"/home/a/c", 1}},
         {"/home/a"},
         7,
         false},
        {"each path that changed counts once, however often and however it was told",
         {"/home/a"},
         500,
         {event("/home/a/c", 1), event("/home/a/a/b", 2, 0, files("/home/a/a/b", 10'000)),
          event("/home/a/c", 3), event("/home/a/a/b", 4, 0, files("/home/a/a/b", 5)),
          // The folder itself, and a file of it by the folder that holds it.
          event("/home/a/a", 5), event("/home/a/a/b/f7", 6),
          event("/home/a/a", 7, 0, {ChangeEvents::pathKey("/home/a/a/b")})},
         {{"/home/a/a/b", 10'000}, {"/home/a/a", 2}, {"/home/a/c", 1}},
         {"/home/a"},
         10'003,
         false},
        {"a must-rescan event marks the root and counts no path unless it lists some",
         {"/home/a", "/data"},
         500,
         {event("/data/x", 9, 0x04), event("/home/a/x", 1), event("/home/a", 2, 0x20, files("/home/a", 2))},
         {{"/home/a/x", 1}},
         {"/data", "/home/a"},
         3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RawPath> roots;
        for (const char* root : c.roots)
            roots.emplace_back(root);
        // Depth 2 is why /home/a/Projects/x/y/z lands in the area /home/a/Projects/x/y: two
        // components below its root, the rest cut off.
        ChangeLedger ledger(roots, 2, c.maxAreas);
        ledger.ingest(c.events);
        std::vector<std::pair<std::string, std::int64_t>> areas;
        for (const ChangeLedger::Area& area : ledger.busiestAreas()) {
            // Holds also for an event above the root, such as /home for the root /home/a: its area
            // is the root itself, not the event's path.
            EXPECT_TRUE(area.root.isPrefix(area.path));
            areas.emplace_back(area.path.bytes(), area.events);
        }
        // Copied into strings because comparing `const char*` would compare addresses instead of
        // text.
        std::vector<std::pair<std::string, std::int64_t>> expectedAreas(c.areas.begin(), c.areas.end());
        EXPECT_EQ(areas, expectedAreas);
        std::set<RawPath> changed;
        for (const char* root : c.changed)
            changed.emplace(root);
        EXPECT_EQ(ledger.changedRoots(), changed);
        EXPECT_EQ(ledger.changeCount(), c.changeCount);
        EXPECT_EQ(ledger.overflowed(), c.overflowed);
        // A ledger is dirty exactly when some root changed; an event outside the roots leaves it
        // clean.
        EXPECT_EQ(ledger.isDirty(), !c.changed.empty());
    }
}

// With no level below the root to tell apart, /srv/a/b and /srv share one area, and as two
// different paths they count 2.
TEST(ChangeLedger, DepthZeroMakesTheRootTheOnlyArea) {
    ChangeLedger ledger({RawPath("/srv")}, 0, 500);
    ledger.ingest(std::vector{event("/srv/a/b", 1), event("/srv", 2)});
    // Asserted rather than expected, since the next line indexes the first area.
    ASSERT_EQ(ledger.busiestAreas().size(), 1u);
    EXPECT_EQ(ledger.busiestAreas()[0], (ChangeLedger::Area{RawPath("/srv"), RawPath("/srv"), 2}));
}

TEST(ChangeLedger, KeepsTheNewestReasonAndTheLargestIdentifiers) {
    ChangeLedger ledger({RawPath("/a"), RawPath("/b")}, 2, 500);
    ledger.ingest(std::vector{event("/a", 40, 0x04), event("/nowhere", 90), event("/a/x", 10)});
    // Arrives last but carries the lower identifier 20: the reason follows arrival and is
    // replaced, while the root's newest identifier stays 40.
    ledger.ingest(std::vector{event("/a", 20, 0x20)});
    EXPECT_EQ(ledger.lastEventID(), 90u);
    EXPECT_EQ(ledger.latestEvent().at(RawPath("/a")), 40u);
    EXPECT_EQ(ledger.reasons().at(RawPath("/a")), "the folder was moved or replaced");
    EXPECT_EQ(ledger.mustRescan(), std::set<RawPath>{RawPath("/a")});
    // The event of no root raises the identifier but is not counted, nor are the
    // must-rescan events that list no path.
    EXPECT_EQ(ledger.changeCount(), 1);
}

TEST(ChangeLedger, AnEmptyBatchChangesNothing) {
    ChangeLedger ledger({RawPath("/a")}, 2, 500);
    // The copy is compared whole, so a side effect on any part that equality covers would show.
    ChangeLedger before = ledger;
    EXPECT_FALSE(ledger.ingest({}));
    EXPECT_EQ(ledger, before);
    EXPECT_FALSE(ledger.lastEventID());
    EXPECT_FALSE(ledger.isDirty());
}

// The result of `ingest` is tied to the ledger's state, not to whether the batch was empty or
// concerned a root.
TEST(ChangeLedger, SaysWhetherABatchChangedIt) {
    ChangeLedger ledger({RawPath("/a")}, 2, 500);
    EXPECT_TRUE(ledger.ingest(std::vector{event("/elsewhere", 5)})) << "the newest identifier rose";
    // Identifier 4 is below the 5 already seen and the path is under no root, so nothing is left
    // to change.
    EXPECT_FALSE(ledger.ingest(std::vector{event("/elsewhere", 4)}));
    ChangeLedger before = ledger;
    // Identifier 1 is older still, yet the path is new to /a, and that alone makes the ledger
    // differ.
    EXPECT_TRUE(ledger.ingest(std::vector{event("/a/x", 1)}));
    EXPECT_NE(ledger, before);
}

TEST(ChangeLedger, AResetKeepsARootThatChangedDuringItsRescan) {
    ChangeLedger ledger({RawPath("/a"), RawPath("/b")}, 2, 500);
    ledger.ingest(std::vector{event("/a/x", 10), event("/b/y", 30), event("/b", 31, 0x01)});
    // /a was last touched at 10, before the moment 20, so the rescan has seen its changes and it
    // is cleared. What remains counts 1, for /b/y: event 31 asks for a rescan and lists no path.
    ledger.reset({RawPath("/a"), RawPath("/b")}, 20);
    // /b saw 30 and 31 after the rescan's moment 20: it stays, areas, mark and paths too;
    // the count is that of /b alone.
    EXPECT_EQ(ledger.changedRoots(), std::set<RawPath>{RawPath("/b")});
    ASSERT_EQ(ledger.busiestAreas().size(), 1u);
    EXPECT_EQ(ledger.busiestAreas()[0].root, RawPath("/b"));
    EXPECT_EQ(ledger.changeCount(), 1);
    EXPECT_EQ(ledger.changeCount(RawPath("/a")), 0);
    EXPECT_EQ(ledger.reasons().count(RawPath("/b")), 1u);
    EXPECT_EQ(ledger.reasons().count(RawPath("/a")), 0u);

    // Without a moment there is nothing to compare with, so /b is cleared in spite of its event
    // 31. The ledger's newest identifier outlives the reset.
    ledger.reset({RawPath("/b")}, std::nullopt);
    EXPECT_FALSE(ledger.isDirty());
    EXPECT_EQ(ledger.changeCount(), 0);
    EXPECT_FALSE(ledger.overflowed());
    EXPECT_TRUE(ledger.areas().empty());
    EXPECT_EQ(ledger.lastEventID(), 31u);
}

TEST(ChangeLedger, ClearsTheOverflowOnlyWhenNothingIsLeft) {
    // Room for one area: /a/x takes it, and /b/y finds none and sets the overflow while still
    // counting for /b.
    ChangeLedger ledger({RawPath("/a"), RawPath("/b")}, 2, 1);
    ledger.ingest(std::vector{event("/a/x", 1), event("/b/y", 2)});
    ASSERT_TRUE(ledger.overflowed());
    // The area that took the room is gone, but /b's count still has no area to show for it, so the
    // overflow must stay.
    ledger.reset({RawPath("/a")}, std::nullopt);
    EXPECT_TRUE(ledger.overflowed());
    EXPECT_EQ(ledger.changeCount(), 1);
    // The moment equals /b's newest identifier 2. Equal is enough to clear: just a later event
    // keeps a root.
    ledger.reset({RawPath("/b")}, 2);
    EXPECT_FALSE(ledger.overflowed());
    EXPECT_EQ(ledger.changeCount(), 0);
}

TEST(ChangeLedger, EachFolderCountsItsOwnPathsUntilItsOwnReset) {
    ChangeLedger ledger({RawPath("/a"), RawPath("/b")}, 2, 500);
    // 50 files made and written, as `echo` does: two events of each, one path each.
    std::vector<std::uint64_t> made = files("/a/d", 50);
    ledger.ingest(std::vector{event("/a/d", 1, 0, made), event("/b/e", 2, 0, files("/b/e", 13))});
    // The same 50 keys under a new identifier: the count stays 50 instead of growing to 100.
    ledger.ingest(std::vector{event("/a/d", 3, 0, made)});
    EXPECT_EQ(ledger.changeCount(RawPath("/a")), 50);
    EXPECT_EQ(ledger.changeCount(RawPath("/b")), 13);
    EXPECT_EQ(ledger.changeCount(), 63);
    ASSERT_EQ(ledger.busiestAreas().size(), 2u);
    EXPECT_EQ(ledger.busiestAreas()[0], (ChangeLedger::Area{RawPath("/a"), RawPath("/a/d"), 50}));

    // /b's rescan leaves /a's count, and /a's own rescan clears it, whatever /b keeps.
    EXPECT_TRUE(ledger.reset({RawPath("/b")}, 10));
    EXPECT_EQ(ledger.changeCount(), 50);
    EXPECT_FALSE(ledger.reset({RawPath("/b")}, 10)) << "nothing left to clear";
    // Event 11 comes after the moment 10 used below, but for /b; /a's newest is 3, so /a's reset
    // goes through regardless.
    ledger.ingest(std::vector{event("/b/e", 11, 0, files("/b/e", 1))});
    EXPECT_TRUE(ledger.reset({RawPath("/a")}, 10));
    EXPECT_EQ(ledger.changeCount(), 1);
    // After its reset, a path changed before counts again.
    ledger.ingest(std::vector{event("/a/d", 12, 0, files("/a/d", 1))});
    EXPECT_EQ(ledger.changeCount(RawPath("/a")), 1);
    // /a/d and /b/e now count 1 each, so the front shows 1 whichever of the two is listed first.
    EXPECT_EQ(ledger.busiestAreas().front().events, 1);
}

TEST(ChangeLedger, EqualLedgersHashAlike) {
    ChangeLedger a({RawPath("/a")}, 2, 500);
    ChangeLedger b = a;
    // The two ledgers get the same events in opposite order and in different batches, so equality
    // and hash must depend on what is held and not on how it came in.
    a.ingest(std::vector{event("/a/x", 1), event("/a/y", 2)});
    b.ingest(std::vector{event("/a/y", 2)});
    b.ingest(std::vector{event("/a/x", 1)});
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ChangeLedger>{}(a), std::hash<ChangeLedger>{}(b));
    // /a/x is already counted, so no path is added; the newest identifier rises from 2 to 3, and
    // that is enough to make them unequal.
    b.ingest(std::vector{event("/a/x", 3)});
    EXPECT_NE(a, b);
}

} // namespace
} // namespace brevanto
