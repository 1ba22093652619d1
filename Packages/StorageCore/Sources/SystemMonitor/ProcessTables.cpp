/*
 * Parses the per-process texts of /proc and the kernel's TCP tables into the records that process
 * sources hand out. The functions keep no state and open no files; the caller passes in the text.
 * A required field that is missing or malformed makes the result absent, so no record is built
 * from half a line. The socket table gives inodes for its listening rows, and the descriptor links
 * give inodes too, which is what lets a port be matched to a process.
 */
#include "SystemMonitor/ProcessTables.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "SystemMonitor/KernelFiles.h"

#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <netinet/in.h>

namespace brevanto::ProcessTables {

using KernelFiles::fields;
using KernelFiles::lines;
using KernelFiles::parseUnsigned;

namespace {

/// The kernel's TCP_LISTEN, as the "st" column writes it.
constexpr std::string_view listenState = "0A";

std::optional<std::int32_t> parseInt32(std::string_view text) {
    std::optional<std::int64_t> value = KernelFiles::parseInteger(text);
    // Checked while still 64 bits wide, since the cast would turn an oversized number into a
    // different, valid-looking one.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

/// Exactly `digits` hexadecimal digits.
template <typename Number>
std::optional<Number> parseHex(std::string_view text, std::size_t digits) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    // from_chars stops quietly at the first character that is no digit, so the end position is
    // compared as well; the length check refuses shortened or padded numbers.
    if (text.size() != digits || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

/// "0100007F:1F90" as the address text and the port.
std::optional<std::pair<std::string, std::uint16_t>> localAddress(std::string_view text, bool isIPv6) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // The port is written as an ordinary number, so 1F90 is 8080 and needs no byte swap, unlike
    // the address.
    std::optional<std::uint16_t> port = parseHex<std::uint16_t>(text.substr(colon + 1), 4);
    std::string_view hex = text.substr(0, colon);
    // The kernel writes an address as 32-bit words of eight digits each: one for IPv4, four for
    // IPv6.
    const std::size_t words = isIPv6 ? 4 : 1;
    if (!port || hex.size() != words * 8)
        return std::nullopt;
    // Sized for IPv6; an IPv4 address fills only the first four bytes, which is all inet_ntop
    // reads for that family.
    std::array<unsigned char, sizeof(in6_addr)> address{};
    for (std::size_t i = 0; i < words; ++i) {
        std::optional<std::uint32_t> word = parseHex<std::uint32_t>(hex.substr(i * 8, 8), 8);
        if (!word)
            return std::nullopt;
        // The kernel prints each word as a number in the machine's own byte order, so copying the
        // parsed word back restores the network-order bytes. On a little-endian machine 0100007F
        // becomes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(address.data() + i * sizeof *word, &*word, sizeof *word);
    }
    std::array<char, INET6_ADDRSTRLEN> written{};
    // A failed conversion leaves an empty address but keeps the port, so the socket is still
    // listed.
    if (!::inet_ntop(isIPv6 ? AF_INET6 : AF_INET, address.data(), written.data(), written.size()))
        written[0] = '\0';
    return std::pair<std::string, std::uint16_t>{std::string(written.data()), *port};
}

} // namespace

std::optional<ProcessStat> stat(std::string_view text) {
    // "pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice threads itrealvalue starttime …"
    enum { state, parentPID, sessionID = 3, userTime = 11, systemTime = 12, startTime = 19 };
    // The command may itself hold spaces and parentheses, so it runs from the first "(" to the
    // last ")": "7 (a) b) S 1 …" gives the command "a) b".
    std::size_t open = text.find('(');
    std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    // Splitting starts after the command, so the enum's indices count from the state as 0, and a
    // space in the command cannot shift them.
    std::vector<std::string_view> parts = fields(KernelFiles::trimmed(text.substr(close + 1)));
    // Start time is the last field used, so this one size check covers every index below.
    if (parts.size() <= startTime || parts[state].size() != 1)
        return std::nullopt;
    std::optional<std::int32_t> parent = parseInt32(parts[parentPID]);
    std::optional<std::int32_t> session = parseInt32(parts[sessionID]);
    std::optional<std::uint64_t> user = parseUnsigned(parts[userTime]);
    std::optional<std::uint64_t> system = parseUnsigned(parts[systemTime]);
    std::optional<std::uint64_t> start = parseUnsigned(parts[startTime]);
    if (!parent || !session || !user || !system || !start)
        return std::nullopt;
    // Only the process's own user and system time are added; cutime and cstime, the time of
    // children it has waited for, stay out.
    return ProcessStat{std::string(text.substr(open + 1, close - open - 1)),
                       parts[state].front(),
                       *parent,
                       *session,
                       *user + *system,
                       *start};
}

// The "Uid" line is required and "VmRSS" optional. The memory figure is held apart until the end,
// so the two may come in either order.
std::optional<ProcessStatus> status(std::string_view text) {
    std::optional<ProcessStatus> result;
    std::optional<std::int64_t> resident;
    for (std::string_view line : lines(text)) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, colon);
        std::vector<std::string_view> parts = fields(line.substr(colon + 1));
        if (key == "Uid") {
            // real, effective, saved and file-system user
            std::optional<std::uint64_t> real = parts.size() >= 2 ? parseUnsigned(parts[0]) : std::nullopt;
            std::optional<std::uint64_t> effective =
                parts.size() >= 2 ? parseUnsigned(parts[1]) : std::nullopt;
            constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
            // One bad user number rejects the whole text: a wrong owner would be worse than a
            // missing process.
            if (!real || !effective || *real > largest || *effective > largest)
                return std::nullopt;
            result = ProcessStatus{static_cast<std::uint32_t>(*real), static_cast<std::uint32_t>(*effective)};
        } else if (key == "VmRSS" && parts.size() == 2 && parts[1] == "kB") {
            // An unreadable amount does not fail the status. A readable one is converted from
            // units of 1024 bytes, saturating instead of overflowing.
            if (std::optional<std::uint64_t> kilobytes = parseUnsigned(parts[0]))
                resident = saturatingMultiply(KernelFiles::clampedToInt64(*kilobytes), 1024);
        }
    }
    if (result)
        result->residentBytes = resident;
    return result;
}

// Line "0::" belongs to the unified hierarchy, and "0::/user.slice/a" gives "/user.slice/a". The
// result is a view into `text`, so it must not outlive the text's storage.
std::optional<std::string_view> unifiedControlGroup(std::string_view text) {
    for (std::string_view line : lines(text))
        if (line.starts_with("0::"))
            return line.substr(3);
    return std::nullopt;
}

std::optional<std::uint64_t> socketInode(std::string_view link) {
    constexpr std::string_view prefix = "socket:[";
    // The prefix ends in "[", so a link that passes both tests is longer than the prefix and the
    // length computed below cannot go under zero. "socket:[12345]" gives 12345.
    if (!link.starts_with(prefix) || !link.ends_with(']'))
        return std::nullopt;
    return parseUnsigned(link.substr(prefix.size(), link.size() - prefix.size() - 1));
}

std::optional<std::vector<ListeningSocket>> listeningSockets(std::string_view table, bool isIPv6) {
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode …"
    enum { slot, local, state = 3, inode = 9 };
    std::vector<ListeningSocket> result;
    std::vector<std::string_view> rows = lines(table);
    // The heading shows that this is the expected table: empty text is reported as absent, while a
    // heading without rows is a valid table with no sockets.
    if (rows.empty() || fields(rows.front()).empty() || fields(rows.front()).front() != "sl")
        return std::nullopt;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string_view> parts = fields(rows[i]);
        if (parts.empty())
            continue;
        // Ten fields are needed to reach the inode, and the slot number ends in a colon, as in
        // "0:".
        if (parts.size() <= inode || !parts[slot].ends_with(':'))
            return std::nullopt;
        std::optional<std::pair<std::string, std::uint16_t>> address = localAddress(parts[local], isIPv6);
        std::optional<std::uint64_t> number = parseUnsigned(parts[inode]);
        // Address and inode are checked before the state, so a malformed row rejects the table
        // even when its socket is not listening.
        if (!address || !number)
            return std::nullopt;
        if (parts[state] == listenState)
            result.push_back({*number, address->second, std::move(address->first), isIPv6});
    }
    return result;
}

} // namespace brevanto::ProcessTables
