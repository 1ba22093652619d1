/*
 * Checks how a mount table becomes a list of volumes: which role a mount gets, which volumes are
 * offered for scanning and in what order, and how identity, capacity and device facts are filled
 * in. Fixture tests put mount entries and space figures into a fake platform over a temporary sys
 * and dev tree, list through an inventory, and then look at the volumes and at the log of paths
 * the platform was asked about. Entries, figures and hanging paths have to be set before the
 * listing. The last two tests read the running system instead and compare with df and findmnt,
 * skipping when the tool gives no output.
 */
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/VolumeInventory.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

using namespace std::chrono_literals;
using test::MountSpec;

constexpr uint32_t local = MountFlags::local;
// The extra bit matters twice: it makes a volume not browsable, and in the role table it alone
// turns an ext4 disk under /srv into an OS-managed image.
constexpr uint32_t hidden = MountFlags::local | MountFlags::dontBrowse;

TEST(VolumeInventory, RoleOfEachKindOfLinuxMount) {
    struct Case {
        MountSpec mount;
        VolumeRole role;
    };
    // Path, type and flags decide together, so many rows are near pairs that differ in one of
    // them. /bootstrap must not match /boot, so prefixes end at a path component. Under /snap a
    // squashfs is the system's, but an ext4 is the user's. A tmpfs is pseudo at /run and a user
    // volume at /tmp. /run/media itself is not a user volume, while a stick mounted below it is.
    const Case cases[] = {
        {{"/", "ext4"}, VolumeRole::startupData},
        {{"/home", "btrfs"}, VolumeRole::startupData},
        {{"/boot", "ext4"}, VolumeRole::systemSupport},
        {{"/boot/efi", "vfat"}, VolumeRole::systemSupport},
        {{"/efi", "vfat"}, VolumeRole::systemSupport},
        {{"/bootstrap", "ext4"}, VolumeRole::userVolume},
        {{"/proc", "proc"}, VolumeRole::pseudo},
        {{"/proc/sys/fs/binfmt_misc", "binfmt_misc"}, VolumeRole::pseudo},
        {{"/sys", "sysfs"}, VolumeRole::pseudo},
        {{"/sys/fs/cgroup", "tmpfs"}, VolumeRole::pseudo},
        {{"/sys/fs/cgroup/unified", "cgroup2"}, VolumeRole::pseudo},
        {{"/dev", "devtmpfs"}, VolumeRole::pseudo},
        {{"/dev/shm", "tmpfs"}, VolumeRole::pseudo},
        {{"/dev/pts", "devpts"}, VolumeRole::pseudo},
        {{"/run", "tmpfs"}, VolumeRole::pseudo},
        {{"/run/user/1000", "tmpfs"}, VolumeRole::pseudo},
        {{"/net", "autofs"}, VolumeRole::pseudo},
        {{"/srv/hidden", "ext4", "/dev/sdc1", 0, hidden}, VolumeRole::osManagedImage},
        {{"/run/user/1000/gvfs", "fuse.gvfsd-fuse"}, VolumeRole::osManagedImage},
        {{"/run/initramfs/live", "iso9660", "/dev/sr0"}, VolumeRole::osManagedImage},
        {{"/run/media", "ext4", "/dev/sdc1"}, VolumeRole::osManagedImage},
        {{"/tmp", "tmpfs"}, VolumeRole::userVolume},
        {{"/snap/core22/1033", "squashfs"}, VolumeRole::osManagedImage},
        {{"/snap/data", "ext4"}, VolumeRole::userVolume},
        {{"/var/lib/docker/overlay2/0123/merged", "overlay"}, VolumeRole::osManagedImage},
        {{"/home/u/.local/share/containers/storage/overlay/ab/merged", "overlay"},
         VolumeRole::osManagedImage},
        {{"/run/user/1000/doc", "fuse.portal"}, VolumeRole::osManagedImage},
        {{"/run/media/u/STICK", "vfat"}, VolumeRole::userVolume},
        {{"/media/u/Backup", "ext4"}, VolumeRole::userVolume},
        {{"/mnt/data", "xfs"}, VolumeRole::userVolume},
        {{"/srv/share", "nfs4", "server:/export", 0, 0}, VolumeRole::userVolume},
        {{"/home/u/remote", "fuse.sshfs", "u@host:", 0, 0}, VolumeRole::userVolume},
    };
    for (const Case& c : cases) {
        // Names the mount path in a failure, since the loop would otherwise report the same line
        // for any row.
        SCOPED_TRACE(c.mount.path);
        EXPECT_EQ(VolumeInventory::role(test::mountEntry(c.mount)), c.role);
    }
}

// Sets only path, name and role and leaves type and capacity at their defaults, so a test of order
// or filtering depends on nothing else unless it fills more in, as the tmpfs test does.
Volume volume(const char* path, const char* name, VolumeRole role) {
    Volume v;
    v.mountPath = RawPath(path);
    v.name = name;
    v.roles = {role};
    return v;
}

// Keeps the order of the input, so comparing the result checks the order as well as the members.
// Callers that don't care about order sort it first.
std::vector<std::string> paths(const std::vector<Volume>& volumes) {
    std::vector<std::string> result;
    for (const Volume& v : volumes)
        result.push_back(v.mountPath.bytes());
    return result;
}

// The names are chosen so that a plain byte comparison would fail: it would put "Zeta" before
// "alpha", "Disk 10" before "disk 9", and the two bytes of an accented e after every ASCII letter.
TEST(VolumeInventory, OffersTheStartupVolumeFirstThenUserVolumesInNaturalNameOrder) {
    std::vector<Volume> volumes = {
        volume("/proc", "proc", VolumeRole::pseudo),
        volume("/media/Zeta", "Zeta", VolumeRole::userVolume),
        volume("/boot", "boot", VolumeRole::systemSupport),
        volume("/media/disk10", "Disk 10", VolumeRole::userVolume),
        volume("/home", "home", VolumeRole::startupData),
        volume("/", "/", VolumeRole::startupData),
        volume("/media/alpha", "alpha", VolumeRole::userVolume),
        volume("/snap/core/1", "1", VolumeRole::osManagedImage),
        volume("/media/disk9", "disk 9", VolumeRole::userVolume),
        volume("/media/b1", "backup", VolumeRole::userVolume),
        volume("/media/b2", "Backup", VolumeRole::userVolume),
        volume("/media/e", "\xC3\xA9t\xC3\xA9", VolumeRole::userVolume), // "été"
        volume("/media/f", "fin", VolumeRole::userVolume),
    };
    // /home has the same role as / and is still left out: of the startup data only the root is
    // offered. Digits count as numbers and case is ignored, so "disk 9" comes before "Disk 10".
    // "backup" and "Backup" differ only in case and must come out as b1, then b2.
    EXPECT_EQ(paths(VolumeInventory::scannableVolumes(volumes)),
              (std::vector<std::string>{"/", "/media/alpha", "/media/b1", "/media/b2", "/media/disk9",
                                        "/media/disk10", "/media/e", "/media/f", "/media/Zeta"}));
}

TEST(VolumeInventory, ATinyTmpfsIsNotOffered) {
    // Uses the path as the name too, so the offered volumes come out in path order and the
    // expected list is easy to read.
    auto memory = [](const char* path, int64_t total) {
        Volume v = volume(path, path, VolumeRole::userVolume);
        v.filesystemType = "tmpfs";
        v.capacity.totalBytes = total;
        return v;
    };
    // Tests both sides of the limit: one byte below it is dropped, exactly the limit is kept. The
    // last size, 8 << 30, is 8589934592 bytes and is computed in 64 bits because it doesn't fit a
    // 32-bit int.
    std::vector<Volume> volumes = {
        volume("/", "/", VolumeRole::startupData),
        memory("/mnt/sandbox", 4096),
        memory("/mnt/edge", VolumeInventory::tinyMemoryFileSystemBytes - 1),
        memory("/mnt/ram", VolumeInventory::tinyMemoryFileSystemBytes),
        memory("/tmp", int64_t{8} << 30),
    };
    EXPECT_EQ(paths(VolumeInventory::scannableVolumes(volumes)),
              (std::vector<std::string>{"/", "/mnt/ram", "/tmp"}));
}

struct InventoryFixture : ::testing::Test {
    test::TempTree tree;
    std::shared_ptr<test::FakeVolumePlatform> platform;

    // The platform gets the temporary sys and dev folders as its roots, so UUIDs, labels and
    // device facts come from the links and files made there and not from the machine that runs the
    // test.
    InventoryFixture() {
        test::makeDeviceTree(tree);
        platform =
            std::make_shared<test::FakeVolumePlatform>(RawPath(tree.path("sys")), RawPath(tree.path("dev")));
    }
    // Runs before the members are destroyed, so calls that a test left hanging are released while
    // the temporary tree still exists. It acts on whatever platform the member holds by then,
    // including one that a test put in its place.
    ~InventoryFixture() override { platform->release(); }

    // The default limit of an hour keeps a slow machine from turning an answer into a timeout;
    // tests with hanging mounts pass a few milliseconds. Each call builds a new inventory on the
    // same platform, so anything that must hold from one listing to the next can't depend on the
    // inventory object.
    std::vector<Volume> list(std::chrono::milliseconds timeout = std::chrono::hours(1)) {
        VolumeInventory inventory(FirmlinkMap::empty(), false, platform, timeout);
        std::expected<std::vector<Volume>, InterfaceError> volumes = inventory.mountedVolumes();
        EXPECT_TRUE(volumes.has_value());
        // A failed listing is reported by the expectation above and then returned as an empty
        // list, so callers must assert the size before they index.
        return volumes.value_or(std::vector<Volume>{});
    }
};

TEST_F(InventoryFixture, EveryMountBecomesOneVolumeWithItsFacts) {
    // The figures are given as block size, then total, free and available blocks. Each entry
    // brings its own, which is why the test can require at the end that no mount was asked.
    platform->entries = {
        test::mountEntry(
            {"/", "ext4", "/dev/sda1", makedev(8, 1), local, test::figures(4096, 1000, 300, 200)}),
        test::mountEntry({"/proc", "proc", "proc", makedev(0, 24), local | MountFlags::dontBrowse,
                          test::figures(4096, 0, 0, 0)}),
        test::mountEntry({"/media/u/My Stick", "vfat", "/dev/sdb1", makedev(8, 17),
                          local | MountFlags::readOnly, test::figures(512, 2000, 1000, 1000)}),
        test::mountEntry(
            {"/home", "btrfs", "/dev/mapper/vg-home", makedev(0, 45), local, test::figures(4096, 10, 5, 5)}),
        test::mountEntry(
            {"/mnt/scratch", "tmpfs", "tmpfs", makedev(0, 60), local, test::figures(4096, 8, 8, 8)}),
    };
    std::vector<Volume> volumes = list();
    ASSERT_EQ(volumes.size(), 5u);

    const Volume& root = volumes[0];
    // The id is built from the file system's UUID when one is found for the device; otherwise it
    // is "mount:" and the mount path, as for /proc and /mnt/scratch below.
    EXPECT_EQ(root.id, "uuid:1111-aaaa");
    EXPECT_EQ(root.name, "/");
    EXPECT_EQ(root.mountPath, RawPath("/"));
    EXPECT_EQ(root.deviceNode, "/dev/sda1");
    EXPECT_EQ(root.filesystemType, "ext4");
    EXPECT_EQ(root.deviceID, makedev(8, 1));
    // With 1000 blocks of 4096 bytes, 300 free and 200 available: total 4096000, free 200 x 4096 =
    // 819200, in use (1000 - 300) x 4096 = 2867200. The 100 reserved blocks are in neither, so
    // free and in use add up to less than the total.
    EXPECT_EQ(root.capacity.totalBytes, 4096 * 1000);
    EXPECT_EQ(root.capacity.freeBytes, 4096 * 200);  // available to users, not the free blocks
    EXPECT_EQ(root.capacity.inUseBytes, 4096 * 700); // the reserve is not in use
    EXPECT_FALSE(root.capacity.availableForImportantUsage);
    EXPECT_FALSE(root.capacity.availableForOpportunisticUsage);
    EXPECT_EQ(root.roles, std::set<VolumeRole>{VolumeRole::startupData});
    EXPECT_EQ(root.isInternal, true);
    EXPECT_EQ(root.isRemovable, false);
    EXPECT_EQ(root.isEjectable, false);
    EXPECT_EQ(root.isEncrypted, false);
    EXPECT_EQ(root.supportsHardLinks, true);
    EXPECT_EQ(root.isCaseSensitive, true);
    EXPECT_FALSE(root.isReadOnly);
    EXPECT_TRUE(root.isLocal);
    EXPECT_TRUE(root.isBrowsable);

    const Volume& proc = volumes[1];
    EXPECT_EQ(proc.id, "mount:/proc");
    EXPECT_EQ(proc.name, "proc");
    EXPECT_EQ(proc.roles, std::set<VolumeRole>{VolumeRole::pseudo});
    EXPECT_FALSE(proc.isInternal);
    EXPECT_FALSE(proc.supportsHardLinks);
    EXPECT_FALSE(proc.isBrowsable);

    const Volume& stick = volumes[2];
    EXPECT_EQ(stick.id, "uuid:ABCD-1234");
    // No label is set for this device, so the name is the last component of the mount path, with
    // its space kept.
    EXPECT_EQ(stick.name, "My Stick");
    EXPECT_EQ(stick.capacity.totalBytes, 512 * 2000);
    EXPECT_EQ(stick.isInternal, false);
    EXPECT_EQ(stick.isRemovable, true);
    EXPECT_EQ(stick.isEjectable, true);
    // Hard links and case sensitivity differ from the ext4 root because vfat has neither.
    EXPECT_EQ(stick.supportsHardLinks, false);
    EXPECT_EQ(stick.isCaseSensitive, false);
    EXPECT_TRUE(stick.isReadOnly);
    EXPECT_EQ(stick.roles, std::set<VolumeRole>{VolumeRole::userVolume});

    const Volume& home = volumes[3];
    // btrfs reports an anonymous device number, here 0:45, yet the volume must still get its UUID
    // and its encryption state and not fall back to an id made from the mount path.
    EXPECT_EQ(home.id, "uuid:2222-bbbb");
    EXPECT_EQ(home.isEncrypted, true);
    EXPECT_EQ(home.roles, std::set<VolumeRole>{VolumeRole::startupData});

    const Volume& scratch = volumes[4];
    EXPECT_EQ(scratch.id, "mount:/mnt/scratch");
    // The name comes from the mount path and not from the mount's source, which is just "tmpfs"
    // here.
    EXPECT_EQ(scratch.name, "scratch");
    EXPECT_FALSE(scratch.isInternal);
    EXPECT_EQ(scratch.supportsHardLinks, true);

    // One listing is one observation: its volumes share a single time, so they can be compared or
    // stored as a set.
    for (const Volume& v : volumes)
        EXPECT_EQ(v.observedAt, root.observedAt);
    // Every figure came with the mount list: nothing was asked live.
    EXPECT_TRUE(platform->asked().empty());
}

TEST_F(InventoryFixture, OneFileSystemAtSeveralPlacesKeepsItsUUIDOnlyOnce) {
    // Both entries have the same device, and the second shows only the folder /var/www of it, as a
    // bind mount does. If both took the UUID, two volumes in one list would have the same id.
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1), local, test::figures(4096, 10, 5, 5)}),
        test::mountEntry({"/srv/www", "ext4", "/dev/sda1", makedev(8, 1), local,
                          test::figures(4096, 10, 5, 5), "/var/www"}),
    };
    std::vector<Volume> volumes = list();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].id, "uuid:1111-aaaa");
    // The later mount gives up the UUID and is known by its mount path, which keeps the ids
    // distinct.
    EXPECT_EQ(volumes[1].id, "mount:/srv/www");
}

TEST_F(InventoryFixture, ALabelNamesAVolumeButNeverStandsInForItsUUID) {
    // A label is the user's choice and two sticks may share one: without a UUID the
    // volume is known by where it is mounted.
    tree.makeSymlink("dev/disk/by-label/Photos\\x20Disk", "../../sda2");
    platform->entries = {
        test::mountEntry(
            {"/media/u/photos", "ext4", "/dev/sda2", makedev(8, 2), local, test::figures(4096, 10, 5, 5)}),
    };
    std::vector<Volume> volumes = list();
    ASSERT_EQ(volumes.size(), 1u);
    // The link name Photos\x20Disk is decoded to a space, and the label wins over "photos", the
    // last component of the mount path.
    EXPECT_EQ(volumes[0].name, "Photos Disk");
    EXPECT_EQ(volumes[0].id, "mount:/media/u/photos");
}

TEST_F(InventoryFixture, MountsWithoutFiguresAreAskedOffThread) {
    // Only the root brings figures. The sshfs mount carries the local flag and is still asked
    // apart from the listing, so the flag doesn't decide this.
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1), local, test::figures(4096, 10, 5, 5)}),
        test::mountEntry({"/srv/alive", "cifs", "//alive/share", makedev(0, 71), 0}),
        test::mountEntry({"/srv/refused", "nfs4", "server:/export", makedev(0, 72), 0}),
        test::mountEntry({"/home/u/remote", "fuse.sshfs", "u@host:", makedev(0, 73), local}),
    };
    // Three outcomes are set up: a network mount that answers, one that refuses with an error, and
    // a FUSE mount that answers.
    platform->figures.emplace("/srv/alive", test::figures(1024, 100, 60, 50));
    platform->figures.emplace("/srv/refused", std::unexpected(EACCES));
    platform->figures.emplace("/home/u/remote", test::figures(512, 8, 4, 2));

    std::vector<Volume> volumes = list();
    ASSERT_EQ(volumes.size(), 4u);
    // From 100 blocks of 1024 bytes with 60 free and 50 available: total 102400, free 51200, in
    // use (100 - 60) x 1024 = 40960. This is the same arithmetic as for figures that come with the
    // mount list.
    EXPECT_EQ(volumes[1].capacity.totalBytes, 1024 * 100);
    EXPECT_EQ(volumes[1].capacity.freeBytes, 1024 * 50);
    EXPECT_EQ(volumes[1].capacity.inUseBytes, 1024 * 40);
    EXPECT_FALSE(volumes[1].isLocal);
    // A refused call costs the volume its figures only: it stays in the list, with total 0 and
    // nothing given as in use, and the other mounts keep their answers.
    EXPECT_EQ(volumes[2].capacity.totalBytes, 0);
    EXPECT_FALSE(volumes[2].capacity.inUseBytes);
    EXPECT_EQ(volumes[3].capacity.totalBytes, 512 * 8);
    EXPECT_EQ(volumes[3].capacity.freeBytes, 512 * 2);

    std::vector<std::string> asked = platform->asked();
    // The calls run off the calling thread, so the order in which they reach the log isn't fixed.
    // The root must be missing from the log because its figures were already there.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/home/u/remote", "/srv/alive", "/srv/refused"}));
}

TEST_F(InventoryFixture, AHangingMountDoesNotStallTheListing) {
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1), local, test::figures(4096, 10, 5, 5)}),
        test::mountEntry({"/srv/dead", "nfs4", "dead:/export", makedev(0, 70), 0}),
        test::mountEntry({"/home/u/remote", "fuse.sshfs", "u@host:", makedev(0, 72), local}),
        test::mountEntry({"/net", "autofs", "/etc/auto.net", makedev(0, 73), local | MountFlags::dontBrowse}),
        // Hidden under the mount on top of it: its path would answer for the other.
        test::mountEntry({"/mnt/over", "nfs", "old:/x", makedev(0, 74), 0}),
        test::mountEntry(
            {"/mnt/over", "ext4", "/dev/sda1", makedev(8, 1), local, test::figures(4096, 10, 5, 5)}),
    };
    platform->hanging = {"/srv/dead", "/home/u/remote"};
    // Figures are set for the hanging paths as well, so a total of 0 below can only come from the
    // time limit and not from a platform that had no answer.
    platform->figures.emplace("/srv/dead", test::figures(1024, 100, 60, 50));
    platform->figures.emplace("/home/u/remote", test::figures(1024, 100, 60, 50));

    // Both hang until the end of the test, so the figures of neither can come in: they
    // are unknown, as are those of the mounts never asked.
    std::vector<Volume> volumes = list(10ms);
    ASSERT_EQ(volumes.size(), 6u);
    EXPECT_EQ(volumes[0].capacity.totalBytes, 4096 * 10);
    EXPECT_EQ(volumes[1].capacity.totalBytes, 0);
    EXPECT_EQ(volumes[2].capacity.totalBytes, 0);
    EXPECT_EQ(volumes[3].capacity.totalBytes, 0);
    // Entries 4 and 5 share the path /mnt/over. Asking by path would reach the ext4 on top, so the
    // hidden nfs mount must stay at 0 and not take over 4096 x 10.
    EXPECT_EQ(volumes[4].capacity.totalBytes, 0);
    EXPECT_EQ(volumes[5].capacity.totalBytes, 4096 * 10);
    // A total of 0 alone can't tell an empty file system from one that didn't answer; isKnown
    // makes that difference.
    for (size_t i : {0, 5})
        EXPECT_TRUE(volumes[i].capacity.isKnown) << volumes[i].mountPath.bytes();
    for (size_t i : {1, 2, 3, 4})
        EXPECT_FALSE(volumes[i].capacity.isKnown) << volumes[i].mountPath.bytes();

    // Listing again while both still hang asks neither of them again; the automount
    // point and the mount hidden under another are never asked.
    list(10ms);
    // The log covers both listings. Each path appears once although two inventories listed it, so
    // the memory of a pending call outlives the inventory that started it; otherwise every refresh
    // would pile up another stuck call.
    std::vector<std::string> asked = platform->asked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/home/u/remote", "/srv/dead"}));
}

// The mount list as the running system's reading takes it: only types that answer from
// this machine are asked on the calling thread.
TEST_F(InventoryFixture, ReadingTheMountListAsksNoMountThatMayHang) {
    // After the lone dash in each line come the type and the source. Only ext4 and tmpfs count as
    // answering from this machine. someclusterfs stands for a type the program doesn't know, which
    // must be treated like a network mount, and virtiofs depends on the host.
    std::string mountInfo =
        tree.writeFile("mountinfo", "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                    "22 21 0:5 / /dev/shm rw,nosuid - tmpfs tmpfs rw\n"
                                    "23 21 0:40 / /mnt/host rw,relatime - virtiofs hostshare rw\n"
                                    "24 21 0:41 / /srv/nfs rw,relatime - nfs4 server:/x rw\n"
                                    "25 21 0:42 / /srv/odd rw,relatime - someclusterfs node:/x rw\n"
                                    "26 21 0:43 / /home/u/remote rw,nosuid - fuse.sshfs u@host: rw\n"
                                    "27 21 0:44 / /net rw,relatime - autofs systemd-1 rw\n");
    // Replaces the fixture's platform with one that also gets the file just written. list() reads
    // the member, so it uses this one from here on.
    platform = std::make_shared<test::FakeVolumePlatform>(RawPath(tree.path("sys")),
                                                          RawPath(tree.path("dev")), RawPath(mountInfo));
    platform->readsMountInfo = true;
    // A reading that asked one of these on the calling thread would get stuck in mountEntries()
    // below, before any expectation is reached.
    platform->hanging = {"/mnt/host", "/srv/nfs", "/srv/odd", "/home/u/remote", "/net"};
    for (const char* path : {"/", "/dev/shm", "/mnt/host", "/srv/nfs", "/srv/odd", "/home/u/remote"})
        platform->figures.emplace(path, test::figures(4096, 100, 50, 40));

    std::vector<MountEntry> entries = platform->mountEntries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].totalBlocks, 100u);
    EXPECT_EQ(entries[1].totalBlocks, 100u);
    // The entries are still listed, just without totals, which is what leaves them for the
    // inventory to ask later.
    for (size_t i = 2; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].mountPath.bytes());
        EXPECT_FALSE(entries[i].totalBlocks);
    }
    // Compared without sorting: these calls are made one after another on the calling thread, so
    // the log follows the order of the mount list.
    EXPECT_EQ(platform->asked(), (std::vector<std::string>{"/", "/dev/shm"}));

    // The inventory asks those within its limit and does not wait for them longer.
    std::vector<Volume> volumes = list(10ms);
    ASSERT_EQ(volumes.size(), 7u);
    EXPECT_EQ(volumes[0].capacity.totalBytes, 4096 * 100);
    EXPECT_EQ(volumes[2].capacity.totalBytes, 0);
    EXPECT_EQ(volumes[4].capacity.totalBytes, 0);
    EXPECT_FALSE(volumes[2].capacity.isKnown);
    EXPECT_FALSE(volumes[4].capacity.isKnown);
    std::vector<std::string> asked = platform->asked();
    // The log carries on from the direct reading above, so single paths are counted here and the
    // whole log isn't compared. An automount point must not be asked at all, since touching it
    // could trigger a mount.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/net"), 0);
    for (const char* hung : {"/mnt/host", "/srv/nfs", "/srv/odd", "/home/u/remote"})
        EXPECT_EQ(std::count(asked.begin(), asked.end(), hung), 1) << hung;
}

TEST_F(InventoryFixture, HugeCountsSaturateInsteadOfOverflowing) {
    constexpr uint64_t uMax = std::numeric_limits<uint64_t>::max();
    constexpr int64_t iMax = std::numeric_limits<int64_t>::max();
    // The two volumes take different routes: the root's figures come with the entry, those of
    // /srv/big from an asked mount. Both have to end in the same saturating arithmetic.
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1), local,
                          test::figures(static_cast<uint64_t>(iMax), uMax, uMax, uMax)}),
        test::mountEntry({"/srv/big", "nfs4", "big:/", makedev(0, 80), 0}),
    };
    platform->figures.emplace("/srv/big",
                              test::figures(uMax, uMax, uMax, static_cast<uint64_t>(iMax), uMax, 0));
    std::vector<Volume> volumes = list();
    ASSERT_EQ(volumes.size(), 2u);
    for (const Volume& v : volumes) {
        // The root's total is (2^63 - 1) x (2^64 - 1). Cut to 64 bits that would be 2^63 + 1,
        // which reads as a negative int64_t, so the product has to be capped at the largest value.
        EXPECT_EQ(v.capacity.totalBytes, iMax);
        EXPECT_EQ(v.capacity.freeBytes, iMax);
    }
}

TEST_F(InventoryFixture, NoMountListNoVolumes) {
    VolumeInventory inventory(FirmlinkMap::empty(), true, platform);
    // vector<Volume>{1} is a list of one default volume. An error would therefore give size 1 and
    // fail, so the test accepts only a successful listing that is empty.
    EXPECT_EQ(inventory.mountedVolumes().value_or(std::vector<Volume>{1}).size(), 0u);
    EXPECT_TRUE(inventory.scannableVolumes().empty());
}

// The running system, against df and findmnt.
TEST(VolumeInventoryOnThisSystem, InUseOfTheRootIsWhatDfCallsUsed) {
    // Asks for bytes with -B1 and expects exactly a header and one row. Any other output counts as
    // no reading.
    auto dfUsed = []() -> std::optional<int64_t> {
        std::optional<std::string> out = test::runTool({"df", "-B1", "--output=used", "/"});
        if (!out)
            return std::nullopt;
        std::vector<std::string> rows = test::lines(*out);
        if (rows.size() != 2)
            return std::nullopt;
        return std::stoll(rows[1]);
    };
    // Builds the inventory anew each time, so that the figure is read between the two df calls and
    // not before them.
    auto rootInUse = []() -> std::optional<int64_t> {
        VolumeInventory inventory;
        std::vector<Volume> volumes = inventory.mountedVolumes().value();
        for (const Volume& v : volumes)
            if (v.mountPath == RawPath("/"))
                return v.capacity.inUseBytes;
        return std::nullopt;
    };
    // Other programs write to this file system meanwhile: the reading must lie between
    // what df says just before and just after it. The reserve that total minus available
    // would count is far larger than what changes in between.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The order before, ours, after is what the test rests on: both df readings have to
        // enclose the inventory's.
        std::optional<int64_t> before = dfUsed();
        if (!before)
            GTEST_SKIP() << "df is not available";
        std::optional<int64_t> ours = rootInUse();
        std::optional<int64_t> after = dfUsed();
        if (!ours || !after)
            continue;
        // Usage can fall as well as rise, hence min and max: with 500 before and 480 after, a
        // reading of 490 is accepted. A try that misses is repeated, up to 100 times.
        if (*ours >= std::min(*before, *after) && *ours <= std::max(*before, *after))
            return;
    }
    ADD_FAILURE() << "no reading of the root lay between df's figures before and after it";
}

// findmnt's raw output writes a blank in a path as \x20, the same escape that device link names
// use, so the same decoder serves: /mnt/a\x20b becomes "/mnt/a b".
std::string decodeFindmnt(std::string_view text) {
    return LinuxVolumeFacts::decodeLinkName(text);
}

TEST(VolumeInventoryOnThisSystem, ListsWhatFindmntListsAndOffersNoPseudoFileSystem) {
    // -r gives one unaligned, escaped path per line and -n drops the header, so each line is
    // exactly one mount target.
    std::optional<std::string> findmnt = test::runTool({"findmnt", "-rn", "-o", "TARGET"});
    if (!findmnt)
        GTEST_SKIP() << "findmnt is not available";
    std::vector<std::string> expected;
    for (const std::string& line : test::lines(*findmnt))
        expected.push_back(decodeFindmnt(line));

    VolumeInventory inventory;
    std::vector<Volume> volumes = inventory.mountedVolumes().value();
    std::vector<std::string> listed = paths(volumes);
    // Sorted copies, because the two lists may differ in order. They stay vectors and not sets, so
    // a path mounted over twice has to appear twice in both.
    std::vector<std::string> sortedListed = listed, sortedExpected = expected;
    std::sort(sortedListed.begin(), sortedListed.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedListed, sortedExpected);

    std::vector<Volume> offered = VolumeInventory::scannableVolumes(volumes);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front().mountPath, RawPath("/"));
    for (const Volume& v : offered) {
        SCOPED_TRACE(v.mountPath.bytes());
        // Checks the role and the type separately: a pseudo file system that was given a wrong
        // role would pass the first check but not the second.
        EXPECT_FALSE(v.roles.contains(VolumeRole::pseudo));
        EXPECT_NE(fileSystemTypeFacts(v.filesystemType).kind, FileSystemTypeFacts::Kind::pseudo);
    }
    for (const Volume& v : volumes) {
        if (v.mountPath == RawPath("/")) {
            EXPECT_GT(v.capacity.totalBytes, 0);
        }
    }
}

} // namespace
} // namespace brevanto
