// Starting a tool through a keeper process that is its child subreaper, and watching it
// through a socket to the keeper, the tool's pipes and poll.

#include "Scanner/ChildProcess.h"
#include "Scanner/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

// A keeper that has not ended: the tool, or something it left, sleeps in the kernel for a
// network or FUSE server that does not answer, where even SIGKILL waits until it does,
// and the keeper waits with it. A thread of its own reaps the keeper whenever that is; the thread waits in
// waitpid, which ending this process does not wait for.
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

// MARK: - The keeper
//
// Between the application and the tool stands a keeper: a process forked from the
// application (without exec) that makes itself the child subreaper, starts the tool and
// waits for it. Whatever the tool starts and leaves behind, in its group or not (setsid,
// setpgid, a double fork), becomes the keeper's child once its parent has ended, and the
// keeper ends it and reaps it before it ends itself. The application is never the
// subreaper of anything: the children it starts elsewhere (a desktop entry it launches)
// keep their usual parents, and no orphan of a tool ever comes to it.
//
// The keeper is a copy of a threaded process: from the fork to its end it makes only
// system calls (and posix_spawn, which glibc builds of clone and exec alone, on what the
// application prepared before the fork), allocates nothing and takes no lock another
// thread may have held at the fork.

// Keeper to application, one letter and a 32-bit value each.
constexpr char startFailed = 'E'; // posix_spawn's error number
constexpr char toolEnded = 'S';   // the tool's raw wait status
constexpr std::size_t messageBytes = 1 + sizeof(std::int32_t);
// Application to keeper, one letter each; the end of the socket is the last SIGKILL.
constexpr char terminateTool = 'T'; // SIGTERM to the tool's group
constexpr char killTool = 'K';      // SIGKILL to the tool's group

struct KeeperPlan {
    const char* executable;
    char* const* argv;
    char* const* environment;
    const posix_spawn_file_actions_t* actions;
    const posix_spawnattr_t* attributes;
    int control;
    int outputEnd;
    int errorEnd;
};

// System calls by number: the sanitizers' wrappers of the C library's functions are not
// meant for a forked copy of a threaded process.
long sys(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    return ::syscall(number, a, b, c, d, e);
}

void closeRange(unsigned first, unsigned last) {
    if (first > last || sys(SYS_close_range, first, last, 0) == 0)
        return;
    // Before Linux 5.9: one at a time, up to the descriptor limit.
    struct rlimit limit {};
    if (sys(SYS_prlimit64, 0, RLIMIT_NOFILE, 0, reinterpret_cast<long>(&limit)) != 0)
        limit.rlim_cur = 65536;
    const rlim_t end = std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(last) + 1);
    for (rlim_t fd = first; fd < end; ++fd)
        sys(SYS_close, static_cast<long>(fd));
}

// Every descriptor but the three the keeper works with goes; its standard ones become
// /dev/null, so that a keeper left behind never holds the application's terminal or log.
void keepOnly(std::array<int, 3> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned from = STDERR_FILENO + 1;
    for (int fd : kept) {
        if (static_cast<unsigned>(fd) > from)
            closeRange(from, static_cast<unsigned>(fd) - 1);
        from = static_cast<unsigned>(fd) + 1;
    }
    closeRange(from, ~0U);
    long null = sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/dev/null"), O_RDWR);
    if (null < 0)
        return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fd != null)
            sys(SYS_dup3, null, fd, 0);
    if (null > STDERR_FILENO)
        sys(SYS_close, null);
}

void tell(int control, char letter, std::int32_t value) {
    char message[messageBytes];
    message[0] = letter;
    std::memcpy(message + 1, &value, sizeof value);
    sys(SYS_sendto, control, reinterpret_cast<long>(message), messageBytes, MSG_NOSIGNAL);
}

long number(const char* text, const char* end) {
    long value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (*text - '0');
    return value;
}

// Writes `value` in decimal at `out`; gives the end.
char* decimal(char* out, long value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// SIGKILL to each child of the keeper, as the kernel lists them.
bool killListedChildren(long self) {
    char path[64] = "/proc/";
    char* end = decimal(path + 6, self);
    const char middle[] = "/task/";
    std::memcpy(end, middle, sizeof middle - 1);
    end = decimal(end + sizeof middle - 1, self);
    const char tail[] = "/children";
    std::memcpy(end, tail, sizeof tail);
    long fd = sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // "12 34 56 ": a number cut at the end of one read goes on in the next.
    char buffer[4096];
    long pending = 0;
    for (;;) {
        long n = sys(SYS_read, fd, reinterpret_cast<long>(buffer), sizeof buffer);
        if (n <= 0)
            break;
        for (long i = 0; i < n; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                pending = pending * 10 + (buffer[i] - '0');
            } else if (pending > 0) {
                sys(SYS_kill, pending, SIGKILL);
                pending = 0;
            }
        }
    }
    if (pending > 0)
        sys(SYS_kill, pending, SIGKILL);
    sys(SYS_close, fd);
    return true;
}

// The same from every process's stat, on a kernel that lists no children.
void killChildrenByParent(long self) {
    long folder =
        sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/proc"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    alignas(8) char entries[8192];
    for (;;) {
        long n = sys(SYS_getdents64, folder, reinterpret_cast<long>(entries), sizeof entries);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] < '1' || name[0] > '9')
                continue;
            char path[64] = "/proc/";
            std::size_t length = std::strlen(name);
            if (length > 20)
                continue;
            std::memcpy(path + 6, name, length);
            std::memcpy(path + 6 + length, "/stat", 6);
            long fd = sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char stat[512];
            long got = sys(SYS_read, fd, reinterpret_cast<long>(stat), sizeof stat);
            sys(SYS_close, fd);
            // "pid (name) state ppid …": the name may hold anything, so after its last ")".
            const char* close = nullptr;
            for (long i = 0; i < got; ++i)
                if (stat[i] == ')')
                    close = stat + i;
            if (!close || close + 4 >= stat + got)
                continue;
            if (number(close + 4, stat + got) == self)
                sys(SYS_kill, number(name, name + length), SIGKILL);
        }
    }
    sys(SYS_close, folder);
}

// Ends everything that came to the keeper, and whatever comes to it as those end, until
// it has no child left. A child that waits in the kernel holds it there until it ends.
void endOrphans() {
    const long self = sys(SYS_getpid);
    for (;;) {
        if (!killListedChildren(self))
            killChildrenByParent(self);
        int raw = 0;
        long ended = sys(SYS_wait4, -1, reinterpret_cast<long>(&raw), __WALL, 0);
        if (ended < 0 && errno == ECHILD)
            return;
    }
}

[[noreturn]] void keep(const KeeperPlan& plan) {
    // Default signal handling and nothing blocked, as in the tool; only what a terminal
    // sends to the application's group is ignored, so that the keeper always sees its
    // work to the end (the end of the socket, when the application is gone, included).
    struct sigaction handling {};
    handling.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &handling, nullptr);
    handling.sa_handler = SIG_IGN;
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        ::sigaction(signal, &handling, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sys(SYS_rt_sigprocmask, SIG_SETMASK, reinterpret_cast<long>(&none), 0, _NSIG / 8);
    keepOnly({plan.control, plan.outputEnd, plan.errorEnd});
    sys(SYS_prctl, PR_SET_CHILD_SUBREAPER, 1);

    pid_t tool = -1;
    int started =
        ::posix_spawn(&tool, plan.executable, plan.actions, plan.attributes, plan.argv, plan.environment);
    sys(SYS_close, plan.outputEnd);
    sys(SYS_close, plan.errorEnd);
    if (started != 0) {
        tell(plan.control, startFailed, started);
        sys(SYS_exit_group, 0);
    }

    long pidfd = sys(SYS_pidfd_open, tool, 0);
    bool listening = true;
    for (;;) {
        siginfo_t info{};
        if (sys(SYS_waitid, P_PID, tool, reinterpret_cast<long>(&info), WEXITED | WNOHANG | WNOWAIT, 0) ==
                0 &&
            info.si_pid != 0)
            break;
        pollfd watched[2]{};
        nfds_t count = 0;
        if (listening)
            watched[count++] = pollfd{plan.control, POLLIN, 0};
        if (pidfd >= 0)
            watched[count++] = pollfd{static_cast<int>(pidfd), POLLIN, 0};
        // Without a pidfd (before Linux 5.3) the tool's end is seen by asking.
        timespec wait{0, 20'000'000};
        sys(SYS_ppoll, reinterpret_cast<long>(watched), static_cast<long>(count),
            pidfd >= 0 ? 0 : reinterpret_cast<long>(&wait), 0, 0);
        if (listening && watched[0].revents) {
            char commands[16];
            long n = sys(SYS_recvfrom, plan.control, reinterpret_cast<long>(commands), sizeof commands,
                         MSG_DONTWAIT, 0);
            if (n > 0) {
                for (long i = 0; i < n; ++i)
                    if (commands[i] == terminateTool || commands[i] == killTool)
                        sys(SYS_kill, -tool, commands[i] == terminateTool ? SIGTERM : SIGKILL);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // The application let go of the run, or ended: nothing of it stays.
                sys(SYS_kill, -tool, SIGKILL);
                listening = false;
            }
        }
    }
    // The tool is not reaped yet, so its group cannot have been reused: what it left in
    // the group goes now, the rest as it comes to the keeper.
    sys(SYS_kill, -tool, SIGKILL);
    int raw = 0;
    while (sys(SYS_wait4, tool, reinterpret_cast<long>(&raw), __WALL, 0) < 0 && errno == EINTR) {
    }
    tell(plan.control, toolEnded, raw);
    endOrphans();
    sys(SYS_exit_group, 0);
    __builtin_unreachable();
}

// MARK: - The application's side of one run

class Child {
public:
    Child(pid_t keeper, UniqueFd control, UniqueFd output, UniqueFd error, std::int64_t limit)
        : keeper_(keeper)
        , pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, keeper, 0)))
        , control_(std::move(control))
        , chunk_(std::make_unique<char[]>(readChunkBytes)) {
        streams_[0].fd = std::move(output);
        streams_[1].fd = std::move(error);
        streams_[0].buffer.limit = streams_[1].buffer.limit = limit;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until the keeper has told how the tool ended (or that it did not start), or
    // `until` passes; true when it has.
    bool pumpUntilToolEnded(Clock::time_point until) {
        while (!toolEnded_)
            if (!pump(until))
                return toolEnded_;
        return true;
    }

    // Reads until the keeper has ended, every process the tool left behind with it, or
    // `until` passes; true when it has.
    bool pumpUntilKeeperEnded(Clock::time_point until) {
        while (!keeperEnded())
            if (!pump(until))
                return keeperEnded();
        return true;
    }

    // Reads the pipes until both are at their end or `until` passes.
    void drain(Clock::time_point until) {
        while (streams_[0].fd || streams_[1].fd)
            if (!pump(until))
                return;
    }

    // Asks the keeper to signal the tool's group.
    void command(char letter) const {
        if (control_)
            (void)::send(control_.get(), &letter, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    std::optional<int> startError() const { return startError_; }

    // How the tool ended: its exit code or the signal that ended it; -1 when unknown.
    std::int32_t toolStatus() const {
        if (!toolStatus_)
            return -1;
        if (WIFEXITED(*toolStatus_))
            return WEXITSTATUS(*toolStatus_);
        if (WIFSIGNALED(*toolStatus_))
            return WTERMSIG(*toolStatus_);
        return -1;
    }

    // Reaps the keeper, which has ended.
    void reap() {
        while (::waitpid(keeper_, nullptr, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }

    // Gives the keeper, still waiting for a process the kernel holds, to a reaper of its own.
    void leave(const std::string& key) {
        reaped_ = true;
        control_.reset();
        leaveBehind(keeper_, key);
    }

    SystemCommandOutput output(std::int32_t status, bool timedOut) {
        return SystemCommandOutput{status, std::move(streams_[0].buffer.data),
                                   std::move(streams_[1].buffer.data), streams_[0].buffer.truncated,
                                   timedOut};
    }

    ~Child() {
        // Only reached unreaped when something above threw: the socket's end tells the
        // keeper to end it all, and the keeper is never waited for here.
        if (!reaped_)
            leave({});
    }

private:
    struct Stream {
        UniqueFd fd;
        BoundedBuffer buffer;
    };

    bool keeperEnded() {
        if (keeperEnded_)
            return true;
        // WNOWAIT leaves it to `reap`.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(keeper_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid != 0)
            keeperEnded_ = true;
        return keeperEnded_;
    }

    void readMessages() {
        char bytes[64];
        ssize_t n = ::recv(control_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
        if (n > 0) {
            messages_.append(bytes, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The keeper ended without a word: the tool's end is unknown.
            control_.reset();
            toolEnded_ = true;
        }
        while (messages_.size() >= messageBytes) {
            std::int32_t value = 0;
            std::memcpy(&value, messages_.data() + 1, sizeof value);
            if (messages_[0] == startFailed)
                startError_ = value;
            else if (messages_[0] == toolEnded)
                toolStatus_ = value;
            toolEnded_ = true;
            messages_.erase(0, messageBytes);
        }
    }

    // One poll over the open pipes, the keeper's socket and its pidfd; false once
    // `until` has passed.
    bool pump(Clock::time_point until) {
        Clock::time_point now = Clock::now();
        if (now >= until)
            return false;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        if (!pidfd_)
            left = std::min(left, std::chrono::milliseconds(20));

        enum class Source { stream, control, keeper };
        std::array<pollfd, 4> fds{};
        std::array<std::pair<Source, Stream*>, 4> owners{};
        nfds_t count = 0;
        for (Stream& s : streams_)
            if (s.fd) {
                fds[count] = pollfd{s.fd.get(), POLLIN, 0};
                owners[count++] = {Source::stream, &s};
            }
        if (control_) {
            fds[count] = pollfd{control_.get(), POLLIN, 0};
            owners[count++] = {Source::control, nullptr};
        }
        if (pidfd_ && !keeperEnded_) {
            fds[count] = pollfd{pidfd_.get(), POLLIN, 0};
            owners[count++] = {Source::keeper, nullptr};
        }
        int ready = ::poll(fds.data(), count, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0)
            return errno == EINTR || Clock::now() < until;
        for (nfds_t i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            switch (owners[i].first) {
            case Source::keeper:
                keeperEnded_ = true; // the pidfd turns readable when the keeper ends
                break;
            case Source::control:
                readMessages();
                break;
            case Source::stream: {
                Stream& s = *owners[i].second;
                ssize_t n = ::read(s.fd.get(), chunk_.get(), readChunkBytes);
                if (n > 0)
                    s.buffer.append(chunk_.get(), static_cast<std::size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    s.fd.reset(); // its end, or a read error: what was kept stays
                break;
            }
            }
        }
        return true;
    }

    pid_t keeper_;
    UniqueFd pidfd_;
    UniqueFd control_;
    std::array<Stream, 2> streams_;
    std::unique_ptr<char[]> chunk_;
    std::string messages_;
    std::optional<int> startError_;
    std::optional<std::int32_t> toolStatus_;
    bool toolEnded_ = false;
    bool keeperEnded_ = false;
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
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return failure(errno, "socketpair");
    UniqueFd control(aboveStandardDescriptors(ends[0]));
    UniqueFd keeperEnd(aboveStandardDescriptors(ends[1]));
    if (!control || !keeperEnd)
        return failure(errno, "fcntl");

    const KeeperPlan plan{executable.c_str(), argv.data(),     environment.data(),  &setup.actions,
                          &setup.attributes,  keeperEnd.get(), output->write.get(), error->write.get()};
    pid_t keeper = ::_Fork();
    if (keeper < 0)
        return failure(errno, "fork");
    if (keeper == 0)
        keep(plan);
    // Only the keeper and the tool hold the write ends now, so the reads see the end when
    // the tool (and everything it started) is done with them.
    output->write.reset();
    error->write.reset();
    keeperEnd.reset();

    Child child(keeper, std::move(control), std::move(output->read), std::move(error->read), outputLimit);
    Clock::time_point deadline = Clock::now() + timeout;
    bool timedOut = false;
    bool ended = child.pumpUntilToolEnded(deadline);
    if (std::optional<int> notStarted = child.startError()) {
        if (child.pumpUntilKeeperEnded(Clock::now() + killedWait))
            child.reap();
        else
            child.leave({});
        return failure(*notStarted, "posix_spawn");
    }
    if (!ended) {
        timedOut = true;
        if (options.terminationGrace.count() > 0) {
            child.command(terminateTool);
            ended = child.pumpUntilToolEnded(Clock::now() + options.terminationGrace);
        }
    }
    if (!ended) {
        child.command(killTool);
        if (!child.pumpUntilToolEnded(Clock::now() + killedWait)) {
            child.leave(options.holdKey);
            return child.output(-1, timedOut);
        }
    }
    const std::int32_t status = ended ? child.toolStatus() : -1;
    // The keeper ends what the tool left running before it ends itself; one that does not
    // end has a process waiting in the kernel, and the run is held until it has.
    if (child.pumpUntilKeeperEnded(Clock::now() + sweepWait))
        child.reap();
    else
        child.leave(options.holdKey);
    child.drain(Clock::now() + drainTime);
    return child.output(status, timedOut);
}

} // namespace brevanto::ChildProcess
