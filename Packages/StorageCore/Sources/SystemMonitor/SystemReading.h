#pragma once
// One reading of the whole machine: processor use, memory, graphics, disk and network
// throughput, battery, heat, load and uptime. Figures are fractions and base units, never
// preformatted; a figure the system does not give is absent, never 0.

#include "StorageDomain/Date.h"
#include "SystemMonitor/ThermalState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct SystemReading {
    /// Processor use since the previous reading.
    struct CPU {
        /// Fractions 0…1 of all processor time of all processors; `total` = `user` + `system`.
        double total = 0;
        double user = 0;
        double system = 0;
        /// One busy fraction 0…1 per logical processor, in the kernel's order.
        std::vector<double> perCore;

        bool operator==(const CPU&) const = default;
    };

    struct Memory {
        std::int64_t physicalBytes = 0;
        /// What programs and the kernel hold: `appBytes` + `wiredBytes` + `compressedBytes`.
        std::int64_t usedBytes = 0;
        std::int64_t appBytes = 0;
        /// Memory the kernel cannot give back: unevictable pages, its own unreclaimable
        /// slabs, stacks and page tables.
        std::int64_t wiredBytes = 0;
        /// The compressed swap pool held in memory (zswap), 0 without one.
        std::int64_t compressedBytes = 0;
        /// File pages the kernel may drop: buffers, page cache and reclaimable slabs.
        std::int64_t cachedFilesBytes = 0;
        std::optional<std::int64_t> swapUsedBytes;
        /// 1 normal, 2 warning, 4 critical.
        std::optional<int> pressureLevel;

        bool operator==(const Memory&) const = default;
    };

    /// The machine's own battery (not that of a mouse or a headset).
    struct Battery {
        std::optional<int> percent;
        std::optional<bool> isCharging;
        bool onACPower = false;
        std::optional<int> minutesToEmpty;
        std::optional<int> minutesToFull;
        std::optional<int> cycleCount;
        /// The health text the battery reports, passed through unchanged.
        std::optional<std::string> condition;

        bool operator==(const Battery&) const = default;
    };

    /// The 1-, 5- and 15-minute load averages.
    using LoadAverage = std::array<double, 3>;

    /// The moment given to the sampler for this reading.
    Date takenAt;
    /// Absent on the first reading and whenever the counters cannot be compared.
    std::optional<CPU> cpu;
    std::optional<Memory> memory;
    /// Fraction 0…1 of the busiest graphics processor.
    std::optional<double> gpuUtilization;
    /// Bytes per second since the previous reading, finite and never negative.
    std::optional<double> diskReadRate;
    std::optional<double> diskWriteRate;
    /// Bytes per second on all interfaces but loopback.
    std::optional<double> networkInRate;
    std::optional<double> networkOutRate;
    std::optional<Battery> battery;
    ThermalState thermalState = ThermalState::nominal;
    std::optional<LoadAverage> loadAverage;
    /// Seconds since the system started.
    std::optional<double> uptime;
};

} // namespace brevanto
