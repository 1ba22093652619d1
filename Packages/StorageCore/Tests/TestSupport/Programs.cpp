/*
 * Starts a program with posix_spawn and gathers what it writes through one pipe for standard
 * output and one for standard error. Waiting for a text and finishing both append to the same two
 * buffers, so what an earlier wait read is still there afterwards. finish drains both pipes, reaps
 * the child and clears the process id, which is also what tells the destructor that nothing is
 * left to end. runProgram does the whole round in one call.
 */
#include "TestSupport/Programs.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brevanto::test {

// A failure leaves pid_ at -1 instead of throwing, so callers learn of it from started() or from
// an absent finish().
RunningProgram::RunningProgram(std::vector<std::string> arguments, std::vector<std::string> extraEnvironment,
                               bool errorsWithOutput,
                               const std::vector<std::pair<int, std::string>>& readOpened) {
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipe ends out of every program started later. A stray copy of a write
    // end would hold the pipe open, and its reader would never see the end.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // With errorsWithOutput nothing is attached to the second pipe. Once its write end is closed
    // below, reading it gives the end at once, so finish needs no special case.
    posix_spawn_file_actions_adddup2(&actions, errorsWithOutput ? out[1] : err[1], 2);
    // These files are opened in the child, after its standard streams are in place. One that
    // cannot be opened makes the whole spawn fail.
    for (const auto& [descriptor, file] : readOpened)
        posix_spawn_file_actions_addopen(&actions, descriptor, file.c_str(), O_RDONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into the strings of the by-value parameters, which must stay unchanged
    // until the spawn has returned.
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
    // posix_spawn does not search PATH, which is why the first argument has to be a full path.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Only the read ends are kept. The parent has to close its write ends, or reads would never
    // report the end after the child exits.
    out_ = out[0];
    err_ = err[0];
}

RunningProgram::~RunningProgram() {
    // The check matters beyond saving a call: kill with -1 would signal every process this user
    // may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (out_ >= 0)
        ::close(out_);
    if (err_ >= 0)
        ::close(err_);
}

bool RunningProgram::waitForOutput(std::string_view text, std::chrono::seconds deadline) {
    return readUntil(out_, output_, text, deadline);
}

bool RunningProgram::waitForErrors(std::string_view text, std::chrono::seconds deadline) {
    return readUntil(err_, errors_, text, deadline);
}

// Text already gathered counts, so a wait can succeed without reading. An empty text never
// matches: the loop then reads until the end or the deadline and returns false.
bool RunningProgram::readUntil(int fd, std::string& into, std::string_view text,
                               std::chrono::seconds deadline) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    while (text.empty() || into.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // Less than a millisecond left rounds down to 0 and counts as expired. A negative timeout
        // must not reach poll, which would take it as no limit.
        if (left.count() <= 0 || fd < 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0)
            continue;
        char buffer[65536];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// There is no deadline here: it blocks until both pipes have ended and the child has exited. A
// second call finds pid_ at -1 and returns nothing.
std::optional<int> RunningProgram::finish() {
    if (pid_ <= 0)
        return std::nullopt;
    // Both pipes are drained together, so that neither fills up while the other is read.
    for (bool outOpen = true, errOpen = err_ >= 0; outOpen || errOpen;) {
        // poll skips a negative descriptor and leaves its revents at 0, so a pipe that has ended
        // drops out while the other is still read.
        pollfd fds[2] = {{outOpen ? out_ : -1, POLLIN, 0}, {errOpen ? err_ : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included: the read hands over what is left and
            // later returns 0, which closes that side.
            if (!fds[i].revents)
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                (i == 0 ? outOpen : errOpen) = false;
            else
                (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the id may be given to another process, so the destructor must not signal it.
    pid_ = -1;
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Text after the last newline is left out, and empty lines are kept: "a\n\nb" gives "a" and an
// empty string.
std::vector<std::string> RunningProgram::outputLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output_.substr(start, end - start));
    return lines;
}

std::optional<ProgramRun> runProgram(std::vector<std::string> arguments,
                                     std::vector<std::string> extraEnvironment, bool withErrors) {
    RunningProgram program(std::move(arguments), std::move(extraEnvironment), withErrors);
    std::optional<int> status = program.finish();
    if (!status)
        return std::nullopt;
    return ProgramRun{*status, program.output()};
}

} // namespace brevanto::test
