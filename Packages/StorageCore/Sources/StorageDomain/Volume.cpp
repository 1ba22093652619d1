/*
 * Works out how full a volume is, and converts volumes and their capacity to and from JSON. The
 * in-use count is preferred where it was read; otherwise usage is derived from the total and free
 * counts, and the reserve is whatever the used and free parts leave over. These derived figures
 * are computed on every call and are not written to JSON, which holds the stored fields alone.
 */
#include "StorageDomain/Volume.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto {

std::int64_t VolumeCapacity::containerUsedBytes() const {
    // Also covers a free figure above the total, and figures that were not read, where both are 0.
    if (freeBytes >= totalBytes)
        return 0;
    // A negative free figure could push the difference past the Int64 range.
    return saturatingSubtract(totalBytes, freeBytes);
}

std::int64_t VolumeCapacity::usedBytes() const {
    // With this fallback used and free already add up to the total, so reservedBytes comes out as
    // 0.
    if (!inUseBytes)
        return containerUsedBytes();
    return std::max<std::int64_t>(*inUseBytes, 0);
}

std::int64_t VolumeCapacity::reservedBytes() const {
    // With 100 total, 60 in use and 30 free the reserve is 10, while containerUsedBytes gives 70,
    // the reserve included. A negative free figure counts as 0 here, since subtracting it would
    // enlarge the reserve.
    return std::max<std::int64_t>(
        saturatingSubtract(saturatingSubtract(totalBytes, usedBytes()), std::max<std::int64_t>(freeBytes, 0)),
        0);
}

void to_json(Json& j, const VolumeCapacity& c) {
    j = Json::object();
    // Written only where the figures were not read, so that known figures keep the
    // form they had before they could be unknown.
    if (!c.isKnown)
        json::put(j, "isKnown", false);
    json::put(j, "totalBytes", c.totalBytes);
    json::put(j, "freeBytes", c.freeBytes);
    json::put(j, "availableForImportantUsage", c.availableForImportantUsage);
    json::put(j, "availableForOpportunisticUsage", c.availableForOpportunisticUsage);
    json::put(j, "inUseBytes", c.inUseBytes);
}

void from_json(const Json& j, VolumeCapacity& c) {
    // Values stored before the figures could be unknown were all read.
    std::optional<bool> known;
    json::optional(j, "isKnown", known);
    c.isKnown = known.value_or(true);
    json::require(j, "totalBytes", c.totalBytes);
    json::require(j, "freeBytes", c.freeBytes);
    json::optional(j, "availableForImportantUsage", c.availableForImportantUsage);
    json::optional(j, "availableForOpportunisticUsage", c.availableForOpportunisticUsage);
    json::optional(j, "inUseBytes", c.inUseBytes);
}

void to_json(Json& j, const Volume& v) {
    j = Json::object();
    json::put(j, "id", v.id);
    json::put(j, "name", v.name);
    json::put(j, "mountPath", v.mountPath);
    json::put(j, "deviceNode", v.deviceNode);
    json::put(j, "filesystemType", v.filesystemType);
    json::put(j, "deviceID", v.deviceID);
    json::put(j, "capacity", v.capacity);
    json::put(j, "roles", v.roles);
    json::put(j, "isInternal", v.isInternal);
    json::put(j, "isRemovable", v.isRemovable);
    json::put(j, "isEjectable", v.isEjectable);
    json::put(j, "isReadOnly", v.isReadOnly);
    json::put(j, "isLocal", v.isLocal);
    json::put(j, "isBrowsable", v.isBrowsable);
    json::put(j, "isEncrypted", v.isEncrypted);
    json::put(j, "supportsHardLinks", v.supportsHardLinks);
    json::put(j, "isCaseSensitive", v.isCaseSensitive);
    json::put(j, "observedAt", v.observedAt);
}

void from_json(const Json& j, Volume& v) {
    // The keys must stay spelled as in to_json, or values already stored can no longer be read
    // back in full.
    json::require(j, "id", v.id);
    json::require(j, "name", v.name);
    json::require(j, "mountPath", v.mountPath);
    json::require(j, "deviceNode", v.deviceNode);
    json::require(j, "filesystemType", v.filesystemType);
    json::require(j, "deviceID", v.deviceID);
    json::require(j, "capacity", v.capacity);
    json::require(j, "roles", v.roles);
    // The members declared as std::optional are the ones read with `json::optional`, because
    // absent is a meaningful state for them: not known, as distinct from false.
    json::optional(j, "isInternal", v.isInternal);
    json::optional(j, "isRemovable", v.isRemovable);
    json::optional(j, "isEjectable", v.isEjectable);
    json::require(j, "isReadOnly", v.isReadOnly);
    json::require(j, "isLocal", v.isLocal);
    json::require(j, "isBrowsable", v.isBrowsable);
    json::optional(j, "isEncrypted", v.isEncrypted);
    json::optional(j, "supportsHardLinks", v.supportsHardLinks);
    json::optional(j, "isCaseSensitive", v.isCaseSensitive);
    json::require(j, "observedAt", v.observedAt);
}

} // namespace brevanto
