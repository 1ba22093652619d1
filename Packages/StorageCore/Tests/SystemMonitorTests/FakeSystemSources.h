/*
 * Hands back each public field as it stands, with nothing computed and nothing linked: setting
 * batteryFigures does not change onBattery, so a test that needs both to agree sets both. Left
 * alone, the optional figures are absent, as on a machine that reports nothing, while the machine
 * is off battery and thermally nominal.
 */
#pragma once
// System sources whose every figure a test sets, for the sampler and for code that asks
// whether the machine is on battery or hot.

#include "SystemMonitor/SystemSources.h"

namespace brevanto::test {

struct FakeSystemSources final : SystemSources {
    // An empty optional means the figure could not be read, which differs from a list with no
    // processors in it.
    std::optional<std::vector<ProcessorTimes>> times;
    std::optional<SystemReading::Memory> memoryFigures;
    std::optional<double> gpu;
    std::optional<BlockTotals> disk;
    std::optional<NetworkTotals> network;
    std::optional<SystemReading::Battery> batteryFigures;
    bool onBattery = false;
    ThermalState thermal = ThermalState::nominal;
    std::optional<SystemReading::LoadAverage> load;
    std::optional<double> secondsUp;

    std::optional<std::vector<ProcessorTimes>> processorTimes() const override { return times; }
    std::optional<SystemReading::Memory> memory() const override { return memoryFigures; }
    std::optional<double> gpuUtilization() const override { return gpu; }
    std::optional<BlockTotals> blockTotals() const override { return disk; }
    std::optional<NetworkTotals> networkTotals() const override { return network; }
    std::optional<SystemReading::Battery> battery() const override { return batteryFigures; }
    bool isOnBattery() const override { return onBattery; }
    ThermalState thermalState() const override { return thermal; }
    std::optional<SystemReading::LoadAverage> loadAverage() const override { return load; }
    std::optional<double> uptime() const override { return secondsUp; }
};

} // namespace brevanto::test
