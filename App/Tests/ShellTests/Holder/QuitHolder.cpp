// A process as the application is when a quit meets a thread stuck in the kernel: it
// holds an exclusive flock, a SQLite database in the middle of a write transaction and a
// thread that waits on a file system that does not answer, arms the quit deadline and
// then waits for that thread, which never comes back, as the application's pool would.
//
//     quit-holder FOLDER STALLED-PATH GRACE-MILLISECONDS
//
// Prints "ready" once all three are held and the deadline is armed.

#include "Shell/QuitDeadline.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string folder = argv[1];
    const std::string stalled = argv[2];
    const std::chrono::milliseconds grace(std::stoi(argv[3]));

    int lock = ::open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return 3;
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/index.sqlite").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t(x); BEGIN IMMEDIATE; "
                     "INSERT INTO t VALUES (1);",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;

    std::thread stuck([stalled] {
        struct stat status {};
        ::lstat(stalled.c_str(), &status);
    });
    // Long enough for the file system to take the thread's request.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    brevanto::QuitDeadline deadline(grace);
    deadline.arm();
    std::printf("ready\n");
    std::fflush(stdout);
    stuck.join();
    return 5; // never reached while the file system does not answer
}
