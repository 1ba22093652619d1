// The process list, the ports and the terminator against the kernel they run on, beside
// ps and ss and on children of the test. Processes come and go on a shared machine
// between any two looks, so each comparison allows for what came or went in between.

#include "Scanner/ChildProcess.h"
#include "SsListeners.h"
#include "SystemMonitor/LinuxProcessSources.h"
#include "SystemMonitor/ProcessHandles.h"
#include "SystemMonitor/ProcessSampler.h"
#include "SystemMonitor/ProcessTables.h"
#include "SystemMonitor/ProcessTerminator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace brevanto {
namespace {

using namespace std::chrono_literals;
using Reason = ProcessTerminator::Refusal::Reason;
using test::SsEntry;
using test::ssListeners;

constexpr auto deadline = 60s;

/// A child started from an argument vector with default signal handling, killed and
/// reaped when the test ends if it has not been reaped before.
class Child {
public:
    explicit Child(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t all;
        sigset_t none;
        ::sigfillset(&all);
        ::sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawn(&pid_, argv[0], nullptr, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        ::posix_spawnattr_destroy(&attributes);
    }
    /// A forked child that runs `body` (system calls only) and then ends.
    template <typename Body>
    static Child forked(Body body) {
        Child child;
        child.pid_ = ::fork();
        if (child.pid_ == 0) {
            body();
            ::_exit(0);
        }
        return child;
    }
    Child(Child&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)) {}
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    pid_t pid() const { return pid_; }
    /// How it ended, as waitpid tells.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    Child() = default;
    pid_t pid_ = -1;
};

/// The child's row once it runs the program named `name` (setpriv and setsid replace
/// themselves with the program they start).
std::optional<ProcessRow> rowOnceRunning(pid_t pid, std::string_view name) {
    ProcessSampler sampler;
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < deadline;) {
        for (const ProcessRow& row : sampler.sample())
            if (row.id() == pid && row.name == name)
                return row;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

std::optional<std::string> run(const std::string& tool, const std::vector<std::string>& arguments) {
    if (!std::filesystem::exists(tool))
        return std::nullopt;
    auto result = ChildProcess::run(tool, arguments, 30s, 16 << 20);
    if (!result || result->status != 0 || result->truncated)
        return std::nullopt;
    return result->output;
}

std::map<std::int32_t, ProcessRow> byNumber(const std::vector<ProcessRow>& rows) {
    std::map<std::int32_t, ProcessRow> map;
    for (const ProcessRow& row : rows)
        map.emplace(row.id(), row);
    return map;
}

TEST(RunningProcesses, ASampleListsWhatPsListsWithTheSameParentsOwnersAndMemory) {
    ProcessSampler sampler;
    Date before = Date::now();
    std::map<std::int32_t, ProcessRow> first = byNumber(sampler.sample());
    std::optional<std::string> listed = run("/usr/bin/ps", {"-eo", "pid=,ppid=,uid=,rss=,comm="});
    if (!listed)
        GTEST_SKIP() << "no ps to compare with";
    std::map<std::int32_t, ProcessRow> second = byNumber(sampler.sample());

    struct Listed {
        std::int32_t ppid;
        std::uint32_t uid;
        std::int64_t rssKilobytes;
    };
    std::map<std::int32_t, Listed> ps;
    std::istringstream lines(*listed);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::int32_t pid = 0;
        Listed entry{};
        if (fields >> pid >> entry.ppid >> entry.uid >> entry.rssKilobytes)
            ps[pid] = entry;
    }
    ASSERT_FALSE(ps.empty());
    ASSERT_TRUE(ps.contains(::getpid()));

    std::size_t compared = 0;
    std::size_t measured = 0;
    std::vector<std::string> moved;
    for (const auto& [pid, a] : first) {
        auto b = second.find(pid);
        if (b == second.end() || b->second.identity.startSeconds != a.identity.startSeconds ||
            b->second.identity.startMicroseconds != a.identity.startMicroseconds)
            continue; // came or went around ps
        auto entry = ps.find(pid);
        ASSERT_NE(entry, ps.end()) << "ps did not list " << pid << " (" << a.name << ")";
        ++compared;
        EXPECT_EQ(a.userID, entry->second.uid) << a.name;
        if (a.parentPID == b->second.parentPID) {
            EXPECT_EQ(a.parentPID, entry->second.ppid) << a.name;
        }
        if (!a.footprintBytes && !b->second.footprintBytes) {
            EXPECT_EQ(entry->second.rssKilobytes, 0) << a.name;
            continue;
        }
        if (!a.footprintBytes || !b->second.footprintBytes)
            continue; // gave its memory up on its way out while ps looked

        // Memory moves between the looks: ps's figure lies within the sampler's two, ±10 %,
        // but for the few programs that took memory and gave it back meanwhile.
        auto [low, high] = std::minmax(*a.footprintBytes, *b->second.footprintBytes);
        std::int64_t psBytes = entry->second.rssKilobytes * 1024;
        ++measured;
        if (psBytes < low * 0.9 || psBytes > high * 1.1)
            moved.push_back(a.name + " " + std::to_string(psBytes) + " outside " + std::to_string(low) + "…" +
                            std::to_string(high));
    }
    EXPECT_GT(compared, 0u);
    EXPECT_LE(moved.size(), measured / 20) << testing::PrintToString(moved);

    // What ps saw and neither sample did began after the first sample and was gone, or
    // its number taken again, by the second.
    std::map<std::int32_t, ProcessRow> third = byNumber(sampler.sample());
    for (const auto& [pid, entry] : ps) {
        if (first.contains(pid) || second.contains(pid) || !third.contains(pid))
            continue;
        EXPECT_GE(third.at(pid).startedAt().secondsSince1970, before.secondsSince1970 - 2)
            << "the sampler missed " << pid << ", which started before it looked";
    }

    const ProcessRow& me = second.at(::getpid());
    EXPECT_EQ(me.parentPID, ::getppid());
    EXPECT_EQ(me.userID, ::geteuid());
    EXPECT_TRUE(me.isOwn);
    EXPECT_EQ(me.identity.executable, RawPath(std::filesystem::read_symlink("/proc/self/exe").string()));
}

TEST(RunningProcesses, AChildsRowHasItsParentProgramAndTheStartPsShows) {
    Date before = Date::now();
    Child child({"/bin/sleep", "60"});
    ASSERT_GT(child.pid(), 0);
    std::optional<ProcessRow> row = rowOnceRunning(child.pid(), "sleep");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->parentPID, ::getpid());
    EXPECT_EQ(row->identity.executable, RawPath(std::filesystem::canonical("/bin/sleep").string()));
    EXPECT_TRUE(row->isOwn);
    // The boot time is kept to the second, as ps keeps it, and so is the start shown.
    EXPECT_GE(row->startedAt().secondsSince1970, before.secondsSince1970 - 2);
    EXPECT_LE(row->startedAt().secondsSince1970, Date::now().secondsSince1970 + 1);

    std::optional<std::string> lstart =
        run("/usr/bin/env", {"TZ=UTC0", "ps", "-o", "lstart=", "-p", std::to_string(child.pid())});
    if (!lstart)
        GTEST_SKIP() << "no ps to compare with";
    std::tm parts{};
    ASSERT_NE(::strptime(lstart->c_str(), " %a %b %d %H:%M:%S %Y", &parts), nullptr) << *lstart;
    EXPECT_NEAR(row->startedAt().secondsSince1970, static_cast<double>(::timegm(&parts)), 1.0) << *lstart;
}

struct ProcessorClock {
    double seconds;
    double wall;
};

ProcessorClock readClocks(clockid_t processor) {
    timespec used{};
    timespec now{};
    ::clock_gettime(processor, &used);
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return {used.tv_sec + used.tv_nsec / 1e9, now.tv_sec + now.tv_nsec / 1e9};
}

TEST(RunningProcesses, ABusyChildsShareOfAProcessorIsWhatItsOwnClockSays) {
    Child busy = Child::forked([] {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    });
    ASSERT_GT(busy.pid(), 0);
    clockid_t processor{};
    ASSERT_EQ(::clock_getcpuclockid(busy.pid(), &processor), 0);

    ProcessSampler sampler;
    ProcessorClock beforeFirst = readClocks(processor);
    std::vector<ProcessRow> first = sampler.sample();
    ProcessorClock afterFirst = readClocks(processor);
    // Enough processor time for the tick counts to be exact to a few per cent.
    ProcessorClock beforeSecond = afterFirst;
    for (auto start = std::chrono::steady_clock::now();
         beforeSecond.seconds - afterFirst.seconds < 0.5 &&
         std::chrono::steady_clock::now() - start < deadline;) {
        std::this_thread::sleep_for(20ms);
        beforeSecond = readClocks(processor);
    }
    std::map<std::int32_t, ProcessRow> second = byNumber(sampler.sample());
    ProcessorClock afterSecond = readClocks(processor);
    ASSERT_TRUE(second.contains(busy.pid()));
    std::optional<double> cpu = second.at(busy.pid()).cpu;
    ASSERT_TRUE(cpu);

    // The sampler read the child somewhere inside each bracket; ticks of 10 ms at either end.
    double slack = 0.03 / (beforeSecond.wall - afterFirst.wall);
    double lowest = (beforeSecond.seconds - afterFirst.seconds) / (afterSecond.wall - beforeFirst.wall);
    double highest = (afterSecond.seconds - beforeFirst.seconds) / (beforeSecond.wall - afterFirst.wall);
    EXPECT_GE(*cpu, lowest - slack);
    EXPECT_LE(*cpu, highest + slack);
    EXPECT_LE(*cpu, 1.0 + slack) << "one thread";
}

/// A listening socket of this process on the loopback address of `family`, on `port`
/// (0 for any); its port, or nothing when the address or port is not to be had.
std::optional<std::uint16_t> listenOn(int family, int type, std::uint16_t port, std::vector<int>& open) {
    int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    open.push_back(fd);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        v6->sin6_addr = in6addr_loopback;
        length = sizeof *v6;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 4) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::nullopt;
    return ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

struct SocketsOfThisProcess {
    std::vector<int> open;
    ~SocketsOfThisProcess() {
        for (int fd : open)
            ::close(fd);
    }
};

/// A child of the test listening on a loopback port under a name of its own, which may
/// hold what ss prints as it is (a newline); it ends with this.
class NamedListener {
public:
    explicit NamedListener(const char* name) {
        int report[2];
        int hold[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return;
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(report[0]);
            ::close(hold[1]);
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            std::uint16_t port = 0;
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, 1) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                port = ntohs(address.sin_port);
            if (::write(report[1], &port, sizeof port) == sizeof port) {
                char byte = 0;
                while (::read(hold[0], &byte, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        if (pid_ > 0 && ::read(report[0], &port_, sizeof port_) != sizeof port_)
            port_ = 0;
        ::close(report[0]);
    }
    ~NamedListener() {
        if (hold_ >= 0)
            ::close(hold_); // the child's read ends, and so does the child
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    NamedListener(const NamedListener&) = delete;
    NamedListener& operator=(const NamedListener&) = delete;

    std::int32_t pid() const { return pid_; }
    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    std::uint16_t port_ = 0;
};

bool listedBy(const std::vector<ListeningPort>& ports, const SsEntry& entry) {
    const auto& [pid, port, host] = entry;
    return std::ranges::any_of(ports, [&](const ListeningPort& p) {
        return p.pid == pid && p.port == port && (host == "*" || p.address == host);
    });
}

TEST(RunningProcesses, ListeningPortsAreTheTCPListenersAsSsShowsThem) {
    // A program of the user's own whose name holds a newline: ss prints its record over
    // two lines, and it is in ss's list all the same. Made first, so that it holds none
    // of the sockets below.
    NamedListener oddlyNamed("py\nthon");
    ASSERT_GT(oddlyNamed.port(), 0);
    const SsEntry oddlyListed{oddlyNamed.pid(), oddlyNamed.port(), "127.0.0.1"};
    const std::vector<std::int32_t> oddOne = {oddlyNamed.pid()};
    EXPECT_EQ(ProcessSampler::listeningPorts(oddOne),
              (std::vector<ListeningPort>{{oddlyNamed.pid(), oddlyNamed.port(), "127.0.0.1", false}}));

    // A listener on 127.0.0.1:P and [::1]:P, a UDP socket on P and a connection to the
    // listener: only the two listeners are ports.
    SocketsOfThisProcess sockets;
    std::optional<std::uint16_t> port;
    bool ipv6 = true;
    bool ready = false;
    for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
        for (int fd : sockets.open)
            ::close(fd);
        sockets.open.clear();
        port = listenOn(AF_INET, SOCK_STREAM, 0, sockets.open);
        ASSERT_TRUE(port);
        if (ipv6 && !listenOn(AF_INET6, SOCK_STREAM, *port, sockets.open)) {
            if (errno != EADDRNOTAVAIL && errno != EAFNOSUPPORT)
                continue; // the port is taken over IPv6
            ipv6 = false; // no IPv6 loopback here
        }
        ready = listenOn(AF_INET, SOCK_DGRAM, *port, sockets.open).has_value();
    }
    ASSERT_TRUE(ready);
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockets.open.push_back(client);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(*port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);

    const std::int32_t me = ::getpid();
    std::vector<ListeningPort> expected = {{me, *port, "127.0.0.1", false}};
    if (ipv6)
        expected.push_back({me, *port, "::1", true});
    std::vector<std::int32_t> justMe = {me};
    EXPECT_EQ(ProcessSampler::listeningPorts(justMe), expected);

    // Over all the user's processes, the listeners ss finds, less those that came or
    // went between the looks.
    std::vector<std::int32_t> own;
    for (const ProcessRow& row : ProcessSampler().sample())
        if (row.isOwn)
            own.push_back(row.id());
    std::vector<ListeningPort> before = ProcessSampler::listeningPorts(own);
    std::optional<std::string> listed = run("/usr/bin/ss", {"-tlnpH"});
    if (!listed)
        GTEST_SKIP() << "no ss to compare with";
    std::vector<ListeningPort> after = ProcessSampler::listeningPorts(own);
    std::vector<SsEntry> ss = ssListeners(*listed);
    std::set<std::int32_t> ownSet(own.begin(), own.end());
    std::erase_if(ss, [&](const SsEntry& entry) { return !ownSet.contains(std::get<0>(entry)); });

    EXPECT_NE(std::ranges::find(ss, oddlyListed), ss.end()) << "its record read over its two lines";
    std::vector<SsEntry> mine;
    std::ranges::copy_if(ss, std::back_inserter(mine),
                         [&](const SsEntry& e) { return std::get<0>(e) == me; });
    std::ranges::sort(mine);
    std::vector<SsEntry> expectedInSs;
    for (const ListeningPort& p : expected)
        expectedInSs.emplace_back(p.pid, p.port, p.address);
    std::ranges::sort(expectedInSs);
    EXPECT_EQ(mine, expectedInSs);
    for (const SsEntry& entry : ss) {
        if (listedBy(before, entry) || listedBy(after, entry))
            continue;
        EXPECT_FALSE(listedBy(ProcessSampler::listeningPorts(own), entry))
            << "ss listed " << std::get<0>(entry) << " on " << std::get<1>(entry) << " that the ports missed";
    }
    for (const ListeningPort& p : before) {
        if (std::ranges::find(after, p) == after.end())
            continue; // came or went around ss
        EXPECT_TRUE(std::ranges::any_of(ss, [&](const SsEntry& e) { return listedBy({p}, e); }))
            << p.id() << " is not in ss's list";
    }
}

/// Whether this test runs inside the desktop's own services, where every child it
/// starts is part of the system too.
bool testRunsInsideTheDesktop() {
    std::ifstream file("/proc/self/cgroup");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ProcessTerminator::isPartOfSystem(-1, 0, ProcessTables::unifiedControlGroup(text), ::getuid());
}

TEST(RunningProcesses, TheTerminatorRefusesItselfProcessOneAndAnotherUsersChild) {
    ProcessTerminator terminator;
    std::vector<ProcessRow> rows = ProcessSampler().sample();
    std::map<std::int32_t, ProcessRow> byPID = byNumber(rows);
    ASSERT_TRUE(byPID.contains(::getpid()));
    EXPECT_EQ(terminator.stop(byPID.at(::getpid()).identity, false).error(),
              ProcessTerminator::Refusal{Reason::thisApp});
    ASSERT_TRUE(byPID.contains(1));
    EXPECT_EQ(terminator.stop(byPID.at(1).identity, true).error(),
              ProcessTerminator::Refusal{Reason::notOwnProcess});

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a child as another user";
    // What setpriv --reuid=65534 --regid=65534 --clear-groups does, without a program to
    // start: here / is shut to other users, so that no program of theirs would load.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    Child stranger = Child::forked([&] {
        char byte = 1;
        ::close(release[1]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(1);
        (void)::write(ready[1], &byte, 1);
        (void)::read(release[0], &byte, 1);
    });
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::map<std::int32_t, ProcessRow> now = byNumber(ProcessSampler().sample());
    ASSERT_TRUE(now.contains(stranger.pid()));
    std::optional<ProcessRow> row = now.at(stranger.pid());
    EXPECT_FALSE(row->isOwn);
    EXPECT_EQ(row->userID, 65534u);
    EXPECT_EQ(terminator.refusal(row->identity), ProcessTerminator::Refusal{Reason::notOwnProcess});
    EXPECT_EQ(terminator.stop(row->identity, true).error(),
              ProcessTerminator::Refusal{Reason::notOwnProcess});
    EXPECT_TRUE(alive(stranger.pid()));
    EXPECT_FALSE(ProcessTerminator::hasExited(row->identity));
    ::close(release[1]);
    EXPECT_TRUE(WIFEXITED(stranger.wait()));
}

TEST(RunningProcesses, AChangedStartOrALoginLeaderIsNotStopped) {
    ProcessTerminator terminator;
    Child plain({"/bin/sleep", "60"});
    std::optional<ProcessRow> row = rowOnceRunning(plain.pid(), "sleep");
    ASSERT_TRUE(row);
    ProcessIdentity later = row->identity;
    later.startSeconds += 1;
    EXPECT_EQ(terminator.stop(later, false).error(), ProcessTerminator::Refusal{Reason::changed});
    EXPECT_TRUE(ProcessTerminator::hasExited(later));
    EXPECT_TRUE(alive(plain.pid()));

    // Not a group leader, so setsid makes the child itself lead a new login session.
    Child leader({"/usr/bin/setsid", "/bin/sleep", "60"});
    row = rowOnceRunning(leader.pid(), "sleep");
    ASSERT_TRUE(row);
    EXPECT_EQ(::getsid(leader.pid()), leader.pid());
    EXPECT_EQ(terminator.stop(row->identity, false).error(),
              ProcessTerminator::Refusal{Reason::partOfSystem});
    EXPECT_TRUE(alive(leader.pid()));
}

TEST(RunningProcesses, StopEndsAChildBySIGTERMOrBySIGKILLWhenForced) {
    if (testRunsInsideTheDesktop())
        GTEST_SKIP() << "the test runs among the desktop's own services";
    for (bool force : {false, true}) {
        ProcessTerminator terminator;
        Child child({"/bin/sleep", "60"});
        std::optional<ProcessRow> row = rowOnceRunning(child.pid(), "sleep");
        ASSERT_TRUE(row);
        EXPECT_EQ(terminator.refusal(row->identity), std::nullopt);
        ASSERT_TRUE(terminator.stop(row->identity, force).has_value()) << force;
        int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), force ? SIGKILL : SIGTERM);
        EXPECT_TRUE(ProcessTerminator::hasExited(row->identity));
        EXPECT_EQ(terminator.stop(row->identity, force).error(), ProcessTerminator::Refusal{Reason::gone});
    }
}

TEST(RunningProcesses, AZombieHasExitedAndIsNotSignalled) {
    int release[2];
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    Child child = Child::forked([&] {
        char byte;
        ::close(release[1]);
        (void)::read(release[0], &byte, 1);
    });
    ::close(release[0]);
    ProcessTerminator terminator;
    std::map<std::int32_t, ProcessRow> rows = byNumber(ProcessSampler().sample());
    ASSERT_TRUE(rows.contains(child.pid()));
    ProcessIdentity running = rows.at(child.pid()).identity;
    EXPECT_FALSE(ProcessTerminator::hasExited(running));

    ::close(release[1]);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(ProcessTerminator::hasExited(running));
    EXPECT_EQ(terminator.refusal(running), ProcessTerminator::Refusal{Reason::gone});
    EXPECT_EQ(terminator.stop(running, true).error(), ProcessTerminator::Refusal{Reason::gone});
    EXPECT_TRUE(WIFEXITED(child.wait()));
}

TEST(RunningProcesses, TheSignalGoesThroughAHandleOnTheProcessAndItsErrorsAreRefusals) {
    if (testRunsInsideTheDesktop())
        GTEST_SKIP() << "the test runs among the desktop's own services";
    Child child({"/bin/sleep", "60"});
    std::optional<ProcessRow> row = rowOnceRunning(child.pid(), "sleep");
    ASSERT_TRUE(row);
    ProcessTerminator terminator;
    std::vector<int> signals;
    int answer = 0;
    terminator.send = [&](int handle, int signal) {
        // The handle names the child: a null signal through it reaches it.
        EXPECT_EQ(ProcessHandles::signal(handle, 0), 0);
        signals.push_back(signal);
        return answer;
    };
    EXPECT_TRUE(terminator.stop(row->identity, false).has_value());
    EXPECT_TRUE(terminator.stop(row->identity, true).has_value());
    answer = EPERM;
    EXPECT_EQ(terminator.stop(row->identity, false).error(), ProcessTerminator::Refusal::failed(EPERM));
    EXPECT_EQ(terminator.stop(row->identity, false).error().description(),
              "The system refused (" + std::string(std::strerror(EPERM)) + ").");
    answer = ESRCH;
    EXPECT_EQ(terminator.stop(row->identity, false).error(), ProcessTerminator::Refusal{Reason::gone});
    EXPECT_EQ(signals, (std::vector<int>{SIGTERM, SIGKILL, SIGTERM, SIGTERM, SIGTERM}));

    // A refused stop sends nothing.
    ProcessIdentity other = row->identity;
    other.executable = RawPath("/usr/bin/other");
    EXPECT_EQ(terminator.stop(other, false).error(), ProcessTerminator::Refusal{Reason::changed});
    EXPECT_EQ(signals.size(), 5u);
    EXPECT_TRUE(alive(child.pid()));
}

} // namespace
} // namespace brevanto
