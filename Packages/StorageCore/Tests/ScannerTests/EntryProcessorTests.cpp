/*
 * Runs `measureListing` on hand-built directory listings and checks how one folder's entries turn
 * into node records, subfolders to descend into, coverage issues, sums and totals. `entry` and
 * `file` build the entries, `listingOf` wraps them in a folder, and `Scan` owns the sets, mount
 * table and ledgers that the listing context points to. Listings measured through the same `Scan`
 * share its ledgers, so tests that need a clean start make a new one. The last test checks how
 * error numbers map to issue kinds.
 */
#include "Scanner/EntryProcessor.h"
#include "StorageDomain/SpaceCategory.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <limits>

namespace brevanto {
namespace {

// The device of the listed folder and, unless a test changes it, of its entries. Tests add to it
// to place an entry or a mount on another file system.
constexpr std::uint64_t device = 42;

// A link count of 1 means the entry has a single name; the hard link test raises it to 2.
DirectoryEntry entry(std::string name, NodeKind kind, std::uint64_t inode) {
    DirectoryEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.identity = FileIdentity{device, inode};
    e.linkCount = 1;
    e.modificationTime = 123.5;
    return e;
}

// The two sizes are given apart so that a mix-up shows, as with 100 logical bytes held in 4096
// allocated ones.
DirectoryEntry file(std::string name, std::uint64_t inode, std::int64_t logical, std::int64_t allocated) {
    DirectoryEntry e = entry(std::move(name), NodeKind::file, inode);
    e.logicalBytes = logical;
    e.allocatedBytes = allocated;
    return e;
}

/// Everything a listing context points at, kept alive for one test.
struct Scan {
    std::unordered_set<RawPath> exclusions;
    std::unordered_set<RawPath> covered;
    // Left as built, it stands for a scan without a mount list, where a change of device is enough
    // to treat a child folder as a mount.
    MountTable mountTable;
    HardLinkLedger hardLinks;
    CloneLedger clones;
    bool crossMountPoints = false;

    // The result holds pointers into this object, so the `Scan` must outlive every use of it.
    // `crossMountPoints` is copied and must be set before the call. `blockStart` is the identifier
    // the first entry will take.
    ListingContext context(std::int64_t blockStart, bool isRoot = false) {
        ListingContext c;
        c.directoryID = 5;
        c.path = RawPath("/data/dir");
        c.childDepth = 3;
        c.blockStart = blockStart;
        // Computed by the same matcher that `categories` points to, so the folder's position and
        // the later matching of its entries agree.
        c.position = CategoryMatcher::standard().position(c.path);
        c.isRoot = isRoot;
        c.crossMountPoints = crossMountPoints;
        c.exclusions = &exclusions;
        c.covered = &covered;
        c.mountTable = &mountTable;
        c.categories = &CategoryMatcher::standard();
        c.hardLinks = &hardLinks;
        c.clones = &clones;
        return c;
    }
};

// The folder itself has 4096 allocated bytes, which is why the expected allocated sums below
// include that amount on top of the entries.
DirectoryListing listingOf(std::vector<DirectoryEntry> entries) {
    return DirectoryListing{FileIdentity{device, 1}, 4096, std::move(entries), false};
}

// Four entries starting at 10 use up identifiers 10 to 13 in listing order, whatever becomes of
// each entry.
TEST(EntryProcessorTests, EntriesTakeConsecutiveIdentifiersFromTheBlock) {
    DirectoryEntry unreadable = entry("locked", NodeKind::file, 4);
    unreadable.errorCode = EACCES;
    DirectoryListing listing = listingOf({file("a.txt", 1, 100, 4096), entry("link", NodeKind::symlink, 2),
                                          entry("sub", NodeKind::directory, 3), unreadable});
    Scan scan;
    MeasuredListing m = measureListing(scan.context(10), listing);

    // Three nodes, not four: the subfolder took identifier 12 but goes to `directories`, so the
    // nodes have 10, 11 and 13.
    ASSERT_EQ(m.nodes.size(), 3u);
    EXPECT_EQ(m.nodes[0].id, 10);
    EXPECT_EQ(m.nodes[0].name, "a.txt");
    EXPECT_EQ(m.nodes[1].id, 11);
    EXPECT_EQ(m.nodes[1].kind, NodeKind::symlink);
    EXPECT_EQ(m.nodes[2].id, 13);
    for (const NodeRecord& node : m.nodes) {
        EXPECT_EQ(node.parentID, 5);
        EXPECT_EQ(node.depth, 3);
    }
    ASSERT_EQ(m.directories.size(), 1u);
    EXPECT_EQ(m.directories[0].id, 12);
    EXPECT_EQ(m.directories[0].path, RawPath("/data/dir/sub"));
    EXPECT_EQ(m.directories[0].identity, (FileIdentity{device, 3}));

    // The file, the link and the unreadable entry count as descendants; the subfolder does not
    // yet. The unreadable entry is of kind file but adds nothing to `fileCount`, which stays at 1.
    EXPECT_EQ(m.sums.descendantCount, 3);
    EXPECT_EQ(m.sums.fileCount, 1);
    EXPECT_EQ(m.sums.logicalBytes, 100);
    // One 4096 is the file's allocation, the other the folder's own.
    EXPECT_EQ(m.sums.allocatedBytes, 4096 + 4096);
    EXPECT_TRUE(m.unreadable);

    // An entry that could not be read still gets a node, with a zero measurement, and an issue
    // that carries the same identifier, 13, so the two can be matched.
    const NodeRecord& locked = m.nodes[2];
    EXPECT_TRUE(locked.flags.contains(NodeFlags::unreadable));
    EXPECT_EQ(locked.errorCode, EACCES);
    EXPECT_EQ(locked.measurement, StorageMeasurement::zero);
    ASSERT_EQ(m.issues.size(), 1u);
    EXPECT_EQ(m.issues[0],
              (CoverageIssue{CoverageIssueKind::permissionDenied, RawPath("/data/dir/locked"), EACCES, 13}));

    // Unlike `descendantCount`, the totals count the subfolder as soon as it is listed.
    EXPECT_EQ(m.totals.files, 1);
    EXPECT_EQ(m.totals.symlinks, 1);
    EXPECT_EQ(m.totals.directories, 1);
    EXPECT_EQ(m.totals.logicalBytes, 100);
    EXPECT_EQ(m.totals.allocatedBytes, 8192);
    ASSERT_EQ(m.usage.size(), 1u);
    const VolumeUsage& usage = m.usage.at(device);
    EXPECT_EQ(usage.samplePath, RawPath("/data/dir"));
    EXPECT_EQ(usage.files, 1);
    // Summed over all categories, so the check does not depend on which category the path falls
    // into.
    std::int64_t unreadableItems = 0;
    for (const auto& [category, count] : usage.unreadableItems)
        unreadableItems += count;
    EXPECT_EQ(unreadableItems, 1);
}

TEST(EntryProcessorTests, DirectoriesLeftOutTakeTheFirstMatchingRow) {
    struct Case {
        const char* name;
        bool excluded;
        bool covered;
        bool mountPoint;
        bool crossMountPoints;
        std::uint32_t bsdFlags;
        std::optional<NodeFlags> flag; // absent: descended
        std::optional<CoverageIssueKind> kind;
        /// The child lies on another device than the folder listed.
        bool otherDevice = false;
        /// A mount list was read, though it does not name the child.
        bool mountListRead = false;
        /// The reader saw a mount's root at the child (also one the list does not name).
        bool mountRoot = false;
    };
    // Rows that combine two conditions fix the order of the checks: an excluded mount is reported
    // as excluded and a covered mount as covered, never as a skipped mount. Crossing mount points
    // lifts only the mount rule.
    const Case cases[] = {
        {"plain", false, false, false, false, 0, std::nullopt, std::nullopt},
        {"excluded", true, false, false, false, 0, NodeFlags::excluded, CoverageIssueKind::excluded},
        {"excluded mount", true, false, true, false, 0, NodeFlags::excluded, CoverageIssueKind::excluded},
        {"covered", false, true, false, false, 0, NodeFlags::coveredElsewhere,
         CoverageIssueKind::coveredByAnotherRoot},
        {"covered mount", false, true, true, false, 0, NodeFlags::coveredElsewhere,
         CoverageIssueKind::coveredByAnotherRoot},
        {"mount", false, false, true, false, 0, NodeFlags::mountPointSkipped,
         CoverageIssueKind::mountPointSkipped},
        {"crossed mount", false, false, true, true, 0, std::nullopt, std::nullopt},
        {"dataless", false, false, false, false, 0x40000000, NodeFlags::dataless,
         CoverageIssueKind::cloudPlaceholderNotTraversed},
        // With a mount list, a device change alone (a btrfs subvolume) is descended;
        // without one it is the only sign of another file system.
        {"subvolume", false, false, false, false, 0, std::nullopt, std::nullopt, true, true},
        {"other device, no mount list", false, false, false, false, 0, NodeFlags::mountPointSkipped,
         CoverageIssueKind::mountPointSkipped, true, false},
        {"other device crossed", false, false, false, true, 0, std::nullopt, std::nullopt, true, false},
        // A mount made after the list was read: only the reader sees it.
        {"mounted later", false, false, false, false, 0, NodeFlags::mountPointSkipped,
         CoverageIssueKind::mountPointSkipped, true, true, true},
        {"bind mount of a folder of the same file system", false, false, false, false, 0,
         NodeFlags::mountPointSkipped, CoverageIssueKind::mountPointSkipped, false, true, true},
        {"excluded mount root", true, false, false, false, 0, NodeFlags::excluded,
         CoverageIssueKind::excluded, true, true, true},
        {"mount root crossed", false, false, false, true, 0, std::nullopt, std::nullopt, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan;
        RawPath childPath("/data/dir/child");
        if (c.excluded)
            scan.exclusions.insert(childPath);
        if (c.covered)
            scan.covered.insert(childPath);
        // `mountPoint` puts the child itself in the mount list. `mountListRead` lists only `/`, so
        // the table is filled but says nothing about the child. With neither, the table stays
        // empty and the device comparison has to decide.
        if (c.mountPoint) {
            MountEntry mount;
            mount.mountPath = childPath;
            mount.deviceID = device + 1;
            scan.mountTable = MountTable({mount}, FirmlinkMap());
        } else if (c.mountListRead) {
            MountEntry top;
            top.mountPath = RawPath("/");
            top.deviceID = device;
            scan.mountTable = MountTable({top}, FirmlinkMap());
        }
        scan.crossMountPoints = c.crossMountPoints;
        DirectoryEntry child = entry("child", NodeKind::directory, 9);
        // The rows with `mountPoint` leave the child on device 42, so there the mount list alone
        // must reveal the mount.
        if (c.otherDevice)
            child.identity.device = device + 7;
        child.bsdFlags = c.bsdFlags;
        child.isMountRoot = c.mountRoot;
        MeasuredListing m = measureListing(scan.context(20), listingOf({child}));

        // The folder counts in the totals whether it is descended or left out, and leaving it out
        // on purpose does not make the listing unreadable.
        EXPECT_EQ(m.totals.directories, 1);
        EXPECT_FALSE(m.unreadable);
        // A descended child appears only in `directories`; its node and its place in the
        // descendant count have to wait until its own contents are known.
        if (!c.flag) {
            EXPECT_TRUE(m.nodes.empty());
            EXPECT_TRUE(m.issues.empty());
            ASSERT_EQ(m.directories.size(), 1u);
            EXPECT_EQ(m.directories[0].id, 20);
            EXPECT_EQ(m.sums.descendantCount, 0); // counted when the subfolder is done
            continue;
        }
        EXPECT_TRUE(m.directories.empty());
        ASSERT_EQ(m.nodes.size(), 1u);
        EXPECT_EQ(m.nodes[0].kind, NodeKind::directory);
        EXPECT_TRUE(m.nodes[0].flags.contains(*c.flag));
        EXPECT_EQ(m.nodes[0].measurement, StorageMeasurement::zero);
        EXPECT_FALSE(m.nodes[0].errorCode);
        // The issue has no error number because nothing failed. Its identifier is 20, the start of
        // the block, since the child is the only entry.
        EXPECT_EQ(m.issues, (std::vector<CoverageIssue>{{*c.kind, childPath, std::nullopt, 20}}));
        EXPECT_EQ(m.sums.descendantCount, 1);
    }
}

TEST(EntryProcessorTests, AnythingButAFolderAtAMountIsLeftOutLikeAFolder) {
    // A file bind-mounted over another shows a file of another file system, or a second
    // name of one counted where it lies.
    struct Case {
        const char* label;
        // Either sign is enough to leave the entry out: the reader seeing a mount's root, or the
        // mount list naming the path. `crossMountPoints` overrides both.
        NodeKind kind;
        bool mountRoot;
        bool inMountList;
        bool crossMountPoints;
        bool leftOut;
    } cases[] = {
        {"file seen as a mount root", NodeKind::file, true, false, false, true},
        {"file in the mount list", NodeKind::file, false, true, false, true},
        {"symbolic link seen as a mount root", NodeKind::symlink, true, false, false, true},
        {"device node in the mount list", NodeKind::other, false, true, false, true},
        {"file at a mount, mounts crossed", NodeKind::file, true, true, true, false},
        {"plain file", NodeKind::file, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scan scan;
        RawPath path("/data/dir/bound");
        // Every case has `/` in the mount list, so the table is never empty and a differing device
        // does not by itself mean a mount.
        MountEntry top;
        top.mountPath = RawPath("/");
        top.deviceID = device;
        MountEntry over = top;
        over.mountPath = path;
        over.deviceID = device + 1;
        scan.mountTable =
            c.inMountList ? MountTable({top, over}, FirmlinkMap()) : MountTable({top}, FirmlinkMap());
        scan.crossMountPoints = c.crossMountPoints;
        // Built as a file even for links and device nodes, so each kind has sizes that must
        // disappear when it is left out.
        DirectoryEntry e = file("bound", 7, 5000, 8192);
        e.kind = c.kind;
        // This holds for the plain file too, which must still be measured although it lies on
        // device 43 and the folder on 42.
        e.identity.device = device + 1;
        e.isMountRoot = c.mountRoot;
        MeasuredListing m = measureListing(scan.context(30), listingOf({e}));

        ASSERT_EQ(m.nodes.size(), 1u);
        EXPECT_EQ(m.nodes[0].kind, c.kind);
        EXPECT_EQ(m.sums.descendantCount, 1);
        EXPECT_EQ(m.totals.directories, 0);
        EXPECT_EQ(m.nodes[0].flags.contains(NodeFlags::mountPointSkipped), c.leftOut);
        if (c.leftOut) {
            EXPECT_EQ(m.nodes[0].measurement, StorageMeasurement::zero);
            EXPECT_EQ(m.issues, (std::vector<CoverageIssue>{
                                    {CoverageIssueKind::mountPointSkipped, path, std::nullopt, 30}}));
            EXPECT_EQ(m.sums.allocatedBytes, 4096) << "the folder's own allocation only";
            // A folder left out still counts in `totals.directories`, but these entries enter none
            // of the object totals. They keep their node and still count as one descendant.
            EXPECT_EQ(m.totals.files + m.totals.symlinks + m.totals.otherObjects, 0);
        } else {
            EXPECT_EQ(m.nodes[0].measurement.allocatedBytes, 8192);
            EXPECT_TRUE(m.issues.empty());
        }
    }
}

TEST(EntryProcessorTests, ExclusionsApplyToDirectoriesOnly) {
    Scan scan;
    // The set holds the file's exact path, so the file is measured because of its kind and not
    // because the path failed to match.
    scan.exclusions.insert(RawPath("/data/dir/notes.txt"));
    MeasuredListing m = measureListing(scan.context(1), listingOf({file("notes.txt", 1, 50, 4096)}));
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_FALSE(m.nodes[0].flags.contains(NodeFlags::excluded));
    EXPECT_EQ(m.nodes[0].measurement.logicalBytes, 50);
    EXPECT_TRUE(m.issues.empty());
}

TEST(EntryProcessorTests, AnEmptyListingCountsOnlyTheFolderItself) {
    Scan scan;
    MeasuredListing m = measureListing(scan.context(7), listingOf({}));
    EXPECT_TRUE(m.nodes.empty());
    // Only the folder's own 4096 allocated bytes remain. The device's usage record must exist even
    // though no entry adds to it.
    EXPECT_EQ(m.sums, (StorageMeasurement{0, 4096, 0, 0}));
    EXPECT_EQ(m.totals.allocatedBytes, 4096);
    EXPECT_EQ(m.usage.at(device).allocatedBytes, 4096);
}

// Both names share inode 8 on one device. The first in listing order keeps the 1000 logical bytes
// and the second is marked secondary with a zero allocation. Both still count as files, and only
// `logicalBytesAllPaths` adds the size twice, giving 2000.
TEST(EntryProcessorTests, HardLinkedFilesCarryTheirBytesOnce) {
    Scan scan;
    DirectoryEntry first = file("one", 8, 1000, 4096);
    first.linkCount = 2;
    DirectoryEntry second = file("two", 8, 1000, 4096);
    second.linkCount = 2;
    MeasuredListing m = measureListing(scan.context(1), listingOf({first, second}));
    EXPECT_EQ(m.totals.files, 2);
    EXPECT_EQ(m.totals.hardLinkSecondaryPaths, 1);
    EXPECT_EQ(m.totals.logicalBytesAllPaths, 2000);
    EXPECT_EQ(m.sums.logicalBytes, 1000);
    EXPECT_EQ(m.sums.fileCount, 2);
    EXPECT_TRUE(m.nodes[1].flags.contains(NodeFlags::hardLinkSecondary));
    EXPECT_EQ(m.nodes[1].measurement.allocatedBytes, 0);
}

TEST(EntryProcessorTests, AFullCloneAlreadyClaimedOnItsDeviceIsMarkedADuplicate) {
    Scan scan;
    // The files share clone ID 99 but have different inodes and a link count of 1, so they are
    // matched as clones and not as hard links.
    auto clone = [](std::string name, std::uint64_t inode) {
        DirectoryEntry e = file(std::move(name), inode, 1000, 8192);
        e.cloneID = 99;
        e.extendedFlags = ExtendedFileFlags::mayShareBlocks | ExtendedFileFlags::sharesAllBlocks;
        return e;
    };
    MeasuredListing m = measureListing(scan.context(1), listingOf({clone("first", 1), clone("second", 2)}));
    ASSERT_EQ(m.nodes.size(), 2u);
    EXPECT_FALSE(m.nodes[0].flags.contains(NodeFlags::cloneDuplicate));
    EXPECT_TRUE(m.nodes[1].flags.contains(NodeFlags::cloneDuplicate));
    // The duplicate is tallied per device: one file and its 8192 allocated bytes. It remains an
    // ordinary file in the totals.
    const VolumeUsage& usage = m.usage.at(device);
    EXPECT_EQ(usage.fullCloneDuplicateFiles, 1);
    EXPECT_EQ(usage.fullCloneDuplicateBytes, 8192);
    EXPECT_EQ(m.totals.files, 2);
}

TEST(EntryProcessorTests, OtherObjectsAddAllocationButNoFile) {
    Scan scan;
    DirectoryEntry fifo = entry("pipe", NodeKind::other, 3);
    fifo.allocatedBytes = 512;
    // Set to a value other than zero to show that it is ignored: the logical sum stays 0, while
    // the 512 allocated bytes join the folder's 4096 to make 4608.
    fifo.logicalBytes = 99;
    MeasuredListing m = measureListing(scan.context(1), listingOf({fifo}));
    EXPECT_EQ(m.totals.otherObjects, 1);
    EXPECT_EQ(m.totals.files, 0);
    EXPECT_EQ(m.sums.fileCount, 0);
    EXPECT_EQ(m.sums.logicalBytes, 0);
    EXPECT_EQ(m.sums.allocatedBytes, 4096 + 512);
    EXPECT_EQ(m.sums.descendantCount, 1);
}

TEST(EntryProcessorTests, ARootListingShowsEveryChildLive) {
    Scan scan;
    MeasuredListing m = measureListing(
        scan.context(2, true), listingOf({file("f", 1, 10, 4096), entry("sub", NodeKind::directory, 2),
                                          entry("link", NodeKind::symlink, 3)}));
    // Files and links are complete at once because the listing already holds their sizes. The
    // subfolder starts incomplete, as its contents have not been measured.
    ASSERT_EQ(m.rootChildren.size(), 3u);
    EXPECT_EQ(m.rootChildren[0].name, "f");
    EXPECT_TRUE(m.rootChildren[0].complete);
    EXPECT_EQ(m.rootChildren[0].measurement.logicalBytes, 10);
    EXPECT_EQ(m.rootChildren[1].name, "sub");
    EXPECT_FALSE(m.rootChildren[1].complete);
    // This matches the place of `sub` in `directories`, not its identifier, which is 3 because the
    // block starts at 2.
    EXPECT_EQ(m.rootChildren[1].directory, 0u);
    EXPECT_EQ(m.rootChildren[2].kind, NodeKind::symlink);
    EXPECT_TRUE(m.rootChildren[2].complete);

    // The same kind of listing without `isRoot` must leave `rootChildren` empty.
    MeasuredListing inner = measureListing(scan.context(2, false), listingOf({file("f", 9, 10, 4096)}));
    EXPECT_TRUE(inner.rootChildren.empty());
}

TEST(EntryProcessorTests, AbsurdSizesSaturateInsteadOfOverflowing) {
    Scan scan;
    // Adding two such sizes would overflow a signed 64-bit integer, which is undefined behaviour
    // in C++. The allocated sum reaches the limit with the first file already, since the folder's
    // 4096 bytes are added too. Each sum must stop at the maximum, while the file count stays
    // exact.
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    MeasuredListing m =
        measureListing(scan.context(1), listingOf({file("a", 1, huge, huge), file("b", 2, huge, huge)}));
    EXPECT_EQ(m.sums.logicalBytes, huge);
    EXPECT_EQ(m.sums.allocatedBytes, huge);
    EXPECT_EQ(m.totals.logicalBytes, huge);
    EXPECT_EQ(m.totals.allocatedBytes, huge);
    EXPECT_EQ(m.totals.logicalBytesAllPaths, huge);
    EXPECT_EQ(m.sums.fileCount, 2);
}

TEST(EntryProcessorTests, ErrorNumbersMapToIssueKinds) {
    // `ENOTDIR` joins `ENOENT` because a parent that is no longer a folder makes the path just as
    // unreachable. `ELOOP` is what `open` with `O_NOFOLLOW` gives when the name is now a symbolic
    // link, which fits a change during the scan.
    const std::pair<int, CoverageIssueKind> cases[] = {
        {EPERM, CoverageIssueKind::permissionDenied},  {EACCES, CoverageIssueKind::permissionDenied},
        {ENOENT, CoverageIssueKind::vanished},         {ENOTDIR, CoverageIssueKind::vanished},
        {ELOOP, CoverageIssueKind::changedDuringScan}, {EIO, CoverageIssueKind::ioError},
        {ETIMEDOUT, CoverageIssueKind::ioError},
    };
    for (const auto& [error, kind] : cases)
        EXPECT_EQ(coverageKindForError(error), kind) << error;
}

} // namespace
} // namespace brevanto
