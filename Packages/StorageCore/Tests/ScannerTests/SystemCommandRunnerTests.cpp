#include "Scanner/ChildProcess.h"
#include "Scanner/SystemCommandRunner.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevanto {

namespace {

using namespace std::chrono_literals;

std::expected<SystemCommandOutput, SystemCommandError>
shell(const std::string& script, std::int64_t limit = 1 << 20, std::chrono::nanoseconds timeout = 20s) {
    return ChildProcess::run("/bin/sh", {"-c", script}, timeout, limit);
}

long entriesOf(const char* folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// Whether the process group has emptied. Killed members may stay zombies for a moment,
// until whoever adopted them reaps them, so this waits a little for that.
bool groupEmpties(pid_t group) {
    for (int i = 0; i < 500; ++i) {
        if (::kill(-group, 0) != 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(SystemTool, KnowsExactlyItsPathsAndOnlyLsofFlatpakAndStatExistHere) {
    for (SystemTool tool : allSystemTools) {
        if (std::optional<std::string_view> path = darwinPath(tool)) {
            EXPECT_EQ(systemTool(*path), tool) << toolName(tool);
        }
        if (std::optional<std::string_view> path = linuxPath(tool)) {
            EXPECT_EQ(systemTool(*path), tool) << toolName(tool);
        }
    }
    for (const char* path :
         {"/usr/sbin/diskutil ", "diskutil", "/usr/sbin//diskutil", "/bin/sh", "flatpak", ""})
        EXPECT_FALSE(systemTool(path)) << path;
    EXPECT_EQ(linuxPath(SystemTool::lsof), "/usr/bin/lsof");
    EXPECT_EQ(linuxPath(SystemTool::flatpak), "/usr/bin/flatpak");
    EXPECT_FALSE(darwinPath(SystemTool::flatpak));
    EXPECT_EQ(linuxPath(SystemTool::stat), "/usr/bin/stat");
    EXPECT_FALSE(darwinPath(SystemTool::stat));
    for (SystemTool tool : {SystemTool::diskutil, SystemTool::hdiutil, SystemTool::pkgutil})
        EXPECT_FALSE(linuxPath(tool)) << toolName(tool);
}

TEST(SystemCommandRunner, OutputCapAndStreams) {
    struct Case {
        const char* label;
        std::string script;
        std::int64_t limit;
        std::string output;
        std::string errorOutput;
        bool truncated;
        std::int32_t status;
    };
    const std::vector<Case> cases{
        {"no output", "exit 0", 16, "", "", false, 0},
        {"exactly the cap", "printf abcde", 5, "abcde", "", false, 0},
        {"one byte more", "printf abcdef", 5, "abcde", "", true, 0},
        {"cap 0", "printf x", 0, "", "", true, 0},
        {"standard error apart", "printf out; printf err >&2; exit 3", 16, "out", "err", false, 3},
        {"standard error under its own cap", "printf o; printf 0123456789 >&2", 4, "o", "0123", false, 0},
        {"ended by a signal", "kill -KILL $$", 16, "", "", false, SIGKILL},
        {"more than one read", "/usr/bin/head -c 200000 /dev/zero", 150000, std::string(150000, '\0'), "",
         true, 0},
    };
    for (const Case& c : cases) {
        auto result = shell(c.script, c.limit);
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->output, c.output) << c.label;
        EXPECT_EQ(result->errorOutput, c.errorOutput) << c.label;
        EXPECT_EQ(result->truncated, c.truncated) << c.label;
        EXPECT_EQ(result->status, c.status) << c.label;
        EXPECT_FALSE(result->timedOut) << c.label;
    }
}

TEST(SystemCommandRunner, ChildSeesOnlyItsFixedEnvironmentNullInputAndStandardDescriptors) {
    ::setenv("BREVANTO_SECRET", "1", 1);
    // Opened without O_CLOEXEC: the child must still not get it.
    int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    struct Case {
        std::string executable;
        std::vector<std::string> arguments;
        std::string output;
    };
    const std::vector<Case> cases{
        {"/usr/bin/env", {}, "LANG=C\nLC_ALL=C\n"},
        {"/usr/bin/readlink", {"/proc/self/fd/0"}, "/dev/null\n"},
        {"/bin/sh",
         {"-c", "test -e /proc/$$/fd/" + std::to_string(leaky) + " && echo open || echo closed"},
         "closed\n"},
    };
    for (const Case& c : cases) {
        auto result = ChildProcess::run(c.executable, c.arguments, 20s, 4096);
        ASSERT_TRUE(result) << c.executable;
        EXPECT_EQ(result->output, c.output) << c.executable;
    }
    ::close(leaky);
    ::unsetenv("BREVANTO_SECRET");

    // A caller's additions come after the fixed two; a malformed one starts nothing.
    auto added = ChildProcess::run("/usr/bin/env", {}, 20s, 4096, {"HOME=/nowhere"});
    ASSERT_TRUE(added);
    EXPECT_EQ(added->output, "LANG=C\nLC_ALL=C\nHOME=/nowhere\n");
    for (std::string bad : {std::string("HOME"), std::string("HOME=/a\0b", 9)})
        EXPECT_EQ(ChildProcess::run("/usr/bin/env", {}, 1s, 16, {bad}).error().errorCode, EINVAL);
}

TEST(SystemCommandRunner, StartFailuresAreErrors) {
    auto missing = ChildProcess::run("/nonexistent/tool", {}, 1s, 16);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().errorCode, ENOENT);
    EXPECT_EQ(missing.error().message(), "No such file or directory");

    // Tools Linux does not have fail the same way, without looking for a file.
    SystemCommandRunner runner(1s, 16);
    for (SystemTool tool : {SystemTool::diskutil, SystemTool::hdiutil, SystemTool::pkgutil}) {
        auto result = runner.run(tool, {"list"});
        ASSERT_FALSE(result) << toolName(tool);
        EXPECT_EQ(result.error().errorCode, ENOENT);
    }
    EXPECT_EQ(ChildProcess::run("/bin/sh", {std::string("-c\0x", 4)}, 1s, 16).error().errorCode, EINVAL);
}

TEST(SystemCommandRunner, TimedOutChildAndItsGroupAreStoppedAndReaped) {
    struct Case {
        const char* label;
        std::string script;
        std::int32_t status;
    };
    const std::vector<Case> cases{
        // Ignores SIGTERM: killed after the grace period, so it was still running.
        {"ignores SIGTERM", "trap '' TERM; echo $$; while :; do /bin/sleep 1; done", -1},
        // Ends on SIGTERM during the grace period: that signal is its status.
        {"ends on SIGTERM", "echo $$; exec /bin/sleep 60", SIGTERM},
    };
    for (const Case& c : cases) {
        auto result = shell(c.script, 4096, 300ms);
        ASSERT_TRUE(result) << c.label;
        EXPECT_TRUE(result->timedOut) << c.label;
        EXPECT_EQ(result->status, c.status) << c.label;
        pid_t group = std::stoi(result->output);
        EXPECT_TRUE(groupEmpties(group)) << c.label;
        // Reaped: the child is no longer ours to wait for.
        EXPECT_EQ(::waitpid(group, nullptr, WNOHANG), -1) << c.label;
    }
}

TEST(SystemCommandRunner, GrandchildHoldingThePipeDelaysTheCallOnlyByTheDrain) {
    auto started = std::chrono::steady_clock::now();
    // The child ends at once; what it left in the background keeps the pipe open and
    // writes only after the drain has given up on it.
    auto result = shell("(/bin/sleep 30; echo late) & echo $$");
    auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 0);
    EXPECT_FALSE(result->timedOut);
    pid_t group = std::stoi(result->output);
    EXPECT_EQ(result->output.find("late"), std::string::npos);
    EXPECT_LT(elapsed, 20s);
    ::kill(-group, SIGKILL);
}

// Whether a process is still there, a zombie not yet reaped included.
bool stillThere(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// What a tool starts and leaves running, out of its process group too (a new session, a
// group of its own, a double fork, one that ignores SIGTERM), ends with the call: none of
// it is still there, not even as a zombie, once the call has returned.
TEST(SystemCommandRunner, WhatTheToolLeavesRunningEndsWithTheCall) {
    if (::access("/usr/bin/setsid", X_OK) != 0 || ::access("/usr/bin/perl", X_OK) != 0)
        GTEST_SKIP() << "setsid or perl is not installed";
    // Prints the process ID of what it left, once that has left the tool's group.
    const std::string left =
        "left() { while :; do set -- $(/bin/cat /proc/$1/stat); [ \"$5\" != \"$2\" ] && break; "
        "/bin/sleep 0.01; done; echo $1; }; ";
    struct Case {
        const char* label;
        std::string script;
        std::chrono::nanoseconds timeout;
        bool timedOut;
    };
    const std::vector<Case> cases{
        {"a new session", left + "/usr/bin/setsid /bin/sleep 300 & left $! $$", 20s, false},
        {"a group of its own", left + "/usr/bin/perl -e 'setpgrp(0, 0); sleep 300' & left $! $$", 20s, false},
        {"both, from a child that ended first",
         left + "(/usr/bin/setsid /bin/sleep 300 & left $! $$; /usr/bin/perl -e 'setpgrp(0, 0); sleep 300' & "
                "left $! $$)",
         20s, false},
        {"a new session that ignores SIGTERM, from a tool that timed out",
         left + "/usr/bin/setsid /bin/sh -c 'trap \"\" TERM; /bin/sleep 300; :' & left $! $$; exec "
                "/bin/sleep 300",
         1s, true},
    };
    for (const Case& c : cases) {
        auto result = shell(c.script, 4096, c.timeout);
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->timedOut, c.timedOut) << c.label;
        std::vector<pid_t> leftRunning;
        std::istringstream lines(result->output);
        for (std::string line; std::getline(lines, line);)
            leftRunning.push_back(std::stoi(line));
        EXPECT_FALSE(leftRunning.empty()) << c.label << ": " << result->errorOutput;
        for (pid_t pid : leftRunning)
            EXPECT_FALSE(stillThere(pid)) << c.label << ": process " << pid;
    }
}

// The processes a tool leaves are its keeper's to end, never this process's: it is no
// subreaper, so its other children keep their own parents.
TEST(SystemCommandRunner, TheCallerAdoptsNothing) {
    ASSERT_TRUE(shell("/usr/bin/setsid /bin/sleep 300 & exit 0"));
    int subreaper = -1;
    ASSERT_EQ(::prctl(PR_GET_CHILD_SUBREAPER, &subreaper), 0);
    EXPECT_EQ(subreaper, 0);
}

TEST(SystemCommandRunner, ConcurrentRunsKeepTheirOwnOutputAndLeaveNothingOpen) {
    // Warm up whatever the first run allocates for good (the C library's spawn stack).
    ASSERT_TRUE(shell("exit 0"));
    long descriptors = entriesOf("/proc/self/fd");
    long threads = entriesOf("/proc/self/task");

    constexpr int runs = 8;
    std::vector<std::string> outputs(runs);
    {
        std::vector<std::jthread> workers;
        for (int i = 0; i < runs; ++i)
            workers.emplace_back([i, &outputs] {
                std::string mark = "run" + std::to_string(i);
                auto result = shell("printf " + mark + "; /bin/sleep 0.2; printf " + mark);
                outputs[i] = result ? result->output : "failed";
            });
    }
    for (int i = 0; i < runs; ++i)
        EXPECT_EQ(outputs[i], "run" + std::to_string(i) + "run" + std::to_string(i));
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
}

} // namespace brevanto
