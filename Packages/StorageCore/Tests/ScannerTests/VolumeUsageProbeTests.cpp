/*
 * Checks the reading of one volume's space: block counts become byte figures, a plausibility check
 * accepts or refuses them unchanged, and a measurement joins them with the mount that holds the
 * path. The fixture tests answer from a fake platform whose figures and file statuses are set per
 * path before the read. The tests on the running system compare with df and lstat, and those that
 * need df skip when it can't be run.
 */
#include "Scanner/VolumeUsageProbe.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

using namespace VolumeUsageProbe;
using test::MountSpec;

TEST(VolumeUsageProbe, FiguresAreCheckedForSenseButNeverAdjusted) {
    struct Case {
        SpaceFigures figures;
        std::optional<std::string> failure; // the description, when refused
    };
    // The figures are size, free, available, used. A size of 0 or any negative figure is refused
    // with all four in the text; free or used above the size is refused with a text naming those
    // two. Equality passes, as in the third row, where free is exactly the size.
    const Case cases[] = {
        {{100, 20, 30, 80}, std::nullopt},  // free + used above the size is fine
        {{100, 20, 200, 80}, std::nullopt}, // available is never compared with the size
        {{100, 100, 100, 0}, std::nullopt},
        {{100, 20, 30, 120}, "implausible volume figures: used 120 or free 20 exceeds size 100"},
        {{100, 120, 30, 0}, "implausible volume figures: used 0 or free 120 exceeds size 100"},
        {{0, 0, 0, 0}, "implausible volume figures: size 0, free 0, available 0, used 0"},
        {{-5, 1, 2, 3}, "implausible volume figures: size -5, free 1, available 2, used 3"},
        {{100, -1, 2, 3}, "implausible volume figures: size 100, free -1, available 2, used 3"},
        {{100, 1, -2, 3}, "implausible volume figures: size 100, free 1, available -2, used 3"},
        {{100, 1, 2, -3}, "implausible volume figures: size 100, free 1, available 2, used -3"},
    };
    for (const Case& c : cases) {
        std::expected<SpaceFigures, Failure> result = checked(c.figures);
        if (!c.failure) {
            // The streamed text is evaluated only when the assertion fails, so error() isn't
            // called on a result that holds a value.
            ASSERT_TRUE(result.has_value()) << result.error().description();
            EXPECT_EQ(*result, c.figures);
        } else {
            ASSERT_FALSE(result.has_value()) << *c.failure;
            EXPECT_TRUE(std::holds_alternative<Failure::Implausible>(result.error().value));
            EXPECT_EQ(result.error().description(), *c.failure);
        }
    }
}

TEST(VolumeUsageProbe, FailureTexts) {
    struct Case {
        Failure failure;
        const char* text;
    };
    // The first two texts end in the C library's own words for the error number, so they depend on
    // that library and its locale.
    const Case cases[] = {
        {{Failure::Call{ENOENT}}, "statvfs failed: No such file or directory"},
        {{Failure::Call{ETIMEDOUT}}, "statvfs failed: Connection timed out"},
        {{Failure::ShortBuffer{48}}, "getattrlist returned 48 bytes, fewer than requested"},
        {{Failure::AttributeMissing{"ATTR_VOL_SPACEUSED"}}, "the volume did not return ATTR_VOL_SPACEUSED"},
        {{Failure::Implausible{"size 0"}}, "implausible volume figures: size 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.failure.description(), c.text);
    // Two failures of the same kind must differ in hash by their error number, and equal failures
    // built separately must agree, as a key in an unordered container requires.
    EXPECT_NE(std::hash<Failure>{}(cases[0].failure), std::hash<Failure>{}(cases[1].failure));
    EXPECT_EQ(std::hash<Failure>{}(cases[2].failure),
              std::hash<Failure>{}(Failure{Failure::ShortBuffer{48}}));
}

TEST(VolumeUsageProbe, BytesComeFromFragmentsAndSaturate) {
    constexpr uint64_t uMax = std::numeric_limits<uint64_t>::max();
    constexpr int64_t iMax = std::numeric_limits<int64_t>::max();
    // In the order size, free, available, used: 1000, 300 and 200 blocks of 4096 bytes, and used
    // is (1000 - 300) x 4096 = 2867200. Used is taken from free and not from available.
    EXPECT_EQ(spaceFigures(test::figures(4096, 1000, 300, 200)),
              (SpaceFigures{4096000, 1228800, 819200, 2867200}));
    // Each product is capped at the int64_t maximum. Used is 0 here because all blocks are free,
    // while on the next line none is free and used reaches the cap as well.
    EXPECT_EQ(spaceFigures(test::figures(uMax, uMax, uMax, uMax)), (SpaceFigures{iMax, iMax, iMax, 0}));
    EXPECT_EQ(spaceFigures(test::figures(4096, uMax, 0, 0)), (SpaceFigures{iMax, 0, 0, iMax}));
    // More free than total blocks: used is 0, and the check refuses the free figure.
    SpaceFigures odd = spaceFigures(test::figures(1, 10, 20, 5));
    // 10 - 20 in unsigned arithmetic would wrap to a huge number, so used stops at 0. The free
    // figure stays at 20, above the size of 10, and that is what the check refuses.
    EXPECT_EQ(odd, (SpaceFigures{10, 20, 5, 0}));
    EXPECT_FALSE(checked(odd).has_value());
}

struct ProbeFixture : ::testing::Test {
    test::TempTree tree;
    std::shared_ptr<test::FakeVolumePlatform> platform;
    // A fixed time, passed into each read, so that observedAt can be compared exactly.
    Date now = Date::fromSecondsSince1970(1'700'000'000);

    ProbeFixture() {
        test::makeDeviceTree(tree);
        platform =
            std::make_shared<test::FakeVolumePlatform>(RawPath(tree.path("sys")), RawPath(tree.path("dev")));
        // These entries carry no figures, so a test has to set them for the path it reads. The
        // last one has no local flag and stands for a network mount.
        platform->entries = {
            test::mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1)}),
            test::mountEntry({"/mnt/usb", "vfat", "/dev/sdb1", makedev(8, 17)}),
            test::mountEntry({"/mnt/ram", "tmpfs", "tmpfs", makedev(0, 40)}),
            test::mountEntry({"/srv/share", "nfs4", "server:/", makedev(0, 41), 0}),
        };
    }
    ~ProbeFixture() override { platform->release(); }
};

TEST_F(ProbeFixture, APathInsideAVolumeMeasuresTheVolumeWithItsIdentity) {
    // The figures are set for the folder and not for /mnt/usb: the probe asks about the path it
    // was given and finds the mount separately.
    platform->figures.emplace("/mnt/usb/photos/2024", test::figures(512, 1000, 400, 300));
    // The device matches that of the /mnt/usb entry. Without this match the mount would not be
    // taken as the path's own, as the link test below shows.
    platform->statuses["/mnt/usb/photos/2024"] = PathStatus{makedev(8, 17), S_IFDIR | 0755};
    std::expected<VolumeUsageMeasurement, Failure> m = read(RawPath("/mnt/usb/photos/2024"), now, platform);
    ASSERT_TRUE(m.has_value()) << m.error().description();
    EXPECT_EQ(m->mountPath, RawPath("/mnt/usb"));
    EXPECT_EQ(m->uuid, "ABCD-1234");
    EXPECT_EQ(m->device, makedev(8, 17));
    EXPECT_EQ(m->fileSystem, "vfat");
    EXPECT_EQ(m->deviceNode, "/dev/sdb1");
    // 1000 blocks of 512 bytes are 512000; 400 free give 204800, 300 available give 153600, and
    // 1000 - 400 = 600 used give 307200.
    EXPECT_EQ(m->sizeBytes, 512'000);
    EXPECT_EQ(m->freeBytes, 204'800);
    EXPECT_EQ(m->availableBytes, 153'600);
    EXPECT_EQ(m->usedBytes, 307'200);
    EXPECT_EQ(m->observedAt, now);
}

TEST_F(ProbeFixture, AVolumeWithoutUUIDOrStatusStillMeasures) {
    platform->figures.emplace("/mnt/ram", test::figures(4096, 10, 10, 10));
    platform->statuses["/mnt/ram"] = PathStatus{makedev(0, 40), S_IFDIR | 0755};
    auto m = read(RawPath("/mnt/ram"), now, platform);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->uuid, std::nullopt);
    EXPECT_EQ(m->fileSystem, "tmpfs");

    // lstat failing leaves the device 0 and does not fail the measurement.
    platform->figures.emplace("/nowhere/x", test::figures(4096, 10, 10, 10));
    auto n = read(RawPath("/nowhere/x"), now, platform);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->device, 0u);
}

TEST_F(ProbeFixture, ALinkToAnotherFileSystemIsNotNamedAfterTheMountItLivesIn) {
    // The path lies under /mnt/usb by its text, but lstat puts it on another device.
    platform->figures.emplace("/mnt/usb/elsewhere", test::figures(4096, 10, 10, 10));
    platform->statuses["/mnt/usb/elsewhere"] = PathStatus{makedev(9, 9), S_IFLNK | 0777};
    auto m = read(RawPath("/mnt/usb/elsewhere"), now, platform);
    ASSERT_TRUE(m.has_value());
    // With no mount that fits, the path itself is reported as the mount path, and type and device
    // node stay absent so that those of the stick aren't claimed.
    EXPECT_EQ(m->mountPath, RawPath("/mnt/usb/elsewhere"));
    EXPECT_EQ(m->fileSystem, std::nullopt);
    EXPECT_EQ(m->deviceNode, std::nullopt);
}

TEST_F(ProbeFixture, FailuresOfTheCallAndOfTheFigures) {
    platform->figures.emplace("/mnt/usb", std::unexpected(EIO));
    auto io = read(RawPath("/mnt/usb"), now, platform);
    ASSERT_FALSE(io.has_value());
    EXPECT_EQ(io.error(), Failure{Failure::Call{EIO}});

    // Replaces the error set above; emplace would keep the existing entry. The call now succeeds,
    // and the size of 0 is refused by the plausibility check, so both sources of failure are
    // covered.
    platform->figures.insert_or_assign("/mnt/usb", test::figures(4096, 0, 0, 0));
    auto empty = read(RawPath("/mnt/usb"), now, platform);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().description(), "implausible volume figures: size 0, free 0, available 0, used 0");
}

TEST_F(ProbeFixture, ANetworkMountThatDoesNotAnswerTimesOut) {
    platform->hanging.insert("/srv/share");
    // An answer exists but is held back, so the only way to ETIMEDOUT is the limit of 10 ms.
    platform->figures.emplace("/srv/share", test::figures(4096, 10, 10, 10));
    auto m = read(RawPath("/srv/share"), now, platform, std::chrono::milliseconds(10));
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), Failure{Failure::Call{ETIMEDOUT}});
}

TEST_F(ProbeFixture, ANetworkMountThatAnswersIsMeasured) {
    platform->figures.emplace("/srv/share", test::figures(4096, 10, 5, 4));
    auto m = read(RawPath("/srv/share"), now, platform);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->sizeBytes, 40960);
    EXPECT_EQ(m->deviceNode, "server:/");
}

// The running system, against df.
struct DfFigures {
    int64_t size = 0, used = 0, available = 0;
    std::string target;
    bool operator==(const DfFigures&) const = default;
};

std::optional<DfFigures> df(const std::string& path) {
    std::optional<std::string> out =
        test::runTool({"df", "--block-size=1", "--output=size,used,avail,target", path});
    if (!out)
        return std::nullopt;
    std::vector<std::string> rows = test::lines(*out);
    if (rows.size() < 2)
        return std::nullopt;
    DfFigures figures;
    char* end = nullptr;
    // The pointer goes into rows, which has to live until the target has been copied.
    const char* row = rows[1].c_str();
    // Each strtoll skips leading blanks and moves end past its number. The target is the last
    // column so that the rest of the line can be taken whole: "100 40 60 /mnt/a b" gives 100, 40,
    // 60 and "/mnt/a b".
    figures.size = std::strtoll(row, &end, 10);
    figures.used = std::strtoll(end, &end, 10);
    figures.available = std::strtoll(end, &end, 10);
    while (*end == ' ')
        ++end;
    figures.target = end;
    return figures;
}

// Whether `value` lies within one block of the span of two df readings.
bool withinReadings(int64_t value, int64_t first, int64_t second, int64_t block) {
    // The readings may come in either order of size. With 1000 and 900 and a block of 10, values
    // from 890 to 1010 are accepted.
    return value >= std::min(first, second) - block && value <= std::max(first, second) + block;
}

TEST(VolumeUsageProbeOnThisSystem, TheRootMatchesDfWithinOneBlock) {
    // Other processes write to "/" meanwhile, so the probe's reading is compared with
    // the df readings taken just before and just after it: it must lie within one
    // block of their span. A burst of writes can move the figures past both readings,
    // so a few tries are allowed before the figures count as different.
    struct statvfs figures {};
    ASSERT_EQ(::statvfs("/", &figures), 0);
    // f_frsize is the unit in which statvfs counts blocks, so it is the right size for a tolerance
    // of one block.
    int64_t block = static_cast<int64_t>(figures.f_frsize);
    int64_t usedMiss = 0, availableMiss = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::optional<DfFigures> before = df("/");
        if (!before)
            GTEST_SKIP() << "df is not available";
        auto m = read(RawPath("/"), Date::now());
        std::optional<DfFigures> after = df("/");
        ASSERT_TRUE(m.has_value()) << m.error().description();
        ASSERT_TRUE(after.has_value());
        // The size isn't expected to change while files are written, so it must match in every
        // try; only used and available get the tolerance and the repeats.
        EXPECT_EQ(m->sizeBytes, before->size);
        EXPECT_EQ(m->mountPath, RawPath("/"));
        // Both figures have to fit in the same try, since they come from one reading.
        if (withinReadings(m->usedBytes, before->used, after->used, block) &&
            withinReadings(m->availableBytes, before->available, after->available, block))
            return;
        usedMiss = m->usedBytes - before->used;
        availableMiss = m->availableBytes - before->available;
    }
    ADD_FAILURE() << "the probe's figures never fell between two df readings; last differences: used "
                  << usedMiss << ", available " << availableMiss;
}

TEST(VolumeUsageProbeOnThisSystem, AFolderIsMeasuredAsTheVolumeThatHoldsIt) {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("inside");
    std::optional<DfFigures> expected = df(folder);
    if (!expected)
        GTEST_SKIP() << "df is not available";
    auto m = read(RawPath(folder), Date::now());
    ASSERT_TRUE(m.has_value()) << m.error().description();
    // df names the mount that holds the temporary folder, so the test works wherever that folder
    // lies.
    EXPECT_EQ(m->mountPath, RawPath(expected->target));
    EXPECT_EQ(m->sizeBytes, expected->size);
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    // The device is that of the folder itself, taken from lstat.
    EXPECT_EQ(m->device, static_cast<uint64_t>(status.st_dev));
}

TEST(VolumeUsageProbeOnThisSystem, AMissingPathFailsTheCall) {
    test::TempTree tree;
    auto m = read(RawPath(tree.path("missing")), Date::now());
    ASSERT_FALSE(m.has_value());
    // The error number of the failed call must come through unchanged, so that a caller can tell a
    // missing path from a timeout.
    EXPECT_EQ(m.error(), Failure{Failure::Call{ENOENT}});
}

} // namespace
} // namespace brevanto
