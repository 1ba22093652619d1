#pragma once
// Tools run with an argument vector, and tests that mount: they run again in a child with
// a private mount namespace, so that nothing they mount is seen outside and all of it
// goes with the child, however the test ends.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brevanto::test {

inline bool executable(const char* path) {
    return ::access(path, X_OK) == 0;
}

struct ToolRun {
    int exitStatus = 0;
    std::string output;
};

/// Runs a tool with an argument vector (no shell) and the environment plus `extraEnvironment`;
/// its standard output, and its standard error too when asked. Absent when it cannot be
/// run or does not exit.
inline std::optional<ToolRun> runWithStatus(std::vector<std::string> arguments,
                                            std::vector<std::string> extraEnvironment = {},
                                            bool withErrors = false) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    for (std::string& variable : extraEnvironment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ToolRun run;
    if (spawned == 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return std::nullopt;
    run.exitStatus = WEXITSTATUS(status);
    return run;
}

// Mounts are made in a private mount namespace of a child process (`unshare -m`, or as
// root of a user namespace where that is all one may do), which runs the same test
// again: nothing mounted there is seen outside, and it all goes with the child.
inline constexpr const char* callerNamespaceVariable = "BREVANTO_TEST_CALLER_MOUNT_NAMESPACE";

inline std::string mountNamespaceOfThisProcess() {
    char target[256] = {};
    ssize_t n = ::readlink("/proc/self/ns/mnt", target, sizeof(target) - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

enum class MountNamespaceRole { caller, child, refused };

/// `child` in a process started by `runInOwnMountNamespace`, unless it shares the
/// caller's namespace after all (then nothing may be mounted: `refused`).
inline MountNamespaceRole mountNamespaceRole() {
    const char* caller = std::getenv(callerNamespaceVariable);
    if (!caller)
        return MountNamespaceRole::caller;
    std::string mine = mountNamespaceOfThisProcess();
    return !mine.empty() && mine != caller ? MountNamespaceRole::child : MountNamespaceRole::refused;
}

/// Runs the current test again in a child with a private mount namespace and takes over
/// its outcome; skips where no such namespace can be made.
inline void runInOwnMountNamespace() {
    if (!executable("/usr/bin/unshare"))
        GTEST_SKIP() << "unshare is missing";
    char self[PATH_MAX] = {};
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0) << "this test program cannot find itself";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::vector<std::string>> ways = {{"-m"}, {"-r", "-m"}};
    for (const std::vector<std::string>& way : ways) {
        std::vector<std::string> probe = {"/usr/bin/unshare"};
        probe.insert(probe.end(), way.begin(), way.end());
        probe.insert(probe.end(), {"--propagation", "private", "/bin/true"});
        std::optional<ToolRun> allowed = runWithStatus(probe);
        if (!allowed || allowed->exitStatus != 0)
            continue;
        std::vector<std::string> child = probe;
        child.back() = std::string(self, static_cast<std::size_t>(length));
        child.push_back(filter);
        std::optional<ToolRun> run = runWithStatus(
            child, {std::string(callerNamespaceVariable) + "=" + mountNamespaceOfThisProcess()}, true);
        ASSERT_TRUE(run.has_value()) << "the test did not run in its own mount namespace";
        if (run->output.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << "in its own mount namespace:\n" << run->output;
        EXPECT_EQ(run->exitStatus, 0) << run->output;
        return;
    }
    GTEST_SKIP() << "no private mount namespace may be made here";
}

} // namespace brevanto::test
