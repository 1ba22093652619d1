#include "Scanner/CapacityEstimateReader.h"
#include "ScannerTests/FakeVolumePlatform.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(CapacityEstimateReader, TakesFreeAndAvailableFromTheVolumeAndHasNoEstimatesOfItsOwn) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->entries = {test::mountEntry({"/", "ext4", "/dev/sda1", 1})};
    platform->figures.emplace("/", test::figures(4096, 1000, 300, 250));
    const Date now = Date::fromSecondsSince1970(1'800'000'000);

    CapacityEstimate estimate = CapacityEstimateReader::read(RawPath("/"), now, platform);
    EXPECT_EQ(estimate,
              (CapacityEstimate{RawPath("/"), 300 * 4096, 250 * 4096, std::nullopt, std::nullopt, now}));
}

TEST(CapacityEstimateReader, AVolumeThatCannotBeMeasuredHasNoFigures) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->figures.emplace("/gone", std::unexpected(ENOENT));
    platform->figures.emplace("/odd", test::figures(4096, 0, 0, 0)); // a size of 0 makes no sense
    const Date now = Date::fromSecondsSince1970(5);
    for (const char* path : {"/gone", "/odd"})
        EXPECT_EQ(CapacityEstimateReader::read(RawPath(path), now, platform),
                  (CapacityEstimate{RawPath(path), {}, {}, {}, {}, now}))
            << path;
}

// The running system, against df.
TEST(CapacityEstimateReaderOnThisSystem, AvailableOfTheRootIsWhatDfCallsAvail) {
    auto dfAvailable = []() -> std::optional<int64_t> {
        std::optional<std::string> out = test::runTool({"df", "-B1", "--output=avail", "/"});
        if (!out)
            return std::nullopt;
        std::vector<std::string> rows = test::lines(*out);
        if (rows.size() != 2)
            return std::nullopt;
        return std::stoll(rows[1]);
    };
    // Other programs write to this file system meanwhile: the reading lies between what
    // df says just before and just after it, give or take what they wrote in between
    // (far less than the blocks reserved for the administrator, which f_bfree counts).
    constexpr int64_t drift = int64_t{512} << 20;
    std::optional<int64_t> before = dfAvailable();
    if (!before)
        GTEST_SKIP() << "df is not available";
    CapacityEstimate estimate = CapacityEstimateReader::read(RawPath("/"), Date::now());
    std::optional<int64_t> after = dfAvailable();
    ASSERT_TRUE(estimate.availableBytes && estimate.freeBytes);
    ASSERT_TRUE(after);
    EXPECT_GE(*estimate.freeBytes, *estimate.availableBytes); // f_bfree counts the reserve too
    EXPECT_EQ(estimate.availableForImportantUsage, std::nullopt);
    EXPECT_EQ(estimate.availableForOpportunisticUsage, std::nullopt);
    EXPECT_GE(*estimate.availableBytes, std::min(*before, *after) - drift);
    EXPECT_LE(*estimate.availableBytes, std::max(*before, *after) + drift);
}

} // namespace
} // namespace brevanto
