/*
 * Takes one tick's readings in a fixed order: the system reading on every call and, when asked
 * for, one process sample from which the port lookup and the exit checks follow.
 */
#include "Monitor/MonitorSampling.h"

#include "SystemMonitor/ProcessTerminator.h"

namespace brevanto {

// `processSources_` is declared first and so copies the pointer before `processes_` is built from
// the moved one.
MonitorSampling::MonitorSampling(std::shared_ptr<const SystemSources> system,
                                 std::shared_ptr<const ProcessSources> processes)
    : processSources_(processes)
    , system_(std::move(system))
    , processes_(std::move(processes)) {}

MonitorSampling::Tick MonitorSampling::take(Date now, bool withProcesses,
                                            const std::vector<ProcessIdentity>& pending) {
    Tick tick{.reading = system_.read(now), .processes = std::nullopt, .ports = {}, .exited = {}};
    if (!withProcesses)
        return tick;
    std::vector<ProcessRow> rows = processes_.sample();
    std::vector<std::int32_t> own;
    for (const ProcessRow& row : rows)
        if (row.isOwn)
            own.push_back(row.identity.pid);
    // The own numbers are gathered from `rows` before the next line moves it away.
    tick.ports = ProcessSampler::listeningPorts(own, *processSources_);
    tick.processes = std::move(rows);
    for (const ProcessIdentity& identity : pending)
        if (ProcessTerminator::hasExited(identity, *processSources_))
            tick.exited.push_back(identity);
    return tick;
}

} // namespace brevanto
