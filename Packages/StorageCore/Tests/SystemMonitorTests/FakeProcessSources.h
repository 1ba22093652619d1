/*
 * Answers the ProcessSources interface straight from public containers and numbers, so a test can
 * change the process list or move the clock between two samples. The listing comes from order and
 * the facts from a separate map, so a listed pid may have no facts, as when a process ends between
 * the two reads. Tests normally go through add and remove, which keep both in step.
 */
#pragma once
// Process sources whose every process, socket and clock reading a test sets.

#include "SystemMonitor/ProcessSources.h"

#include <map>

namespace brevanto::test {

struct FakeProcessSources final : ProcessSources {
    /// The processes in the order the kernel would list them.
    std::vector<std::int32_t> order;
    std::map<std::int32_t, ProcessFacts> processes;
    std::map<std::int32_t, std::string> controlGroups;
    std::map<std::int32_t, std::vector<std::uint64_t>> sockets;
    std::vector<ListeningSocket> listening;
    // Microseconds since 1970, so this is second 1,700,000,000; with 100 ticks to the second, one
    // tick is 10 ms.
    std::uint64_t boot = 1'700'000'000'000'000;
    std::uint64_t ticks = 100;
    std::uint64_t clock = 1'000'000'000;

    std::vector<std::int32_t> processIDs() const override { return order; }
    std::optional<ProcessFacts> process(std::int32_t pid) const override {
        auto found = processes.find(pid);
        return found == processes.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> controlGroup(std::int32_t pid) const override {
        auto found = controlGroups.find(pid);
        return found == controlGroups.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<std::uint64_t> socketInodes(std::int32_t pid) const override {
        auto found = sockets.find(pid);
        return found == sockets.end() ? std::vector<std::uint64_t>{} : found->second;
    }
    std::vector<ListeningSocket> listeningSockets() const override { return listening; }
    std::uint64_t bootMicroseconds() const override { return boot; }
    std::uint64_t ticksPerSecond() const override { return ticks; }
    std::uint64_t monotonicNanoseconds() const override { return clock; }

    /// A process, listed after those added before it.
    ProcessFacts& add(std::int32_t pid, ProcessFacts facts) {
        // A pid already known keeps its place and only its facts are replaced, so order gains no
        // duplicate.
        if (!processes.contains(pid))
            order.push_back(pid);
        // Map entries do not move, so the returned reference stays usable while other processes
        // are added, until this pid is removed.
        return processes[pid] = std::move(facts);
    }
    // Control groups and sockets stay behind, and a process added later under the same pid would
    // pick them up.
    void remove(std::int32_t pid) {
        processes.erase(pid);
        std::erase(order, pid);
    }
};

} // namespace brevanto::test
