// A real FUSE file system that stops answering (the tests' own), mounted in a mount
// namespace of the test's own: the figures of a mount are asked of it without any thread
// of this process being left in the kernel, a mount that did not answer is not asked
// again until its question has been answered, a child the kernel keeps is left to end on
// its own, and lsof is told to leave such a mount alone.

#include "Scanner/BoundedStatistics.h"
#include "Scanner/ChildProcess.h"
#include "Scanner/UnlinkedFileInspector.h"
#include "Scanner/VolumePlatform.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/statvfs.h>
#include <thread>

namespace brevanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// A FUSE file system that stalled from the start, mounted on a folder of a temporary
/// tree, in a mount namespace of the test's own.
class StalledShare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::inOwnMountNamespace()) {
            caller = true;
            return;
        }
        mount.emplace(BREVANTO_STALLING_FUSE, at, "fuse.sshfs");
        if (!mount->mounted())
            GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount->failure();
    }

    /// The run that only ran the test again in its own namespace.
    bool caller = false;
    test::TempTree tree;
    const std::string at = tree.makeDirectory("share");
    std::optional<test::StallingMount> mount;
};

TEST_F(StalledShare, ItsFiguresAreAskedWithoutAThreadInTheKernelAndOnceUntilItAnswers) {
    if (caller)
        return;
    std::shared_ptr<const VolumePlatform> platform = VolumePlatform::system();

    const auto started = Clock::now();
    EXPECT_FALSE(platform->statisticsWithin(RawPath(at), 300ms));
    EXPECT_LT(Clock::now() - started, 10s);
    // Its question waits in the kernel, in a child: none of this process's threads does.
    EXPECT_TRUE(mount->waitForHeld(1, 10s));
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);

    // Asked again while that question waits: absent at once, and nothing more is asked.
    EXPECT_FALSE(platform->statisticsWithin(RawPath(at), 300ms));
    EXPECT_FALSE(boundedStatistics(platform, {RawPath(at)}, 300ms)[0]);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(mount->held(), 1);

    // Once it answers, the child left behind ends, and the mount is asked again: its
    // figures are those statvfs gives here, now that it answers.
    mount->answer();
    BoundedFigures answered;
    EXPECT_TRUE(test::eventually(
        [&] { return (answered = platform->statisticsWithin(RawPath(at), 2s)).has_value(); }, 20s));
    ASSERT_TRUE(answered && answered->has_value());
    struct statvfs direct {};
    ASSERT_EQ(::statvfs(at.c_str(), &direct), 0);
    EXPECT_EQ((*answered)->fragmentSize, direct.f_frsize);
    EXPECT_EQ((*answered)->totalBlocks, direct.f_blocks);
    EXPECT_EQ((*answered)->freeBlocks, direct.f_bfree);
    EXPECT_EQ((*answered)->availableBlocks, direct.f_bavail);
    EXPECT_EQ((*answered)->totalInodes, direct.f_files);
    EXPECT_EQ((*answered)->freeInodes, direct.f_ffree);
}

TEST(StalledMounts, OnlyTheMountsThatDoNotAnswerAreSilent) {
    if (!test::inOwnMountNamespace())
        return;
    test::TempTree tree;
    const std::string stalled = tree.makeDirectory("home/.ollama");
    const std::string answering = tree.makeDirectory("home/.cache/x");
    test::StallingMount dead(BREVANTO_STALLING_FUSE, stalled, "fuse.sshfs");
    if (!dead.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << dead.failure();
    test::StallingMount alive(BREVANTO_STALLING_FUSE, answering, "fuse.stallfs", false);
    ASSERT_TRUE(alive.mounted()) << alive.failure();

    const MountTable table = MountTable::current(FirmlinkMap::empty());
    std::set<RawPath> silent =
        silentMounts(table,
                     {RawPath(stalled), RawPath(stalled + "/models"), RawPath(answering + "/deeper"),
                      RawPath(tree.path("home/Documents"))},
                     VolumePlatform::system(), 300ms);
    EXPECT_EQ(silent, std::set<RawPath>{RawPath(stalled)});
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);
}

TEST_F(StalledShare, AChildTheKernelKeepsIsLeftBehindAndReapedOnceItEnds) {
    if (caller)
        return;

    // stat asks the file system for fresh attributes: it waits in the kernel, where even
    // SIGKILL does not reach it until the file system answers.
    const std::string key = "test:" + at;
    const auto started = Clock::now();
    auto run = ChildProcess::runWith("/usr/bin/stat", {at}, 300ms, 4096,
                                     ChildProcess::Options{.terminationGrace = 100ms, .holdKey = key});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->timedOut);
    EXPECT_EQ(run->status, -1);
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_TRUE(ChildProcess::isHeld(key));
    EXPECT_FALSE(ChildProcess::isHeld(key + "/other"));

    mount->answer();
    EXPECT_TRUE(test::eventually([&] { return !ChildProcess::isHeld(key); }, 20s));
}

TEST_F(StalledShare, LsofLeavesItAloneAndStillListsDeletedFiles) {
    if (caller)
        return;
    if (::access("/usr/bin/lsof", X_OK) != 0)
        GTEST_SKIP() << "lsof is not installed";
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));

    // Asked with the mount left out, lsof neither waits on it nor leaves a child there.
    UnlinkedFileReport report = UnlinkedFileInspector().inspect();
    EXPECT_TRUE(report.finished) << report.problem.value_or("");
    EXPECT_EQ(mount->held(), 0);
    int held = 0;
    for (const UnlinkedFile& file : report.files)
        held += file.pid == holder.pid() ? 1 : 0;
    EXPECT_EQ(held, 2) << "the helper's deleted file, on its two descriptors";
}

} // namespace
} // namespace brevanto
