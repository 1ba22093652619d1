#include "Scanner/BoundedStatistics.h"
#include "ScannerTests/FakeVolumePlatform.h"

#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

using namespace std::chrono_literals;

TEST(BoundedStatistics, AnswersAndErrorsComeBackInOrder) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->figures.emplace("/net/a", test::figures(4096, 100, 50, 40));
    platform->figures.emplace("/net/b", std::unexpected(EACCES));
    std::vector<BoundedFigures> answers =
        boundedStatistics(platform, {RawPath("/net/a"), RawPath("/net/b")}, std::chrono::hours(1));
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0] && answers[0]->has_value());
    EXPECT_EQ(answers[0]->value(), test::figures(4096, 100, 50, 40));
    ASSERT_TRUE(answers[1]);
    EXPECT_EQ(answers[1]->error(), EACCES);
}

TEST(BoundedStatistics, AHangingMountLeavesItsFiguresAbsentAndIsNotAskedAgainWhileItHangs) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->hanging.insert("/net/dead");
    platform->figures.emplace("/net/dead", test::figures(4096, 100, 50, 40));
    platform->figures.emplace("/net/alive", test::figures(512, 10, 5, 4));

    std::vector<BoundedFigures> first =
        boundedStatistics(platform, {RawPath("/net/dead"), RawPath("/net/alive")}, 20ms);
    EXPECT_FALSE(first[0]);
    ASSERT_TRUE(first[1] && first[1]->has_value());
    EXPECT_EQ(first[1]->value().fragmentSize, 512u);

    // However long the dead mount has had, a second listing does not ask it again; it
    // answers absent at once.
    std::vector<BoundedFigures> second =
        boundedStatistics(platform, {RawPath("/net/dead")}, std::chrono::hours(1));
    EXPECT_FALSE(second[0]);
    std::vector<std::string> asked = platform->asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/net/dead"), 1);

    platform->release();
}

TEST(BoundedStatistics, AMountThatRecoversIsAskedAgain) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->hanging.insert("/net/slow");
    platform->figures.emplace("/net/slow", test::figures(4096, 100, 50, 40));
    EXPECT_FALSE(boundedStatistics(platform, {RawPath("/net/slow")}, 1ms)[0]);
    platform->release();
    // Once the late answer is in, the path is free to be asked; the fake now answers.
    std::vector<BoundedFigures> later =
        boundedStatistics(platform, {RawPath("/net/slow")}, std::chrono::hours(1));
    ASSERT_TRUE(later[0]);
    EXPECT_TRUE(later[0]->has_value());
}

TEST(BoundedStatistics, MountsAreAskedSideBySide) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    for (const char* path : {"/net/one", "/net/two", "/net/three"}) {
        platform->hanging.insert(path);
        platform->figures.emplace(path, test::figures(4096, 100, 50, 40));
    }
    std::vector<BoundedFigures> answers;
    std::jthread listing([&] {
        answers =
            boundedStatistics(platform, {RawPath("/net/one"), RawPath("/net/two"), RawPath("/net/three")},
                              std::chrono::hours(1));
    });
    // All three wait at once: one limit runs for all of them, not one after another.
    platform->waitForHanging(3);
    platform->release();
    listing.join();
    ASSERT_EQ(answers.size(), 3u);
    for (const BoundedFigures& answer : answers)
        EXPECT_TRUE(answer && answer->has_value());
}

TEST(BoundedStatistics, NoPathsNoWait) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    EXPECT_TRUE(boundedStatistics(platform, {}, std::chrono::hours(1)).empty());
}

} // namespace
} // namespace brevanto
