/*
 * Reads a socket listing in two passes and returns one entry for each process named on a listening
 * socket. The first pass cuts the text at newlines and joins a line that cannot begin a record to
 * the record before it. The second splits each joined record into five fields, drops states other
 * than LISTEN and searches what follows the fields for process ids. Both passes split with
 * firstFields, so the second can index five fields without checking their number.
 */
#include "SsListeners.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace brevanto::test {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

/// The first `count` fields of a line split at blanks, and where the rest begins; fewer
/// when the line has fewer.
std::vector<std::string_view> firstFields(std::string_view line, std::size_t count, std::size_t& rest) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (fields.size() < count) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    rest = at;
    return fields;
}

bool isDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// An address and its port, the port a number or "*".
bool isEndpoint(std::string_view text) {
    // The last colon is the one before the port, since an IPv6 address has its own: "[::1]:8080"
    // gives the port "8080".
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view port = text.substr(colon + 1);
    return port == "*" || isDecimal(port);
}

bool startsARecord(std::string_view line) {
    std::size_t rest = 0;
    std::vector<std::string_view> fields = firstFields(line, 5, rest);
    return fields.size() == 5 && !fields[0].empty() &&
           std::all_of(fields[0].begin(), fields[0].end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; }) &&
           isDecimal(fields[1]) && isDecimal(fields[2]) && isEndpoint(fields[3]) && isEndpoint(fields[4]);
}

std::optional<std::int64_t> decimalAt(std::string_view text, std::size_t& at) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // `at` moves past the digits only on success; a number too large for 64 bits fails like a
    // missing one.
    if (error != std::errc() || end == text.data() + at)
        return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

/// The processes of a record's "users:((...))": each number that follows a closing
/// quote as `",pid=N,fd=N)`.
std::vector<std::int32_t> processes(std::string_view users) {
    std::vector<std::int32_t> pids;
    constexpr std::string_view pidMark = "\",pid=";
    constexpr std::string_view fdMark = ",fd=";
    // A mark that fails the checks is passed over and the search goes on one character later. In
    // `"x",pid=9,fd=1",pid=29740,fd=3)` the first mark reads 9 and 1 but meets a quote instead of
    // ")", so only 29740 is kept.
    for (std::size_t at = users.find(pidMark); at != std::string_view::npos;
         at = users.find(pidMark, at + 1)) {
        std::size_t next = at + pidMark.size();
        std::optional<std::int64_t> pid = decimalAt(users, next);
        if (!pid || users.substr(next, fdMark.size()) != fdMark)
            continue;
        next += fdMark.size();
        if (!decimalAt(users, next) || next >= users.size() || users[next] != ')')
            continue;
        pids.push_back(static_cast<std::int32_t>(*pid));
    }
    return pids;
}

} // namespace

std::vector<SsEntry> ssListeners(std::string_view output) {
    // The records, each with the lines a process name carried it over.
    std::vector<std::string> records;
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (startsARecord(line))
            records.emplace_back(line);
        else if (!records.empty())
            records.back().append("\n").append(line);
        // Without this stop, a last line with no newline would loop forever, as npos + 1 is 0 and
        // nothing would be removed.
        if (end == std::string_view::npos)
            break;
        output.remove_prefix(end + 1);
    }

    std::vector<SsEntry> entries;
    for (const std::string& record : records) {
        std::size_t rest = 0;
        std::vector<std::string_view> fields = firstFields(record, 5, rest);
        if (fields[0] != "LISTEN")
            continue;
        std::string_view local = fields[3];
        std::size_t colon = local.rfind(':');
        std::size_t portAt = colon + 1;
        std::optional<std::int64_t> port = decimalAt(local, portAt);
        // Drops a port of "*" and one that would not fit the 16 bits it is cast to below.
        if (!port || portAt != local.size() || *port > 65'535)
            continue;
        std::string host(local.substr(0, colon));
        host = host.substr(0, host.find('%')); // an interface the socket is bound to
        // Cutting "[fe80::1%eth0]" at "%" has already removed its "]". The find then gives npos,
        // and substr stops at the end of the text, leaving "fe80::1".
        if (host.starts_with('['))
            host = host.substr(1, host.find(']') - 1);
        std::string_view users = std::string_view(record).substr(rest);
        for (std::int32_t pid : processes(users))
            entries.emplace_back(pid, static_cast<std::uint16_t>(*port), host);
    }
    return entries;
}

} // namespace brevanto::test
