#pragma once
// Child processes for the tests: a tool's output for comparison (started with an
// argument vector, no shell), what du measures, and a forked child in a mount namespace
// of its own, where the test may bind-mount folders without changing anything outside it.

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brevanto::test {

/// The standard output of the program (found on the PATH) run with the given
/// environment ("NAME=value" entries), its standard error on /dev/null and its standard
/// input `input` (or /dev/null), or absent when it could not run or failed.
inline std::optional<std::string> outputOf(std::vector<std::string> arguments,
                                           std::vector<std::string> environment,
                                           std::optional<std::string> input = std::nullopt) {
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    int inputFds[2] = {-1, -1};
    if (input && ::pipe2(inputFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (input)
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (input) {
        ::close(inputFds[0]);
        // A program that ends without reading its input must not end this one too.
        struct sigaction ignore = {};
        struct sigaction previous = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        // What it made of its input shows in what it printed.
        [[maybe_unused]] ssize_t taken =
            spawned == 0 ? ::write(inputFds[1], input->data(), input->size()) : 0;
        ::sigaction(SIGPIPE, &previous, nullptr);
        ::close(inputFds[1]);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

/// The standard output of the program (found on the PATH), with the environment of
/// this process, or absent when it could not run or failed.
inline std::optional<std::string> outputOf(std::vector<std::string> arguments) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    return outputOf(std::move(arguments), std::move(environment));
}

/// What sha256sum says of the file: its digest in hexadecimal, or absent when it could
/// not be read.
inline std::optional<std::string> sha256sumOf(const std::string& path) {
    auto output = outputOf({"sha256sum", path});
    if (!output || output->size() < 64)
        return std::nullopt;
    return output->substr(0, 64);
}

/// What `du -sB1` says the path occupies, or absent when du fails.
inline std::optional<std::int64_t> duBytes(const std::string& path) {
    auto output = outputOf({"du", "-sB1", path});
    if (!output || output->empty())
        return std::nullopt;
    return std::stoll(*output);
}

/// Runs `body` in a forked child that has a user and mount namespace of its own (the
/// current user mapped to itself) and gives its result (0 to 99); absent when the
/// system does not allow such namespaces. Mounts made in the child end with it.
inline std::optional<int> inPrivateMountNamespace(const std::function<int()>& body) {
    constexpr int unsupported = 100;
    pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(unsupported);
        auto write = [](const char* path, const std::string& text) {
            int fd = ::open(path, O_WRONLY | O_CLOEXEC);
            bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        if (!write("/proc/self/setgroups", "deny") ||
            !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1") ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(unsupported);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == unsupported)
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace brevanto::test
