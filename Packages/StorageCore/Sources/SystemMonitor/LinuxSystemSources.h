#pragma once
// The system's figures as the Linux kernel gives them in /proc and /sys. Both roots are
// arguments so that tests can stand captured files in for the kernel's.

#include "StorageDomain/RawPath.h"
#include "SystemMonitor/PowerSupplies.h"
#include "SystemMonitor/SystemSources.h"

#include <vector>

namespace brevanto {

class LinuxSystemSources final : public SystemSources {
public:
    explicit LinuxSystemSources(RawPath procRoot = RawPath("/proc"), RawPath sysRoot = RawPath("/sys"));

    /// The "cpuN" lines of /proc/stat.
    std::optional<std::vector<ProcessorTimes>> processorTimes() const override;
    /// /proc/meminfo, with the level of /proc/pressure/memory where the kernel keeps one.
    std::optional<SystemReading::Memory> memory() const override;
    /// The busiest of the graphics cards that report their load (gpu_busy_percent).
    std::optional<double> gpuUtilization() const override;
    /// /proc/diskstats of the disks that are hardware (/sys/block/<name>/device), so that
    /// partitions, loop, zram, device-mapper and md devices are not counted again.
    std::optional<BlockTotals> blockTotals() const override;
    /// /proc/net/dev of the interfaces that are not loopback by their sysfs type.
    std::optional<NetworkTotals> networkTotals() const override;
    std::optional<SystemReading::Battery> battery() const override;
    bool isOnBattery() const override;
    /// The hottest of /sys/class/thermal's zones by their trip points.
    ThermalState thermalState() const override;
    /// getloadavg: the kernel's own figures, not a file under the roots.
    std::optional<SystemReading::LoadAverage> loadAverage() const override;
    /// /proc/uptime.
    std::optional<double> uptime() const override;

private:
    /// The supplies in name order. Only the first system battery is read in full: a
    /// device's battery may be slow to answer, and only type, scope, status and whether
    /// it is online are needed of the others.
    std::vector<PowerSupplies::PowerSupply> powerSupplies(bool withBatteryDetails) const;

    RawPath procRoot_;
    RawPath sysRoot_;
};

} // namespace brevanto
