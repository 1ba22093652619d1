#pragma once
// Takes one reading of the whole machine each time it is asked, keeping only the
// counters it needs to turn cumulative counts into rates. The first reading lays the
// baselines and has no processor use and no rates. Nothing here fails: a source that
// cannot be read leaves its figure absent.
//
// Not thread-safe: its owner calls `read` from one thread at a time. The static
// questions keep no state and may be asked from anywhere.

#include "SystemMonitor/SystemReading.h"
#include "SystemMonitor/SystemSources.h"
#include "SystemMonitor/ThermalState.h"

#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class SystemSampler final {
public:
    explicit SystemSampler(std::shared_ptr<const SystemSources> sources = SystemSources::system());

    /// One reading stamped `now`; rates are measured against the previous reading's `now`,
    /// so they need a later `now` each time.
    SystemReading read(Date now);

    /// Whether the machine runs on its battery: no mains supply online and a battery
    /// discharging.
    static bool isOnBattery() { return SystemSources::system()->isOnBattery(); }
    /// Critical at a zone's hot or critical trip point, serious at a passive one.
    static ThermalState thermalState() { return SystemSources::system()->thermalState(); }

private:
    std::optional<SystemReading::CPU> cpu(std::optional<std::vector<ProcessorTimes>> times);

    struct DiskBaseline {
        BlockTotals totals;
        Date at;
    };
    struct NetworkBaseline {
        NetworkTotals totals;
        Date at;
    };

    std::shared_ptr<const SystemSources> sources_;
    std::optional<std::vector<ProcessorTimes>> previousTimes_;
    std::optional<DiskBaseline> previousDisk_;
    std::optional<NetworkBaseline> previousNetwork_;
};

} // namespace brevanto
