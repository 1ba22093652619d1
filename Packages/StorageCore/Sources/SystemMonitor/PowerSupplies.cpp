#include "SystemMonitor/PowerSupplies.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <limits>

namespace brevanto::PowerSupplies {

namespace {

std::optional<int> asInt(std::optional<std::int64_t> value) {
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

/// A percent, or absent for a figure that cannot be one.
std::optional<int> asPercent(std::int64_t value) {
    if (value < 0 || value > 100)
        return std::nullopt;
    return static_cast<int>(value);
}

/// The driver's own percent, else the stored energy (or charge) over its full amount.
std::optional<int> percent(const PowerSupply& battery) {
    if (battery.capacity)
        return asPercent(*battery.capacity);
    std::optional<std::int64_t> now = battery.energyNow;
    std::optional<std::int64_t> full = battery.energyFull;
    if (!now || !full) {
        now = battery.chargeNow;
        full = battery.chargeFull;
    }
    if (!now || !full)
        return std::nullopt;
    // A battery without a known full amount gives its current figure as the percent;
    // one that cannot be a percent (µWh) is left out rather than shown as thousands.
    if (*full <= 0)
        return asPercent(*now);
    // Just after charging a battery may hold a little more than its last full figure.
    return asPercent(std::clamp<std::int64_t>(saturatingMultiply(*now, 100) / *full, 0, 100));
}

std::optional<int> minutes(std::optional<std::int64_t> seconds) {
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return asInt(*seconds / 60);
}

} // namespace

bool isSystemBattery(const PowerSupply& supply) {
    return supply.type == "Battery" && supply.scope != "Device";
}

bool isOnlineMains(const PowerSupply& supply) {
    return supply.type == "Mains" && supply.online.value_or(0) > 0;
}

std::optional<SystemReading::Battery> battery(const std::vector<PowerSupply>& supplies) {
    auto found = std::ranges::find_if(supplies, isSystemBattery);
    if (found == supplies.end())
        return std::nullopt;
    const PowerSupply& source = *found;
    SystemReading::Battery result;
    result.percent = percent(source);
    if (source.status)
        result.isCharging = *source.status == "Charging";
    result.onACPower = std::ranges::any_of(supplies, isOnlineMains);
    result.minutesToEmpty = minutes(source.timeToEmptyNow);
    result.minutesToFull = minutes(source.timeToFullNow);
    if (source.cycleCount && *source.cycleCount >= 0)
        result.cycleCount = asInt(source.cycleCount);
    result.condition = source.health;
    return result;
}

bool isOnBattery(const std::vector<PowerSupply>& supplies) {
    if (std::ranges::any_of(supplies, isOnlineMains))
        return false;
    return std::ranges::any_of(supplies, [](const PowerSupply& supply) {
        return isSystemBattery(supply) && supply.status == "Discharging";
    });
}

} // namespace brevanto::PowerSupplies
