#pragma once
// Lists every process the kernel reports with its parent, owner, name, processor use
// since the previous sample and memory, and finds the TCP ports a set of processes
// listens on. Nothing here fails: a process that cannot be read is left out, and one
// whose figures cannot be read is listed without them.
//
// Not thread-safe: its owner calls `sample` from one thread at a time. `listeningPorts`
// keeps no state and may be asked from anywhere.

#include "SystemMonitor/ProcessRecords.h"
#include "SystemMonitor/ProcessSources.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace brevanto {

class ProcessSampler final {
public:
    explicit ProcessSampler(std::shared_ptr<const ProcessSources> sources = ProcessSources::system());

    /// One row per process whose stat and status can be read, in the kernel's order. The
    /// first sample of a process has no `cpu`; each later one measures against the one
    /// before, and a process not seen again loses its baseline.
    std::vector<ProcessRow> sample();

    /// The listening TCP sockets of these processes, one entry per process, port, address
    /// and family however many descriptors hold the socket, by port and then process
    /// number.
    static std::vector<ListeningPort>
    listeningPorts(std::span<const std::int32_t> pids,
                   const ProcessSources& sources = *ProcessSources::system());

private:
    struct Baseline {
        /// The process's processor time.
        std::uint64_t nanoseconds = 0;
        /// The monotonic clock when it was read.
        std::uint64_t at = 0;
    };

    std::shared_ptr<const ProcessSources> sources_;
    std::unordered_map<ProcessIdentity, Baseline> previousCPU_;
};

} // namespace brevanto
