/*
 * Reduces all zones to the most severe step whose trip point any of them has reached.
 */
#include "SystemMonitor/ThermalZones.h"

#include <algorithm>

namespace brevanto::ThermalZones {

namespace {

ThermalState stepOf(const TripPoint& trip) {
    if (trip.type == "critical" || trip.type == "hot")
        return ThermalState::critical;
    if (trip.type == "passive")
        return ThermalState::serious;
    return ThermalState::nominal;
}

} // namespace

ThermalState thermalState(const std::vector<ThermalZone>& zones) {
    ThermalState state = ThermalState::nominal;
    for (const ThermalZone& zone : zones) {
        if (!zone.temperature)
            continue;
        // Every trip point is tried, in any order: at 90000, with passive at 85000 and critical at
        // 100000, the zone gives serious.
        for (const TripPoint& trip : zone.tripPoints)
            if (trip.temperature > 0 && *zone.temperature >= trip.temperature)
                state = std::max(state, stepOf(trip));
    }
    return state;
}

} // namespace brevanto::ThermalZones
