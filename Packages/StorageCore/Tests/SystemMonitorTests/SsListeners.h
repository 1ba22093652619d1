#pragma once
// The TCP listeners that `ss -tlnpH` prints, read as ss prints them, for the tests that
// compare the listening ports with it. ss writes a process's name as the kernel keeps it,
// between quotes and unescaped, so a name that holds a newline carries its record over
// several lines, and one that holds quotes, commas or "pid=" looks like more of the
// record: a record begins only on a line whose first five fields are a record's (a state,
// two queue sizes, a local and a peer address each with its port), which no piece of a
// name of at most 15 bytes can make up; and each process of a record is the number in
// `",pid=N,fd=N)`, which a name cannot hold, since ss cuts a name at its first ")".

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brevanto::test {

/// One LISTEN record for one process that holds its socket: the process, the local port
/// and the local address ("*" for any, without brackets or the interface after "%").
using SsEntry = std::tuple<std::int32_t, std::uint16_t, std::string>;

std::vector<SsEntry> ssListeners(std::string_view output);

} // namespace brevanto::test
