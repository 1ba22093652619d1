/*
 * Answers questions about processes and sockets by reading text files below a proc root and
 * passing them to the parsers of ProcessTables and ProcTables, while process lists, descriptors
 * and executables come from a descriptor reader on the same root. A process may exit between any
 * two reads, so a failed read gives an absent value or a shorter list, not an error. Apart from
 * the boot time, which is worked out once and kept, every figure under the root is read anew at
 * each call.
 */
#include "SystemMonitor/LinuxProcessSources.h"

#include "SystemMonitor/KernelFiles.h"
#include "SystemMonitor/ProcTables.h"
#include "SystemMonitor/ProcessTables.h"

#include <string>
#include <time.h>
#include <unistd.h>

namespace brevanto {

namespace {

std::uint64_t nanoseconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    // 2 s and 5 ns become 2,000,000,005.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace

// The root is copied into procRoot_ and only then moved into descriptors_. Members are initialised
// in the order the class declares them, so swapping the two declarations would copy from a
// moved-from path.
LinuxProcessSources::LinuxProcessSources(RawPath procRoot)
    : procRoot_(procRoot)
    , descriptors_(std::move(procRoot)) {}

std::vector<std::int32_t> LinuxProcessSources::processIDs() const {
    return descriptors_.processIDs().value_or(std::vector<std::int32_t>{});
}

// Both stat and status must be read and parsed; if the process goes away between them, the half
// already read is dropped.
std::optional<ProcessFacts> LinuxProcessSources::process(std::int32_t pid) const {
    RawPath folder = procRoot_.appending(std::to_string(pid));
    std::optional<std::string> statText = KernelFiles::read(folder.appending("stat"));
    std::optional<ProcessStat> stat = statText ? ProcessTables::stat(*statText) : std::nullopt;
    if (!stat)
        return std::nullopt;
    std::optional<std::string> statusText = KernelFiles::read(folder.appending("status"));
    std::optional<ProcessStatus> status = statusText ? ProcessTables::status(*statusText) : std::nullopt;
    if (!status)
        return std::nullopt;
    return ProcessFacts{std::move(*stat), std::move(*status), descriptors_.executable(pid)};
}

std::optional<std::string> LinuxProcessSources::controlGroup(std::int32_t pid) const {
    std::optional<std::string> text =
        KernelFiles::read(procRoot_.appending(std::to_string(pid)).appending("cgroup"));
    std::optional<std::string_view> path = text ? ProcessTables::unifiedControlGroup(*text) : std::nullopt;
    // The path is a view into the text read above, hence the copy.
    return path ? std::optional<std::string>(*path) : std::nullopt;
}

std::vector<std::uint64_t> LinuxProcessSources::socketInodes(std::int32_t pid) const {
    std::vector<std::uint64_t> inodes;
    for (std::int32_t fd : descriptors_.descriptors(pid).value_or(std::vector<std::int32_t>{})) {
        // A descriptor may be closed after it was listed; without a link, or with one that names
        // no socket, it is skipped. Two descriptors of one socket give its inode twice.
        std::optional<std::string> link = descriptors_.linkTarget(pid, fd);
        if (std::optional<std::uint64_t> inode = link ? ProcessTables::socketInode(*link) : std::nullopt)
            inodes.push_back(*inode);
    }
    return inodes;
}

std::vector<ListeningSocket> LinuxProcessSources::listeningSockets() const {
    std::vector<ListeningSocket> sockets;
    for (auto [table, isIPv6] : {std::pair{"net/tcp", false}, std::pair{"net/tcp6", true}}) {
        // Without IPv6 there is no tcp6 table.
        std::optional<std::string> text = KernelFiles::read(procRoot_.appending(table));
        if (!text)
            continue;
        // A table that does not parse is left out without losing the rows of the other.
        if (std::optional<std::vector<ListeningSocket>> rows = ProcessTables::listeningSockets(*text, isIPv6))
            sockets.insert(sockets.end(), rows->begin(), rows->end());
    }
    return sockets;
}

std::uint64_t LinuxProcessSources::bootMicroseconds() const {
    // Callers on several threads wait for one computation and then share its result, so the boot
    // time stays the same even if the real-time clock is set later.
    std::call_once(bootOnce_, [this] {
        std::optional<std::string> text = KernelFiles::read(procRoot_.appending("stat"));
        if (std::optional<std::uint64_t> seconds = text ? ProcTables::bootTime(*text) : std::nullopt) {
            bootMicroseconds_ = *seconds * 1'000'000;
            return;
        }
        // CLOCK_BOOTTIME also counts time spent suspended, which CLOCK_MONOTONIC does not; with
        // the latter the boot would seem later after each sleep. A real time of 1,000 s less 400 s
        // since boot gives 600,000,000 µs.
        bootMicroseconds_ = (nanoseconds(CLOCK_REALTIME) - nanoseconds(CLOCK_BOOTTIME)) / 1000;
    });
    return bootMicroseconds_;
}

std::uint64_t LinuxProcessSources::ticksPerSecond() const {
    // Asked of the system once. sysconf answers -1 on failure, and 100 then keeps callers from
    // dividing by zero or a negative rate.
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

std::uint64_t LinuxProcessSources::monotonicNanoseconds() const {
    return nanoseconds(CLOCK_MONOTONIC);
}

std::shared_ptr<const ProcessSources> ProcessSources::system() {
    // Built at the first call, which the language makes thread-safe, and shared by all later
    // callers.
    static const std::shared_ptr<const ProcessSources> running = std::make_shared<LinuxProcessSources>();
    return running;
}

} // namespace brevanto
