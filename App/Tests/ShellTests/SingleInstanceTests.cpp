// One Brevanto per user and index: a second start for the same index, however its path
// is spelt, hands over to the first, one for another index runs beside it, and one that
// finds the first quitting waits for it to end. In this process (the second start on a
// thread of its own, so that the first can answer on the GUI thread) and with the real
// executable.

#include "BrevantoProcess.h"
#include "Shell/SingleInstance.h"
#include "TestSupport/TempTree.h"

#include <QLocalServer>
#include <QLocalSocket>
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
#include <vector>

namespace brevanto {
namespace {

/// The name of the lock and the socket of an index.
std::string baseOf(const RawPath& index) {
    return SingleInstance::baseName(SingleInstance::identity(index)).toStdString();
}

std::string privateFolder(const test::TempTree& tree, const char* name) {
    std::string folder = tree.makeDirectory(name);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

/// A later start on its own thread while the GUI thread goes on answering. A start that
/// becomes the first there listens without an event loop (Qt says so); the tests only
/// ask which start it was.
class LaterStart {
public:
    LaterStart(const std::string& folder, const RawPath& index)
        : thread_([this, folder, index] {
            SingleInstance second(RawPath(folder), index);
            result_ = second.start();
            done_ = true;
        }) {}
    ~LaterStart() {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }
    /// Waits for it to end, answering meanwhile.
    SingleInstance::Start result() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return done_.load(); }, 60'000));
        thread_.join();
        return result_;
    }

private:
    std::atomic<bool> done_ = false;
    SingleInstance::Start result_{};
    std::thread thread_;
};

SingleInstance::Start startElsewhere(const std::string& folder, const RawPath& index) {
    return LaterStart(folder, index).result();
}

class SingleInstanceTest : public testing::Test {
protected:
    /// The lock or the socket (by `ending`) of an index.
    std::string file(const RawPath& index, const char* ending) const {
        return folder + "/" + baseOf(index) + ending;
    }
    /// The lock of `index`, held as another process would hold it; closed with the test.
    int holdLock(const RawPath& index) {
        int fd = ::open(file(index, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
        held_.push_back(fd);
        return fd;
    }
    void TearDown() override {
        for (int fd : held_)
            ::close(fd);
    }

    test::TempTree tree;
    std::string folder = privateFolder(tree, "run");

private:
    std::vector<int> held_;
};

TEST_F(SingleInstanceTest, ASecondStartForTheSameIndexHandsOver) {
    RawPath index("/home/tester/.local/share/Brevanto/Index/index.sqlite");
    SingleInstance first(RawPath(folder), index);
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    EXPECT_EQ(startElsewhere(folder, index), SingleInstance::Start::handedOver);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(startElsewhere(folder, RawPath("/elsewhere/index.sqlite")), SingleInstance::Start::first);
    EXPECT_EQ(shown.count(), 1);

    struct stat st {};
    ASSERT_EQ(::stat(file(index, ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file(index, ".socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A quitting first one says so and shows nothing.
    first.setQuitting();
    QLocalSocket asking;
    asking.connectToServer(QString::fromStdString(file(index, ".socket")));
    asking.write("show\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asking.canReadLine(); }));
    EXPECT_EQ(asking.readLine(), QByteArray("quitting\n"));
    EXPECT_EQ(shown.count(), 1);
    // Once its event loop has ended it answers no more, and its socket is gone.
    first.stopListening();
    EXPECT_NE(::stat(file(index, ".socket").c_str(), &st), 0);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotListenIsReportedAfterAWhile) {
    RawPath index("/i/index.sqlite");
    holdLock(index);
    SingleInstance later{RawPath(folder), index};
    EXPECT_EQ(later.start(), SingleInstance::Start::otherDidNotAnswer);
}

TEST_F(SingleInstanceTest, AStartThatFindsTheHolderQuittingWaitsForItsLockAndStarts) {
    RawPath index("/i/index.sqlite");
    // The test is the holder: it has the lock and says it is quitting.
    int fd = holdLock(index);
    QLocalServer holder;
    ASSERT_TRUE(holder.listen(QString::fromStdString(file(index, ".socket"))));
    int answered = 0;
    QObject::connect(&holder, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = holder.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&answered, socket] {
            if (!socket->canReadLine())
                return;
            socket->readLine();
            socket->write("quitting\n");
            socket->flush();
            ++answered;
        });
    });

    LaterStart later(folder, index);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 1; }, 60'000));
    EXPECT_FALSE(later.done()) << "it waits while the lock is held";
    holder.close();
    ::flock(fd, LOCK_UN);
    EXPECT_EQ(later.result(), SingleInstance::Start::first);
    EXPECT_EQ(answered, 1) << "it asked once, then only waited";
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed) {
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

TEST_F(SingleInstanceTest, EverySpellingOfOneIndexMeetsTheSameLock) {
    std::string dir = tree.makeDirectory("data/idx");
    tree.makeSymlink("linked", dir);
    RawPath real = SingleInstance::identity(RawPath(dir + "/index.sqlite"));
    const std::string spellings[] = {
        dir + "/../idx/index.sqlite",
        tree.path("data/./idx//index.sqlite"),
        tree.path("linked/index.sqlite"),
        tree.path("linked/../idx/index.sqlite"),
    };
    for (const std::string& spelling : spellings)
        EXPECT_EQ(SingleInstance::identity(RawPath(spelling)), real) << spelling;
    EXPECT_NE(SingleInstance::identity(RawPath(tree.path("data/other/index.sqlite"))), real);
    // A folder that the index will make: what exists resolved, the rest by its names.
    RawPath missing = SingleInstance::identity(RawPath(tree.path("data/new/index.sqlite")));
    EXPECT_EQ(SingleInstance::identity(RawPath(tree.path("linked/../new/../new/index.sqlite"))), missing);
    RawPath realData = *real.parent()->parent();
    EXPECT_EQ(missing, realData.appending("new").appending("index.sqlite"));

    SingleInstance first(RawPath(folder), RawPath(dir + "/index.sqlite"));
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    for (const std::string& spelling : spellings)
        EXPECT_EQ(startElsewhere(folder, RawPath(spelling)), SingleInstance::Start::handedOver) << spelling;
}

TEST_F(SingleInstanceTest, EveryNameOfTheIndexFileMeetsTheSameInstance) {
    const std::string index = tree.writeFile("data/idx/index.sqlite");
    const std::string names[] = {
        tree.makeHardLink("data/idx/index.sqlite", "data/idx/hard.sqlite"),
        tree.makeHardLink("data/idx/index.sqlite", "elsewhere/far.sqlite"),
        tree.makeSymlink("data/idx/soft.sqlite", index),
    };
    for (const std::string& name : names) {
        EXPECT_NE(SingleInstance::identity(RawPath(name)), SingleInstance::identity(RawPath(index))) << name;
        EXPECT_EQ(SingleInstance::fileIdentity(RawPath(name)), SingleInstance::fileIdentity(RawPath(index)))
            << name;
    }
    EXPECT_NE(SingleInstance::fileIdentity(RawPath(tree.writeFile("data/idx/copy.sqlite"))),
              SingleInstance::fileIdentity(RawPath(index)));

    SingleInstance first{RawPath(folder), RawPath(index)};
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    for (const std::string& name : names)
        EXPECT_EQ(startElsewhere(folder, RawPath(name)), SingleInstance::Start::handedOver) << name;
}

TEST_F(SingleInstanceTest, AFirstStartMakesTheIndexFileItsFolderHolds) {
    const std::string index = tree.makeDirectory("data/idx") + "/index.sqlite";
    EXPECT_FALSE(SingleInstance::fileIdentity(RawPath(index)));
    SingleInstance first{RawPath(folder), RawPath(index)};
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    struct stat st {};
    ASSERT_EQ(::stat(index.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // A hard link made after it started is the same index.
    const std::string hard = tree.makeHardLink("data/idx/index.sqlite", "data/idx/hard.sqlite");
    EXPECT_EQ(startElsewhere(folder, RawPath(hard)), SingleInstance::Start::handedOver);
    // A folder that is not there is not made.
    std::string missing = tree.path("none/index.sqlite");
    EXPECT_EQ(SingleInstance(RawPath(folder), RawPath(missing)).start(), SingleInstance::Start::first);
    EXPECT_NE(::stat(tree.path("none").c_str(), &st), 0);
}

// A first start on a fresh data folder, before the index has made its folder and file,
// and the file the index makes then: once it exists its lock is held, so that a start
// through a link to it hands over, and again when a damaged file was set aside and the
// index made a new one.
TEST_F(SingleInstanceTest, TheIndexFileMadeAfterTheStartIsHeldOnceItExists) {
    const std::string index = tree.path("data/Brevanto/Index/index.sqlite");
    SingleInstance first{RawPath(folder), RawPath(index)};
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    EXPECT_TRUE(first.holdIndexFile()) << "no file yet: nothing to hold";

    tree.writeFile("data/Brevanto/Index/index.sqlite");
    const std::string soft = tree.makeSymlink("elsewhere/soft.sqlite", index);
    const std::string hard = tree.makeHardLink("data/Brevanto/Index/index.sqlite", "data/hard.sqlite");
    EXPECT_TRUE(first.holdIndexFile());
    EXPECT_TRUE(first.holdIndexFile()) << "held already";
    for (const std::string& name : {soft, hard})
        EXPECT_EQ(startElsewhere(folder, RawPath(name)), SingleInstance::Start::handedOver) << name;

    // Set aside and made anew: the new file's other names meet this instance too.
    ASSERT_EQ(::rename(index.c_str(), tree.path("data/Brevanto/Index/aside.sqlite").c_str()), 0);
    tree.writeFile("data/Brevanto/Index/index.sqlite");
    const std::string renewed = tree.makeHardLink("data/Brevanto/Index/index.sqlite", "data/renewed.sqlite");
    EXPECT_TRUE(first.holdIndexFile());
    EXPECT_EQ(startElsewhere(folder, RawPath(renewed)), SingleInstance::Start::handedOver);
}

// The lock of a file another process holds is not taken: that process keeps it.
TEST_F(SingleInstanceTest, AFileWhoseLockAnotherHoldsIsLeftToIt) {
    const std::string index = tree.path("data/idx/index.sqlite");
    SingleInstance first{RawPath(folder), RawPath(index)};
    ASSERT_EQ(first.start(), SingleInstance::Start::first);
    tree.writeFile("data/idx/index.sqlite");
    std::optional<RawPath> file = SingleInstance::fileIdentity(RawPath(index));
    ASSERT_TRUE(file);
    holdLock(*file);
    EXPECT_FALSE(first.holdIndexFile());
}

/// The arguments of a start over the index `index`.
QStringList over(const std::string& index) {
    return {QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index)};
}

bool socketExists(const test::TempTree& tree, const std::string& index) {
    std::string socket = tree.path("run") + "/" + baseOf(RawPath(index)) + ".socket";
    struct stat st {};
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

TEST(SingleInstance, TheApplicationHandsOverAndAnotherIndexRunsBeside) {
    test::TempTree tree;
    privateFolder(tree, "run");
    tree.makeDirectory("home");
    // The index's folder is there, as after any earlier run.
    ::mkdir(tree.path("data").c_str(), 0700);
    ::mkdir(tree.path("data/A").c_str(), 0700);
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

    // The same index through ".." and through a linked folder.
    tree.makeSymlink("linked", tree.path("data/A"));
    for (const std::string& spelling :
         {tree.path("data/A/../A/index.sqlite"), tree.path("linked/index.sqlite")}) {
        SCOPED_TRACE(spelling);
        test::BrevantoProcess again(tree, over(spelling));
        ASSERT_TRUE(again.process().waitForFinished(60'000));
        EXPECT_EQ(again.process().exitCode(), 0);
        EXPECT_TRUE(again.process().readAllStandardOutput().contains("brought to the front"));
    }
    EXPECT_EQ(first.process().state(), QProcess::Running);

    // The index file under another name: a hard link, and a symbolic link to it.
    ASSERT_EQ(::link(index.c_str(), tree.path("data/A/hard.sqlite").c_str()), 0);
    tree.makeSymlink("data/A/soft.sqlite", index);
    for (const std::string& name : {tree.path("data/A/hard.sqlite"), tree.path("data/A/soft.sqlite")}) {
        SCOPED_TRACE(name);
        test::BrevantoProcess again(tree, over(name));
        ASSERT_TRUE(again.process().waitForFinished(60'000));
        EXPECT_EQ(again.process().exitCode(), 0);
        EXPECT_TRUE(again.process().readAllStandardOutput().contains("brought to the front"));
    }
    EXPECT_EQ(first.process().state(), QProcess::Running);
    struct stat journal {};
    EXPECT_NE(::stat(tree.path("data/A/hard.sqlite-wal").c_str(), &journal), 0);

    std::string other = tree.path("data/B/index.sqlite");
    test::BrevantoProcess beside(tree, over(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketExists(tree, other); }, 60'000));
    EXPECT_EQ(beside.process().state(), QProcess::Running);
}

// A fresh data folder: the first start makes the index where it belongs, and a start
// through a symbolic or a hard link to that file is brought to it, however soon after.
TEST(SingleInstance, AFreshDataFolderHoldsItsNewIndexForEveryNameOfIt) {
    test::TempTree tree;
    privateFolder(tree, "run");
    tree.makeDirectory("home");
    const std::string index = tree.path("data/Brevanto/Index/index.sqlite");
    test::BrevantoProcess first(tree, {});
    ASSERT_TRUE(first.process().waitForStarted(30'000));
    // The file's own lock is listened beside once the index has made the file.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::optional<RawPath> file = SingleInstance::fileIdentity(RawPath(index));
            struct stat st {};
            return file &&
                   ::stat((tree.path("run") + "/" + SingleInstance::baseName(*file).toStdString() + ".socket")
                              .c_str(),
                          &st) == 0;
        },
        60'000));

    const std::string soft = tree.makeSymlink("links/soft.sqlite", index);
    ASSERT_EQ(::link(index.c_str(), tree.path("links/hard.sqlite").c_str()), 0);
    for (const std::string& name : {soft, tree.path("links/hard.sqlite")}) {
        SCOPED_TRACE(name);
        test::BrevantoProcess again(tree, over(name));
        ASSERT_TRUE(again.process().waitForFinished(60'000));
        EXPECT_EQ(again.process().exitCode(), 0);
        EXPECT_EQ(
            again.process().readAllStandardOutput().trimmed(),
            QByteArray("Brevanto is already running for this index; its window was brought to the front."));
    }
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

} // namespace
} // namespace brevanto
