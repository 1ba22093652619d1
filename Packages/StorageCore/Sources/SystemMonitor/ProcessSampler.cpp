/*
 * Takes passes over the process list and joins processes to listening sockets. A pass turns the
 * facts of each process into a row and measures its processor time against the baseline the
 * previous pass stored under the same identity, then replaces all baselines with its own. The port
 * search keeps nothing between calls: it indexes the listening sockets by inode and looks up the
 * inodes each process holds.
 */
#include "SystemMonitor/ProcessSampler.h"

#include "Scanner/TextRepair.h"

#include <algorithm>
#include <tuple>
#include <unistd.h>
#include <unordered_set>

namespace brevanto {

namespace {

/// The program's last component, else the command name.
std::string processName(const ProcessFacts& facts) {
    if (facts.executable && !facts.executable->components().empty())
        return repairedUTF8(facts.executable->lastComponent());
    return repairedUTF8(facts.stat.command);
}

} // namespace

ProcessSampler::ProcessSampler(std::shared_ptr<const ProcessSources> sources)
    : sources_(std::move(sources)) {}

std::vector<ProcessRow> ProcessSampler::sample() {
    const ProcessSources& sources = *sources_;
    // Read once, so that all rows of a pass share one end of the interval.
    const std::uint64_t now = sources.monotonicNanoseconds();
    const std::uint32_t uid = ::getuid();
    std::unordered_map<ProcessIdentity, Baseline> next;
    std::vector<ProcessRow> rows;
    for (std::int32_t pid : sources.processIDs()) {
        std::optional<ProcessFacts> facts = sources.process(pid);
        if (!facts)
            continue;
        ProcessSources::Start start = sources.start(facts->stat.startTicks);
        ProcessRow row;
        row.identity = {pid, start.seconds, start.microseconds, facts->executable};
        row.parentPID = facts->stat.parentPID;
        row.name = processName(*facts);
        row.userID = facts->status.effectiveUserID;
        row.isOwn = row.userID == uid;
        row.footprintBytes = facts->status.residentBytes;

        std::uint64_t used = sources.ticksIn(facts->stat.cpuTicks, 1'000'000'000);
        // The key holds start time and program as well as the number, so a reused number or a
        // newly executed program finds no baseline.
        auto previous = previousCPU_.find(row.identity);
        // An equal clock would divide by zero, and a smaller processor time would wrap the
        // unsigned difference. Otherwise 1.5 s used over 2 s gives 0.75.
        if (previous != previousCPU_.end() && previous->second.at < now &&
            used >= previous->second.nanoseconds)
            row.cpu = static_cast<double>(used - previous->second.nanoseconds) /
                      static_cast<double>(now - previous->second.at);
        // Must come before the row is moved from, as the identity is its key.
        next[row.identity] = {used, now};
        rows.push_back(std::move(row));
    }
    previousCPU_ = std::move(next);
    return rows;
}

std::vector<ListeningPort> ProcessSampler::listeningPorts(std::span<const std::int32_t> pids,
                                                          const ProcessSources& sources) {
    if (pids.empty())
        return {};
    // Only listening sockets are indexed, so the inodes of a process's other sockets match nothing
    // below.
    std::unordered_multimap<std::uint64_t, ListeningSocket> byInode;
    for (ListeningSocket& socket : sources.listeningSockets())
        byInode.emplace(socket.inode, std::move(socket));
    if (byInode.empty())
        return {};

    // A set, because a process may hold one socket through several descriptors; two processes
    // sharing a socket remain two entries.
    std::unordered_set<ListeningPort> found;
    for (std::int32_t pid : pids)
        for (std::uint64_t inode : sources.socketInodes(pid)) {
            auto [first, last] = byInode.equal_range(inode);
            for (auto it = first; it != last; ++it)
                found.insert({pid, it->second.port, it->second.address, it->second.isIPv6});
        }
    std::vector<ListeningPort> ports(found.begin(), found.end());
    // Port and process number order the list; the address and family only keep equal
    // pairs in the same order from one sample to the next.
    std::ranges::sort(ports, {},
                      [](const ListeningPort& p) { return std::tie(p.port, p.pid, p.isIPv6, p.address); });
    return ports;
}

} // namespace brevanto
