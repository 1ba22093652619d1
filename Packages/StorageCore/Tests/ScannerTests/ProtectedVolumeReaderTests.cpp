/*
 * Checks which APFS volumes are reported as protected, how they are paired with mounts and
 * figures, and how a snapshot listing becomes measurements. A fixed layout of two containers goes
 * to ProtectedVolumeReader::read together with mount entries and a fake platform holding per-mount
 * figures, and the usages that come back are compared in layout order. The last test gives a
 * hand-made listing to ListedSnapshotProvider and compares the result field by field. The
 * expectations lean on the order and identifiers in layout(), so a volume added or moved there
 * shifts several of them at once.
 */
#include "Scanner/ListedSnapshotProvider.h"
#include "Scanner/ProtectedVolumeReader.h"
#include "ScannerTests/FakeVolumePlatform.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Addresses are compared, not contents, so even an equal second set of roles stops the build.
static_assert(&ProtectedVolumeReader::protectedRoles == &protectedVolumeRoles,
              "the reader's roles are the layout's constant, not a copy");

APFSVolume volume(std::string identifier, std::vector<std::string> roles) {
    APFSVolume v;
    v.deviceIdentifier = std::move(identifier);
    // Read back from the member because the parameter has already been moved from. Uuid and name
    // follow the identifier, so a test can spell them out: disk3s5 gets UUID-disk3s5.
    v.uuid = "UUID-" + v.deviceIdentifier;
    v.name = v.deviceIdentifier;
    v.roles = std::move(roles);
    v.capacityInUse = 1000;
    return v;
}

// disk3 is the startup container, disk5 an external one.
StorageLayout layout() {
    StorageLayout l;
    APFSContainer startup{"disk3", "C3"};
    // The order is part of the fixture: a later test names these volumes by index. disk3s7 counts
    // as protected although one of its two roles is Data, and disk3s8 has no role at all.
    startup.volumes = {
        volume("disk3s1", {"System"}),         volume("disk3s2", {"Preboot", "Recovery"}),
        volume("disk3s5", {"Data"}),           volume("disk3s6", {"VM"}),
        volume("disk3s7", {"Data", "System"}), volume("disk3s8", {}),
        volume("disk3s9", {"system"}), // roles compare case-sensitively
    };
    APFSContainer external{"disk5", "C5"};
    external.volumes = {volume("disk5s1", {"Update"}), volume("disk5s2", {"Data"})};
    l.containers = {startup, external};
    return l;
}

std::vector<std::string> identifiers(const std::vector<ProtectedVolumeUsage>& usages) {
    std::vector<std::string> out;
    for (const ProtectedVolumeUsage& u : usages)
        out.push_back(u.containerReference + "/" + u.volume.deviceIdentifier);
    return out;
}

// Five of the nine volumes are expected. disk3s5 and disk5s2 hold only Data, disk3s8 has no role
// and disk3s9 fails on letter case; disk3s2 has two roles but must appear once.
TEST(ProtectedVolumeReader, ListsEachProtectedVolumeOnceInLayoutOrderWithinTheChosenContainers) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    struct Case {
        const char* what;
        // No value means no filter, while an empty set selects nothing, so the two must stay
        // distinct.
        std::optional<std::set<std::string>> containers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"every container",
         std::nullopt,
         {"disk3/disk3s1", "disk3/disk3s2", "disk3/disk3s6", "disk3/disk3s7", "disk5/disk5s1"}},
        {"one container", std::set<std::string>{"disk5"}, {"disk5/disk5s1"}},
        {"an empty set of containers", std::set<std::string>{}, {}},
        {"a container the layout lacks", std::set<std::string>{"disk9"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identifiers(ProtectedVolumeReader::read(layout(), {}, c.containers, platform)), c.expected)
            << c.what;
}

TEST(ProtectedVolumeReader, ALayoutWithoutContainersHasNone) {
    StorageLayout linuxLayout;
    // Only a physical disk is filled in, so there is no container to walk and the mount of / finds
    // no volume to pair with.
    linuxLayout.disks = {PhysicalDisk{"sda", 500'000'000'000, "gpt"}};
    EXPECT_TRUE(
        ProtectedVolumeReader::read(linuxLayout, {test::mountEntry({"/", "ext4", "/dev/sda1"})}).empty());
}

TEST(ProtectedVolumeReader, PairsVolumesWithTheirMountsAndFigures) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/disk3s1s1", 1}),
        test::mountEntry({"/System/Volumes/Preboot", "ext4", "/dev/disk3s2", 2}),
        test::mountEntry({"/System/Volumes/VM", "ext4", "/dev/disk3s6", 6}),
    };
    // / gets no figures here, and the fake then answers with the ENOENT text expected below. VM
    // has a stored error instead, which must surface as the EIO text.
    platform->figures.emplace("/System/Volumes/Preboot", test::figures(4096, 1000, 400, 400));
    platform->figures.emplace("/System/Volumes/VM", std::unexpected(EIO));

    std::vector<ProtectedVolumeUsage> usages =
        ProtectedVolumeReader::read(layout(), platform->entries, std::set<std::string>{"disk3"}, platform);
    // An assertion rather than an expectation, because the loop below uses the same index into the
    // four expected rows.
    ASSERT_EQ(usages.size(), 4u);
    struct Expected {
        // Differs from the position among the usages: usages[2] is volumes[3], disk3s6, since the
        // Data volume at index 2 is skipped.
        size_t index; // in the container's volumes
        std::optional<RawPath> mountPath;
        bool measured;
        std::optional<std::string> problem;
    };
    const Expected expected[] = {
        // The sealed system snapshot's device names its volume.
        {0, RawPath("/"), false, "statvfs failed: No such file or directory"},
        {1, RawPath("/System/Volumes/Preboot"), true, std::nullopt},
        {3, RawPath("/System/Volumes/VM"), false, "statvfs failed: Input/output error"},
        {4, std::nullopt, false, "Not mounted; only diskutil's figure is available."},
    };
    for (size_t i = 0; i < usages.size(); ++i) {
        SCOPED_TRACE(usages[i].volume.deviceIdentifier);
        EXPECT_EQ(usages[i].mountPath, expected[i].mountPath);
        EXPECT_EQ(usages[i].attributeUsage.has_value(), expected[i].measured);
        EXPECT_EQ(usages[i].problem, expected[i].problem);
        EXPECT_EQ(usages[i].volume, layout().containers[0].volumes[expected[i].index]);
        EXPECT_EQ(usages[i].containerReference, "disk3");
    }
    ASSERT_TRUE(usages[1].attributeUsage);
    EXPECT_EQ(usages[1].attributeUsage->sizeBytes, 1000 * 4096);
    EXPECT_EQ(usages[1].attributeUsage->mountPath, RawPath("/System/Volumes/Preboot"));
}

TEST(ListedSnapshotProvider, TurnsListedSnapshotsIntoMeasurementsWithoutSizes) {
    APFSVolume data = volume("disk3s5", {"Data"});
    const Date observed = Date::fromSecondsSince1970(1'700'000'000);
    // The second snapshot carries nothing but a name, so its kind can come only from that name and
    // the other values must stay absent.
    SnapshotListing listing = SnapshotListing::listed({
        APFSSnapshot("com.apple.TimeMachine.2026-01-02-030405.local", "S-1", 77, true),
        APFSSnapshot("com.bombich.ccc.2026", std::nullopt, std::nullopt, std::nullopt),
    });

    std::vector<SnapshotMeasurement> measured = ListedSnapshotProvider{}.inspect(data, listing, observed);
    ASSERT_EQ(measured.size(), 2u);
    // Filled by position, so reordering the fields of SnapshotMeasurement changes what is expected
    // here.
    SnapshotMeasurement timeMachine{"disk3s5",
                                    "UUID-disk3s5",
                                    "S-1",
                                    "com.apple.TimeMachine.2026-01-02-030405.local",
                                    77,
                                    std::nullopt,
                                    std::nullopt,
                                    true,
                                    SnapshotKind::timeMachine,
                                    MeasurementSource::diskutil,
                                    observed,
                                    EvidenceConfidence::unknown,
                                    std::string(ListedSnapshotProvider::sizeNote)};
    EXPECT_EQ(measured[0], timeMachine);
    // The listing's own kind knows no backup tools of other makers; the measurement does.
    EXPECT_EQ(measured[1].kind, SnapshotKind::thirdPartyBackup);
    EXPECT_EQ(measured[1].snapshotUUID, std::nullopt);
    EXPECT_EQ(measured[1].privateBytes, std::nullopt);
    EXPECT_EQ(measured[1].cumulativeBytes, std::nullopt);

    // A listing that was never made and one that failed both give an empty result, not an error.
    for (const std::optional<SnapshotListing>& none :
         {std::optional<SnapshotListing>(),
          std::optional(SnapshotListing::unavailable("diskutil timed out"))})
        EXPECT_TRUE(ListedSnapshotProvider{}.inspect(data, none, observed).empty());
}

} // namespace
} // namespace brevanto
