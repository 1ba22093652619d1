/*
 * Checks the swap list reader from the inside out: the text parser alone, then the whole reading
 * over a fixture device tree, then the running system against swapon. parse gives the list's areas
 * or nothing at all, and read turns such a list into one SwapUsage with byte totals, an encryption
 * flag and the time passed in. The fixture tests write their list to a temporary file and give
 * read its path, so the machine's own swap plays no part in them. The last test does depend on the
 * machine, and skips when swapon cannot be run or its figures never hold still.
 */
#include "Scanner/SwapUsageReader.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

using SwapUsageReader::SwapArea;

// parse refuses text without this line, so a case meant to fail for another reason has to start
// with it too.
constexpr const char* header = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";

TEST(SwapUsageReader, ParsesTheKernelsListAndRefusesWhatItDoesNotUnderstand) {
    struct Case {
        const char* what;
        std::string text;
        // An empty vector is a valid list without swap, nullopt a refused one; the two do not
        // compare equal.
        std::optional<std::vector<SwapArea>> expected;
    };
    // Sizes stand in the list in KiB and are expected in bytes: 8388604 becomes 8388604 * 1024 =
    // 8589930496, which needs the LL to fit. The path case writes the octal escapes \040 and \134,
    // which must come back as a space and a backslash. The last case shows that one bad line
    // discards the good one before it.
    const Case cases[] = {
        {"no swap", header, std::vector<SwapArea>{}},
        {"a partition and a file",
         std::string(header) + "/dev/dm-1                               partition\t8388604\t\t1024\t\t-2\n"
                               "/swapfile                               file\t\t2097148\t\t0\t\t-3\n",
         std::vector<SwapArea>{{RawPath("/dev/dm-1"), true, 8388604LL * 1024, 1024LL * 1024},
                               {RawPath("/swapfile"), false, 2097148LL * 1024, 0}}},
        {"a file whose path holds a space and a backslash",
         std::string(header) + "/mnt/my\\040disk/a\\134b file 4 1 10\n",
         std::vector<SwapArea>{{RawPath("/mnt/my disk/a\\b"), false, 4096, 1024}}},
        {"no final line feed", std::string(header) + "/dev/zram0 partition 16 0 100",
         std::vector<SwapArea>{{RawPath("/dev/zram0"), true, 16384, 0}}},
        {"empty text", "", std::nullopt},
        {"no header line", "/dev/sda2 partition 16 0 -2\n", std::nullopt},
        {"a line with a field missing", std::string(header) + "/dev/sda2 partition 16 0\n", std::nullopt},
        {"a line with a field too many", std::string(header) + "/dev/sda2 partition 16 0 -2 x\n",
         std::nullopt},
        {"a size that is not a number", std::string(header) + "/dev/sda2 partition 16k 0 -2\n", std::nullopt},
        {"a negative use", std::string(header) + "/dev/sda2 partition 16 -1 -2\n", std::nullopt},
        {"a priority that is not a number", std::string(header) + "/dev/sda2 partition 16 0 high\n",
         std::nullopt},
        {"one good line and one bad",
         std::string(header) + "/dev/sda2 partition 16 0 -2\n/dev/sda3 partition\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwapUsageReader::parse(c.text), c.expected) << c.what;
}

TEST(SwapUsageReader, SizeInKibibytesBeyondTheLimitSaturates) {
    // The size is 2^64 - 1, so times 1024 it is far beyond int64_t. The line is still accepted and
    // the size stops at the maximum, neither wrapping round nor turning negative.
    auto areas =
        SwapUsageReader::parse(std::string(header) + "/dev/sda2 partition 18446744073709551615 0 -2\n");
    ASSERT_TRUE(areas);
    EXPECT_EQ(areas->front().sizeBytes, std::numeric_limits<int64_t>::max());
}

// A fixture sysfs and /dev stand in for the kernel's (see makeDeviceTree: dm-0 is
// dm-crypt over sda2, dm-1 LVM over dm-0, sda1 a plain partition).
TEST(SwapUsageReader, SumsTheAreasAndIsEncryptedOnlyWhenEveryAreaIsOnDmCrypt) {
    test::TempTree tree;
    test::makeDeviceTree(tree);
    auto platform =
        std::make_shared<test::FakeVolumePlatform>(RawPath(tree.path("sys")), RawPath(tree.path("dev")));
    // A swap file is judged by the mount it lies on. /data/swapfile lies below both / and /data
    // and must be matched to /data: matched to /, which is on dm-crypt, it would count as
    // encrypted.
    platform->entries = {
        test::mountEntry({"/", "ext4", "/dev/mapper/vg-home", makedev(254, 1)}),
        test::mountEntry({"/data", "ext4", "/dev/sda1", makedev(8, 1)}),
        // btrfs numbers its files apart from the device: found by the mount source.
        test::mountEntry({"/srv", "btrfs", "/dev/dm-0", makedev(0, 40)}),
    };
    struct Case {
        const char* what;
        std::string lines;
        int64_t total;
        int64_t used;
        bool encrypted;
    };
    // In the mixed case the areas add up to 100 + 8 = 108 KiB, or 110592 bytes, with 40 + 2 = 42
    // KiB, or 43008 bytes, in use, and the one plain area makes the flag false. An unknown device
    // still counts towards the total but is not taken as encrypted.
    const Case cases[] = {
        {"no swap", "", 0, 0, false},
        {"a partition on dm-crypt", "/dev/dm-0 partition 100 40 -2\n", 102400, 40960, true},
        {"a partition reached through a mapper link", "/dev/mapper/vg-home partition 100 0 -2\n", 102400, 0,
         true},
        {"a plain partition", "/dev/sda1 partition 100 0 -2\n", 102400, 0, false},
        {"a file on an encrypted root", "/swapfile file 8 2 -2\n", 8192, 2048, true},
        {"a file on btrfs over dm-crypt", "/srv/swap/file file 8 2 -2\n", 8192, 2048, true},
        {"a file on a plain partition", "/data/swapfile file 8 2 -2\n", 8192, 2048, false},
        {"one area plain, one encrypted", "/dev/dm-0 partition 100 40 -2\n/data/swapfile file 8 2 -3\n",
         110592, 43008, false},
        {"a device the fixture does not know", "/dev/sdz9 partition 4 0 -2\n", 4096, 0, false},
        // zram compresses pages into memory: no disk space, and no disk to be encrypted.
        {"only zram", "/dev/zram0 partition 100 40 100\n", 0, 0, false},
        {"zram beside a swap file", "/dev/zram0 partition 100 40 100\n/swapfile file 8 2 -2\n", 8192, 2048,
         true},
    };
    // A fixed time lets the whole SwapUsage be compared at once, its time stamp included.
    const Date now = Date::fromSecondsSince1970(1'800'000'000);
    for (const Case& c : cases) {
        std::string list = tree.writeFile("swaps", std::string(header) + c.lines);
        std::optional<SwapUsage> usage = SwapUsageReader::read(now, platform, RawPath(list));
        ASSERT_TRUE(usage) << c.what;
        EXPECT_EQ(*usage, (SwapUsage{c.total, c.used, c.total - c.used, c.encrypted, now})) << c.what;
    }
}

// No reading must stay distinct from a reading of zero, which is what a list without areas gives.
TEST(SwapUsageReader, AnUnreadableOrUnparsableListGivesNoReading) {
    test::TempTree tree;
    const Date now = Date::fromSecondsSince1970(1);
    EXPECT_EQ(SwapUsageReader::read(now, VolumePlatform::system(), RawPath(tree.path("missing"))),
              std::nullopt);
    std::string bad = tree.writeFile("swaps", std::string(header) + "/dev/sda2 partition sixteen 0 -2\n");
    EXPECT_EQ(SwapUsageReader::read(now, VolumePlatform::system(), RawPath(bad)), std::nullopt);
}

// The running system, against swapon, which reads the same list (its zram areas left out).
TEST(SwapUsageReaderOnThisSystem, FiguresAreTheSumsSwaponShows) {
    auto swapon = []() -> std::optional<std::pair<int64_t, int64_t>> {
        std::optional<std::string> out =
            test::runTool({"swapon", "--show=NAME,SIZE,USED", "--bytes", "--raw", "--noheadings"});
        if (!out)
            return std::nullopt;
        std::pair<int64_t, int64_t> sums{0, 0};
        for (const std::string& row : test::lines(*out)) {
            // "NAME SIZE USED"; --raw writes a space inside the name as \x20.
            size_t first = row.find(' '),
                   second = first == std::string::npos ? first : row.find(' ', first + 1);
            // When the first space is missing, second is npos as well, so this one test covers
            // both.
            if (second == std::string::npos)
                return std::nullopt;
            if (row.starts_with("/dev/zram"))
                continue;
            // For "/dev/sda2 100 40" the spaces are at 9 and 13, so the size is the 13 - 9 - 1 = 3
            // characters from 10 on.
            sums.first += std::stoll(row.substr(first + 1, second - first - 1));
            sums.second += std::stoll(row.substr(second + 1));
        }
        return sums;
    };
    // Swap in use moves while the machine works: compare only when swapon says the
    // same just before and just after the reading.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto before = swapon();
        if (!before)
            GTEST_SKIP() << "swapon is not available";
        std::optional<SwapUsage> ours = SwapUsageReader::read(Date::now());
        ASSERT_TRUE(ours) << "/proc/swaps could not be read";
        // A second call that fails gives nullopt, which differs from before as well, so that
        // attempt is repeated too.
        if (swapon() != before)
            continue;
        EXPECT_EQ(ours->totalBytes, before->first);
        EXPECT_EQ(ours->usedBytes, before->second);
        EXPECT_EQ(ours->availableBytes, before->first - before->second);
        // The columns asked of swapon say nothing about encryption, so the flag can be checked
        // only when there is no swap.
        if (before->first == 0) {
            EXPECT_FALSE(ours->isEncrypted) << "no swap is not encrypted swap";
        }
        return;
    }
    GTEST_SKIP() << "swap use kept changing";
}

} // namespace
} // namespace brevanto
