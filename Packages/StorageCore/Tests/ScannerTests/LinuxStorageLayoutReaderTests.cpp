#include "Scanner/ChildProcess.h"
#include "Scanner/LinuxStorageLayoutReader.h"
#include "TestSupport/TempTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brevanto {

namespace {

MountEntry mountOf(const char* source, const char* path, const char* type) {
    MountEntry entry;
    entry.deviceNode = source;
    entry.mountPath = RawPath(path);
    entry.filesystemType = type;
    return entry;
}

// One block device folder of a fixture sysfs, linked from block/ as the kernel does.
void addDevice(const test::TempTree& tree, const std::string& devicePath, const std::string& name,
               const std::string& number, long long sectors) {
    std::string folder = "sys/" + devicePath + "/" + name;
    tree.writeFile(folder + "/size", std::to_string(sectors) + "\n");
    tree.writeFile(folder + "/dev", number + "\n");
    tree.makeSymlink("sys/block/" + name, "../" + devicePath + "/" + name);
    tree.makeSymlink("sys/dev/block/" + number, "../../" + devicePath + "/" + name);
}

void addPartition(const test::TempTree& tree, const std::string& devicePath, const std::string& disk,
                  const std::string& name, int index, const std::string& number, long long sectors) {
    std::string folder = "sys/" + devicePath + "/" + disk + "/" + name;
    tree.writeFile(folder + "/partition", std::to_string(index) + "\n");
    tree.writeFile(folder + "/size", std::to_string(sectors) + "\n");
    tree.writeFile(folder + "/dev", number + "\n");
}

} // namespace

TEST(LinuxStorageLayoutReader, ReadsDisksPartitionsAndAttachedImagesFromSysfs) {
    test::TempTree tree;
    const std::string pci = "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block";
    addDevice(tree, pci, "sda", "8:0", 1000);
    tree.writeFile("sys/" + pci + "/sda/queue/rotational", "1\n");
    tree.writeFile("sys/" + pci + "/sda/removable", "0\n");
    tree.writeFile("sys/" + pci + "/sda/device/model", "WDC WD10EZEX    \n");
    // Out of name order on purpose: partitions come in their number's order.
    addPartition(tree, pci, "sda", "sda10", 10, "8:10", 100);
    addPartition(tree, pci, "sda", "sda1", 1, "8:1", 200);
    addPartition(tree, pci, "sda", "sda2", 2, "8:2", 300);
    tree.writeFile("udev/b8:1",
                   "S:disk/by-partuuid/x\nE:ID_PART_ENTRY_TYPE=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n");

    const std::string nvme = "devices/pci0000:00/0000:00:1d.0/nvme/nvme0/block";
    addDevice(tree, nvme, "nvme0n1", "259:0", 2000);
    tree.writeFile("sys/" + nvme + "/nvme0n1/queue/rotational", "0\n");

    const std::string virt = "devices/virtual/block";
    addDevice(tree, virt, "loop0", "7:0", 50);
    tree.writeFile("sys/" + virt + "/loop0/loop/backing_file", "/home/a/disk.img\n");
    tree.writeFile("sys/" + virt + "/loop0/ro", "1\n");
    addPartition(tree, virt, "loop0", "loop0p1", 1, "259:5", 40);
    addDevice(tree, virt, "loop1", "7:1", 0); // not attached
    addDevice(tree, virt, "zram0", "252:0", 4096);
    tree.makeDirectory("dev");

    MountTable mounts({mountOf("/dev/sda2", "/", "ext4"), mountOf("/dev/loop0p1", "/mnt/image", "vfat"),
                       mountOf("/dev/sda10", "/data", "xfs")},
                      FirmlinkMap::empty());
    LinuxStorageLayoutReader reader(RawPath(tree.path("sys")), RawPath(tree.path("dev")),
                                    RawPath(tree.path("udev")));
    StorageLayout layout = reader.read(mounts);

    EXPECT_EQ(layout.problems, std::vector<std::string>{});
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
    EXPECT_EQ(layout.disks[0].unpartitionedBytes(), 1024000);
    EXPECT_EQ(layout.diskImages, (std::vector<AttachedDiskImage>{
                                     {"/home/a/disk.img", {"loop0", "loop0p1"}, {"/mnt/image"}, false}}));
    EXPECT_TRUE(layout.containers.empty());
    EXPECT_TRUE(layout.snapshots.empty());
}

TEST(LinuxStorageLayoutReader, UnreadableSysfsIsAProblem) {
    test::TempTree tree;
    StorageLayout layout = LinuxStorageLayoutReader(RawPath(tree.path("none"))).read(MountTable());
    ASSERT_EQ(layout.problems.size(), 1u);
    EXPECT_EQ(layout.problems[0], "The block devices could not be read from " + tree.path("none") +
                                      "/block: No such file or directory");

    // A disk whose size cannot be read leaves no half-true disk list.
    addDevice(tree, "devices/pci0000:00/block", "sda", "8:0", 10);
    addDevice(tree, "devices/pci0000:00/block", "sdb", "8:16", 10);
    std::filesystem::remove(tree.path("sys/devices/pci0000:00/block/sdb/size"));
    layout = LinuxStorageLayoutReader(RawPath(tree.path("sys"))).read(MountTable());
    EXPECT_TRUE(layout.disks.empty());
    EXPECT_EQ(layout.problems,
              std::vector<std::string>{"The size of sdb or of one of its partitions could not be read."});
}

TEST(LinuxStorageLayoutReader, MatchesLsblkOnThisMachine) {
    if (::access("/usr/bin/lsblk", X_OK) != 0 || !std::filesystem::exists("/sys/block"))
        GTEST_SKIP() << "no lsblk or sysfs here";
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
        std::string link = std::filesystem::read_symlink("/sys/block/" + name, error).string();
        if (error || link.find("devices/virtual/") != std::string::npos)
            continue;
        expected.emplace_back(name, device["size"].get<std::int64_t>());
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
    std::ranges::sort(expected);
    std::ranges::sort(read);
    EXPECT_EQ(read, expected);
}

} // namespace brevanto
