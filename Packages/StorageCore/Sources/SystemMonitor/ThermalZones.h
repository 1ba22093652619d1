#pragma once
// The thermal zones the kernel lists under /sys/class/thermal, and the thermal state
// they add up to: a zone at a passive trip point (where the kernel starts slowing the
// processors) makes the machine serious, one at a hot or critical trip point (where it
// starts shutting down) critical. Active trip points only start fans and count for nothing.

#include "SystemMonitor/ThermalState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::ThermalZones {

struct TripPoint {
    /// "active", "passive", "hot" or "critical".
    std::string type;
    /// Millidegrees Celsius.
    std::int64_t temperature = 0;

    bool operator==(const TripPoint&) const = default;
};

struct ThermalZone {
    /// Millidegrees Celsius; absent when the sensor could not be read.
    std::optional<std::int64_t> temperature;
    std::vector<TripPoint> tripPoints;

    bool operator==(const ThermalZone&) const = default;
};

/// The hottest step any zone has reached; nominal without zones. A trip point at or
/// below 0 °C is one the driver has not set (the kernel marks those −274 °C) and counts
/// for nothing. Fair is never given: Linux has no step between.
ThermalState thermalState(const std::vector<ThermalZone>& zones);

} // namespace brevanto::ThermalZones
