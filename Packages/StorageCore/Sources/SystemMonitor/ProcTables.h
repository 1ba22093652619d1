#pragma once
// The text tables of /proc a system reading is made of. Each parser takes the whole text
// of one file and gives its figures, or nothing when the text is not the table it knows:
// a half-understood table must not pass for a quiet machine.

#include "SystemMonitor/SystemReading.h"
#include "SystemMonitor/SystemSources.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::ProcTables {

/// The "cpuN" lines of /proc/stat in their order (the machine-wide "cpu" line is not one).
std::optional<std::vector<ProcessorTimes>> processorTimes(std::string_view stat);

/// The figures of /proc/meminfo, with no pressure level; absent without MemTotal and
/// MemAvailable. Used is what `free` calls used (total less available), the memory the
/// kernel cannot give back is wired, and the zswap pool is compressed.
std::optional<SystemReading::Memory> memory(std::string_view meminfo);

/// The level of /proc/pressure/memory: 4 when tasks were all stalled at least 10 % of
/// the last 10 seconds, else 2 when some were, else 1.
std::optional<int> pressureLevel(std::string_view pressure);

/// One line of /proc/diskstats, its sectors counted as 512 bytes whatever the device's
/// own sector size.
struct DiskCounters {
    std::string name;
    std::int64_t readBytes = 0;
    std::int64_t writtenBytes = 0;

    bool operator==(const DiskCounters&) const = default;
};
std::optional<std::vector<DiskCounters>> diskCounters(std::string_view diskstats);

/// One interface of /proc/net/dev.
struct InterfaceCounters {
    std::string name;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;

    bool operator==(const InterfaceCounters&) const = default;
};
std::optional<std::vector<InterfaceCounters>> interfaceCounters(std::string_view netDev);

/// The seconds since boot of /proc/uptime.
std::optional<double> uptime(std::string_view text);

/// The "btime" of /proc/stat: when the machine started, in seconds since 1970.
std::optional<std::uint64_t> bootTime(std::string_view stat);

} // namespace brevanto::ProcTables
