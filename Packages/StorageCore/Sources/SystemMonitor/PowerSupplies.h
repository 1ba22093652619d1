#pragma once
// The power supplies the kernel lists under /sys/class/power_supply, and what a reading
// makes of them: the machine's own battery, and whether the machine runs on it. Batteries
// of a mouse, a keyboard or a headset ("Device" scope) are not the machine's.

#include "SystemMonitor/SystemReading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::PowerSupplies {

/// The attributes of one supply that a reading uses; each absent when the supply does
/// not have it or its driver could not answer.
struct PowerSupply {
    std::string name;
    /// "Battery", "Mains", "USB", "UPS", …
    std::optional<std::string> type;
    /// "System", "Device" or "Unknown"; most drivers of the machine's own supplies leave it out.
    std::optional<std::string> scope;
    /// "Charging", "Discharging", "Not charging", "Full" or "Unknown".
    std::optional<std::string> status;
    std::optional<std::int64_t> online;
    /// Percent of full.
    std::optional<std::int64_t> capacity;
    /// Energy in µWh, or charge in µAh, by the driver's choice.
    std::optional<std::int64_t> energyNow;
    std::optional<std::int64_t> energyFull;
    std::optional<std::int64_t> chargeNow;
    std::optional<std::int64_t> chargeFull;
    /// Seconds.
    std::optional<std::int64_t> timeToEmptyNow;
    std::optional<std::int64_t> timeToFullNow;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::string> health;

    bool operator==(const PowerSupply&) const = default;
};

/// A battery of the machine itself rather than of a device attached to it.
bool isSystemBattery(const PowerSupply& supply);
/// A mains supply (a power adapter) that is plugged in.
bool isOnlineMains(const PowerSupply& supply);

/// The first of `supplies` that is a system battery, in their order; absent when none is.
std::optional<SystemReading::Battery> battery(const std::vector<PowerSupply>& supplies);

/// No mains supply online and a system battery discharging. A machine without a
/// battery, or whose supplies say nothing, is not on battery.
bool isOnBattery(const std::vector<PowerSupply>& supplies);

} // namespace brevanto::PowerSupplies
