#include "Scanner/BoundedStatistics.h"
#include "ScannerTests/FakeVolumePlatform.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

/// A mount table of a local root, a home on ext4 and, inside the home, an sshfs share, a
/// FUSE daemon's folder and an automount point.
MountTable homeMounts() {
    return MountTable({test::mountEntry({"/", "ext4", "/dev/sda1", 1}),
                       test::mountEntry({"/home", "ext4", "/dev/sda2", 2}),
                       test::mountEntry({"/home/u/.ollama", "fuse.sshfs", "u@host:", 3, 0}),
                       test::mountEntry({"/home/u/.cache/x", "fuse.rclone", "remote:", 4, 0}),
                       test::mountEntry({"/home/u/net", "autofs", "auto.net", 5})},
                      FirmlinkMap::empty());
}

// Only the paths on mounts that may hang are asked, each mount's in one question with its
// mount point first; what they answer is kept path by path, and paths on local file
// systems are left to the caller.
TEST(BoundedLook, EachMountThatMayHangIsAskedOnceForItsPathsWithItsMountPoint) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->statuses["/home/u/.ollama"] = PathStatus{3, S_IFDIR | 0755};
    platform->statuses["/home/u/.ollama/models"] = PathStatus{3, S_IFDIR | 0755};
    platform->statuses["/home/u/.cache/x"] = PathStatus{4, S_IFDIR | 0700};
    const BoundedLook look = lookWithin(homeMounts(),
                                        {RawPath("/home/u/.ollama/models"), RawPath("/home/u/.cache"),
                                         RawPath("/home/u/.ollama/models/blobs"), RawPath("/home/u/.cache/x"),
                                         RawPath("/home/u/.ollama/models")},
                                        platform, std::chrono::hours(1));
    EXPECT_TRUE(look.silent.empty());
    EXPECT_EQ(look.statuses.size(), 4u);
    EXPECT_TRUE(look.statuses.at(RawPath("/home/u/.ollama"))->isDirectory());
    EXPECT_TRUE(look.statuses.at(RawPath("/home/u/.ollama/models"))->isDirectory());
    EXPECT_EQ(look.statuses.at(RawPath("/home/u/.ollama/models/blobs")).error(), ENOENT);
    EXPECT_EQ(look.statuses.at(RawPath("/home/u/.cache/x"))->device, 4u);
    EXPECT_FALSE(look.statuses.contains(RawPath("/home/u/.cache"))) << "on the home's own file system";
    std::vector<std::string> asked = platform->asked();
    std::ranges::sort(asked);
    EXPECT_EQ(asked, (std::vector<std::string>{"status:/home/u/.cache/x", "status:/home/u/.ollama"}))
        << "one question each, and no figures asked";
}

// A mount whose look at its paths hangs is silent once the limit has passed, the others
// answer meanwhile, and while its question waits it is not asked again: silent at once.
TEST(BoundedLook, AMountWhosePathsDoNotAnswerIsSilentAndNotAskedAgainWhileItWaits) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->statusHanging.insert("/home/u/.ollama");
    platform->statuses["/home/u/.cache/x"] = PathStatus{4, S_IFDIR | 0700};
    // Its figures would come: a daemon may keep them at hand while its lookups wait.
    platform->figures.emplace("/home/u/.ollama", test::figures(4096, 100, 50, 40));
    const std::vector<RawPath> paths{RawPath("/home/u/.ollama/models"), RawPath("/home/u/.cache/x")};

    BoundedLook first = lookWithin(homeMounts(), paths, platform, 20ms);
    EXPECT_EQ(first.silent, std::set<RawPath>{RawPath("/home/u/.ollama")});
    EXPECT_FALSE(first.statuses.contains(RawPath("/home/u/.ollama/models")));
    EXPECT_TRUE(first.statuses.at(RawPath("/home/u/.cache/x")));
    EXPECT_EQ(silentMounts(homeMounts(), paths, platform, std::chrono::hours(1)),
              std::set<RawPath>{RawPath("/home/u/.ollama")});
    std::vector<std::string> asked = platform->asked();
    EXPECT_EQ(std::ranges::count(asked, "status:/home/u/.ollama"), 1);
    EXPECT_EQ(std::ranges::count(asked, "/home/u/.ollama"), 0) << "its figures are not what is asked";

    // Once its question is answered it is asked again, and answers.
    platform->release();
    EXPECT_TRUE(silentMounts(homeMounts(), paths, platform, std::chrono::hours(1)).empty());
}

// Below an automount point a look would mount what it stands for: its paths are asked
// in the bounded way too, and its figures never.
TEST(BoundedLook, PathsBelowAnAutomountPointAreAskedAndItsFiguresNever) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    platform->statusHanging.insert("/home/u/net");
    EXPECT_EQ(silentMounts(homeMounts(), {RawPath("/home/u/net/server/share")}, platform, 20ms),
              std::set<RawPath>{RawPath("/home/u/net")});
    EXPECT_EQ(platform->asked(), std::vector<std::string>{"status:/home/u/net"});
    platform->release();
}

TEST(BoundedLook, NoPathOnAMountThatMayHangNoQuestion) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    const BoundedLook look = lookWithin(homeMounts(), {RawPath("/home/u/Documents"), RawPath("/etc")},
                                        platform, std::chrono::hours(1));
    EXPECT_TRUE(look.silent.empty());
    EXPECT_TRUE(look.statuses.empty());
    EXPECT_TRUE(platform->asked().empty());
}

} // namespace
} // namespace brevanto
