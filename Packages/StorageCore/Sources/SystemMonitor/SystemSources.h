#pragma once
// Where a reading's facts come from: the cumulative counters and instant figures of the
// running system, each absent when it cannot be read. The sampler turns counters into
// rates; sources keep no state, so one instance may answer any thread.

#include "SystemMonitor/SystemReading.h"
#include "SystemMonitor/ThermalState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

/// Cumulative time of one logical processor in the kernel's ticks, folded into the three
/// kinds a reading tells apart. The counters wrap at 2^64.
struct ProcessorTimes {
    /// The processor's number: the set of numbers changes when one goes offline.
    unsigned number = 0;
    /// User and nice time (time spent running guests is already inside them).
    std::uint64_t user = 0;
    /// System, interrupt, soft-interrupt and stolen time.
    std::uint64_t system = 0;
    /// Idle time and time waiting for I/O.
    std::uint64_t idle = 0;

    bool operator==(const ProcessorTimes&) const = default;
};

/// Bytes moved to and from the whole disks since they appeared.
struct BlockTotals {
    std::int64_t readBytes = 0;
    std::int64_t writtenBytes = 0;

    bool operator==(const BlockTotals&) const = default;
};

/// Bytes received and sent on all interfaces but loopback, a sum that wraps at 2^64.
struct NetworkTotals {
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;

    bool operator==(const NetworkTotals&) const = default;
};

class SystemSources {
public:
    virtual ~SystemSources() = default;

    /// Every online processor, in the kernel's order.
    virtual std::optional<std::vector<ProcessorTimes>> processorTimes() const = 0;
    virtual std::optional<SystemReading::Memory> memory() const = 0;
    virtual std::optional<double> gpuUtilization() const = 0;
    virtual std::optional<BlockTotals> blockTotals() const = 0;
    virtual std::optional<NetworkTotals> networkTotals() const = 0;
    virtual std::optional<SystemReading::Battery> battery() const = 0;
    /// No mains supply online and a battery discharging; false whenever that is not known.
    virtual bool isOnBattery() const = 0;
    /// Nominal when nothing says otherwise.
    virtual ThermalState thermalState() const = 0;
    virtual std::optional<SystemReading::LoadAverage> loadAverage() const = 0;
    virtual std::optional<double> uptime() const = 0;

    /// The running system's, shared.
    static std::shared_ptr<const SystemSources> system();
};

} // namespace brevanto
