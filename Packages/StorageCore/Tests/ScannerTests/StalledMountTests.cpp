// A real FUSE file system that stops answering (the tests' own), mounted in a mount
// namespace of the test's own: the figures of a mount are asked of it without any thread
// of this process being left in the kernel, a mount that did not answer is not asked
// again until its question has been answered, a child the kernel keeps is left to end on
// its own, and lsof is told to leave such a mount alone; a file held open on it never
// keeps the deleted files of other processes from being listed.

#include "Scanner/BoundedStatistics.h"
#include "Scanner/ChildProcess.h"
#include "Scanner/ProcessDescriptors.h"
#include "Scanner/SystemCommandRunner.h"
#include "Scanner/UnlinkedFileInspector.h"
#include "Scanner/VolumePlatform.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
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
    const BoundedLook look =
        lookWithin(table,
                   {RawPath(stalled), RawPath(stalled + "/models"), RawPath(answering + "/deeper"),
                    RawPath(answering + "/file"), RawPath(tree.path("home/Documents"))},
                   VolumePlatform::system(), 300ms);
    EXPECT_EQ(look.silent, std::set<RawPath>{RawPath(stalled)});
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);
    // What the mount that answers told, as lstat gives it here; a local folder is not asked.
    ASSERT_TRUE(look.statuses.contains(RawPath(answering)));
    struct stat root {};
    ASSERT_EQ(::lstat(answering.c_str(), &root), 0);
    EXPECT_TRUE(look.statuses.at(RawPath(answering))->isDirectory());
    EXPECT_EQ(look.statuses.at(RawPath(answering))->device, static_cast<std::uint64_t>(root.st_dev));
    EXPECT_TRUE(S_ISREG(look.statuses.at(RawPath(answering + "/file"))->mode));
    EXPECT_EQ(look.statuses.at(RawPath(answering + "/deeper")).error(), ENOENT);
    EXPECT_FALSE(look.statuses.contains(RawPath(tree.path("home/Documents"))));
    EXPECT_FALSE(look.statuses.contains(RawPath(stalled + "/models")));
}

// A daemon that keeps answering for its figures (statfs) while every lookup, attribute
// read and listing waits: its figures come, yet a look at its paths does not, so it is
// silent. The look waits in a child, none of this process's threads does, and it is not
// asked again until it has been answered.
TEST(StalledMounts, AMountThatAnswersOnlyForItsFiguresIsSilentToALookAtItsPaths) {
    if (!test::inOwnMountNamespace())
        return;
    test::TempTree tree;
    const std::string at = tree.makeDirectory("home/.ollama");
    test::StallingMount mount(BREVANTO_STALLING_FUSE, at, "fuse.sshfs", true, true);
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();
    std::shared_ptr<const VolumePlatform> platform = VolumePlatform::system();
    BoundedFigures figures = platform->statisticsWithin(RawPath(at), 5s);
    EXPECT_TRUE(figures && figures->has_value()) << "its figures come";

    const MountTable table = MountTable::current(FirmlinkMap::empty());
    const std::vector<RawPath> paths{RawPath(at + "/models"), RawPath(tree.path("home"))};
    const auto started = Clock::now();
    EXPECT_EQ(silentMounts(table, paths, platform, 300ms), std::set<RawPath>{RawPath(at)});
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_TRUE(mount.waitForHeld(1, 10s));
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);

    // Asked again while that question waits: silent at once, and nothing more is asked.
    EXPECT_EQ(silentMounts(table, paths, platform, 300ms), std::set<RawPath>{RawPath(at)});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(mount.held(), 1);

    // Once it answers, it is looked at again and found answering.
    mount.answer();
    BoundedLook look;
    EXPECT_TRUE(test::eventually(
        [&] { return (look = lookWithin(table, paths, platform, 2s)).silent.empty(); }, 20s));
    ASSERT_TRUE(look.statuses.contains(RawPath(at + "/models")));
    EXPECT_EQ(look.statuses.at(RawPath(at + "/models")).error(), ENOENT);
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

/// A child that opens a file and holds it until the test lets it go, from the mount
/// namespace of the process `inNamespaceOf` when given. A file on a FUSE mount is flushed
/// when closed, which asks its file system: the test itself never holds one, or each
/// child it starts would wait on the stalled mount as it drops its copy.
class FileHolder {
public:
    explicit FileHolder(const std::string& path, pid_t inNamespaceOf = 0) {
        const std::string space = "/proc/" + std::to_string(inNamespaceOf) + "/ns/mnt";
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here: the child of a threaded test process.
            ::close(release_[1]);
            bool entered = true;
            if (inNamespaceOf > 0) {
                int fd = ::open(space.c_str(), O_RDONLY | O_CLOEXEC);
                entered = fd >= 0 && ::setns(fd, CLONE_NEWNS) == 0;
            }
            char byte = entered && ::open(path.c_str(), O_RDONLY) >= 0 ? 1 : 0;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
        ::close(ready[0]);
        ::close(release_[0]);
    }
    ~FileHolder() { let(); }
    /// Lets the child close the file and end, and reaps it.
    void let() {
        if (release_[1] >= 0)
            ::close(release_[1]);
        release_[1] = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// A process holding a file open on a mount that then stops answering, and another holding
// a deleted file: the deleted file is listed, with lsof told of the mount and with lsof
// unaware of it (a mount of another namespace, or one made after the table was read). lsof
// then waits in the kernel until its time-out, and /proc has the answer.
TEST(StalledMounts, AFileHeldOnOneNeverHidesTheDeletedFilesOfOthers) {
    if (!test::inOwnMountNamespace())
        return;
    if (::access("/usr/bin/lsof", X_OK) != 0)
        GTEST_SKIP() << "lsof is not installed";
    test::TempTree tree;
    const std::string at = tree.makeDirectory("share");
    test::StallingMount mount(BREVANTO_STALLING_FUSE, at, "fuse.sshfs", false);
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));
    FileHolder onShare(at + "/file");
    ASSERT_TRUE(onShare.holding()) << "the share's file";
    const MountTable seen = MountTable::current(FirmlinkMap::empty());
    std::vector<MountEntry> others;
    for (const MountEntry& entry : seen.entries())
        if (entry.mountPath != RawPath(at))
            others.push_back(entry);
    const MountTable unseen(others, FirmlinkMap::empty());
    mount.stall();

    struct Case {
        const char* label;
        const MountTable& mounts;
    };
    for (const Case& c : {Case{"lsof told of the mount", seen}, Case{"lsof unaware of it", unseen}}) {
        // A short time-out in place of the usual 12 seconds, to keep the test short.
        UnlinkedFileInspector inspector(std::make_shared<SystemCommandRunner>(1s, 2097152),
                                        std::make_shared<LinuxProcessDescriptors>());
        const auto started = Clock::now();
        UnlinkedFileReport report = inspector.inspect(c.mounts);
        EXPECT_LT(Clock::now() - started, 10s) << c.label;
        EXPECT_TRUE(report.finished) << c.label;
        std::vector<std::string> descriptors;
        for (const UnlinkedFile& file : report.files)
            if (file.pid == holder.pid()) {
                EXPECT_EQ(file.command, test::DeletedFileHolder::command) << c.label;
                EXPECT_EQ(file.logicalBytes, 5000) << c.label;
                EXPECT_EQ(file.name, holder.path() + " (deleted)") << c.label;
                descriptors.push_back(file.descriptor);
            }
        EXPECT_EQ(descriptors, (std::vector<std::string>{"5", "9"})) << c.label;
        EXPECT_EQ(test::threadsWaitingOnFuse(), 0) << c.label;
    }
    // Answered again before the file is closed, which asks the file system too.
    mount.answer();
    onShare.let();
}

/// The lsof processes below this one (through the keepers that run them), as /proc lists
/// them: other tests of the machine may run lsof of their own.
int lsofBelowThisProcess() {
    auto parentAndName = [](long pid) -> std::pair<long, std::string> {
        std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            return {0, {}};
        return {std::atol(stat.c_str() + close + 4), stat.substr(open + 1, close - open - 1)};
    };
    int count = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc"), ::closedir);
    while (dirent* entry = folder ? ::readdir(folder.get()) : nullptr) {
        long pid = std::atol(entry->d_name);
        if (pid <= 0 || parentAndName(pid).second != "lsof")
            continue;
        // This process may be the first of a process namespace of its own.
        for (long up = parentAndName(pid).first; up > 0; up = parentAndName(up).first) {
            if (up == ::getpid()) {
                ++count;
                break;
            }
            if (up == 1)
                break;
        }
    }
    return count;
}

// A stalled mount of another mount namespace, with a file held open on it: lsof cannot be
// told of it and waits on it in the kernel. The /proc walk never asks it, so its rows are
// there at once; the lsof left waiting is the only one: a second inspection does not
// start another beside it, says that only lsof's listing is missing, and lsof runs again
// once the first has ended.
TEST(StalledMounts, OneOfAnotherNamespaceHoldsOneLsofAtMostAndNeverTheProcRows) {
    // In a process namespace of its own too, with its own /proc: lsof, which lists every
    // process of this user, then meets only this test's, never another test's file held
    // on a stalled mount of its own (whose lsof may still ask this one's mount).
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        test::runInOwnNamespaces({{"-m", "--propagation", "private", "-p", "-f", "--mount-proc"},
                                  {"-r", "-m", "--propagation", "private", "-p", "-f", "--mount-proc"}});
        return;
    case test::NamespaceRole::refused:
        GTEST_SKIP() << "no mount namespace of its own";
    case test::NamespaceRole::child:
        break;
    }
    if (::access("/usr/bin/lsof", X_OK) != 0 || ::access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "lsof or unshare is not installed";
    test::TempTree tree;
    const std::string at = tree.makeDirectory("share");
    test::StallingMount mount(BREVANTO_STALLING_FUSE, at, "fuse.sshfs", false, false,
                              test::StallingMount::Namespace::helpers);
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();
    const MountTable mounts = MountTable::current(FirmlinkMap::empty());
    for (const MountEntry& entry : mounts.entries())
        ASSERT_NE(entry.mountPath, RawPath(at)) << "the mount shows in this namespace";
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));
    FileHolder onShare(at + "/file", mount.pid());
    ASSERT_TRUE(onShare.holding()) << "the share's file, from the helper's namespace";
    mount.stall();

    // A short time-out in place of the usual 12 seconds, to keep the test short.
    auto runner = std::make_shared<SystemCommandRunner>(1s, 2097152);
    UnlinkedFileInspector inspector(runner, std::make_shared<LinuxProcessDescriptors>());
    auto heldDescriptors = [&](const UnlinkedFileReport& report) {
        std::vector<std::string> descriptors;
        for (const UnlinkedFile& file : report.files)
            if (file.pid == holder.pid())
                descriptors.push_back(file.descriptor);
        return descriptors;
    };
    const std::vector<std::string> both{"5", "9"};

    std::optional<UnlinkedOpenFileReport> walked = inspector.walk();
    ASSERT_TRUE(walked);
    EXPECT_EQ(heldDescriptors(UnlinkedFileInspector::awaitingLsof(*walked)), both);
    EXPECT_EQ(mount.held(), 0) << "the walk asked nothing of the stalled mount";

    UnlinkedFileReport first = inspector.inspect(mounts);
    EXPECT_TRUE(mount.waitForHeld(1, 10s)) << "lsof waits on the mount";
    EXPECT_TRUE(runner->isStillWaiting(SystemTool::lsof));
    EXPECT_EQ(heldDescriptors(first), both);
    EXPECT_TRUE(first.finished);
    EXPECT_TRUE(first.problem && first.problem->starts_with("lsof did not finish in time"))
        << first.problem.value_or("");

    for (int again = 0; again < 2; ++again) {
        UnlinkedFileReport report = inspector.inspect(mounts);
        EXPECT_EQ(heldDescriptors(report), both);
        EXPECT_TRUE(report.problem && report.problem->starts_with(UnlinkedFileInspector::stillWaitingText))
            << report.problem.value_or("");
        EXPECT_EQ(lsofBelowThisProcess(), 1) << "no second lsof beside the one waiting";
    }
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);

    // Answered, the lsof left behind ends, and the next inspection runs lsof again.
    mount.answer();
    EXPECT_TRUE(test::eventually([&] { return !runner->isStillWaiting(SystemTool::lsof); }, 20s));
    EXPECT_EQ(lsofBelowThisProcess(), 0);
    UnlinkedFileReport answered = inspector.inspect(mounts);
    EXPECT_TRUE(!answered.problem || !answered.problem->starts_with(UnlinkedFileInspector::stillWaitingText))
        << answered.problem.value_or("");
    EXPECT_EQ(heldDescriptors(answered), both);
    onShare.let();
}

} // namespace
} // namespace brevanto
