#pragma once
// Where the process list, the listening ports and the checks before a stop get their
// facts: what the kernel tells of each process, its sockets and the clocks. Sources keep
// no state but the boot time they read once, so one instance may answer any thread.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// What /proc/<pid>/stat tells of a process.
struct ProcessStat {
    /// The command name, at most 15 bytes, which may hold spaces and ")".
    std::string command;
    /// One letter: R running, S sleeping, Z zombie, X dead and the rest.
    char state = 0;
    std::int32_t parentPID = 0;
    /// The process that leads its login session.
    std::int32_t sessionID = 0;
    /// User and system time, in clock ticks.
    std::uint64_t cpuTicks = 0;
    /// When it started, in clock ticks after boot.
    std::uint64_t startTicks = 0;

    bool operator==(const ProcessStat&) const = default;
};

/// What /proc/<pid>/status tells of a process.
struct ProcessStatus {
    std::uint32_t realUserID = 0;
    std::uint32_t effectiveUserID = 0;
    /// VmRSS; kernel threads and zombies have none.
    std::optional<std::int64_t> residentBytes{};

    bool operator==(const ProcessStatus&) const = default;
};

struct ProcessFacts {
    ProcessStat stat;
    ProcessStatus status;
    /// Absent for kernel threads, zombies and processes whose link may not be read.
    std::optional<RawPath> executable{};

    bool operator==(const ProcessFacts&) const = default;
};

/// A TCP socket in the listening state.
struct ListeningSocket {
    std::uint64_t inode = 0;
    std::uint16_t port = 0;
    /// As inet_ntop writes it; empty when it could not be written.
    std::string address;
    bool isIPv6 = false;

    bool operator==(const ListeningSocket&) const = default;
};

class ProcessSources {
public:
    virtual ~ProcessSources() = default;

    /// Every process, in the kernel's order; none when they cannot be listed.
    virtual std::vector<std::int32_t> processIDs() const = 0;
    /// Absent when the process has ended or its stat or status cannot be read.
    virtual std::optional<ProcessFacts> process(std::int32_t pid) const = 0;
    /// The process's path in the unified control-group hierarchy ("/user.slice/…");
    /// absent when it has none or it cannot be read.
    virtual std::optional<std::string> controlGroup(std::int32_t pid) const = 0;
    /// The inode of each socket the process holds, once per descriptor that holds it.
    virtual std::vector<std::uint64_t> socketInodes(std::int32_t pid) const = 0;
    /// The listening TCP sockets, IPv4 and IPv6, of the network this program sees.
    virtual std::vector<ListeningSocket> listeningSockets() const = 0;
    /// When the machine started, in microseconds since 1970. The same answer for the life
    /// of the sources: the kernel's figure moves whenever the clock is set, and a start
    /// computed twice must come out the same.
    virtual std::uint64_t bootMicroseconds() const = 0;
    /// The clock ticks per second of the stat times.
    virtual std::uint64_t ticksPerSecond() const = 0;
    /// A clock that never goes back and stands still while the machine sleeps.
    virtual std::uint64_t monotonicNanoseconds() const = 0;

    /// A count of clock ticks in units of which `unitsPerSecond` make a second.
    std::uint64_t ticksIn(std::uint64_t ticks, std::uint64_t unitsPerSecond) const;

    struct Start {
        std::uint64_t seconds = 0;
        std::uint64_t microseconds = 0;
    };
    /// When a process started that started `startTicks` after boot.
    Start start(std::uint64_t startTicks) const;

    /// The running system's, shared, so that every reader of it computes starts from one
    /// boot time.
    static std::shared_ptr<const ProcessSources> system();
};

} // namespace brevanto
