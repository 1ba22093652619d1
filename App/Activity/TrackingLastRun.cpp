/*
 * Converts the record of a rescan to and from JSON, with the same keys in both directions. A key
 * added to one function has to be added to the other as well.
 */
#include "Activity/TrackingLastRun.h"

namespace brevanto {

void to_json(Json& j, const TrackingLastRun& run) {
    j = Json::object();
    j["finishedAt"] = json::finiteNumber(run.finishedAt.secondsSinceReferenceDate());
    json::put(j, "seconds", run.seconds);
    json::put(j, "files", run.files);
    json::put(j, "peakFootprint", run.peakFootprint);
    json::put(j, "footprintBefore", run.footprintBefore);
    json::put(j, "state", run.state);
}

void from_json(const Json& j, TrackingLastRun& run) {
    double finishedAt = 0;
    json::require(j, "finishedAt", finishedAt);
    run.finishedAt = Date::fromSecondsSinceReferenceDate(finishedAt);
    json::require(j, "seconds", run.seconds);
    json::require(j, "files", run.files);
    // The two footprints may be missing, since a run can end without a measurement; the other keys
    // are required.
    json::optional(j, "peakFootprint", run.peakFootprint);
    json::optional(j, "footprintBefore", run.footprintBefore);
    json::require(j, "state", run.state);
}

} // namespace brevanto
