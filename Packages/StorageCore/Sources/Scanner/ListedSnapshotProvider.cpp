/*
 * Turns a volume's snapshot listing into measurement records, with identity copied from the volume
 * and the list and every size left unknown.
 */
#include "Scanner/ListedSnapshotProvider.h"

namespace brevanto {

std::vector<SnapshotMeasurement>
ListedSnapshotProvider::inspect(const APFSVolume& volume, const std::optional<SnapshotListing>& listing,
                                Date observedAt) const {
    std::vector<SnapshotMeasurement> result;
    // A missing listing and a listing whose `snapshots()` gives null fold into one null pointer
    // here; both end as an empty result, as does a list with nothing in it.
    const std::vector<APFSSnapshot>* snapshots = listing ? listing->snapshots() : nullptr;
    if (!snapshots)
        return result;
    for (const APFSSnapshot& snapshot : *snapshots) {
        SnapshotMeasurement measurement;
        measurement.volumeIdentifier = volume.deviceIdentifier;
        measurement.volumeUUID = volume.uuid;
        measurement.snapshotUUID = snapshot.uuid;
        measurement.name = snapshot.name;
        measurement.transactionID = snapshot.xid;
        measurement.isPurgeable = snapshot.isPurgeable;
        // By the name again rather than the listing's own kind: this one also knows the
        // prefixes of other makers' backup tools.
        measurement.kind = snapshotKind(snapshot.name);
        measurement.source = MeasurementSource::diskutil;
        measurement.observedAt = observedAt;
        measurement.confidence = EvidenceConfidence::unknown;
        // `sizeNote` is a `string_view`, which does not turn into a `std::string` by itself, hence
        // the explicit conversion.
        measurement.sizeNote = std::string(sizeNote);
        result.push_back(std::move(measurement));
    }
    return result;
}

} // namespace brevanto
