// The quit deadline: it ends only once armed and only when the ordinary end has not come
// first; and ending, with a thread held in the kernel by a FUSE file system that does not
// answer (which keeps the process itself from going), lets go of an exclusive flock and a
// SQLite write lock at once, so that the next start gets both.

#include "Shell/QuitDeadline.h"
#include "TestSupport/Programs.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace brevanto {
namespace {

using namespace std::chrono_literals;

TEST(QuitDeadline, EndsOnlyOnceArmedAndOnlyWhenTheOrdinaryEndHasNotCome) {
    std::atomic<int> ended = 0;
    {
        QuitDeadline armed(50ms, [&] { ++ended; });
        EXPECT_FALSE(armed.isArmed());
        armed.arm();
        armed.arm(); // once is enough
        EXPECT_TRUE(armed.isArmed());
        EXPECT_TRUE(test::eventually([&] { return ended == 1; }, 10s));
    }
    EXPECT_EQ(ended, 1);

    {
        QuitDeadline idle(10ms, [&] { ++ended; });
        std::this_thread::sleep_for(100ms);
    }
    {
        // The ordinary end came first: nothing is ended afterwards.
        QuitDeadline early(1h, [&] { ++ended; });
        early.arm();
    }
    EXPECT_EQ(ended, 1);
}

/// The state letter of a process's first thread ("R", "S", "Z", ...); empty once it is gone.
std::string leaderState(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:"))
            return line.substr(line.find_first_not_of(" \t", 6), 1);
    return {};
}

TEST(QuitDeadline, EndingLetsGoOfTheLocksAThreadHeldInTheKernelWouldKeep) {
    if (!test::inOwnMountNamespace())
        return;
    test::TempTree tree;
    const std::string share = tree.makeDirectory("share");
    const std::string folder = tree.makeDirectory("held");
    test::StallingMount mount(BREVANTO_STALLING_FUSE, share, "fuse.sshfs");
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();

    test::RunningProgram holder({BREVANTO_QUIT_HOLDER, folder, share + "/file", "300"});
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(holder.waitForOutput("ready\n", 30s)) << holder.errors();
    EXPECT_TRUE(mount.waitForHeld(1, 10s)) << "its thread waits in the kernel";

    // Within the grace and a little more: the flock and SQLite's write lock are free,
    // though the process is not gone (its stuck thread is still there).
    const int lock = ::open((folder + "/instance.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_TRUE(test::eventually([&] { return ::flock(lock, LOCK_EX | LOCK_NB) == 0; }, 3s));
    ::close(lock);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/index.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_TRUE(test::eventually(
        [&] {
            return sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO t VALUES (2); COMMIT;", nullptr, nullptr,
                                nullptr) == SQLITE_OK;
        },
        3s))
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    EXPECT_EQ(leaderState(holder.pid()), "Z") << "its main thread has ended";

    // Once the file system answers, the stuck thread returns into an ending process:
    // nothing of the holder runs any more, and its end is the deadline's.
    mount.answer();
    EXPECT_EQ(holder.finish(), 0);
}

} // namespace
} // namespace brevanto
