/*
 * Checks how the layout reader joins sysfs, /dev, udev's data and a mount table into disks,
 * partitions, attached images and mounted file systems. The helpers build a fixture sysfs with the
 * kernel's links, and a `MountTable` made in the test supplies the mounts, so the expected layout
 * can be written out in full. Devices are tied to mounts by device number or by mount source, and
 * mappings are followed down their slaves to the disks or partitions beneath. The last two tests
 * read the running machine instead, compare the result with lsblk and statvfs, and are skipped
 * where those cannot apply.
 */
#include "Scanner/ChildProcess.h"
#include "Scanner/LinuxStorageLayoutReader.h"
#include "StorageDomain/Sentence.h"
#include "TestSupport/TempTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace brevanto {

/// A file system in failure messages, by its JSON form.
void PrintTo(const MountedFileSystem& fileSystem, std::ostream* out) {
    *out << encodeJson(fileSystem);
}

namespace {

// Leaves the device number and the block counts unset, which is enough where a test matches mounts
// by their source alone.
MountEntry mountOf(const char* source, const char* path, const char* type) {
    MountEntry entry;
    entry.deviceNode = source;
    entry.mountPath = RawPath(path);
    entry.filesystemType = type;
    return entry;
}

// One block device folder of a fixture sysfs, linked from block/, class/block/ and
// dev/block/ as the kernel does.
void addDevice(const test::TempTree& tree, const std::string& devicePath, const std::string& name,
               const std::string& number, long long sectors) {
    std::string folder = "sys/" + devicePath + "/" + name;
    // Sysfs gives sizes in sectors of 512 bytes whatever the device's own block size, so 1000 here
    // is expected as 512000 bytes.
    tree.writeFile(folder + "/size", std::to_string(sectors) + "\n");
    tree.writeFile(folder + "/dev", number + "\n");
    // The link targets are relative to the link's own folder: one step up from sys/block reaches
    // sys, two from sys/class/block or sys/dev/block.
    tree.makeSymlink("sys/block/" + name, "../" + devicePath + "/" + name);
    tree.makeSymlink("sys/class/block/" + name, "../../" + devicePath + "/" + name);
    tree.makeSymlink("sys/dev/block/" + number, "../../" + devicePath + "/" + name);
}

void addPartition(const test::TempTree& tree, const std::string& devicePath, const std::string& disk,
                  const std::string& name, int index, const std::string& number, long long sectors) {
    // A partition's folder lies inside its disk's folder, and it gets no link in sys/block, which
    // lists whole devices. The `partition` file holds its number on the disk.
    std::string folder = "sys/" + devicePath + "/" + disk + "/" + name;
    tree.writeFile(folder + "/partition", std::to_string(index) + "\n");
    tree.writeFile(folder + "/size", std::to_string(sectors) + "\n");
    tree.writeFile(folder + "/dev", number + "\n");
    tree.makeSymlink("sys/class/block/" + name, "../../" + devicePath + "/" + disk + "/" + name);
    tree.makeSymlink("sys/dev/block/" + number, "../../" + devicePath + "/" + disk + "/" + name);
}

// A device-mapper device over `slaves` (dm-crypt, an LVM volume), as sysfs links them.
void addMapping(const test::TempTree& tree, const std::string& name, const std::string& number,
                const std::vector<std::string>& slaves) {
    // The 100 sectors are a filler: the sizes expected of file systems come from the blocks of
    // their mounts, not from the mapping's size.
    addDevice(tree, "devices/virtual/block", name, number, 100);
    for (const std::string& slave : slaves)
        tree.makeSymlink("sys/devices/virtual/block/" + name + "/slaves/" + slave,
                         "../../../../class/block/" + slave);
}

// A mount with its figures in 4096-byte blocks: `total`, `free` and `available`.
MountEntry mounted(const char* source, const char* path, const char* type, std::uint64_t device,
                   std::uint64_t total, std::uint64_t free, std::uint64_t available, const char* root = "/") {
    MountEntry entry = mountOf(source, path, type);
    // Made with `makedev`, so that it can be compared with the major and minor numbers sysfs
    // gives, as in 8:2.
    entry.deviceID = device;
    entry.blockSize = 4096;
    entry.totalBlocks = total;
    entry.freeBlocks = free;
    entry.availableBlocks = available;
    // "/" means that the mount shows the whole file system; another root marks a bind mount or a
    // subvolume, which must not be taken for a file system of its own.
    entry.mountRoot = RawPath(root);
    return entry;
}

} // namespace

TEST(LinuxStorageLayoutReader, ReadsDisksPartitionsAndAttachedImagesFromSysfs) {
    test::TempTree tree;
    const std::string pci = "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block";
    addDevice(tree, pci, "sda", "8:0", 1000);
    // Rotational 1 is expected as false in the disk's last flag and 0 as true. The flag before it
    // follows `removable`, and stays absent for the nvme disk, which has no such file.
    tree.writeFile("sys/" + pci + "/sda/queue/rotational", "1\n");
    tree.writeFile("sys/" + pci + "/sda/removable", "0\n");
    // The blanks that pad the model are dropped in the expected layout.
    tree.writeFile("sys/" + pci + "/sda/device/model", "WDC WD10EZEX    \n");
    // Out of name order on purpose: partitions come in their number's order.
    addPartition(tree, pci, "sda", "sda10", 10, "8:10", 100);
    addPartition(tree, pci, "sda", "sda1", 1, "8:1", 200);
    addPartition(tree, pci, "sda", "sda2", 2, "8:2", 300);
    // Udev's file is named by the device number, "b" for block and then 8:1. It lets sda1 be told
    // as EFI although it is not mounted; sda2 and sda10 take their type from the mount table.
    tree.writeFile("udev/b8:1",
                   "S:disk/by-partuuid/x\nE:ID_PART_ENTRY_TYPE=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n");

    const std::string nvme = "devices/pci0000:00/0000:00:1d.0/nvme/nvme0/block";
    addDevice(tree, nvme, "nvme0n1", "259:0", 2000);
    tree.writeFile("sys/" + nvme + "/nvme0n1/queue/rotational", "0\n");

    const std::string virt = "devices/virtual/block";
    addDevice(tree, virt, "loop0", "7:0", 50);
    // The backing file makes loop0 an attached image and not a disk. Its `ro` file of 1 becomes
    // the false at the end of the expected image.
    tree.writeFile("sys/" + virt + "/loop0/loop/backing_file", "/home/a/disk.img\n");
    tree.writeFile("sys/" + virt + "/loop0/ro", "1\n");
    addPartition(tree, virt, "loop0", "loop0p1", 1, "259:5", 40);
    addDevice(tree, virt, "loop1", "7:1", 0); // not attached
    // Neither a disk nor an image: it is virtual and has no backing file, so it must appear
    // nowhere in the layout.
    addDevice(tree, virt, "zram0", "252:0", 4096);
    tree.makeDirectory("dev");

    MountTable mounts({mountOf("/dev/sda2", "/", "ext4"), mountOf("/dev/loop0p1", "/mnt/image", "vfat"),
                       mountOf("/dev/sda10", "/data", "xfs")},
                      FirmlinkMap::empty());
    LinuxStorageLayoutReader reader(RawPath(tree.path("sys")), RawPath(tree.path("dev")),
                                    RawPath(tree.path("udev")));
    StorageLayout layout = reader.read(mounts);

    EXPECT_EQ(layout.problems, std::vector<std::string>{});
    // In bytes the partitions are 200, 300 and 100 sectors times 512: 102400, 153600 and 51200.
    // Fields whose files the fixture lacks are expected as absent, not as false or empty.
    EXPECT_EQ(layout.disks, (std::vector<PhysicalDisk>{
                                {"nvme0n1", 1024000, std::nullopt, std::nullopt, std::nullopt, true, {}},
                                {"sda",
                                 512000,
                                 std::nullopt,
                                 "WDC WD10EZEX",
                                 true,
                                 false,
                                 {Partition{"sda1", 102400, "EFI"}, Partition{"sda2", 153600, "ext4"},
                                  Partition{"sda10", 51200, "xfs"}}},
                            }));
    // Nothing is partitioned on this disk, so its full size of 2000 sectors remains.
    EXPECT_EQ(layout.disks[0].unpartitionedBytes(), 1024000);
    // The image lists the loop device together with its partition, and the mount path found
    // through the partition's source, /dev/loop0p1.
    EXPECT_EQ(layout.diskImages, (std::vector<AttachedDiskImage>{
                                     {"/home/a/disk.img", {"loop0", "loop0p1"}, {"/mnt/image"}, false}}));
    EXPECT_TRUE(layout.containers.empty());
    EXPECT_TRUE(layout.snapshots.empty());
}

TEST(LinuxStorageLayoutReader, FileSystemsWithTheDevicesBeneathThem) {
    test::TempTree tree;
    const std::string pci = "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block";
    // sda: EFI, a root partition, and LVM on dm-crypt on its third partition.
    addDevice(tree, pci, "sda", "8:0", 4000);
    addPartition(tree, pci, "sda", "sda1", 1, "8:1", 100);
    addPartition(tree, pci, "sda", "sda2", 2, "8:2", 1000);
    addPartition(tree, pci, "sda", "sda3", 3, "8:3", 2800);
    // dm-0 lies on sda3, and dm-1 and dm-2 lie on dm-0. A file system on either must therefore
    // name sda3 as its store, two steps down, and not dm-0.
    addMapping(tree, "dm-0", "253:0", {"sda3"});
    addMapping(tree, "dm-1", "253:1", {"dm-0"});
    addMapping(tree, "dm-2", "253:2", {"dm-0"});
    // vda: a file system on the whole device; vdb and vdc: a RAID array over both.
    const std::string virtio = "devices/pci0000:00/0000:00:04.0/virtio1/block";
    addDevice(tree, virtio, "vda", "254:0", 2000);
    addDevice(tree, virtio, "vdb", "254:16", 1000);
    addDevice(tree, virtio, "vdc", "254:32", 1000);
    // An array has two slaves, so its file system has two stores, vdb and vdc, while remaining one
    // file system.
    addMapping(tree, "md0", "9:0", {"vdb", "vdc"});
    tree.writeFile("dev/dm-2");
    // The btrfs mounts below carry numbers that no device in the fixture has, so this link is the
    // way from their source to dm-2. /dev/mapper/vg-root has no link here: /var is found by its
    // number, 253:1.
    tree.makeSymlink("dev/mapper/vg-home", "../dm-2");

    MountTable mounts(
        {mounted("/dev/sda2", "/", "ext4", makedev(8, 2), 120, 50, 40),
         mounted("/dev/sda1", "/boot/efi", "vfat", makedev(8, 1), 12, 10, 10),
         mounted("/dev/mapper/vg-root", "/var", "xfs", makedev(253, 1), 200, 150, 150),
         // btrfs numbers its mounts apart: found by its mount source, once, with each number.
         mounted("/dev/mapper/vg-home", "/home", "btrfs", makedev(0, 40), 100, 60, 55),
         mounted("/dev/mapper/vg-home", "/home/.snapshots", "btrfs", makedev(0, 41), 100, 60, 55, "/snaps"),
         mounted("/dev/vda", "/srv", "ext4", makedev(254, 0), 240, 100, 90),
         // A bind mount of a folder of /srv: the same file system, named by its root.
         mounted("/dev/vda", "/mnt/www", "ext4", makedev(254, 0), 240, 100, 90, "/www"),
         mounted("/dev/md0", "/data", "xfs", makedev(9, 0), 240, 200, 200),
         mounted("tmpfs", "/tmp", "tmpfs", makedev(0, 30), 100, 100, 100),
         mountOf("server:/export", "/mnt/share", "nfs4")},
        FirmlinkMap::empty());
    StorageLayout layout = LinuxStorageLayoutReader(RawPath(tree.path("sys")), RawPath(tree.path("dev")),
                                                    RawPath(tree.path("udev")))
                               .read(mounts);

    EXPECT_EQ(layout.problems, std::vector<std::string>{});
    auto blocks = [](std::int64_t count) { return count * 4096; };
    // In blocks, used is total less free and free is what is available: for "/" 120 - 50 = 70 used
    // and 40 free. tmpfs and the nfs share have no block device beneath them and are left out, and
    // the order follows the mount table.
    std::vector<MountedFileSystem> expected{
        {"sda2", {makedev(8, 2)}, {"sda2"}, RawPath("/"), "ext4", blocks(120), blocks(70), blocks(40)},
        {"sda1", {makedev(8, 1)}, {"sda1"}, RawPath("/boot/efi"), "vfat", blocks(12), blocks(2), blocks(10)},
        {"dm-1", {makedev(253, 1)}, {"sda3"}, RawPath("/var"), "xfs", blocks(200), blocks(50), blocks(150)},
        {"dm-2",
         {makedev(0, 40), makedev(0, 41)},
         {"sda3"},
         RawPath("/home"),
         "btrfs",
         blocks(100),
         blocks(40),
         blocks(55)},
        {"vda", {makedev(254, 0)}, {"vda"}, RawPath("/srv"), "ext4", blocks(240), blocks(140), blocks(90)},
        {"md0",
         {makedev(9, 0)},
         {"vdb", "vdc"},
         RawPath("/data"),
         "xfs",
         blocks(240),
         blocks(40),
         blocks(200)},
    };
    EXPECT_EQ(layout.fileSystems, expected);
    // Reserved is what neither used nor free accounts for: 120 - 70 - 40 = 10 blocks for "/", and
    // 100 - 40 - 55 = 5 for /home.
    EXPECT_EQ(layout.fileSystems[0].reservedBytes(), blocks(10));
    EXPECT_EQ(layout.fileSystems[3].reservedBytes(), blocks(5));

    // Mounted first by a folder of it: the mount of its root names it when one follows.
    MountTable bindFirst({mounted("/dev/vda", "/mnt/www", "ext4", makedev(254, 0), 240, 100, 90, "/www"),
                          mounted("/dev/vda", "/srv", "ext4", makedev(254, 0), 240, 100, 90)},
                         FirmlinkMap::empty());
    layout = LinuxStorageLayoutReader(RawPath(tree.path("sys")), RawPath(tree.path("dev"))).read(bindFirst);
    // Both mounts have the number 254:0, so they merge into one entry whatever their order.
    ASSERT_EQ(layout.fileSystems.size(), 1u);
    EXPECT_EQ(layout.fileSystems[0].mountPath, RawPath("/srv"));
    EXPECT_EQ(layout.fileSystems[0].stores, std::vector<std::string>{"vda"});
}

TEST(LinuxStorageLayoutReader, UnreadableSysfsIsAProblem) {
    test::TempTree tree;
    // The sysfs root does not exist. The reader must report that with the folder it tried and the
    // system's reason, since an empty layout alone would look like a machine without disks.
    StorageLayout layout = LinuxStorageLayoutReader(RawPath(tree.path("none"))).read(MountTable());
    ASSERT_EQ(layout.problems.size(), 1u);
    EXPECT_EQ(layout.problems[0], "The block devices could not be read from " +
                                      Sentence::value(tree.path("none") + "/block") +
                                      ": No such file or directory");

    // A disk whose size cannot be read leaves no half-true disk list.
    addDevice(tree, "devices/pci0000:00/block", "sda", "8:0", 10);
    addDevice(tree, "devices/pci0000:00/block", "sdb", "8:16", 10);
    std::filesystem::remove(tree.path("sys/devices/pci0000:00/block/sdb/size"));
    layout = LinuxStorageLayoutReader(RawPath(tree.path("sys"))).read(MountTable());
    // sda could be read, yet it is left out as well, and the problem names sdb, the disk that
    // spoiled the list.
    EXPECT_TRUE(layout.disks.empty());
    EXPECT_EQ(layout.problems, std::vector<std::string>{"The size of " + Sentence::value("sdb") +
                                                        " or of one of its partitions could not be read."});
}

// Compares names and sizes of real disks and partitions, so an error in the fixture's idea of
// sysfs would show here.
TEST(LinuxStorageLayoutReader, MatchesLsblkOnThisMachine) {
    if (::access("/usr/bin/lsblk", X_OK) != 0 || !std::filesystem::exists("/sys/block"))
        GTEST_SKIP() << "no lsblk or sysfs here";
    // -b asks for plain bytes, which can be compared with the layout's sizes without rounding; -J
    // gives JSON.
    auto listed = ChildProcess::run("/usr/bin/lsblk", {"-J", "-b", "-o", "NAME,SIZE,TYPE"},
                                    std::chrono::seconds(20), 1 << 24);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 0) << listed->errorOutput;

    using Devices = std::vector<std::pair<std::string, std::int64_t>>;
    Devices expected;
    nlohmann::json devices = nlohmann::json::parse(listed->output);
    for (const auto& device : devices["blockdevices"]) {
        std::string name = device["name"];
        std::error_code error;
        // The link in /sys/block leads to the device's folder, and loop, device-mapper and similar
        // devices lie under devices/virtual. They are left out because the layout does not count
        // them as disks.
        std::string link = std::filesystem::read_symlink("/sys/block/" + name, error).string();
        if (error || link.find("devices/virtual/") != std::string::npos)
            continue;
        expected.emplace_back(name, device["size"].get<std::int64_t>());
        // A child can also be a mapping or an array laid on the whole disk, so the type is
        // checked. Deeper levels, such as a volume inside a partition, are not looked at.
        if (device.contains("children"))
            for (const auto& child : device["children"])
                if (child["type"] == "part")
                    expected.emplace_back(child["name"], child["size"].get<std::int64_t>());
    }

    Devices read;
    StorageLayout layout = LinuxStorageLayoutReader().read();
    EXPECT_EQ(layout.problems, std::vector<std::string>{});
    for (const PhysicalDisk& disk : layout.disks) {
        read.emplace_back(disk.deviceIdentifier, disk.sizeBytes);
        for (const Partition& partition : disk.partitions)
            read.emplace_back(partition.deviceIdentifier, partition.sizeBytes);
    }
    // The two sources need not list devices in the same order: the layout puts partitions in
    // number order, for example. Sorting leaves the contents alone to decide.
    std::ranges::sort(expected);
    std::ranges::sort(read);
    EXPECT_EQ(read, expected);
}

TEST(LinuxStorageLayoutReader, TheRootFileSystemAsStatvfsCountsIt) {
    if (!std::filesystem::exists("/sys/class/block"))
        GTEST_SKIP() << "no sysfs here";
    StorageLayout layout = LinuxStorageLayoutReader().read();
    // Looked up by mount path, because the position of "/" among the file systems depends on the
    // machine's mounts.
    auto root = std::ranges::find(layout.fileSystems, RawPath("/"), &MountedFileSystem::mountPath);
    struct statvfs figures {};
    ASSERT_EQ(::statvfs("/", &figures), 0);
    // In a container "/" is often an overlay, which has no block device beneath it and so no entry
    // in the layout.
    if (root == layout.fileSystems.end())
        GTEST_SKIP() << "\"/\" is not mounted from a block device here";

    // statvfs counts blocks in units of `f_frsize`, not `f_bsize`; the two can differ, and the
    // wrong one would scale every figure.
    auto bytes = [&](unsigned long blocks) { return static_cast<std::int64_t>(blocks * figures.f_frsize); };
    // The total does not change as files are written, so it is compared exactly, unlike the
    // figures below.
    EXPECT_EQ(root->sizeBytes, bytes(figures.f_blocks));
    // Other programs write to the same file system meanwhile: used and free agree within
    // what they may have written between the two readings.
    constexpr double tolerance = 2e9;
    EXPECT_NEAR(static_cast<double>(root->inUseBytes),
                static_cast<double>(bytes(figures.f_blocks - figures.f_bfree)), tolerance);
    EXPECT_NEAR(static_cast<double>(root->freeBytes), static_cast<double>(bytes(figures.f_bavail)),
                tolerance);
    // `f_bfree` includes blocks kept for privileged users and `f_bavail` does not; their
    // difference is the reserved part.
    EXPECT_NEAR(static_cast<double>(root->reservedBytes()),
                static_cast<double>(bytes(figures.f_bfree - figures.f_bavail)), tolerance);
    // Without this an empty list of stores would pass the loop below with nothing checked.
    ASSERT_FALSE(root->stores.empty());
    // The devices it lies on are disks or partitions of the layout.
    for (const std::string& store : root->stores)
        EXPECT_TRUE(layout.diskHolding(store)) << store;
}

} // namespace brevanto
