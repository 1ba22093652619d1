/*
 * Picks one reason from a power reading: with `hot` and `onBattery` both set, the answer is `hot`.
 */
#include "Model/PowerConditions.h"

namespace brevanto::Postponement {

std::optional<PlatformText> reason(const PowerReading& reading) {
    if (reading.powerSaver)
        return powerSaver;
    if (reading.hot)
        return hot;
    if (reading.onBattery)
        return battery;
    return std::nullopt;
}

} // namespace brevanto::Postponement
