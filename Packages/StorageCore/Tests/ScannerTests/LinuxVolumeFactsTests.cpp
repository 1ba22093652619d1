/*
 * Checks the facts that LinuxVolumeFacts reads about a mounted device, using sysfs and dev trees
 * in a temporary folder instead of the machine's own. Each query passes a device number and a
 * mount source, and the whole BlockDeviceFacts is compared at once. Trees that do not exist and
 * the decoding of udev link names are tested separately.
 */
#include "Scanner/LinuxVolumeFacts.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

// The expected facts are filled in by position, so they follow the field order of
// BlockDeviceFacts; {} means no facts at all.
struct FactsCase {
    const char* what;
    uint64_t device;
    const char* node;
    BlockDeviceFacts expected;
};

TEST(LinuxVolumeFacts, ReadsUUIDLabelAndBusFactsOfEachKindOfDevice) {
    test::TempTree tree;
    test::makeDeviceTree(tree);
    LinuxVolumeFacts facts(RawPath(tree.path("sys")), RawPath(tree.path("dev")));

    const FactsCase cases[] = {
        {"a partition of a fixed SATA disk",
         makedev(8, 1),
         "/dev/sda1",
         {"1111-aaaa", std::nullopt, true, false, false, false}},
        {"a partition of a USB stick",
         makedev(8, 17),
         "/dev/sdb1",
         {"ABCD-1234", "My Stick", false, true, true, false}},
        {"dm-crypt over a fixed disk",
         makedev(254, 0),
         "/dev/dm-0",
         {std::nullopt, std::nullopt, true, false, false, true}},
        {"LVM over dm-crypt",
         makedev(254, 1),
         "/dev/mapper/vg-home",
         {"2222-bbbb", std::nullopt, true, false, false, true}},
        {"an attached image",
         makedev(7, 0),
         "/dev/loop0",
         {std::nullopt, std::nullopt, false, false, true, false}},
        // btrfs reports an anonymous device number; the mount source still names the device.
        {"an anonymous device found by its mount source",
         makedev(0, 45),
         "/dev/mapper/vg-home",
         {"2222-bbbb", std::nullopt, true, false, false, true}},
        {"tmpfs", makedev(0, 30), "tmpfs", {}},
        {"a device sysfs does not know", makedev(8, 99), "/dev/sdz9", {}},
        {"a network share", makedev(0, 50), "server:/export", {}},
    };
    for (const FactsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(facts.facts(c.device, c.node), c.expected);
    }
}

TEST(LinuxVolumeFacts, MissingTreesGiveNoFacts) {
    test::TempTree tree;
    LinuxVolumeFacts facts(RawPath(tree.path("sys")), RawPath(tree.path("dev")));
    // Nothing was created under the temporary folder, so both roots are missing; the answer is
    // then a default BlockDeviceFacts, not an error.
    EXPECT_EQ(facts.facts(makedev(8, 1), "/dev/sda1"), BlockDeviceFacts{});
}

TEST(LinuxVolumeFacts, DecodesUdevEscapes) {
    struct Case {
        const char* name;
        const char* decoded;
    };
    // A complete escape becomes one byte, even a lone 0xff that is not valid UTF-8. Cut short
    // (\x2) or without hex digits (\xZZ), it stays as written.
    const Case cases[] = {
        {"My\\x20Stick", "My Stick"}, {"a\\x2fb", "a/b"},       {"plain", "plain"},
        {"bad\\x2", "bad\\x2"},       {"bad\\xZZ", "bad\\xZZ"}, {"\\xff", "\xff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinuxVolumeFacts::decodeLinkName(c.name), c.decoded) << c.name;
}

} // namespace
} // namespace brevanto
