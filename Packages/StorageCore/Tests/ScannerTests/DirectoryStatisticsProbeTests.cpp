/*
 * Probes real folders, links and bad paths in a temporary tree, and checks the value rules of
 * `DirectoryStatistics`. The sizes must describe the folder object itself, a failure must land in
 * `errorCode` with the sizes left empty, and the limitation text must be set in both cases. One
 * test sets the generation count by hand, because the probe leaves it empty here.
 */
#include "Scanner/DirectoryStatistics.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {

TEST(DirectoryStatisticsProbe, ReadsTheFolderObjectOnly) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("folder");
    tree.writeFile("folder/big", std::string(100000, 'x'));
    struct stat st {};
    // Taken after the file is written, since a new entry can change the folder's own size and
    // blocks.
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);

    DirectoryStatistics stats = DirectoryStatisticsProbe::inspect(RawPath(dir));
    EXPECT_EQ(stats.path, RawPath(dir));
    // `st_blocks` counts units of 512 bytes whatever the file system's block size, so 8 blocks
    // give 4096.
    EXPECT_EQ(stats.directoryAllocatedBytes, st.st_blocks * 512);
    EXPECT_EQ(stats.directoryLength, st.st_size);
    EXPECT_LT(*stats.directoryAllocatedBytes, 100000) << "the contents are not counted";
    EXPECT_FALSE(stats.recursiveGenerationCount.has_value());
    EXPECT_FALSE(stats.isStatisticsMaintained().has_value());
    EXPECT_FALSE(stats.errorCode.has_value());
    EXPECT_EQ(stats.limitation, DirectoryStatisticsProbe::limitation);
}

TEST(DirectoryStatisticsProbe, FailuresAreRecordedNotRaised) {
    test::TempTree tree;
    // The explicit length 6 keeps the NUL and the `x`; without it the string would end at `/tmp`,
    // a valid folder.
    struct Case {
        RawPath path;
        int error;
    } cases[] = {{RawPath(tree.path("missing")), ENOENT}, {RawPath(std::string("/tmp\0x", 6)), EINVAL}};
    for (const Case& c : cases) {
        DirectoryStatistics stats = DirectoryStatisticsProbe::inspect(c.path);
        EXPECT_EQ(stats.errorCode, c.error);
        EXPECT_FALSE(stats.directoryAllocatedBytes.has_value());
        EXPECT_FALSE(stats.directoryLength.has_value());
        EXPECT_EQ(stats.limitation, DirectoryStatisticsProbe::limitation);
    }
}

TEST(DirectoryStatisticsProbe, ALinkIsAskedAboutItself) {
    test::TempTree tree;
    tree.makeDirectory("target");
    std::string link = tree.makeSymlink("link", "target");
    DirectoryStatistics stats = DirectoryStatisticsProbe::inspect(RawPath(link));
    // `target` has six characters; following the link would give the folder's size instead.
    EXPECT_EQ(stats.directoryLength, 6) << "the length of the link's target text";
}

TEST(DirectoryStatisticsProbe, GenerationCountDecidesWhetherStatisticsAreKept) {
    DirectoryStatistics stats;
    EXPECT_FALSE(stats.isStatisticsMaintained().has_value());
    // Zero is a known answer, so it gives false, while an absent count gives no answer.
    stats.recursiveGenerationCount = 0;
    EXPECT_EQ(stats.isStatisticsMaintained(), false);
    stats.recursiveGenerationCount = 7;
    EXPECT_EQ(stats.isStatisticsMaintained(), true);
}

TEST(DirectoryStatisticsProbe, EqualProbesHashAlike) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("folder");
    DirectoryStatistics a = DirectoryStatisticsProbe::inspect(RawPath(dir));
    DirectoryStatistics b = DirectoryStatisticsProbe::inspect(RawPath(dir));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<DirectoryStatistics>{}(a), std::hash<DirectoryStatistics>{}(b));
}

TEST(DirectoryStatisticsProbe, LimitationNamesThisPlatformAndKeepsTheDarwinText) {
    EXPECT_TRUE(DirectoryStatisticsProbe::limitationTexts.darwin.starts_with("macOS offers no supported"));
    EXPECT_EQ(DirectoryStatisticsProbe::limitation,
              "Linux offers no supported interface for a folder's total size without listing it. Directory "
              "attributes describe the folder object only, so its contents stay unknown.");
}

} // namespace brevanto
