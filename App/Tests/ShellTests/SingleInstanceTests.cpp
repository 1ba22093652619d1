// One Brevanto per user and index: a second start for the same index hands over to the
// first, one for another index runs beside it. In this process (the second start on a
// thread of its own, so that the first can answer on the GUI thread) and with the real
// executable.

#include "BrevantoProcess.h"
#include "Shell/SingleInstance.h"
#include "TestSupport/TempTree.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace brevanto {
namespace {

std::string privateFolder(const test::TempTree& tree, const char* name) {
    std::string folder = tree.makeDirectory(name);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

/// Runs a later start on its own thread while the GUI thread goes on answering. A start
/// that becomes the first there listens without an event loop (Qt says so); the tests
/// only ask which start it was.
SingleInstance::Start startElsewhere(const std::string& folder, const RawPath& index) {
    std::atomic<bool> done = false;
    SingleInstance::Start result{};
    std::thread later([&] {
        SingleInstance second(RawPath(folder), index);
        result = second.start();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60'000));
    later.join();
    return result;
}

TEST(SingleInstance, ASecondStartForTheSameIndexHandsOver) {
    test::TempTree tree;
    std::string folder = privateFolder(tree, "run");
    RawPath index("/home/tester/.local/share/Brevanto/Index/index.sqlite");
    SingleInstance first(RawPath(folder), index);
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    EXPECT_EQ(startElsewhere(folder, index), SingleInstance::Start::handedOver);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(startElsewhere(folder, RawPath("/elsewhere/index.sqlite")), SingleInstance::Start::first);
    EXPECT_EQ(shown.count(), 1);

    std::string base = SingleInstance::baseName(index).toStdString();
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/" + base + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder + "/" + base + ".socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(SingleInstance, AHolderThatDoesNotListenIsReportedAfterAWhile) {
    test::TempTree tree;
    std::string folder = privateFolder(tree, "run");
    RawPath index("/i/index.sqlite");
    std::string lock = folder + "/" + SingleInstance::baseName(index).toStdString() + ".lock";
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    SingleInstance later{RawPath(folder), index};
    EXPECT_EQ(later.start(), SingleInstance::Start::otherDidNotAnswer);
    ::close(fd);
}

TEST(SingleInstance, AFolderOthersCanEnterIsNotUsed) {
    test::TempTree tree;
    std::string open = tree.makeDirectory("open", 0755);
    ::chmod(open.c_str(), 0755);
    EXPECT_EQ(SingleInstance(RawPath(open), RawPath("/i")).start(), SingleInstance::Start::unguarded);
    EXPECT_EQ(SingleInstance(std::nullopt, RawPath("/i")).start(), SingleInstance::Start::unguarded);
    std::string link = tree.makeSymlink("link", privateFolder(tree, "real"));
    EXPECT_EQ(SingleInstance(RawPath(link), RawPath("/i")).start(), SingleInstance::Start::unguarded);
}

TEST(SingleInstance, TheNameHashesTheIndexPathsBytes) {
    QString a = SingleInstance::baseName(RawPath("/a/index.sqlite"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("brevanto-")));
    EXPECT_EQ(a.size(), 9 + 16);
    EXPECT_NE(a, SingleInstance::baseName(RawPath("/b/index.sqlite")));
    EXPECT_EQ(a, SingleInstance::baseName(RawPath("/a/index.sqlite")));
}

/// The arguments of a start over the index `index`.
QStringList over(const std::string& index) {
    return {QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index)};
}

bool socketExists(const test::TempTree& tree, const std::string& index) {
    std::string socket =
        tree.path("run") + "/" + SingleInstance::baseName(RawPath(index)).toStdString() + ".socket";
    struct stat st {};
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

TEST(SingleInstance, TheApplicationHandsOverAndAnotherIndexRunsBeside) {
    test::TempTree tree;
    privateFolder(tree, "run");
    tree.makeDirectory("home");
    std::string index = tree.path("data/A/index.sqlite");
    test::BrevantoProcess first(tree, over(index));
    ASSERT_TRUE(first.process().waitForStarted(30'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketExists(tree, index); }, 60'000));

    test::BrevantoProcess second(tree, over(index));
    ASSERT_TRUE(second.process().waitForFinished(60'000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.process().readAllStandardOutput().trimmed(),
              QByteArray("Brevanto is already running for this index; its window was brought to the front."));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    std::string other = tree.path("data/B/index.sqlite");
    test::BrevantoProcess beside(tree, over(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketExists(tree, other); }, 60'000));
    EXPECT_EQ(beside.process().state(), QProcess::Running);
}

} // namespace
} // namespace brevanto
