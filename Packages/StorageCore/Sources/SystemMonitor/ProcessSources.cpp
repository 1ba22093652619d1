#include "SystemMonitor/ProcessSources.h"

#include <algorithm>

namespace brevanto {

std::uint64_t ProcessSources::ticksIn(std::uint64_t ticks, std::uint64_t unitsPerSecond) const {
    std::uint64_t perSecond = std::max<std::uint64_t>(ticksPerSecond(), 1);
    // Whole seconds apart from the rest, so that no product comes near 2^64.
    return ticks / perSecond * unitsPerSecond + ticks % perSecond * unitsPerSecond / perSecond;
}

ProcessSources::Start ProcessSources::start(std::uint64_t startTicks) const {
    constexpr std::uint64_t perSecond = 1'000'000;
    std::uint64_t microseconds = bootMicroseconds() + ticksIn(startTicks, perSecond);
    return {microseconds / perSecond, microseconds % perSecond};
}

} // namespace brevanto
