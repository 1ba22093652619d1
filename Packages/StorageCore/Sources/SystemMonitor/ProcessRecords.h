#pragma once
// The records of the process list: who a process is, what the monitor shows of it, and
// the TCP ports it listens on. A process is known by its number, its start and its
// program together, so that a number the kernel hands to a new process never counts as
// the old one.

#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brevanto {

struct ProcessIdentity {
    std::int32_t pid = 0;
    /// When the process started, in seconds since 1970 and the microseconds past them.
    std::uint64_t startSeconds = 0;
    std::uint64_t startMicroseconds = 0;
    /// The program it runs; absent when it cannot be read.
    std::optional<RawPath> executable{};

    bool operator==(const ProcessIdentity&) const = default;
};

struct ProcessRow {
    ProcessIdentity identity;
    std::int32_t parentPID = 0;
    std::string name;
    /// The effective user, the one `ps -o uid` shows.
    std::uint32_t userID = 0;
    /// Whether `userID` is the real user of this program when the sample was taken.
    bool isOwn = false;
    /// Processor time used since the previous sample over the wall time between the two:
    /// 1.0 is one processor busy throughout, more for several. Absent on a process's first
    /// sample and whenever it cannot be computed.
    std::optional<double> cpu{};
    /// The memory the process holds in RAM; absent when it cannot be read (kernel threads).
    std::optional<std::int64_t> footprintBytes{};

    std::int32_t id() const { return identity.pid; }
    /// The start to the second; the microseconds are left out.
    Date startedAt() const { return Date::fromSecondsSince1970(static_cast<double>(identity.startSeconds)); }

    bool operator==(const ProcessRow&) const = default;
};

struct ListeningPort {
    std::int32_t pid = 0;
    /// In host byte order.
    std::uint16_t port = 0;
    /// The local address as inet_ntop writes it ("127.0.0.1", "::1"); empty when it could
    /// not be written.
    std::string address;
    bool isIPv6 = false;

    /// "812-5000-127.0.0.1"
    std::string id() const;

    bool operator==(const ListeningPort&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ProcessIdentity> {
    std::size_t operator()(const brevanto::ProcessIdentity& identity) const noexcept;
};
template <>
struct std::hash<brevanto::ProcessRow> {
    std::size_t operator()(const brevanto::ProcessRow& row) const noexcept;
};
template <>
struct std::hash<brevanto::ListeningPort> {
    std::size_t operator()(const brevanto::ListeningPort& port) const noexcept;
};
