/*
 * Checks how measureItems divides paths between two callbacks, a lookup of stored figures and a
 * measurement of the leftover paths on disk. The first test stores nothing and compares real
 * folders with du; the second uses made-up figures, so each expected number shows which callback
 * supplied it.
 */
#include "SystemData/SystemDataMeasurement.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ToolOutput.h"

#include <gtest/gtest.h>
#include <string>

namespace brevanto::test {
namespace {

using SystemDataMeasurement::measureItems;

TEST(SystemDataMeasurement, OnlyTheFirst120UnstoredPathsAreMeasuredFromDisk) {
    TempTree tree;
    std::vector<RawPath> paths;
    // One folder above the limit, so the last path must be missing from the result. Sizes grow
    // with the index: folder 0 holds files of 1 and 5000 bytes, folder 119 files of 83,301 and
    // 5119.
    for (int i = 0; i < 121; ++i) {
        std::string folder = "tools/tool-" + std::to_string(i);
        tree.writeFile(folder + "/data", std::string(static_cast<std::size_t>(1 + i * 700), 'x'));
        tree.writeFile(folder + "/nested/more", std::string(static_cast<std::size_t>(5000 + i), 'y'));
        paths.push_back(RawPath(tree.path(folder)));
    }
    auto noneStored = [](const RawPath&) { return std::optional<LocationMeasurement>(); };
    std::map<RawPath, ItemMeasurement> measured =
        measureItems(paths, noneStored,
                     [](const std::vector<RawPath>& missing) { return measureWithScanner(missing, 3); });
    ASSERT_EQ(measured.size(), 120u);
    EXPECT_FALSE(measured.contains(paths.back()));
    // The figures are those the disk-usage tool gives, in bytes.
    for (std::size_t i = 0; i < 120; ++i) {
        // -s gives one total for the whole folder and -B1 counts allocated space in single bytes,
        // so the number before the tab compares directly with allocatedBytes.
        std::optional<QString> du = toolOutput(
            QStringLiteral("du"), {QStringLiteral("-sB1"), QString::fromStdString(paths[i].bytes())});
        ASSERT_TRUE(du);
        ASSERT_TRUE(measured.contains(paths[i]));
        EXPECT_EQ(measured[paths[i]].allocatedBytes, du->section(QLatin1Char('\t'), 0, 0).toLongLong())
            << paths[i].bytes();
        EXPECT_TRUE(measured[paths[i]].isComplete);
    }
}

struct StoredCase {
    const char* name;
    // nullopt means nothing is stored; an entry marked unreadable is a different answer, though
    // both send the path to disk.
    std::optional<LocationMeasurement> stored;
    bool fromDisk;
    bool complete;
    std::int64_t unreadableFolders;
};

TEST(SystemDataMeasurement, StoredFiguresComeFirstUnlessUnreadable) {
    const RawPath path("/home/tester/.cache/tool");
    // These figures differ from those of the stored cases, so 999 bytes and 9 files can only come
    // from the disk callback.
    const ItemMeasurement disk{.allocatedBytes = 999, .logicalBytes = 900, .files = 9, .isComplete = true};
    const std::vector<StoredCase> cases = {
        {"stored", LocationMeasurement{.allocatedBytes = 8192, .logicalBytes = 8000, .fileCount = 2}, false,
         true, 0},
        {"stored in part",
         LocationMeasurement{
             .allocatedBytes = 8192, .logicalBytes = 8000, .fileCount = 2, .isIncomplete = true},
         false, false, 1},
        {"stored unreadable", LocationMeasurement{.allocatedBytes = 0, .isUnreadable = true}, true, true, 0},
        {"not stored", std::nullopt, true, true, 0},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RawPath> askedOfDisk;
        auto measured = measureItems(
            {path}, [&](const RawPath&) { return c.stored; },
            [&](const std::vector<RawPath>& missing) {
                askedOfDisk = missing;
                std::map<RawPath, ItemMeasurement> answer;
                for (const RawPath& p : missing)
                    answer[p] = disk;
                return answer;
            });
        ASSERT_TRUE(measured.contains(path));
        EXPECT_EQ(!askedOfDisk.empty(), c.fromDisk);
        EXPECT_EQ(measured[path].allocatedBytes, c.fromDisk ? 999 : 8192);
        EXPECT_EQ(measured[path].isComplete, c.complete);
        // An incomplete stored entry is still used, but counts as one unreadable folder: 8192
        // bytes, isComplete false, unreadableFolders 1.
        EXPECT_EQ(measured[path].unreadableFolders, c.unreadableFolders);
        EXPECT_EQ(measured[path].files, c.fromDisk ? 9 : 2);
    }
}

} // namespace
} // namespace brevanto::test
