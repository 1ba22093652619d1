// Starting a child with posix_spawn and watching it through a pidfd and poll.

#include "Scanner/ChildProcess.h"
#include "Scanner/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace brevanto::ChildProcess {

namespace {

using Clock = std::chrono::steady_clock;

std::unexpected<SystemCommandError> failure(int error, const char* operation) {
    return std::unexpected(SystemCommandError{error, operation});
}

// The keys of the runs whose children were left behind, with how many of each are left.
struct LeftBehind {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> held; // guarded by mutex
};

LeftBehind& leftBehind() {
    // Never destroyed: a reaper thread may still end after the process's exit began.
    static LeftBehind* registry = new LeftBehind;
    return *registry;
}

// A killed child that has not ended: it sleeps in the kernel, for a network or FUSE
// server that does not answer, where even SIGKILL waits until it does. A thread of its
// own reaps it whenever that is; the thread waits in waitpid, which ending this process
// does not wait for.
void leaveBehind(pid_t pid, const std::string& key) {
    LeftBehind& registry = leftBehind();
    if (!key.empty()) {
        std::lock_guard lock(registry.mutex);
        ++registry.held[key];
    }
    try {
        std::thread([pid, key, &registry] {
            int raw = 0;
            while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
            }
            if (key.empty())
                return;
            std::lock_guard lock(registry.mutex);
            if (auto found = registry.held.find(key); found != registry.held.end() && --found->second <= 0)
                registry.held.erase(found);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: it stays a zombie once it ends, and its key stays held.
    }
}

// What is kept of one stream: everything up to the limit, and whether more came.
struct BoundedBuffer {
    std::string data;
    bool truncated = false;
    std::int64_t limit = 0;

    void append(const char* chunk, std::size_t length) {
        std::int64_t room = std::max<std::int64_t>(0, limit - static_cast<std::int64_t>(data.size()));
        if (static_cast<std::uint64_t>(room) < length)
            truncated = true;
        data.append(chunk, std::min<std::size_t>(length, static_cast<std::size_t>(room)));
    }
};

// A pipe end the child's standard descriptors can be dup'ed from without one dup2
// overwriting another: when the parent runs with 0, 1 or 2 closed, pipe2 may hand those out.
int aboveStandardDescriptors(int fd) {
    if (fd > STDERR_FILENO)
        return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

std::expected<Pipe, SystemCommandError> makePipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        return failure(errno, "pipe2");
    UniqueFd read(aboveStandardDescriptors(ends[0]));
    UniqueFd write(aboveStandardDescriptors(ends[1]));
    if (!read || !write)
        return failure(errno, "fcntl");
    // Only ever read after poll said so; non-blocking in case a read races an EOF.
    ::fcntl(read.get(), F_SETFL, ::fcntl(read.get(), F_GETFL) | O_NONBLOCK);
    return Pipe{std::move(read), std::move(write)};
}

// RAII for the spawn attribute and file-action objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false;
    bool attributesReady = false;

    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesReady)
            posix_spawnattr_destroy(&attributes);
    }
};

int prepare(SpawnSetup& setup, int outputEnd, int errorEnd) {
    if (int rc = posix_spawn_file_actions_init(&setup.actions); rc != 0)
        return rc;
    setup.actionsReady = true;
    if (int rc = posix_spawnattr_init(&setup.attributes); rc != 0)
        return rc;
    setup.attributesReady = true;

    posix_spawn_file_actions_t* actions = &setup.actions;
    if (int rc = posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0); rc != 0)
        return rc;
    if (int rc = posix_spawn_file_actions_adddup2(actions, outputEnd, STDOUT_FILENO); rc != 0)
        return rc;
    if (int rc = posix_spawn_file_actions_adddup2(actions, errorEnd, STDERR_FILENO); rc != 0)
        return rc;
    // Whatever another thread opened without O_CLOEXEC, the tool never holds it.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1); rc != 0)
        return rc;

    posix_spawnattr_t* attributes = &setup.attributes;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Its own group, so that the time-out reaches everything the tool started; and no
    // blocked or ignored signal inherited from the application's threads.
    if (int rc = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);
        rc != 0)
        return rc;
    if (int rc = posix_spawnattr_setpgroup(attributes, 0); rc != 0)
        return rc;
    if (int rc = posix_spawnattr_setsigmask(attributes, &none); rc != 0)
        return rc;
    return posix_spawnattr_setsigdefault(attributes, &all);
}

class Child {
public:
    Child(pid_t pid, UniqueFd output, UniqueFd error, std::int64_t limit)
        : pid_(pid)
        , pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))
        , chunk_(std::make_unique<char[]>(readChunkBytes)) {
        streams_[0].fd = std::move(output);
        streams_[1].fd = std::move(error);
        streams_[0].buffer.limit = streams_[1].buffer.limit = limit;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads the pipes until the child has ended or `until` passes; true when it ended.
    bool pumpUntilExit(Clock::time_point until) {
        while (!exited_) {
            if (hasExited())
                break;
            if (!pump(until, true))
                return hasExited();
        }
        return true;
    }

    // Reads the pipes until both are at their end or `until` passes.
    void drain(Clock::time_point until) {
        while (streams_[0].fd || streams_[1].fd)
            if (!pump(until, false))
                return;
    }

    void signalGroup(int signal) const { ::kill(-pid_, signal); }

    // Reaps the child, which has ended, and gives its status.
    std::int32_t reap() {
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (WIFEXITED(raw))
            return WEXITSTATUS(raw);
        if (WIFSIGNALED(raw))
            return WTERMSIG(raw);
        return -1;
    }

    // Gives the child, sent SIGKILL, to a reaper of its own.
    void leave(const std::string& key) {
        reaped_ = true;
        leaveBehind(pid_, key);
    }

    SystemCommandOutput output(std::int32_t status, bool timedOut) {
        return SystemCommandOutput{status, std::move(streams_[0].buffer.data),
                                   std::move(streams_[1].buffer.data), streams_[0].buffer.truncated,
                                   timedOut};
    }

    ~Child() {
        // Only reached unreaped when something above threw: never leave a zombie, and
        // never wait for a child the kernel holds.
        if (!reaped_) {
            signalGroup(SIGKILL);
            leave({});
        }
    }

private:
    struct Stream {
        UniqueFd fd;
        BoundedBuffer buffer;
    };

    bool hasExited() {
        if (exited_)
            return true;
        // Without a pidfd (a kernel before 5.3) the end is seen by asking; WNOWAIT
        // leaves the zombie, so the group cannot be reused before it is reaped.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid != 0)
            exited_ = true;
        return exited_;
    }

    // One poll over the open pipes (and the pidfd when `watchExit`); false once `until`
    // has passed.
    bool pump(Clock::time_point until, bool watchExit) {
        Clock::time_point now = Clock::now();
        if (now >= until)
            return false;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        if (watchExit && !pidfd_)
            left = std::min(left, std::chrono::milliseconds(20));

        std::array<pollfd, 3> fds{};
        std::array<Stream*, 3> owners{};
        nfds_t count = 0;
        for (Stream& s : streams_)
            if (s.fd) {
                fds[count] = pollfd{s.fd.get(), POLLIN, 0};
                owners[count++] = &s;
            }
        if (watchExit && pidfd_)
            fds[count++] = pollfd{pidfd_.get(), POLLIN, 0};
        if (count == 0) {
            // Nothing to read and nothing to watch: just wait out the child's end.
            ::poll(nullptr, 0, static_cast<int>(left.count()));
            return true;
        }
        int ready = ::poll(fds.data(), count, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0)
            return errno == EINTR || Clock::now() < until;
        for (nfds_t i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (!owners[i]) {
                exited_ = true; // the pidfd turns readable when the child ends
                continue;
            }
            Stream& s = *owners[i];
            ssize_t n = ::read(s.fd.get(), chunk_.get(), readChunkBytes);
            if (n > 0)
                s.buffer.append(chunk_.get(), static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                s.fd.reset(); // its end, or a read error: what was kept stays
        }
        return true;
    }

    pid_t pid_;
    UniqueFd pidfd_;
    std::array<Stream, 2> streams_;
    std::unique_ptr<char[]> chunk_;
    bool exited_ = false;
    bool reaped_ = false;
};

} // namespace

bool isHeld(std::string_view key) {
    LeftBehind& registry = leftBehind();
    std::lock_guard lock(registry.mutex);
    return registry.held.find(key) != registry.held.end();
}

std::expected<SystemCommandOutput, SystemCommandError> run(const std::string& executable,
                                                           const std::vector<std::string>& arguments,
                                                           std::chrono::nanoseconds timeout,
                                                           std::int64_t outputLimit,
                                                           const std::vector<std::string>& extraEnvironment) {
    return runWith(executable, arguments, timeout, outputLimit,
                   Options{.extraEnvironment = extraEnvironment});
}

std::expected<SystemCommandOutput, SystemCommandError>
runWith(const std::string& executable, const std::vector<std::string>& arguments,
        std::chrono::nanoseconds timeout, std::int64_t outputLimit, const Options& options) {
    const std::vector<std::string>& extraEnvironment = options.extraEnvironment;
    if (executable.find('\0') != std::string::npos)
        return failure(EINVAL, "posix_spawn");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            return failure(EINVAL, "posix_spawn");
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment{const_cast<char*>("LANG=C"), const_cast<char*>("LC_ALL=C")};
    for (const std::string& variable : extraEnvironment) {
        if (variable.find('\0') != std::string::npos || variable.find('=') == std::string::npos)
            return failure(EINVAL, "posix_spawn");
        environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);

    std::expected<Pipe, SystemCommandError> output = makePipe();
    if (!output)
        return std::unexpected(output.error());
    std::expected<Pipe, SystemCommandError> error = makePipe();
    if (!error)
        return std::unexpected(error.error());

    SpawnSetup setup;
    if (int rc = prepare(setup, output->write.get(), error->write.get()); rc != 0)
        return failure(rc, "posix_spawn");
    pid_t pid = -1;
    if (int rc = ::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes, argv.data(),
                               environment.data());
        rc != 0)
        return failure(rc, "posix_spawn");
    // Only the child holds the write ends now, so the reads see the end when it (and
    // anything it started) is done with them.
    output->write.reset();
    error->write.reset();

    Child child(pid, std::move(output->read), std::move(error->read), outputLimit);
    Clock::time_point deadline = Clock::now() + timeout;
    bool timedOut = false;
    bool ended = child.pumpUntilExit(deadline);
    if (!ended) {
        timedOut = true;
        if (options.terminationGrace.count() > 0) {
            child.signalGroup(SIGTERM);
            ended = child.pumpUntilExit(Clock::now() + options.terminationGrace);
        }
    }
    // The child is not reaped yet, so its group number cannot have been reused: whatever
    // is left of the group goes, what the child left running when it ended, and the
    // child itself when it is still running.
    child.signalGroup(SIGKILL);
    if (!ended && !child.pumpUntilExit(Clock::now() + killedWait)) {
        child.leave(options.holdKey);
        return child.output(-1, timedOut);
    }
    std::int32_t status = child.reap();
    if (!ended)
        status = -1;
    child.drain(Clock::now() + drainTime);
    return child.output(status, timedOut);
}

} // namespace brevanto::ChildProcess
