#pragma once
// Runs part of a test in a child process that file permissions refuse as they refuse a
// user: as root, the child keeps its uid but gives up the capabilities that bypass
// permission checks (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so a folder of another uid
// with mode 0700 stays shut to it. The child reports back in text through a pipe.

#include "TestSupport/TempTree.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevanto::test {

/// The owner of the folders the child may not enter when the tests run as root.
inline constexpr uid_t strangerUID = 65534;

/// A folder only its owner may enter: another uid's with mode 0700 when running as
/// root, else the test's own with mode 0 (TempTree opens it again to remove it).
inline std::string makeRefusingFolder(const TempTree& tree, std::string_view relative) {
    std::string path = tree.makeDirectory(relative, 0700);
    if (::geteuid() == 0) {
        if (::chown(path.c_str(), strangerUID, strangerUID) != 0)
            return path;
    } else {
        ::chmod(path.c_str(), 0);
    }
    return path;
}

namespace detail {

inline bool dropPermissionOverrides() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const unsigned bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace detail

/// What `body` returns, computed in the unprivileged child. Absent only when the child
/// could not give up its rights (the caller skips); a child that dies says so in the
/// text, so that the test fails rather than skips.
inline std::optional<std::string> runUnprivileged(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        std::string out = ::geteuid() != 0 || detail::dropPermissionOverrides() ? "+" + body() : "-";
        for (size_t done = 0; done < out.size();) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(2);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (out == "-")
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        return "<the unprivileged child ended abnormally>";
    return out.substr(1);
}

} // namespace brevanto::test
