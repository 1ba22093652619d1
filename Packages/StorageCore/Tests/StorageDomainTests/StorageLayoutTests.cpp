/*
 * Exercises the model of disks, containers, volumes, disk images, snapshots and Linux file
 * systems: lookups by device, derived sizes, and the JSON form with its equality and hashing.
 * Small builders make volumes and containers with round figures, and fullLayout combines them into
 * one sample that mixes filled and absent optionals. The JSON tests encode that sample, alter
 * single members and decode again, to show what is required and what may be missing. Lookup and
 * size tests build smaller values of their own, so their expected numbers can be worked out by
 * hand.
 */
#include "StorageDomain/StorageLayout.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

namespace {

// Quota, reserve and the encryption flags stay unset, so a test can tell an absent value from a
// zero or false one.
APFSVolume volume(std::string id, std::int64_t inUse) {
    return APFSVolume{.deviceIdentifier = std::move(id), .uuid = "U", .name = "Data", .capacityInUse = inUse};
}

// With a ceiling of 1000 and 400 free, each container made here has 600 bytes used, whatever its
// volumes claim. The size tests build on that figure.
APFSContainer container(std::string ref, std::vector<APFSVolume> volumes) {
    return APFSContainer{.reference = std::move(ref),
                         .uuid = "C",
                         .capacityCeiling = 1000,
                         .capacityFree = 400,
                         .physicalStores = {{"disk0s2", 1000}},
                         .volumes = std::move(volumes)};
}

// Pairs a complete and a sparse example of disks, volumes and snapshots. Several tests reach into
// it by index, for instance volumes[1] for the filled volume, so the order must be kept.
StorageLayout fullLayout() {
    StorageLayout layout;
    layout.disks = {PhysicalDisk{.deviceIdentifier = "disk0",
                                 .sizeBytes = 2000,
                                 .content = "GUID_partition_scheme",
                                 .mediaName = "SSD",
                                 .isInternal = true,
                                 .isSolidState = true,
                                 .partitions = {{"disk0s1", 500, "EFI"}, {"disk0s2", 1000, std::nullopt}}},
                    PhysicalDisk{.deviceIdentifier = "disk1", .sizeBytes = 10}};
    auto data = volume("disk3s5", 300);
    data.roles = {"Data"};
    data.capacityQuota = 50;
    // Zero and false are set deliberately: they must be written and read back as values, not
    // treated as absent.
    data.capacityReserve = 0;
    data.isEncrypted = true;
    data.isFileVault = false;
    data.isLocked = false;
    layout.containers = {container("disk3", {volume("disk3s1", 100), data})};
    layout.diskImages = {AttachedDiskImage{
        .imagePath = "/tmp/a.dmg", .deviceIdentifiers = {"disk5", "disk5s1"}, .mountPoints = {"/Volumes/A"}}};
    // Snapshots are keyed by volume identifier. One volume has a list and the other a reason for
    // having none, so both forms of a listing pass through the JSON tests.
    layout.snapshots["disk3s5"] = SnapshotListing::listed(
        {APFSSnapshot("com.apple.TimeMachine.2024-01-01-000000.local", "UUID-1", 42, true),
         APFSSnapshot("mine", std::nullopt, std::nullopt, std::nullopt)});
    layout.snapshots["disk3s1"] = SnapshotListing::unavailable("The disk tool did not answer.");
    layout.problems = {"one problem"};
    // The half second is exact in binary floating point, so the JSON number can be compared for
    // equality.
    layout.observedAt = Date::fromSecondsSinceReferenceDate(700000000.5);
    return layout;
}

} // namespace

TEST(StorageLayout, VolumeIdentifierOfDeviceNodes) {
    // A leading /dev/ is removed in any case, but the last part goes only when the name is exactly
    // disk, number, s, number, s, number. So disk3s1s1 becomes disk3s1, while disk3s1s2s3 has one
    // part too many and disk3ss1 lacks a number, and both stay whole. Names that do not fit, even
    // with invalid bytes, come back unchanged rather than as an error.
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/disk3s1s1", "disk3s1"},
        {"disk3s1s1", "disk3s1"},
        {"/dev/disk3s5", "disk3s5"},
        {"disk3", "disk3"},
        {"/dev/disk3", "disk3"},
        {"disk3s1s2s3", "disk3s1s2s3"},
        {"disk3ss1", "disk3ss1"},
        {"/dev/disk3s1sx", "disk3s1sx"},
        {"/dev/rdisk3s1", "rdisk3s1"},
        {"", ""},
        {"/dev/", ""},
        {"sda1", "sda1"},
        {"disk12s10s4", "disk12s10"},
        // Numeric in the Unicode sense: Arabic-Indic digits count.
        {"disk\u0663s\u0661s\u0662", "disk\u0663s\u0661"},
        {"disk3s1s\xff", "disk3s1s\xff"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(APFSVolume::volumeIdentifier(in), out) << in;
}

TEST(StorageLayout, ContainerOfVolume) {
    StorageLayout layout;
    EXPECT_FALSE(layout.container("/dev/disk3s1s1"));
    layout.containers = {container("disk2", {volume("disk2s1", 1)}),
                         container("disk3", {volume("disk3s1", 1)}),
                         container("disk4", {volume("disk3s1", 1)})};
    // The device is first reduced to disk3s1, which is then sought among the volumes of each
    // container in turn.
    auto found = layout.container("/dev/disk3s1s1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reference, "disk3"); // the earlier of two listing it
    EXPECT_EQ(layout.container("disk2s1")->reference, "disk2");
    // An unknown volume gives an empty result, even though its name has a valid form.
    EXPECT_FALSE(layout.container("disk9s1"));
}

TEST(StorageLayout, DiskImageBackingIsNotNormalised) {
    auto layout = fullLayout();
    ASSERT_TRUE(layout.diskImage("disk5"));
    EXPECT_EQ(layout.diskImage("disk5s1")->imagePath, "/tmp/a.dmg");
    // Image lookup compares identifiers exactly as listed. Unlike the container lookup it does not
    // strip /dev/, so callers must pass the bare name.
    EXPECT_FALSE(layout.diskImage("/dev/disk5"));
    EXPECT_FALSE(layout.diskImage("disk6"));
}

TEST(StorageLayout, SumsAreNotClamped) {
    auto empty = container("disk3", {});
    // Ceiling less free space, 1000 - 400. With no volumes to account for it, all 600 counts as
    // overhead.
    EXPECT_EQ(empty.usedBytes(), 600);
    EXPECT_EQ(empty.volumesInUseBytes(), 0);
    EXPECT_EQ(empty.containerOverheadBytes(), empty.usedBytes());

    auto two = container("disk3", {volume("a", 100), volume("b", 200)});
    two.volumes[1].capacityQuota = 10000; // quotas do not count
    EXPECT_EQ(two.volumesInUseBytes(), 300);
    // 600 used less 100 + 200 in the volumes leaves 300.
    EXPECT_EQ(two.containerOverheadBytes(), 300);
    auto over = container("disk3", {volume("a", 900)});
    // Volumes claiming 900 of 600 used bytes give 600 - 900. The negative result is kept so that
    // inconsistent figures stay visible to the caller.
    EXPECT_EQ(over.containerOverheadBytes(), -300);

    PhysicalDisk disk{.deviceIdentifier = "disk0", .sizeBytes = 100};
    EXPECT_EQ(disk.unpartitionedBytes(), 100);
    disk.partitions = {{"disk0s1", 60, {}}, {"disk0s2", 70, {}}};
    // The partitions add up to 130 on a disk of 100 bytes, and the shortfall is returned as it is.
    EXPECT_EQ(disk.unpartitionedBytes(), -30);

    // Absurd figures saturate rather than overflow.
    PhysicalDisk huge{.deviceIdentifier = "d", .sizeBytes = INT64_MIN, .partitions = {{"p", 1, {}}}};
    // Taking one more byte from the smallest 64-bit value would be signed overflow, which is
    // undefined in C++, so the result stays at that limit.
    EXPECT_EQ(huge.unpartitionedBytes(), INT64_MIN);
}

TEST(StorageLayout, SnapshotKindFromName) {
    // The match is case-sensitive and needs more than the bare com.apple.TimeMachine. Anything
    // unrecognised, the empty name included, is of kind other.
    const std::pair<const char*, APFSSnapshot::Kind> cases[] = {
        {"com.apple.TimeMachine.2024-01-01-000000.local", APFSSnapshot::Kind::timeMachine},
        {"com.apple.os.update-ABCDEF", APFSSnapshot::Kind::osUpdate},
        {"com.apple.timemachine.x", APFSSnapshot::Kind::other},
        {"com.apple.TimeMachine", APFSSnapshot::Kind::other},
        {"", APFSSnapshot::Kind::other},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(APFSSnapshot::kindForName(name), kind) << name;
        // The constructor takes no kind; it derives one from the name by the same rule.
        EXPECT_EQ(APFSSnapshot(name, std::nullopt, std::nullopt, std::nullopt).kind, kind) << name;
    }
}

TEST(StorageLayout, FileSystemsOfLinux) {
    StorageLayout layout;
    layout.disks = {PhysicalDisk{.deviceIdentifier = "sda",
                                 .sizeBytes = 1000,
                                 .partitions = {{"sda1", 100, "EFI"}, {"sda2", 900, std::nullopt}}},
                    PhysicalDisk{.deviceIdentifier = "vda", .sizeBytes = 500}};
    // A file system on a mapped device: it is mounted from dm-1 while its data lies on the
    // partition sda2. It has two device numbers, and either one must lead to it.
    MountedFileSystem root{.deviceIdentifier = "dm-1",
                           .devices = {0xfd01, 0x2d},
                           .stores = {"sda2"},
                           .mountPath = RawPath("/"),
                           .filesystemType = "btrfs",
                           .sizeBytes = 800,
                           .inUseBytes = 300,
                           .freeBytes = 350};
    MountedFileSystem whole{.deviceIdentifier = "vda",
                            .devices = {0xfe00},
                            .stores = {"vda"},
                            .mountPath = RawPath("/srv"),
                            .filesystemType = "ext4",
                            .sizeBytes = 490,
                            .inUseBytes = 500,
                            .freeBytes = 10};
    layout.fileSystems = {root, whole};

    // Size less used and free space: 800 - 300 - 350. For the second file system 490 - 500 - 10
    // would be -20, which is raised to zero, unlike the container and disk sums.
    EXPECT_EQ(root.reservedBytes(), 150);
    EXPECT_EQ(whole.reservedBytes(), 0); // inconsistent figures leave no negative reserve
    // Direct means that the mounted device is itself the store. That holds for vda, but not for
    // dm-1 on top of sda2.
    EXPECT_FALSE(root.isDirect());
    EXPECT_TRUE(whole.isDirect());
    // Either of a file system's device numbers finds it: a btrfs subvolume's as well.
    EXPECT_EQ(layout.fileSystem(0x2d), &layout.fileSystems[0]);
    // The result points at the element inside layout.fileSystems and is no copy, so it must not be
    // kept across changes that move the vector's elements.
    EXPECT_EQ(layout.fileSystem(0xfe00), &layout.fileSystems[1]);
    EXPECT_EQ(layout.fileSystem(0x801), nullptr);
    // A partition leads to its disk and a whole disk to itself. A mapped device such as dm-1 is
    // neither, so callers have to ask with one of its stores.
    EXPECT_EQ(layout.diskHolding("sda2"), "sda");
    EXPECT_EQ(layout.diskHolding("vda"), "vda");
    EXPECT_EQ(layout.diskHolding("dm-1"), std::nullopt);

    auto back = decodeJson<StorageLayout>(encodeJson(layout));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, layout);
    EXPECT_EQ(std::hash<StorageLayout>{}(*back), std::hash<StorageLayout>{}(layout));
    // Layouts without file systems keep the form they had, and read back without them.
    EXPECT_EQ(Json::parse(encodeJson(fullLayout())).count("fileSystems"), 0u);
    // The decoded copy still holds 10 free bytes, so a difference of one byte in a nested file
    // system must reach the layout's hash.
    layout.fileSystems[1].freeBytes = 11;
    EXPECT_NE(std::hash<StorageLayout>{}(*back), std::hash<StorageLayout>{}(layout));
}

TEST(StorageLayout, JsonRoundTrip) {
    auto layout = fullLayout();
    auto text = encodeJson(layout);
    auto back = decodeJson<StorageLayout>(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, layout);
    EXPECT_EQ(std::hash<StorageLayout>{}(*back), std::hash<StorageLayout>{}(layout));

    auto j = Json::parse(text);
    EXPECT_TRUE(j["snapshots"].is_object());
    // The list sits under the key _0 inside its case name, and the reason under its own label.
    // Stored layouts depend on these exact keys.
    EXPECT_TRUE(j["snapshots"]["disk3s5"]["listed"]["_0"].is_array());
    EXPECT_EQ(j["snapshots"]["disk3s1"]["unavailable"]["reason"], "The disk tool did not answer.");
    EXPECT_EQ(j["disks"][1].count("content"), 0u); // absent optionals are left out
    // Only unset optionals are left out. An empty list is still written, as an empty array.
    EXPECT_EQ(j["disks"][1]["partitions"], Json::array());
    EXPECT_EQ(j["containers"][0]["volumes"][0].count("capacityQuota"), 0u);
    EXPECT_EQ(j["diskImages"][0].count("isWritable"), 0u);
    EXPECT_EQ(j["snapshots"]["disk3s5"]["listed"]["_0"][1].count("xid"), 0u);
    EXPECT_EQ(j["observedAt"], 700000000.5);

    // The same members set to null read back equal.
    j["disks"][1]["content"] = nullptr;
    j["containers"][0]["volumes"][0]["isLocked"] = nullptr;
    // Both absence and null mean unset, so the altered document must still equal the original
    // layout.
    EXPECT_EQ(decodeJsonValue<StorageLayout>(j), layout);
}

TEST(StorageLayout, DecodedSnapshotKeepsItsKind) {
    // The name alone would suggest Time Machine, yet the stored osUpdate wins. Kind is derived
    // only on construction, so when decoding it must be present and spelled exactly.
    auto snapshot = decodeJson<APFSSnapshot>(R"({"name":"com.apple.TimeMachine.x","kind":"osUpdate"})");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->kind, APFSSnapshot::Kind::osUpdate);
    EXPECT_FALSE(decodeJson<APFSSnapshot>(R"({"name":"x","kind":"OsUpdate"})"));
    EXPECT_FALSE(decodeJson<APFSSnapshot>(R"({"name":"x"})"));
}

TEST(StorageLayout, ListingCases) {
    // An empty list means there are no snapshots, an empty reason that they could not be listed.
    // The two must stay distinct in equality, hashing and JSON.
    auto emptyReason = SnapshotListing::unavailable("");
    auto emptyList = SnapshotListing::listed({});
    EXPECT_NE(emptyReason, emptyList);
    EXPECT_EQ(decodeJson<SnapshotListing>(encodeJson(emptyReason)), emptyReason);
    EXPECT_EQ(decodeJson<SnapshotListing>(encodeJson(emptyList)), emptyList);
    EXPECT_EQ(encodeJson(emptyList), R"({"listed":{"_0":[]}})");
    EXPECT_EQ(encodeJson(emptyReason), R"({"unavailable":{"reason":""}})");
    // Unknown members beside the one case are ignored.
    EXPECT_EQ(decodeJson<SnapshotListing>(R"({"listed":{"_0":[]},"extra":1})"), emptyList);

    // Exactly one known case must be present. None, only an unknown one, or both together give the
    // same error, whose text is compared word for word.
    for (const char* bad :
         {R"({})", R"({"other":{}})", R"({"listed":{"_0":[]},"unavailable":{"reason":""}})"}) {
        auto result = decodeJson<SnapshotListing>(bad);
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.error().message, "Invalid number of keys found, expected one.");
    }
    EXPECT_FALSE(decodeJson<SnapshotListing>(R"({"unavailable":{}})"));
    // Three values go in, but the two empty lists are equal and count once.
    std::unordered_set<SnapshotListing> set{emptyReason, emptyList, SnapshotListing::listed({})};
    EXPECT_EQ(set.size(), 2u);
}

TEST(StorageLayout, RequiredMembersAreRequired) {
    auto j = json::write(fullLayout());
    for (const char* key : {"disks", "containers", "diskImages", "snapshots", "problems", "observedAt"}) {
        auto copy = j;
        copy.erase(key);
        EXPECT_FALSE(decodeJsonValue<StorageLayout>(copy)) << key;
    }
    // A volume lies two levels down, so these checks also show that a failure inside a nested
    // member makes the whole layout fail.
    for (const char* key : {"deviceIdentifier", "uuid", "name", "roles", "capacityInUse"}) {
        auto copy = j;
        copy["containers"][0]["volumes"][0].erase(key);
        EXPECT_FALSE(decodeJsonValue<StorageLayout>(copy)) << key;
    }
    auto copy = j;
    // A listing with no case at all is not read as empty; it makes the layout invalid.
    copy["snapshots"]["disk3s1"] = Json::object();
    EXPECT_FALSE(decodeJsonValue<StorageLayout>(copy));
}

TEST(StorageLayout, EqualityAndHashing) {
    auto a = fullLayout();
    auto b = fullLayout();
    EXPECT_EQ(a, b);
    // Turns a known false into unknown on one nested volume, which is enough to make the whole
    // layouts differ.
    b.containers[0].volumes[1].isLocked = std::nullopt;
    EXPECT_NE(a, b);
    // The first and third volumes are equal and the second differs only in isLocked, so two
    // remain. The set of layouts below works the same way, with the fresh sample equal to a.
    std::unordered_set<APFSVolume> volumes{a.containers[0].volumes[1], b.containers[0].volumes[1],
                                           a.containers[0].volumes[1]};
    EXPECT_EQ(volumes.size(), 2u);
    std::unordered_set<StorageLayout> layouts{a, b, fullLayout()};
    EXPECT_EQ(layouts.size(), 2u);
    // Identity is just the device identifier for a disk and the reference for a container,
    // whatever the other members hold.
    EXPECT_EQ(a.disks[0].id(), "disk0");
    EXPECT_EQ(a.containers[0].id(), "disk3");
}
