/*
 * Builds disk, container, file-system and scan descriptions in memory, passes them to
 * SpaceReconciliation and checks the resulting tree of SpaceLine rows: ids, titles, bytes, ranges
 * and notes. Small builders feed the tests, and childIDs, lineWithID and collectIDs read the tree
 * back. Several tests also expect sumViolations to be empty, meaning that children add up to their
 * parent. Exact wording and row order are compared, so a change of text or sorting in the
 * breakdown shows up here. One test works from seeded random layouts, and the last checks which
 * scan roots cover whole volumes.
 */
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageAccountingTests/IcuLocaleScope.h"
#include "StorageAccountingTests/OverviewFixtures.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace brevanto {

namespace {

using namespace test;
using Kind = SpaceLine::Kind;

// Takes direct children only and keeps their order, so comparing the result with a list checks
// sorting as well as presence.
std::vector<std::string> childIDs(const SpaceLine& line) {
    std::vector<std::string> ids;
    for (const SpaceLine& child : line.children)
        ids.push_back(child.id);
    return ids;
}

// Searches each top-level line and everything below it and returns the first match. The reference
// points into the vector passed in, so with a temporary such as {line} it must be used within the
// same expression. A miss records a test failure and returns a shared empty line, which lets the
// caller's remaining checks run.
const SpaceLine& lineWithID(const std::vector<SpaceLine>& lines, const std::string& id) {
    for (const SpaceLine& line : lines)
        if (const SpaceLine* found = line.first([&](const SpaceLine& l) { return l.id == id; }))
            return *found;
    ADD_FAILURE() << "no line " << id;
    static const SpaceLine none;
    return none;
}

// A content of nullopt describes a partition whose type is not known, which has a title of its own
// in the breakdown.
Partition partition(const char* id, std::int64_t size, std::optional<std::string> content) {
    return Partition{id, size, std::move(content)};
}

// The size is not checked against the partitions, so a caller can build an overfull disk, as with
// sdc below. Other fields, such as the media name, are set by the test afterwards.
PhysicalDisk disk(const char* id, std::int64_t size, std::vector<Partition> partitions) {
    PhysicalDisk d;
    d.deviceIdentifier = id;
    d.sizeBytes = size;
    d.partitions = std::move(partitions);
    return d;
}

// Volumes are named in whole by identifier, without /dev/. A volume left out counts as scanned in
// part, which changes the titles and notes of its rows.
MeasuredScan scanOf(std::vector<VolumeUsage> usages, std::set<std::string> whole, bool complete = true) {
    return MeasuredScan{std::move(usages), std::move(whole), complete, std::nullopt};
}

// Walks the whole subtree, parent first, and keeps repeats. Callers compare the count with the
// size of a std::set built from it, so an id used twice makes the two differ.
void collectIDs(const SpaceLine& line, std::vector<std::string>& ids) {
    ids.push_back(line.id);
    for (const SpaceLine& child : line.children)
        collectIDs(child, ids);
}

} // namespace

// Five containers cover the ways one can relate to a partition: smaller than it, equal to it,
// larger than it, spread over two stores, and stored on a device of an attached disk image.
TEST(SpaceReconciliation, PlacesContainersOnTheirPartitions) {
    StorageLayout layout;
    // The partitions add up to 100 + 880 + 500 + 300 + 200 = 1980, which leaves 20 of the 2000 for
    // the disk0:unpartitioned row.
    layout.disks = {disk("disk0", 2000,
                         {partition("disk0s1", 100, "EFI"), partition("disk0s2", 880, "Apple_APFS"),
                          partition("disk0s3", 500, "Apple_APFS_Recovery"),
                          partition("disk0s4", 300, "Apple_APFS"), partition("disk0s5", 200, std::nullopt)})};
    layout.disks[0].isInternal = true;
    layout.disks[0].mediaName = "APPLE SSD";
    // disk3 takes 800 of the 880 in disk0s2, so 80 becomes disk0s2:unused, while disk4 fills
    // disk0s3 exactly. In both, free space plus volumes equals the ceiling (300 + 500 and 400 +
    // 100), so neither needs a metadata row. disk7 has its store on disk8s1, a device of the image
    // below.
    layout.containers = {
        apfsContainer("disk3", 800, 300, {apfsVolume("disk3s1", "Macintosh HD", {"System"}, 500)},
                      {{"disk0s2", 880}}),
        apfsContainer("disk4", 500, 400, {apfsVolume("disk4s1", "Recovery", {"Recovery"}, 100)},
                      {{"disk0s3", 500}}),
        // Larger than its partition: not placed there.
        apfsContainer("disk5", 400, 400, {}, {{"disk0s4", 300}}),
        apfsContainer("disk6", 100, 100, {}, {{"disk0s5", 50}, {"disk1s1", 50}}),
        apfsContainer("disk7", 100, 100, {}, {{"disk8s1", 100}}),
    };
    layout.diskImages = {
        AttachedDiskImage{"/Users/a/vm.sparseimage", {"disk8", "disk8s1"}, {}, std::nullopt}};

    SpaceBreakdown result = SpaceReconciliation::breakdown(layout, std::nullopt);
    ASSERT_EQ(result.disks.size(), 1u);
    const SpaceLine& d = result.disks[0];
    EXPECT_EQ(d.title, "Internal disk · APPLE SSD");
    // The unpartitioned row comes first, and the partitions follow in the order the layout gives
    // them, not by size.
    EXPECT_EQ(childIDs(d), (std::vector<std::string>{"disk0:unpartitioned", "disk0s1", "disk0s2", "disk0s3",
                                                     "disk0s4", "disk0s5"}));
    EXPECT_EQ(d.children[0].bytes, 20);
    EXPECT_EQ(d.children[0].notes,
              std::vector<std::string>{
                  "Disk size minus the sizes of its partitions, both reported by the kernel."});

    // A container smaller than its partition gets its own row beside the unused remainder, as
    // disk3 does. One that fills its partition is folded into it: disk0s3 lists the free space and
    // volume of disk4 directly, with no disk4 row between, and is titled as a container.
    const struct {
        const char* id;
        const char* title;
        bool isProtected;
        std::vector<std::string> children;
    } partitions[] = {
        {"disk0s1", "EFI system partition", true, {}},
        {"disk0s2", "APFS partition", false, {"disk3", "disk0s2:unused"}},
        {"disk0s3", "Recovery container", true, {"disk4:free", "disk4s1"}},
        {"disk0s4", "APFS partition", false, {}},
        {"disk0s5", "Partition of unknown type", false, {}},
    };
    for (const auto& p : partitions) {
        SCOPED_TRACE(p.id);
        const SpaceLine& line = lineWithID(result.disks, p.id);
        EXPECT_EQ(line.kind, Kind::partition);
        EXPECT_EQ(line.title, p.title);
        EXPECT_EQ(line.isProtected, p.isProtected);
        EXPECT_EQ(childIDs(line), p.children);
    }
    EXPECT_EQ(lineWithID(result.disks, "disk0s2:unused").bytes, 80);
    EXPECT_EQ(lineWithID(result.disks, "disk3").title, "Startup container");
    // Since disk4 has no row of its own, this note is where the partition line names the container
    // it holds.
    EXPECT_EQ(lineWithID(result.disks, "disk0s3").notes.front(),
              "Partition disk0s3 holds APFS container disk4.");

    // A container inside an image stays out of the disk tree, because its bytes are already part
    // of the image file. Placing it there as well would count the same space twice.
    ASSERT_EQ(result.diskImageContainers.size(), 1u);
    EXPECT_EQ(result.diskImageContainers[0].id, "disk7");
    EXPECT_EQ(
        result.diskImageContainers[0].notes.front(),
        "Stored in the disk image /Users/a/vm.sparseimage. That file's space is counted on the volume that "
        "holds it, so this container is not added again.");
    std::vector<std::string> others;
    for (const SpaceLine& line : result.otherContainers)
        others.push_back(line.id);
    // disk5 claims 400 on a partition of 300, and disk6 has two stores. Both are still reported,
    // only without a place under a partition.
    EXPECT_EQ(others, (std::vector<std::string>{"disk5", "disk6"}));
    EXPECT_EQ(result.sumViolations(), std::vector<std::string>{});
}

// Leaves the volume names empty and fills wholeDevices instead, since usages of Linux file systems
// are matched by device number. An empty set means that no file system was scanned entirely.
MeasuredScan linuxScan(std::vector<VolumeUsage> usages, std::set<std::uint64_t> wholeDevices) {
    MeasuredScan scan = scanOf(std::move(usages), {});
    scan.wholeDevices = std::move(wholeDevices);
    return scan;
}

// Each case pairs a layout and a scan with the children expected under chosen lines. After the
// loop, two of the layouts are built again to check single rows in detail.
TEST(SpaceReconciliation, LinuxFileSystemsStandUnderTheirDisks) {
    // A scan of the file system at "/" (device 8:2 in the first layouts) that found a
    // little in two categories.
    auto measured = [](std::uint64_t device, const char* node) {
        // The 250 allocated bytes equal the two categories, 200 + 50, so the rows under the found
        // line add up without a correction.
        VolumeUsage u = usage(node, 250, device);
        u.categoryBytes = {{SpaceCategory::documents, 200}, {SpaceCategory::userCaches, 50}};
        return u;
    };
    using IDs = std::vector<std::string>;
    // Each identifier in children comes with the full ordered list of its direct children. An
    // extra row therefore fails the case, and an empty list demands a line without children.
    struct Case {
        const char* name;
        StorageLayout layout;
        std::optional<MeasuredScan> scan;
        /// The children of these lines, by their identifiers.
        std::vector<std::pair<std::string, IDs>> children;
    };
    // The code after the loop picks cases[0] and cases[2] by position, so a new case belongs at
    // the end.
    std::vector<Case> cases;
    {
        // ext4 written on the whole device, no partition map, as on this build machine.
        Case c{"whole disk", {}, linuxScan({measured(0xfe00, "/dev/vda")}, {0xfe00}), {}};
        c.layout.disks = {disk("vda", 1000, {})};
        // The last three figures are size, used and available, so 980 - 300 - 500 = 180 is
        // reserved. The disk has 1000, and the 20 outside the file system become vda:metadata. Of
        // the 300 used, the scan found 250, which leaves 50 for /:notFound.
        c.layout.fileSystems = {fileSystem("vda", 0xfe00, {"vda"}, "/", 980, 300, 500)};
        c.children = {{"vda", {"/", "vda:metadata"}},
                      {"/", {"/:found", "/:notFound", "/:reserved", "/:free"}},
                      {"/:found", {"/:documents", "/:userCaches"}}};
        cases.push_back(std::move(c));
    }
    {
        // Partitions: the EFI partition mounted, the root on the second.
        Case c{"partitions", {}, linuxScan({measured(0x802, "/dev/sda2")}, {0x802}), {}};
        c.layout.disks = {disk("sda", 1000, {partition("sda1", 100, "EFI"), partition("sda2", 890, "ext4")})};
        // The disk has 1000 - 990 = 10 unpartitioned, and the metadata rows hold 100 - 99 = 1 on
        // sda1 and 890 - 880 = 10 on sda2. On /boot/efi, 9 + 90 already make 99, so no reserved
        // row appears. No usage belongs to it either, so it shows one used row instead of found
        // and not found.
        c.layout.fileSystems = {fileSystem("sda2", 0x802, {"sda2"}, "/", 880, 300, 500),
                                fileSystem("sda1", 0x801, {"sda1"}, "/boot/efi", 99, 9, 90, "vfat")};
        c.children = {{"sda", {"sda:unpartitioned", "sda1", "sda2"}},
                      {"sda1", {"/boot/efi", "sda1:metadata"}},
                      {"sda2", {"/", "sda2:metadata"}},
                      {"/boot/efi", {"/boot/efi:used", "/boot/efi:free"}}};
        cases.push_back(std::move(c));
    }
    {
        // LVM on dm-crypt: the root and home volumes are mapped over one partition, with
        // room left in the volume group.
        Case c{"LVM on dm-crypt", {}, linuxScan({measured(0xfd01, "/dev/mapper/vg-root")}, {0xfd01}), {}};
        c.layout.disks = {
            disk("nvme0n1", 1000,
                 {partition("nvme0n1p1", 100, "EFI"), partition("nvme0n1p2", 900, std::nullopt)})};
        // The partition list, not the device name, places a file system: dm-1 and dm-2 both stand
        // under nvme0n1p2. They take 400 + 300 of its 900, and the other 200 must appear as
        // unused, not as file-system metadata.
        c.layout.fileSystems = {fileSystem("dm-1", 0xfd01, {"nvme0n1p2"}, "/", 400, 300, 80, "btrfs"),
                                fileSystem("dm-2", 0xfd02, {"nvme0n1p2"}, "/home", 300, 100, 200)};
        c.children = {{"nvme0n1p1", {}},
                      {"nvme0n1p2", {"/", "/home", "nvme0n1p2:unused"}},
                      {"/", {"/:found", "/:notFound", "/:reserved", "/:free"}},
                      {"/home", {"/home:used", "/home:free"}}};
        cases.push_back(std::move(c));
    }
    {
        // A separate /home on a second partition, both scanned from "/".
        VolumeUsage home = usage("/dev/sda3", 60, 0x803);
        home.categoryBytes[SpaceCategory::documents] = 60;
        Case c{"separate home", {}, linuxScan({measured(0x802, "/dev/sda2"), home}, {0x802, 0x803}), {}};
        c.layout.disks = {disk("sda", 1000, {partition("sda2", 500, "ext4"), partition("sda3", 500, "xfs")})};
        c.layout.fileSystems = {fileSystem("sda2", 0x802, {"sda2"}, "/", 490, 300, 150),
                                fileSystem("sda3", 0x803, {"sda3"}, "/home", 500, 100, 400, "xfs")};
        // /home fills sda3 exactly, so there is no sda3:metadata row, and 100 + 400 = 500 leaves
        // nothing reserved. Of its 100 used bytes the scan found 60, so 40 go to /home:notFound.
        c.children = {{"sda2", {"/", "sda2:metadata"}},
                      {"sda3", {"/home"}},
                      {"/home", {"/home:found", "/home:notFound", "/home:free"}}};
        cases.push_back(std::move(c));
    }
    {
        // Nothing scanned: each file system shows what it uses, reserves and has free.
        Case c{"no scan", {}, std::nullopt, {}};
        c.layout.disks = {disk("sdb", 500, {})};
        c.layout.fileSystems = {fileSystem("sdb", 0x810, {"sdb"}, "/srv", 500, 100, 350)};
        // Without a scan the 100 used bytes stay one undivided row. 500 - 100 - 350 leaves 50
        // reserved, and the file system fills the device, so sdb has no metadata row.
        c.children = {{"sdb", {"/srv"}}, {"/srv", {"/srv:used", "/srv:reserved", "/srv:free"}}};
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceBreakdown result = SpaceReconciliation::breakdown(c.layout, c.scan);
        for (const auto& [id, children] : c.children)
            EXPECT_EQ(childIDs(lineWithID(result.disks, id)), children) << id;
        EXPECT_EQ(result.sumViolations(), std::vector<std::string>{});
        // Each usage in these cases belongs to a listed file system and each file system to a
        // listed disk, so nothing may be left over.
        EXPECT_TRUE(result.unmatchedVolumes.empty());
        EXPECT_TRUE(result.otherContainers.empty());
        // lineWithID stops at the first match, so a repeated identifier would hide the second
        // line. The ids of the whole breakdown must therefore differ.
        std::vector<std::string> ids;
        for (const SpaceLine& line : result.allLines())
            collectIDs(line, ids);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    }

    // The lines of the whole-disk file system, as the page shows them.
    SpaceBreakdown whole = SpaceReconciliation::breakdown(cases[0].layout, cases[0].scan);
    const SpaceLine& volume = lineWithID(whole.disks, "/");
    EXPECT_EQ(volume.kind, Kind::volume);
    EXPECT_EQ(volume.title, "/ · ext4");
    EXPECT_EQ(volume.bytes, 980);
    EXPECT_EQ(volume.deviceIdentifier, "vda");
    // The reserved and free rows carry Source::diskutil although the layout describes a Linux file
    // system, so that source must not be read as a sign of macOS. The not-found and metadata rows,
    // which are remainders, are marked as derived.
    const struct {
        const char* id;
        Kind kind;
        const char* title;
        std::int64_t bytes;
        SpaceLine::Source source;
    } lines[] = {
        {"/:found", Kind::foundByScan, "Found by the scan", 250, SpaceLine::Source::scan},
        {"/:documents", Kind::category, "Documents, Desktop and Downloads", 200, SpaceLine::Source::scan},
        {"/:notFound", Kind::notFound, "Not found by the scan", 50, SpaceLine::Source::derived},
        {"/:reserved", Kind::reserved, "Reserved for the system", 180, SpaceLine::Source::diskutil},
        {"/:free", Kind::free, "Free", 500, SpaceLine::Source::diskutil},
        {"vda:metadata", Kind::containerMetadata, "File-system structures", 20, SpaceLine::Source::derived},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.id);
        const SpaceLine& line = lineWithID(whole.disks, l.id);
        EXPECT_EQ(line.kind, l.kind);
        EXPECT_EQ(line.title, l.title);
        EXPECT_EQ(line.bytes, l.bytes);
        EXPECT_EQ(line.source, l.source);
    }
    EXPECT_TRUE(lineWithID(whole.disks, "/:reserved").isProtected);
    EXPECT_EQ(lineWithID(whole.disks, "/:notFound").notes.at(1),
              "• File-system metadata: folders, extended attributes and the journal, which no file lists.");
    // This is the LVM case, where 900 - 400 - 300 = 200 belongs to no mounted file system.
    SpaceBreakdown mapped = SpaceReconciliation::breakdown(cases[2].layout, cases[2].scan);
    EXPECT_EQ(lineWithID(mapped.disks, "nvme0n1p2:unused").title, "Not in a mounted file system");
    EXPECT_EQ(lineWithID(mapped.disks, "nvme0n1p2:unused").bytes, 200);
}

// The scan names no whole device, so its usages count as folder scans and the rows are titled
// accordingly. The layout also has a file system spanning two disks and one inside a disk image,
// neither of which may stand under a partition.
TEST(SpaceReconciliation, LinuxUsagesOfFoldersNetworkMountsAndImages) {
    StorageLayout layout;
    layout.disks = {
        disk("sda", 1000, {partition("sda1", 500, "linux_raid_member"), partition("sda2", 500, "ext4")}),
        disk("sdb", 500, {partition("sdb1", 500, "linux_raid_member")})};
    // These device names tie the loop0p1 file system to the image, so it is listed with the disk
    // images and not among the other containers.
    layout.diskImages = {AttachedDiskImage{"/home/a/disk.img", {"loop0", "loop0p1"}, {"/mnt/image"}, true}};
    layout.fileSystems = {fileSystem("sda2", 0x802, {"sda2"}, "/", 500, 200, 250),
                          // Software RAID over partitions of two disks: no one partition holds it.
                          fileSystem("md0", 0x900, {"sda1", "sdb1"}, "/data", 500, 100, 400, "xfs"),
                          fileSystem("loop0p1", 0x10301, {"loop0p1"}, "/mnt/image", 40, 10, 30, "vfat")};
    // A folder scan of /home/a on "/", a network share it reached and the image.
    VolumeUsage root = usage("/dev/sda2", 120, 0x802);
    // No file system in the layout has device 0x2d, so this usage must come back in
    // unmatchedVolumes.
    VolumeUsage share = usage("server:/export", 30, 0x2d);
    share.mountPath = RawPath("/mnt/share");
    VolumeUsage image = usage("/dev/loop0p1", 10, 0x10301);
    SpaceBreakdown result = SpaceReconciliation::breakdown(layout, linuxScan({root, share, image}, {}));

    // Only the usage that matches no file system at all stands apart.
    EXPECT_EQ(result.unmatchedVolumes, std::vector<VolumeUsage>{share});
    EXPECT_EQ(lineWithID(result.disks, "/:found").title, "Found in the scanned folders");
    EXPECT_EQ(lineWithID(result.disks, "/:found").bytes, 120);
    EXPECT_EQ(lineWithID(result.disks, "/:notFound").title, "Outside the scanned folders");
    // The file system uses 200 and the scanned folders account for 120, so 80 lie outside them.
    EXPECT_EQ(lineWithID(result.disks, "/:notFound").bytes, 80);
    // /data spans sda1 and sdb1 and is listed once on its own. Showing it under its member
    // partitions too would count its 500 bytes more than once.
    EXPECT_TRUE(lineWithID(result.disks, "sda1").children.empty());

    ASSERT_EQ(result.otherContainers.size(), 1u);
    EXPECT_EQ(result.otherContainers[0].id, "/data");
    ASSERT_EQ(result.diskImageContainers.size(), 1u);
    EXPECT_EQ(result.diskImageContainers[0].id, "/mnt/image");
    EXPECT_EQ(
        result.diskImageContainers[0].notes.front(),
        "Stored in the disk image /home/a/disk.img. That file's space is counted on the volume that holds "
        "it, so this file system is not added again.");
    // The scan found all 10 used bytes, yet the not-found row stays, with 0 bytes.
    EXPECT_EQ(childIDs(result.diskImageContainers[0]),
              (std::vector<std::string>{"/mnt/image:found", "/mnt/image:notFound", "/mnt/image:free"}));
    EXPECT_EQ(result.sumViolations(), std::vector<std::string>{});

    // Partitions that add up to more than their disk are still reported.
    layout.disks.push_back(
        disk("sdc", 1000, {partition("sdc1", 700, "ext4"), partition("sdc2", 500, "ext4")}));
    // 700 + 500 = 1200 exceeds the 1000 of sdc. The breakdown keeps the sizes as reported and
    // leaves it to this check to name the mismatch.
    EXPECT_EQ(SpaceReconciliation::breakdown(layout, std::nullopt).sumViolations(),
              std::vector<std::string>{"sdc: children sum to 1200, line is 1000"});
}

// Builds 200 layouts whose figures fit together by construction and requires that sums hold and
// ids are unique. It then alters one leaf by a byte to show that the sum check does fail, and at
// the right line.
TEST(SpaceReconciliation, RandomConsistentLayoutsAddUp) {
    // With a fixed seed the engine repeats its sequence, so a failing round, named by
    // SCOPED_TRACE, can be run again. Adding or moving a draw changes the layouts that follow.
    std::mt19937_64 random(20240517);
    // Both ends are included, and low must not exceed high. between(0, 1) serves as a coin toss.
    auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const SpaceCategory categories[] = {SpaceCategory::documents, SpaceCategory::userCaches,
                                        SpaceCategory::macOS, SpaceCategory::developer,
                                        SpaceCategory::temporary};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        StorageLayout layout;
        std::vector<VolumeUsage> usages;
        std::set<std::string> whole;
        // Containers are numbered from disk10, clear of the physical disks disk0 to disk2. A round
        // makes at most 3 * 4 + 1 = 13 of them, so the names end at disk22, well before the disk90
        // and disk91 stores used below.
        int nextContainer = 10;
        // Adds a container with up to four volumes and up to two usages for each. A volume may use
        // half the ceiling, so four can report up to twice what the container holds. The sums must
        // balance in that case too.
        auto addContainer = [&](std::vector<PhysicalStore> stores, std::int64_t ceiling) {
            std::string reference = "disk" + std::to_string(nextContainer++);
            APFSContainer c =
                apfsContainer(reference.c_str(), ceiling, between(0, ceiling), {}, std::move(stores));
            for (int v = 1, count = static_cast<int>(between(0, 4)); v <= count; ++v) {
                std::string id = reference + "s" + std::to_string(v);
                c.volumes.push_back(apfsVolume(id.c_str(), v == 1 ? "Data" : "", {v == 1 ? "Data" : "VM"},
                                               between(0, ceiling / 2)));
                for (int u = 0, n = static_cast<int>(between(0, 2)); u < n; ++u) {
                    // A second usage comes from a snapshot of the same volume.
                    VolumeUsage m = usage(("/dev/" + id + (u ? "s1" : "")).c_str(), 0, random());
                    for (SpaceCategory category : categories)
                        if (between(0, 1)) {
                            // Each amount goes into both figures, which keeps allocatedBytes equal
                            // to the sum of the categories.
                            m.categoryBytes[category] = between(0, 1000);
                            m.allocatedBytes += m.categoryBytes[category];
                        }
                    // The category is drawn separately, so it may have unreadable items and no
                    // bytes.
                    if (between(0, 1))
                        m.unreadableItems[categories[between(0, 4)]] = between(1, 5);
                    // The allocated bytes are the upper limit, so taking off the duplicates cannot
                    // bring the found figure below zero.
                    m.fullCloneDuplicateBytes = between(0, m.allocatedBytes);
                    m.partialCloneAllocatedBytes = between(0, 100);
                    m.partialClonePrivateBytes = between(0, 100);
                    usages.push_back(m);
                }
                // Drawn apart from the usages, so a volume may be marked whole without being
                // measured, or measured without being marked whole.
                if (between(0, 1))
                    whole.insert(id);
            }
            layout.containers.push_back(std::move(c));
        };
        for (int d = 0, disks = static_cast<int>(between(0, 3)); d < disks; ++d) {
            std::string id = "disk" + std::to_string(d);
            PhysicalDisk physical = disk(id.c_str(), 0, {});
            for (int p = 1, parts = static_cast<int>(between(0, 4)); p <= parts; ++p) {
                std::string pid = id + "s" + std::to_string(p);
                std::int64_t size = between(1, 100000);
                physical.partitions.push_back(
                    partition(pid.c_str(), size, between(0, 1) ? "Apple_APFS" : "EFI"));
                physical.sizeBytes += size;
                // The first three choices give a container as large as its partition, one of any
                // size up to it, and one 1 to 10 bytes too large. The default leaves the partition
                // without a container.
                switch (between(0, 3)) {
                case 0:
                    addContainer({{pid, size}}, size);
                    break;
                case 1:
                    addContainer({{pid, size}}, between(1, size));
                    break;
                case 2:
                    addContainer({{pid, size}}, size + between(1, 10)); // not placed
                    break;
                default:
                    break;
                }
            }
            // A disk without partitions gets at least one byte. Otherwise 0 to 2 spare bytes cover
            // disks with and without an unpartitioned remainder. The total never falls below the
            // partitions, which would be a real violation, as with sdc above.
            physical.sizeBytes += physical.partitions.empty() ? between(1, 1000) : between(0, 2);
            layout.disks.push_back(std::move(physical));
        }
        // This container has two stores, both on disks that the layout does not list, so no
        // partition can hold it.
        if (between(0, 1))
            addContainer({{"disk90s1", 10}, {"disk91s1", 10}}, 20);
        // No volume has this device node, so each round also carries a usage that cannot be
        // matched.
        usages.push_back(usage("/dev/sdz9", 5, 99));

        SpaceBreakdown result = SpaceReconciliation::breakdown(layout, scanOf(usages, whole, between(0, 1)));
        EXPECT_EQ(result.sumViolations(), std::vector<std::string>{});
        std::vector<std::string> ids;
        for (const SpaceLine& line : result.allLines())
            collectIDs(line, ids);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

        // One byte off on any leaf is caught at its parent.
        std::vector<SpaceLine> lines = result.allLines();
        // The pointers lead into lines, so no line may be added or removed while they are in use;
        // below, only a byte figure changes.
        std::vector<SpaceLine*> parents;
        // The lambda calls itself through the captured variable, which therefore needs a declared
        // type and not auto.
        std::function<void(SpaceLine&)> visit = [&](SpaceLine& line) {
            if (!line.children.empty())
                parents.push_back(&line);
            for (SpaceLine& child : line.children)
                visit(child);
        };
        for (SpaceLine& line : lines)
            visit(line);
        // A round may yield no line with children. There is then nothing to alter, and the draw
        // below would ask for the range 0 to -1.
        if (parents.empty())
            continue;
        SpaceLine* parent = parents[between(0, static_cast<std::int64_t>(parents.size()) - 1)];
        // Goes down until the last child is a leaf. Altering a line that has children would break
        // two sums, its own and its parent's, and the single expected text would not match.
        while (!parent->children.back().children.empty())
            parent = &parent->children.back();
        parent->children.back().bytes += 1;
        std::vector<std::string> texts;
        for (const SpaceLine& line : lines) {
            auto found = line.sumViolations();
            texts.insert(texts.end(), found.begin(), found.end());
        }
        // The parent's own bytes are unchanged, so its children now sum to one more. A parent of
        // 100 gives "children sum to 101, line is 100".
        EXPECT_EQ(texts, std::vector<std::string>{parent->id + ": children sum to " +
                                                  std::to_string(parent->bytes + 1) + ", line is " +
                                                  std::to_string(parent->bytes)});
    }
}

// No usage and no scan are passed, so the line stays undivided and its notes vary with the
// snapshot listing alone. The table covers a listing that is absent, failed, empty, short and
// longer than the 100 names shown.
TEST(SpaceReconciliation, VolumeLineSnapshotNotes) {
    APFSVolume data = apfsVolume("disk3s5", "Macintosh HD - Data", {"Data"}, 1000);
    // purgeable has three states, and nullopt is reported as "Purgeability unknown", not as "Not
    // purgeable". A uuid of nullopt drops the UUID part from the note.
    auto snapshot = [](std::string name, std::optional<bool> purgeable, std::optional<std::string> uuid) {
        return APFSSnapshot(std::move(name), std::move(uuid), std::nullopt, purgeable);
    };
    // Starts with a full stop because it is appended to the count, as in "2 APFS snapshots".
    const std::string keeps =
        ". Blocks they keep are inside this volume's in-use figure, but macOS does not report "
        "how much each snapshot keeps, so no size is shown.";
    const std::string diskUtility =
        "To inspect snapshot Private Size and Cumulative Size, open Disk Utility, choose View > Show APFS "
        "Snapshots, and select this volume. Those sizes overlap and must not be added to volume usage.";
    // With one snapshot above the limit, the count still says 101, the names stop at snap99, and a
    // line about additional snapshots precedes the Disk Utility hint.
    std::vector<APFSSnapshot> many;
    for (int i = 0; i < 101; ++i)
        many.push_back(snapshot("snap" + std::to_string(i), false, std::nullopt));
    std::vector<std::string> manyNotes{"Your apps, documents, settings and caches.",
                                       "101 APFS snapshots" + keeps};
    for (int i = 0; i < 100; ++i)
        manyNotes.push_back("Other snapshot: snap" + std::to_string(i) + " · Not purgeable");
    manyNotes.push_back("Additional snapshots exist; open Disk Utility to view all of them.");
    manyNotes.push_back(diskUtility);

    // The first three cases must stay distinct: no listing adds no note, a failed one gives its
    // reason, and only an empty one says that there are no snapshots. The bracketed Time Machine
    // count is left out where no such snapshot is present, as in "two of three kinds".
    const struct {
        const char* label;
        std::optional<SnapshotListing> listing;
        std::vector<std::string> notes;
    } examples[] = {
        {"no listing", std::nullopt, {"Your apps, documents, settings and caches."}},
        {"unavailable",
         SnapshotListing::unavailable("diskutil timed out"),
         {"Your apps, documents, settings and caches.", "Snapshots could not be listed: diskutil timed out"}},
        {"none",
         SnapshotListing::listed({}),
         {"Your apps, documents, settings and caches.", "No APFS snapshots on this volume."}},
        {"one",
         SnapshotListing::listed({snapshot("com.apple.TimeMachine.2024-05-01-101010.local", true, "AB-12")}),
         {"Your apps, documents, settings and caches.", "1 APFS snapshot (1 Time Machine)" + keeps,
          "Time Machine: com.apple.TimeMachine.2024-05-01-101010.local · Purgeable · UUID AB-12",
          diskUtility}},
        {"two of three kinds",
         SnapshotListing::listed({snapshot("com.apple.os.update-X", std::nullopt, std::nullopt),
                                  snapshot("other", false, std::nullopt)}),
         {"Your apps, documents, settings and caches.", "2 APFS snapshots" + keeps,
          "macOS update (protected): com.apple.os.update-X · Purgeability unknown",
          "Other snapshot: other · Not purgeable", diskUtility}},
        {"101", SnapshotListing::listed(many), manyNotes},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.label);
        SpaceLine line = SpaceReconciliation::volumeLine(data, std::nullopt, e.listing, std::nullopt);
        EXPECT_EQ(line.notes, e.notes);
        EXPECT_TRUE(line.children.empty());
    }
}

// Follows one volume with 10000 bytes in use and 7000 measured. Taking off 500 of full-clone
// duplicates leaves 6500 found and 3500 not found, and the other usage fields show up as ranges,
// flags and notes.
TEST(SpaceReconciliation, VolumeLineDividesTheInUseFigure) {
    // The expected notes group digits with commas, as in 4,096, so the locale is fixed before any
    // note is built.
    test::IcuLocaleScope locale("en_US");
    APFSVolume data = apfsVolume("disk3s5", "Macintosh HD - Data", {"Data"}, 10000);
    VolumeUsage u = usage("/dev/disk3s5", 7000);
    // The categories add up to the 7000 allocated. Temporary and developer are equal at 1500, so
    // their order tests the rule for ties.
    u.categoryBytes = {
        {SpaceCategory::documents, 4000}, {SpaceCategory::temporary, 1500}, {SpaceCategory::developer, 1500}};
    // mailMessages has no bytes above, only an unreadable item, and must still get a row. The
    // total expected on the found line is 1 + 1234 = 1235.
    u.unreadableItems = {{SpaceCategory::mailMessages, 1}, {SpaceCategory::documents, 1234}};
    u.fullCloneDuplicateBytes = 500;
    u.fullCloneDuplicateFiles = 2000;
    // Of the 300 bytes in partly shared files, 100 are known to be private. The other 200 are
    // uncertain, so the found figure lies between 6500 - 200 = 6300 and 6500.
    u.partialCloneAllocatedBytes = 300;
    u.partialClonePrivateBytes = 100;
    u.partialCloneFiles = 12;
    u.purgeableFiles = 3;
    u.purgeableAllocatedBytes = 4096;
    u.filesWithoutCloneInfo = 5000;
    u.realDeviceKnown = false;
    SnapshotListing snapshots =
        SnapshotListing::listed({APFSSnapshot("s", std::nullopt, std::nullopt, true)});

    // The usage is passed separately, so the scan carries none; it supplies the set of whole
    // volumes and the completeness flag. As it is incomplete, the notes of the remainder end with
    // folders the scan did not reach.
    SpaceLine line =
        SpaceReconciliation::volumeLine(data, u, snapshots, scanOf({}, {"disk3s5"}, /*complete*/ false));
    EXPECT_EQ(childIDs(line), (std::vector<std::string>{"disk3s5:found", "disk3s5:notFound"}));
    const SpaceLine& found = line.children[0];
    EXPECT_EQ(found.title, "Found by the scan");
    EXPECT_EQ(found.bytes, 6500);
    EXPECT_EQ(found.range, (Int64Range{6300, 6500}));
    // Items that could not be read may hold more bytes, so the found figure is a minimum.
    EXPECT_TRUE(found.isLowerBound);
    EXPECT_EQ(found.unreadableItems, 1235);
    EXPECT_EQ(
        found.notes,
        (std::vector<std::string>{
            "12 files share some blocks with clones or snapshots. The space they use lies between the lower "
            "figure and this one; the system does not report which blocks are shared.",
            "3 scanned files are marked purgeable, with 4,096 bytes of reported allocation before clone "
            "adjustment. This overlaps the measured categories and is not an estimate of additional free "
            "space.",
            "This scan could not tell the System and Data volumes apart (folder reader without volume "
            "attributes), so their files are measured together here."}));
    // By bytes, equal bytes by raw value; a category known only by unreadable items is 0 bytes.
    EXPECT_EQ(childIDs(found),
              (std::vector<std::string>{"disk3s5:documents", "disk3s5:developer", "disk3s5:temporary",
                                        "disk3s5:mailMessages", "disk3s5:clones"}));
    EXPECT_TRUE(found.children[2].isProtected); // a protected category, though Data is not
    EXPECT_FALSE(found.children[1].isProtected);
    const SpaceLine& mail = found.children[3];
    EXPECT_EQ(mail.bytes, 0);
    EXPECT_TRUE(mail.isLowerBound);
    EXPECT_EQ(mail.notes.back(),
              "1 item here could not be read, so this category is at least this size. Their "
              "bytes are in “Not found by the scan”.");
    EXPECT_EQ(found.children[0].notes.back(),
              "1,234 items here could not be read, so this category is at least "
              "this size. Their bytes are in “Not found by the scan”.");
    // The negative row balances the categories, which count each clone in full: 4000 + 1500 + 1500
    // + 0 - 500 = 6500.
    EXPECT_EQ(found.children[4].bytes, -500);
    EXPECT_EQ(found.children[4].notes,
              std::vector<std::string>{"2,000 files are full clones of other files in this "
                                       "scan. Each shows its size in the explorer, but the "
                                       "blocks are stored once."});

    const SpaceLine& rest = line.children[1];
    EXPECT_EQ(rest.title, "Not found by the scan");
    EXPECT_EQ(rest.bytes, 3500);
    // Mirrors the range of the found line: 10000 - 6500 = 3500 and 10000 - 6300 = 3700.
    EXPECT_EQ(rest.range, (Int64Range{3500, 3700}));
    EXPECT_EQ(
        rest.notes,
        (std::vector<std::string>{
            "In use on this volume but not in any file the scan could measure. This can include:",
            "• 1,235 folders or items on this volume the scan could not read (see Scan Coverage and the "
            "categories marked “at least”); their size is unknown.",
            "• 1 APFS snapshot. Blocks they keep are inside this volume's in-use figure, but macOS does not "
            "report how much each snapshot keeps, so no size is shown.",
            "• File-system metadata: folders, extended attributes and the journal, which no file lists.",
            "• Files removed from the directory tree but still held open by a running process.",
            "• 5,000 scanned files had no extended clone metadata; their allocation may overstate unique "
            "blocks.",
            "The remainder is not a cleanup target.", "• Files that changed after the scan.",
            "• Folders the scan did not reach (it was stopped)."}));
    EXPECT_EQ(line.sumViolations(), std::vector<std::string>{});
}

// Compares four measurements with 1000 bytes in use. The second row is 1000 minus the measured
// bytes: 400 for 600, 0 for 1000 and -300 for 1300. A zero remainder keeps its row, and a negative
// one changes its kind and title but still balances the sum.
TEST(SpaceReconciliation, VolumeLineRemainders) {
    APFSVolume data = apfsVolume("disk3s5", "Data", {"Data"}, 1000);
    struct Example {
        const char* label;
        std::int64_t allocated;
        bool whole;
        Kind kind;
        const char* foundTitle;
        const char* restTitle;
        std::int64_t restBytes;
    } examples[] = {
        {"below", 600, true, Kind::notFound, "Found by the scan", "Not found by the scan", 400},
        {"exactly", 1000, true, Kind::notFound, "Found by the scan", "Not found by the scan", 0},
        {"above", 1300, true, Kind::countedAboveReported, "Found by the scan",
         "Measured above what the system reports", -300},
        {"folders only", 600, false, Kind::notFound, "Found in the scanned folders",
         "Outside the scanned folders", 400},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.label);
        VolumeUsage u = usage("/dev/disk3s5", e.allocated);
        u.categoryBytes[SpaceCategory::documents] = e.allocated;
        // Leaving the volume out of the whole set changes titles and notes but no figures: the
        // same 600 bytes still leave 400, now explained by folders that were not part of the scan.
        SpaceLine line = SpaceReconciliation::volumeLine(
            data, u, std::nullopt,
            scanOf({}, e.whole ? std::set<std::string>{"disk3s5"} : std::set<std::string>{}));
        // The rows are read by index below, so a wrong count has to end the test here.
        ASSERT_EQ(line.children.size(), 2u);
        EXPECT_EQ(line.children[0].title, e.foundTitle);
        // No partly shared clones are set, so both figures are exact and neither row has a range.
        EXPECT_FALSE(line.children[0].range);
        EXPECT_EQ(line.children[1].kind, e.kind);
        EXPECT_EQ(line.children[1].title, e.restTitle);
        EXPECT_EQ(line.children[1].bytes, e.restBytes);
        EXPECT_FALSE(line.children[1].range);
        if (!e.whole) {
            EXPECT_EQ(line.children[1].notes,
                      std::vector<std::string>{"The rest of this volume was not part of the scan."});
        }
    }
    // A measurement without a scan, or a scan without a measurement, divides nothing.
    EXPECT_TRUE(SpaceReconciliation::volumeLine(data, usage("/dev/disk3s5", 5), std::nullopt, std::nullopt)
                    .children.empty());
    EXPECT_TRUE(SpaceReconciliation::volumeLine(data, std::nullopt, std::nullopt, scanOf({}, {"disk3s5"}))
                    .children.empty());
}

// The metadata row is the ceiling minus free space and volumes. 100 - 40 - 60 = 0 gives no row,
// volumes of 50 give 10, and volumes of 70 give -10 under another title. Free space is expected
// first, then the larger volume, then metadata.
TEST(SpaceReconciliation, ContainerLineAndTitles) {
    struct Example {
        const char* label;
        std::int64_t ceiling, free;
        std::vector<std::int64_t> inUse;
        std::vector<std::string> children;
        std::optional<std::string> metadataTitle;
    } examples[] = {
        {"exact", 100, 40, {30, 30}, {"disk3:free", "disk3s1", "disk3s2"}, std::nullopt},
        {"metadata",
         100,
         40,
         {30, 20},
         {"disk3:free", "disk3s1", "disk3s2", "disk3:metadata"},
         "Container metadata"},
        {"volumes report more",
         100,
         40,
         {30, 40},
         {"disk3:free", "disk3s2", "disk3s1", "disk3:metadata"},
         "Volumes report more than the container uses"},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.label);
        APFSContainer c = apfsContainer("disk3", e.ceiling, e.free,
                                        {apfsVolume("disk3s1", "Preboot", {"Preboot"}, e.inUse[0]),
                                         apfsVolume("disk3s2", "", {"VM"}, e.inUse[1])});
        SpaceLine line = SpaceReconciliation::containerLine(c, StorageLayout{}, {}, std::nullopt);
        EXPECT_EQ(line.title, "APFS container");
        EXPECT_EQ(childIDs(line), e.children);
        EXPECT_EQ(line.sumViolations(), std::vector<std::string>{});
        // Without a metadata row the last child is a volume, so these checks apply only where a
        // title is given.
        if (e.metadataTitle) {
            EXPECT_EQ(line.children.back().title, *e.metadataTitle);
            EXPECT_TRUE(line.children.back().isProtected);
        }
        // Named like its role, a volume is titled by the name alone; without a name, by its identifier.
        EXPECT_EQ(lineWithID({line}, "disk3s1").title, "Preboot");
        EXPECT_EQ(lineWithID({line}, "disk3s2").title, "disk3s2 · VM");
        EXPECT_TRUE(lineWithID({line}, "disk3s2").isProtected);
    }

    // The number of explained roles is pinned, so adding one needs a change here. Baseband has no
    // explanation and still protects its volume. One such role is enough, even beside Data, which
    // does not protect by itself.
    EXPECT_EQ(SpaceReconciliation::roleExplanations().size(), 8u);
    EXPECT_FALSE(SpaceReconciliation::roleExplanations().contains("Baseband"));
    EXPECT_TRUE(SpaceReconciliation::hasProtectedRole(apfsVolume("d", "", {"Data", "Baseband"}, 0)));
    EXPECT_FALSE(SpaceReconciliation::hasProtectedRole(apfsVolume("d", "", {"Data"}, 0)));

    // A missing type has its own title, and a type without a special title is quoted in brackets.
    const std::pair<std::optional<std::string>, const char*> partitionTitles[] = {
        {std::nullopt, "Partition of unknown type"},
        {"Apple_APFS", "APFS partition"},
        {"Apple_APFS_Recovery", "Recovery partition"},
        {"Apple_APFS_ISC", "Boot support partition"},
        {"EFI", "EFI system partition"},
        {"Microsoft Basic Data", "Partition (Microsoft Basic Data)"}};
    for (const auto& [content, title] : partitionTitles)
        EXPECT_EQ(SpaceReconciliation::partitionTitle(content), title);
    // The container has no volumes to be named after, so its title comes from the type of the
    // partition passed with it.
    Partition isc = partition("disk0s1", 1, "Apple_APFS_ISC");
    EXPECT_EQ(SpaceReconciliation::containerTitle(apfsContainer("disk1", 0, 0, {}), &isc),
              "Boot support container");
}

// Usages are matched to volumes by device node, and category bytes are then summed by policy. The
// container is given no stores, so its lines are looked up among otherContainers.
TEST(SpaceReconciliation, MeasurementsMatchVolumesAndGuidanceSumsCategories) {
    StorageLayout layout;
    layout.containers = {apfsContainer("disk3", 10000, 1000,
                                       {apfsVolume("disk3s1", "Macintosh HD", {"System"}, 2000),
                                        apfsVolume("disk3s5", "Data", {"Data"}, 6000)})};
    // Without a scan there are no category rows, so the totals are an empty map and not entries of
    // zero.
    EXPECT_EQ(SpaceReconciliation::breakdown(layout, std::nullopt).guidanceTotals(),
              (std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>{}));

    // The trailing s1 marks a snapshot of disk3s1. Matching has to lead it back to that volume, or
    // these 1500 bytes would end up among the unmatched usages.
    VolumeUsage system = usage("/dev/disk3s1s1", 1500, 1);
    system.categoryBytes[SpaceCategory::macOS] = 1500;
    VolumeUsage snapshot = usage("/dev/disk3s1", 100, 1);
    snapshot.categoryBytes[SpaceCategory::macOS] = 100;
    snapshot.samplePath = RawPath("/x");
    VolumeUsage data = usage("/dev/disk3s5", 4000, 2);
    data.categoryBytes = {{SpaceCategory::userCaches, 1000}, {SpaceCategory::documents, 3000}};
    // logs has unreadable items but no bytes. It shares a policy with userCaches, so that total is
    // 1000 bytes and 4 items.
    data.unreadableItems[SpaceCategory::logs] = 4;
    VolumeUsage stranger = usage("/dev/disk9s1", 10, 3);
    VolumeUsage noNode(4);

    SpaceBreakdown result = SpaceReconciliation::breakdown(
        layout, scanOf({system, data, stranger, snapshot, noNode}, {"disk3s1", "disk3s5"}));
    // disk9s1 is in no container of the layout, and the other usage has no device node. Both are
    // returned in the order the scan gave them.
    EXPECT_EQ(result.unmatchedVolumes, (std::vector<VolumeUsage>{stranger, noNode}));
    const SpaceLine& found = lineWithID(result.otherContainers, "disk3s1:found");
    EXPECT_EQ(found.bytes, 1600); // the volume and its snapshot, merged
    EXPECT_EQ(result.guidanceTotals(), (std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>{
                                           {SpaceCategoryPolicy::protected_, {1600, 0}},
                                           {SpaceCategoryPolicy::usuallyRebuildable, {1000, 4}},
                                           {SpaceCategoryPolicy::reviewRequired, {3000, 0}}}));
    EXPECT_EQ(result.sumViolations(), std::vector<std::string>{});
}

// A root covers a volume whole only if it stands at the mount point. The startup root covers two
// volumes, the sealed system and its data, but not the stick mounted below it.
TEST(MeasuredScan, WholeVolumesOfTheRoots) {
    std::vector<Volume> volumes{
        volume("Macintosh HD", "/", "/dev/disk3s1s1", "apfs", VolumeRole::systemSealed, {}),
        volume("Data", "/System/Volumes/Data", "/dev/disk3s5", "apfs", VolumeRole::startupData, {}),
        volume("Stick", "/Volumes/Stick", "/dev/disk5s1", "msdos", VolumeRole::userVolume, {}),
    };
    // The system volume is mounted from the node disk3s1s1 but is named disk3s1 here, the form in
    // which the layout lists volumes.
    EXPECT_EQ(MeasuredScan::wholeVolumesOf({root("/", ScanRoot::Purpose::startupVolumeRoot)}, volumes),
              (std::set<std::string>{"disk3s1", "disk3s5"}));
    EXPECT_EQ(MeasuredScan::wholeVolumesOf({root("/Volumes/Stick")}, volumes),
              (std::set<std::string>{"disk5s1"}));
    EXPECT_EQ(MeasuredScan::wholeVolumesOf({root("/Volumes/Stick/Photos")}, volumes),
              (std::set<std::string>{}));

    // Linux knows its file systems by their device numbers.
    volumes[0].deviceID = 0x802;
    volumes[1].deviceID = 0x803;
    volumes[2].deviceID = 0x811;
    // The same roots must select the same volumes as above, now by device number, so the stick at
    // 0x811 is left out again.
    EXPECT_EQ(MeasuredScan::wholeDevicesOf({root("/", ScanRoot::Purpose::startupVolumeRoot)}, volumes),
              (std::set<std::uint64_t>{0x802, 0x803}));
    EXPECT_EQ(MeasuredScan::wholeDevicesOf({root("/Volumes/Stick/Photos")}, volumes),
              std::set<std::uint64_t>{});
}

} // namespace brevanto
