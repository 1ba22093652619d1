// The macOS profile over fixture disk-tool answers and a fixture mount table: the data
// volume apart from the sealed root, APFS volumes' own figures, the root's snapshot
// listing asked by its snapshot device, and the protected volumes.

#include "ScannerTests/FakeCommandRunner.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "SystemDataInspector/SystemDataReportBuilder.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>

using namespace brevanto;
using namespace brevanto::test;

namespace {

std::string plist(std::string_view body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">)" +
           std::string(body) + "</plist>\n";
}

std::string apfsVolume(const char* id, const char* role, long long inUse) {
    return std::string("<dict><key>DeviceIdentifier</key><string>") + id +
           "</string><key>APFSVolumeUUID</key><string>U-" + id + "</string><key>Roles</key><array><string>" +
           role + "</string></array><key>CapacityInUse</key><integer>" + std::to_string(inUse) +
           "</integer></dict>";
}

// One internal container: the sealed system volume, the data volume and the VM volume.
const std::string containers =
    plist("<dict><key>Containers</key><array><dict><key>ContainerReference</key><string>disk3</string>"
          "<key>APFSContainerUUID</key><string>C</string><key>CapacityCeiling</key><integer>1000000</integer>"
          "<key>CapacityFree</key><integer>300000</integer><key>Volumes</key><array>" +
          apfsVolume("disk3s1", "System", 100000) + apfsVolume("disk3s5", "Data", 500000) +
          apfsVolume("disk3s6", "VM", 50000) + "</array></dict></array></dict>");

std::string snapshots(const char* name) {
    return plist(std::string("<dict><key>Snapshots</key><array><dict><key>SnapshotName</key><string>") +
                 name + "</string><key>Purgeable</key><true/></dict></array></dict>");
}

} // namespace

TEST(DarwinSystemDataPlatform, APassOverFixtureDiskToolsAndMounts) {
    auto runner = std::make_shared<FakeCommandRunner>();
    runner->answers["diskutil apfs list -plist"] = outputOf(containers);
    runner->answers["diskutil apfs listSnapshots disk3s5 -plist"] =
        outputOf(snapshots("com.apple.TimeMachine.2026-12-01-000000.local"));
    runner->answers["diskutil apfs listSnapshots disk3s1s1 -plist"] =
        outputOf(snapshots("com.apple.os.update-1"));

    const std::vector<MountEntry> mounts = {
        mountEntry({"/", "apfs", "/dev/disk3s1s1", 1}),
        mountEntry({"/System/Volumes/Data", "apfs", "/dev/disk3s5", 2}),
        mountEntry({"/System/Volumes/VM", "apfs", "/dev/disk3s6", 3}),
        mountEntry({"/System/Volumes/Data/again", "apfs", "/dev/disk3s5", 2}),
        mountEntry({"/Volumes/Stick", "msdos", "/dev/disk4s1", 4}),
    };
    auto volumes = std::make_shared<FakeVolumePlatform>();
    volumes->entries = mounts;
    for (const char* path : {"/", "/System/Volumes/Data", "/System/Volumes/VM", "/Volumes/Stick"})
        volumes->figures[path] = figures(4096, 244, 73, 70);
    auto platform = std::make_shared<DarwinSystemDataPlatform>(StorageLayoutReader(runner), mounts, volumes);

    TempTree home;
    SystemDataInspector::Options options;
    options.includeProtectedVolumeContents = false;
    options.includeApplicationInventory = false;
    const SystemDataInputs in = SystemDataInspector::Inspector{RawPath(home.root()), platform}.inputs(
        std::nullopt, options, nullptr, {});

    EXPECT_EQ(in.fullDiskAccess, FullDiskAccessStatus::unknown); // no protected folder in this home
    EXPECT_EQ(in.startupDataVolume, "disk3s5");
    EXPECT_TRUE(in.startupGroup.empty());
    // The root's listing is asked by its snapshot device and kept under its volume.
    ASSERT_TRUE(in.layout.snapshots.contains("disk3s1"));
    EXPECT_EQ(in.layout.snapshots.at("disk3s1").snapshots()->at(0).name, "com.apple.os.update-1");
    // Step 13 lists the container's volumes' snapshots in layout order.
    ASSERT_EQ(in.snapshots.size(), 2u);
    EXPECT_EQ(in.snapshots[0].name, "com.apple.os.update-1");
    EXPECT_EQ(in.snapshots[1].name, "com.apple.TimeMachine.2026-12-01-000000.local");
    // APFS mounts of the container, each device once; the stick is no APFS volume.
    std::vector<RawPath> read;
    for (const VolumeUsageMeasurement& m : in.volumeUsage)
        read.push_back(m.mountPath);
    EXPECT_EQ(read, (std::vector<RawPath>{RawPath("/"), RawPath("/System/Volumes/Data"),
                                          RawPath("/System/Volumes/VM")}));
    std::vector<std::string> protectedIDs;
    for (const ProtectedVolumeUsage& v : in.protectedVolumes)
        protectedIDs.push_back(v.volume.deviceIdentifier);
    EXPECT_EQ(protectedIDs, (std::vector<std::string>{"disk3s1", "disk3s6"}));

    const SystemDataReport report = SystemDataReportBuilder::build(in);
    ASSERT_EQ(report.ledgers.size(), 1u);
    EXPECT_EQ(report.ledgers[0].deviceIdentifier, "disk3s5");
    EXPECT_EQ(report.containerOverheadBytes, 1000000 - 300000 - 650000);
    // The disk tools this fixture does not answer leave their problems, first in the list.
    ASSERT_FALSE(in.layout.problems.empty());
    ASSERT_GE(report.problems.size(), in.layout.problems.size());
    EXPECT_TRUE(std::equal(in.layout.problems.begin(), in.layout.problems.end(), report.problems.begin()));
}
