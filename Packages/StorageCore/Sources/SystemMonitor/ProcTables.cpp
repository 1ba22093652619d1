/*
 * Turns the raw text of several /proc tables into figures for processors, memory, disks, network
 * interfaces and boot. The parsers share no state and can be called in any order: each cuts its
 * text into lines and fields and converts the numbers it needs. They differ in how they meet a bad
 * line: the processor, disk and interface parsers give up the whole table, while the memory and
 * pressure parsers skip the line and then check that their required figures were found. Disk and
 * memory amounts saturate at the 64-bit limit, whereas processor ticks and interface bytes stay
 * raw unsigned counters.
 */
#include "SystemMonitor/ProcTables.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "SystemMonitor/KernelFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace brevanto::ProcTables {

using KernelFiles::clampedToInt64;
using KernelFiles::fields;
using KernelFiles::lines;
using KernelFiles::parseUnsigned;

namespace {

constexpr std::int64_t bytesPerSector = 512;

/// "cpu" followed by digits only.
std::optional<unsigned> processorNumber(std::string_view name) {
    // The bare "cpu" line, three characters long, sums the whole machine; taking it for a
    // processor would count all the work twice.
    if (!name.starts_with("cpu") || name.size() == 3)
        return std::nullopt;
    std::optional<std::uint64_t> number = parseUnsigned(name.substr(3));
    // The range is checked before the cast, since a larger number would be cut down to that of
    // another processor.
    if (!number || *number > std::numeric_limits<unsigned>::max())
        return std::nullopt;
    return static_cast<unsigned>(*number);
}

} // namespace

// Keeps the lines whose first field names a processor and folds their ticks into busy-for-users,
// busy-for-the-kernel and idle sums. With user 100, nice 5, system 30, idle 800, iowait 20, irq 1,
// softirq 2 and steal 3, the sums are 105, 36 and 820. The guest fields are not read because the
// kernel already counts guest time in user and nice.
std::optional<std::vector<ProcessorTimes>> processorTimes(std::string_view stat) {
    // user nice system idle iowait irq softirq steal guest guest_nice; kernels before
    // 2.6.11 stop early, and every missing field is no time.
    enum { user, nice, system, idle, iowait, irq, softirq, steal, counted };
    std::vector<ProcessorTimes> result;
    for (std::string_view line : lines(stat)) {
        std::vector<std::string_view> parts = fields(line);
        if (parts.empty())
            continue;
        std::optional<unsigned> number = processorNumber(parts[0]);
        if (!number)
            continue;
        // The name and the four fields up to idle must be there, five parts in all; only the
        // fields after idle may be missing.
        if (parts.size() < 1 + idle + 1)
            return std::nullopt;
        // Zero-filled, so that a field the line does not reach adds nothing to the sums.
        std::array<std::uint64_t, counted> ticks{};
        for (std::size_t i = 0; i < ticks.size() && i + 1 < parts.size(); ++i) {
            std::optional<std::uint64_t> value = parseUnsigned(parts[i + 1]);
            if (!value)
                return std::nullopt;
            ticks[i] = *value;
        }
        // Counters wrap, and so do their sums: the sampler takes differences modulo 2^64.
        result.push_back({*number, ticks[user] + ticks[nice],
                          ticks[system] + ticks[irq] + ticks[softirq] + ticks[steal],
                          ticks[idle] + ticks[iowait]});
    }
    // Text without a single processor line is not taken for a machine with no processors.
    if (result.empty())
        return std::nullopt;
    return result;
}

// Collects the known keys first, in whatever order they come, and computes only afterwards,
// because most results combine several keys.
std::optional<SystemReading::Memory> memory(std::string_view meminfo) {
    enum Key {
        memTotal,
        memAvailable,
        buffers,
        cached,
        sReclaimable,
        sUnreclaim,
        unevictable,
        kernelStack,
        pageTables,
        zswap,
        swapTotal,
        swapFree,
        keyCount
    };
    // In the order of Key: the position of a name found here is used as the index into `bytes`, so
    // a key must be added at the same place in both lists.
    static constexpr std::array<std::string_view, keyCount> names = {
        "MemTotal",    "MemAvailable", "Buffers",    "Cached", "SReclaimable", "SUnreclaim",
        "Unevictable", "KernelStack",  "PageTables", "Zswap",  "SwapTotal",    "SwapFree"};
    std::array<std::optional<std::int64_t>, keyCount> bytes{};
    for (std::string_view line : lines(meminfo)) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        auto found = std::ranges::find(names, line.substr(0, colon));
        if (found == names.end())
            continue;
        std::vector<std::string_view> parts = fields(line.substr(colon + 1));
        std::optional<std::uint64_t> value = parts.empty() ? std::nullopt : parseUnsigned(parts[0]);
        // An unreadable line leaves its key absent. That fails the whole reading for the two
        // required keys and counts as zero in the sums for the others.
        if (!value || parts.size() > 2 || (parts.size() == 2 && parts[1] != "kB"))
            continue;
        std::int64_t amount = clampedToInt64(*value);
        // An amount with "kB" is in units of 1024 bytes, so 2048 kB becomes 2,097,152; a bare
        // number is kept as it is.
        bytes[static_cast<std::size_t>(found - names.begin())] =
            parts.size() == 2 ? saturatingMultiply(amount, 1024) : amount;
    }
    if (!bytes[memTotal] || !bytes[memAvailable])
        return std::nullopt;
    auto figure = [&](Key key) { return bytes[key].value_or(0); };

    SystemReading::Memory result;
    result.physicalBytes = figure(memTotal);
    result.wiredBytes = saturatingAdd(saturatingAdd(figure(unevictable), figure(sUnreclaim)),
                                      saturatingAdd(figure(kernelStack), figure(pageTables)));
    result.compressedBytes = figure(zswap);
    // With 16,000 total, 10,000 available, 1,500 wired and 500 compressed, 6,000 is in use and the
    // applications get the remaining 4,000.
    std::int64_t inUse = saturatingSubtract(figure(memTotal), figure(memAvailable));
    // The kernel's figures need not add up, so wired and compressed memory can exceed what is in
    // use; the applications' share then stops at zero.
    result.appBytes = std::max<std::int64_t>(
        0, saturatingSubtract(saturatingSubtract(inUse, result.wiredBytes), result.compressedBytes));
    // Summed from the three parts rather than copied from `inUse`, so that the parts always make
    // up the whole, even when the applications' share was raised to zero.
    result.usedBytes =
        saturatingAdd(saturatingAdd(result.appBytes, result.wiredBytes), result.compressedBytes);
    result.cachedFilesBytes =
        saturatingAdd(saturatingAdd(figure(buffers), figure(cached)), figure(sReclaimable));
    // Set only when both figures are known: a missing SwapFree read as zero would show all swap as
    // used.
    if (bytes[swapTotal] && bytes[swapFree])
        result.swapUsedBytes =
            std::max<std::int64_t>(0, saturatingSubtract(figure(swapTotal), figure(swapFree)));
    return result;
}

// Reads the 10-second average of the "some" and "full" lines, in percent. With some at 12.5 and
// full at 3 the level is 2; with full at 10 it is 4, whatever "some" says.
std::optional<int> pressureLevel(std::string_view pressure) {
    std::optional<double> some;
    std::optional<double> full;
    for (std::string_view line : lines(pressure)) {
        std::vector<std::string_view> parts = fields(line);
        // The average must be the second field; the six characters of "avg10=" are cut off before
        // parsing.
        if (parts.size() < 2 || !parts[1].starts_with("avg10="))
            continue;
        std::optional<double> share = KernelFiles::parseDecimal(parts[1].substr(6));
        if (!share || !std::isfinite(*share))
            continue;
        if (parts[0] == "some")
            some = share;
        else if (parts[0] == "full")
            full = share;
    }
    // The "some" line is required, while a missing "full" line only rules out level 4.
    if (!some)
        return std::nullopt;
    if (full && *full >= 10)
        return 4;
    return *some >= 10 ? 2 : 1;
}

// Text without rows gives an empty list, not an absent one, since a machine may have no block
// devices.
std::optional<std::vector<DiskCounters>> diskCounters(std::string_view diskstats) {
    // major minor name, then reads, reads merged, sectors read, time reading, writes,
    // writes merged, sectors written and the rest.
    constexpr std::size_t sectorsRead = 5;
    constexpr std::size_t sectorsWritten = 9;
    std::vector<DiskCounters> result;
    for (std::string_view line : lines(diskstats)) {
        std::vector<std::string_view> parts = fields(line);
        if (parts.empty())
            continue;
        // The highest index read is `sectorsWritten`, so a row needs at least ten fields; this
        // check must stay ahead of the indexing below.
        if (parts.size() <= sectorsWritten)
            return std::nullopt;
        std::optional<std::uint64_t> read = parseUnsigned(parts[sectorsRead]);
        std::optional<std::uint64_t> written = parseUnsigned(parts[sectorsWritten]);
        if (!read || !written)
            return std::nullopt;
        // The unsigned count is clamped to the signed range before it is multiplied, and the
        // product saturates too: 2,048 sectors give 1,048,576 bytes.
        result.push_back({std::string(parts[2]), saturatingMultiply(clampedToInt64(*read), bytesPerSector),
                          saturatingMultiply(clampedToInt64(*written), bytesPerSector)});
    }
    return result;
}

std::optional<std::vector<InterfaceCounters>> interfaceCounters(std::string_view netDev) {
    // After "name:", eight receive counters (bytes first) and eight transmit counters.
    constexpr std::size_t sentBytes = 8;
    std::vector<InterfaceCounters> result;
    for (std::string_view line : lines(netDev)) {
        // The two heading lines have no colon; a name cannot hold one.
        std::size_t colon = line.find(':');
        // Cutting at the colon rather than at spaces also separates a name from a count written
        // directly after it, as in "eth0:123".
        if (colon == std::string_view::npos)
            continue;
        std::string_view name = KernelFiles::trimmed(line.substr(0, colon));
        std::vector<std::string_view> parts = fields(line.substr(colon + 1));
        if (name.empty() || parts.size() <= sentBytes)
            return std::nullopt;
        std::optional<std::uint64_t> received = parseUnsigned(parts[0]);
        std::optional<std::uint64_t> sent = parseUnsigned(parts[sentBytes]);
        if (!received || !sent)
            return std::nullopt;
        result.push_back({std::string(name), *received, *sent});
    }
    return result;
}

// Takes the first number; the second one in /proc/uptime is idle time summed over the processors.
std::optional<double> uptime(std::string_view text) {
    std::vector<std::string_view> parts = fields(KernelFiles::trimmed(text));
    if (parts.empty())
        return std::nullopt;
    std::optional<double> seconds = KernelFiles::parseDecimal(parts[0]);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return std::nullopt;
    return seconds;
}

std::optional<std::uint64_t> bootTime(std::string_view stat) {
    for (std::string_view line : lines(stat)) {
        std::vector<std::string_view> parts = fields(line);
        // The first "btime" line decides: if its number cannot be read the answer is absent and no
        // later line is tried.
        if (parts.size() == 2 && parts[0] == "btime")
            return parseUnsigned(parts[1]);
    }
    return std::nullopt;
}

} // namespace brevanto::ProcTables
