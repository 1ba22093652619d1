#pragma once
// The text files of /proc that tell of one process and of the machine's TCP sockets.
// Each parser takes the whole text of one file and gives its facts, or nothing when the
// text is not the table it knows.

#include "SystemMonitor/ProcessSources.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto::ProcessTables {

/// /proc/<pid>/stat. The command name runs to the last ")", since it may hold one.
std::optional<ProcessStat> stat(std::string_view text);

/// /proc/<pid>/status: the real and effective user of its "Uid:" line and VmRSS.
std::optional<ProcessStatus> status(std::string_view text);

/// The path of the "0::" line of /proc/<pid>/cgroup, the unified hierarchy's.
std::optional<std::string_view> unifiedControlGroup(std::string_view text);

/// The inode of a descriptor's link "socket:[N]"; absent for any other link.
std::optional<std::uint64_t> socketInode(std::string_view link);

/// The rows of /proc/net/tcp, or of tcp6 when `isIPv6`, in the listening state. The
/// kernel writes each address as 32-bit words in the machine's own byte order, so the
/// words are put back in memory as they were before they are formatted.
std::optional<std::vector<ListeningSocket>> listeningSockets(std::string_view table, bool isIPv6);

} // namespace brevanto::ProcessTables
