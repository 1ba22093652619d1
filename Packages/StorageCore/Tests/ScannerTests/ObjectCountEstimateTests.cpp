/*
 * Checks the object count estimated for a set of scan roots: the used inodes, total less free, of
 * the file systems the roots lie on, with a file system shared by several roots counted once. The
 * fixture fills a fake platform with mounts, stat results and inode figures; its tests change some
 * of them and then call ObjectCountEstimate::forRoots. The flag in the result marks a sum that may
 * be too high because a root is a folder inside its file system. The last test asks the real
 * system instead and compares with df.
 */
#include "Scanner/MountTable.h"
#include "Scanner/ObjectCountEstimate.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

using Purpose = ScanRoot::Purpose;
using test::MountSpec;

ScanRoot root(const char* path) {
    return ScanRoot{RawPath(path), Purpose::selected, {}};
}

struct EstimateFixture : ::testing::Test {
    std::shared_ptr<test::FakeVolumePlatform> platform = std::make_shared<test::FakeVolumePlatform>();

    EstimateFixture() {
        // /srv/www is a mount point of its own but shows the subfolder /var/www of the file system
        // at /, as their common device 8:1 tells.
        platform->entries = {
            test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1)}),
            test::mountEntry({"/home", "xfs", "/dev/sda2", makedev(8, 2)}),
            test::mountEntry({"/srv/www", "ext4", "/dev/sda1", makedev(8, 1), MountFlags::local, std::nullopt,
                              "/var/www"}),
            test::mountEntry({"/srv/share", "nfs4", "server:/", makedev(0, 90), 0}),
        };
        // The last two figures are total and free inodes: 1000 - 400 = 600 used on device 8:1, 500
        // - 450 = 50 on 8:2. Paths on one device get the same figures because these describe the
        // file system, not the folder.
        stat("/", makedev(8, 1), test::figures(4096, 0, 0, 0, 1000, 400));
        stat("/usr", makedev(8, 1), test::figures(4096, 0, 0, 0, 1000, 400));
        stat("/var", makedev(8, 1), test::figures(4096, 0, 0, 0, 1000, 400));
        stat("/home", makedev(8, 2), test::figures(4096, 0, 0, 0, 500, 450));
        stat("/srv/www", makedev(8, 1), test::figures(4096, 0, 0, 0, 1000, 400));
    }
    ~EstimateFixture() override { platform->release(); }

    void stat(const char* path, uint64_t device, std::expected<FileSystemFigures, int> figures) {
        platform->statuses[path] = PathStatus{device, S_IFDIR | 0755};
        // Replaces figures already there, so a test can override what the constructor set for a
        // path.
        platform->figures.insert_or_assign(path, figures);
    }
};

TEST_F(EstimateFixture, MountPointRootsGiveAnExactSum) {
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/"), root("/home")}, platform),
              (ObjectCountEstimate{600 + 50, false}));
}

TEST_F(EstimateFixture, TwoFoldersOnOneFileSystemCountItOnceAsAnUpperBound) {
    // Counted per root, the sum would be 1200. It is a bound because the 600 also cover what lies
    // outside the two folders.
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/usr"), root("/var")}, platform),
              (ObjectCountEstimate{600, true}));
    // A mount point beside a folder of the same file system: still once, still a bound.
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/"), root("/var")}, platform),
              (ObjectCountEstimate{600, true}));
}

TEST_F(EstimateFixture, ABindMountOfASubfolderIsNotTheWholeFileSystem) {
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/srv/www")}, platform), (ObjectCountEstimate{600, true}));
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/"), root("/srv/www")}, platform),
              (ObjectCountEstimate{600, true}));
}

TEST_F(EstimateFixture, RootsWithoutUsableFiguresAreSkipped) {
    stat("/usr", makedev(8, 1), test::figures(4096, 0, 0, 0, 0, 0));   // no inode figures
    stat("/var", makedev(8, 1), test::figures(4096, 0, 0, 0, 10, 20)); // more free than total
    stat("/home", makedev(8, 2), std::unexpected(EACCES));             // the call failed
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/usr"), root("/var"), root("/home")}, platform),
              std::nullopt);
    // The unusable figures of /usr neither hide those of / on the same device nor turn the result
    // into a bound.
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/usr"), root("/")}, platform),
              (ObjectCountEstimate{600, false}));
    EXPECT_EQ(ObjectCountEstimate::forRoots({}, platform), std::nullopt);
}

TEST_F(EstimateFixture, AHangingNetworkRootIsSkippedNotWaitedFor) {
    platform->hanging.insert("/srv/share");
    platform->statuses["/srv/share"] = PathStatus{makedev(0, 90), S_IFDIR | 0755};
    // Had the share been counted, its 10 used inodes would make the sum 610.
    platform->figures.emplace("/srv/share", test::figures(4096, 0, 0, 0, 10, 0));
    // The hanging root is left to the shared bounded query; the helper is released at
    // the end of the test.
    auto estimate = ObjectCountEstimate::forRoots({root("/"), root("/srv/share")}, platform,
                                                  std::chrono::milliseconds(10));
    EXPECT_EQ(estimate, (ObjectCountEstimate{600, false}));
}

TEST_F(EstimateFixture, HugeInodeCountsSaturateAcrossFileSystems) {
    // Both used counts, 2^64 - 1 and 2^64 - 2, exceed the signed maximum, and their sum would wrap
    // even in uint64_t.
    constexpr uint64_t uMax = std::numeric_limits<uint64_t>::max();
    stat("/", makedev(8, 1), test::figures(4096, 0, 0, 0, uMax, 0));
    stat("/home", makedev(8, 2), test::figures(4096, 0, 0, 0, uMax, 1));
    EXPECT_EQ(ObjectCountEstimate::forRoots({root("/"), root("/home")}, platform),
              (ObjectCountEstimate{std::numeric_limits<int64_t>::max(), false}));
}

TEST(ObjectCountEstimateOnThisSystem, TwoFoldersOnOneFileSystemMatchDfInodes) {
    test::TempTree tree;
    std::string a = tree.makeDirectory("a");
    std::string b = tree.makeDirectory("b");
    MountTable table = MountTable::current(FirmlinkMap::empty());
    const MountEntry* mount = table.mount(RawPath(a));
    ASSERT_NE(mount, nullptr);

    // Other tests create and remove files meanwhile: take df before and after and
    // accept the estimate between the two, allowing some slack on either side.
    auto dfUsed = [&]() -> std::optional<int64_t> {
        std::optional<std::string> out = test::runTool({"df", "--output=iused", a});
        if (!out)
            return std::nullopt;
        std::vector<std::string> rows = test::lines(*out);
        if (rows.size() < 2)
            return std::nullopt;
        // Row 0 is df's header. Text without a number, such as "-", becomes 0, which the test
        // below takes for missing inode figures.
        return std::strtoll(rows[1].c_str(), nullptr, 10);
    };
    std::optional<int64_t> before = dfUsed();
    if (!before)
        GTEST_SKIP() << "df is not available";
    std::optional<ObjectCountEstimate> estimate = ObjectCountEstimate::forRoots(
        {ScanRoot{RawPath(a), Purpose::selected, {}}, ScanRoot{RawPath(b), Purpose::selected, {}}});
    std::optional<int64_t> after = dfUsed();
    if (*before == 0) {
        // A file system without inode figures (btrfs) gives no estimate.
        EXPECT_EQ(estimate, std::nullopt);
        return;
    }
    ASSERT_TRUE(estimate.has_value());
    EXPECT_TRUE(estimate->isUpperBound);
    // If the second df fails, the first stands for both. With 5000 before and 5200 after, 4000 to
    // 6200 is accepted.
    int64_t low = std::min(*before, after.value_or(*before)) - 1000;
    int64_t high = std::max(*before, after.value_or(*before)) + 1000;
    EXPECT_GE(estimate->objects, low);
    EXPECT_LE(estimate->objects, high);
}

} // namespace
} // namespace brevanto
