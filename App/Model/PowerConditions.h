#pragma once
// What holds background work back when it falls due (a rescan of changed folders, an
// automatic cleanup): the machine in power-saver mode, running hot, or running on its
// battery. Read afresh each time; tests put a fake in its place.

#include "StorageAccounting/PlatformText.h"

#include <QFuture>
#include <optional>

namespace brevanto {

struct PowerReading {
    /// power-profiles-daemon's active profile is "power-saver".
    bool powerSaver = false;
    /// A thermal zone stands at a passive, hot or critical trip point.
    bool hot = false;
    /// No mains supply online and a battery discharging.
    bool onBattery = false;

    bool operator==(const PowerReading&) const = default;
};

class PowerConditions {
public:
    virtual ~PowerConditions() = default;

    /// The conditions now; finished on the GUI thread. A condition that cannot be read
    /// does not hold.
    virtual QFuture<PowerReading> read() = 0;
};

namespace Postponement {

inline constexpr PlatformText powerSaver{"Low Power Mode is on", "power saver mode is on"};
inline constexpr PlatformText hot{"the Mac is running hot", "the computer is running hot"};
inline constexpr PlatformText battery{"the Mac is on battery", "the computer is on battery"};

/// Why background work waits: the first condition that holds, in the order power
/// saver, heat, battery; absent when it may run.
std::optional<PlatformText> reason(const PowerReading& reading);

} // namespace Postponement

} // namespace brevanto
