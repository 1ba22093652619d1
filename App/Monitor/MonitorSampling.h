#pragma once
// What one tick of the monitor's loop reads from the system, as one piece of blocking
// work for the pool: the system reading and, every other tick, the process list, the
// listening ports of the user's own processes and which stopped processes have gone.
// A pass over a few hundred processes reads several files of each and takes tens of
// milliseconds, too long for the GUI thread between two frames.
//
// Keeps the samplers' baselines: one tick at a time (the monitor model never starts a
// tick before the last one has come back), from any one thread.

#include "SystemMonitor/ProcessRecords.h"
#include "SystemMonitor/ProcessSampler.h"
#include "SystemMonitor/ProcessSources.h"
#include "SystemMonitor/SystemReading.h"
#include "SystemMonitor/SystemSampler.h"
#include "SystemMonitor/SystemSources.h"

#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class MonitorSampling final {
public:
    struct Tick {
        SystemReading reading;
        /// Only on a tick that sampled the processes.
        std::optional<std::vector<ProcessRow>> processes;
        /// The listening ports of the sampled processes that are the user's own.
        std::vector<ListeningPort> ports;
        /// The processes of `pending` that have exited.
        std::vector<ProcessIdentity> exited;
    };

    MonitorSampling(std::shared_ptr<const SystemSources> system,
                    std::shared_ptr<const ProcessSources> processes);

    /// The reading stamped `now`; with `withProcesses`, the processes, their ports and
    /// which of `pending` have exited too.
    Tick take(Date now, bool withProcesses, const std::vector<ProcessIdentity>& pending);

private:
    std::shared_ptr<const ProcessSources> processSources_;
    SystemSampler system_;
    ProcessSampler processes_;
};

} // namespace brevanto
