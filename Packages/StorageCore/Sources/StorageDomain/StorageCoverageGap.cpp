/*
 * Supplies the texts for coverage reasons and actions, decides which reasons count as real gaps,
 * and converts gaps and scan comparisons to and from JSON. Each title table keeps a macOS text
 * and, where that would not fit, a Linux one, and the title functions hand the table to shared
 * helpers that choose between them. The JSON functions come in pairs whose keys must agree. They
 * store plain values and work nothing out, so the identifier of a gap, which follows from its path
 * and kind, is not written.
 */
#include "StorageDomain/StorageCoverageGap.h"

#include "StorageDomain/SystemDataTitles.h"

namespace brevanto {

namespace {

// Where the macOS title names a facility of macOS (its privacy permission, its system
// integrity protection), Linux names its own.
constexpr std::array<TitleRow<CoverageReason>, 13> reasonTitles{{
    {CoverageReason::privacyRestricted, "Privacy protection (Full Disk Access)",
     "Security policy (SELinux or AppArmor)"},
    {CoverageReason::unixPermissions, "Owned by another account"},
    {CoverageReason::systemProtected, "Protected by macOS (SIP)", "Protected by the system (immutable)"},
    {CoverageReason::otherUser, "Another person's files"},
    {CoverageReason::accessRefused, "Access refused"},
    {CoverageReason::lockedVolume, "Locked volume"},
    {CoverageReason::ioError, "Read error"},
    {CoverageReason::timedOut, "Listing timed out"},
    {CoverageReason::changedDuringScan, "Changed during the scan"},
    {CoverageReason::vanished, "Removed during the scan"},
    {CoverageReason::dataless, "Cloud placeholder, not downloaded"},
    {CoverageReason::mountExcluded, "Another volume"},
    {CoverageReason::userExcluded, "Excluded by you"},
}};

// Only two actions carry a second text: the one that names Full Disk Access and the one that names
// macOS. The other texts fit both platforms and stand alone.
constexpr std::array<TitleRow<CoverageAction>, 6> actionTitles{{
    {CoverageAction::grantFullDiskAccess, "Give Brevanto Full Disk Access and scan again",
     "Give Brevanto read access to this location and scan again"},
    {CoverageAction::scanAgain, "Scan again"},
    {CoverageAction::unlockVolume, "Unlock the volume and scan again"},
    {CoverageAction::reviewExclusions, "Review your exclusions"},
    {CoverageAction::noneAvailable, "macOS does not allow apps to read this",
     "The system does not allow apps to read this"},
    {CoverageAction::noneNeeded, "No action needed"},
}};

} // namespace

std::string_view title(CoverageReason reason) {
    return platformTitle(reasonTitles, reason);
}
// The call inside passes two arguments, so overload resolution picks the table helper and not this
// function again.
std::string_view darwinTitle(CoverageReason reason) {
    return darwinTitle(reasonTitles, reason);
}
// Lists the exceptions, so a reason added to the enum counts as a gap until it is named here.
// `vanished` and `changedDuringScan` are gaps too, since the scan tried to measure those places.
bool isGap(CoverageReason reason) {
    return reason != CoverageReason::dataless && reason != CoverageReason::mountExcluded &&
           reason != CoverageReason::userExcluded;
}
std::string_view title(CoverageAction action) {
    return platformTitle(actionTitles, action);
}
std::string_view darwinTitle(CoverageAction action) {
    return darwinTitle(actionTitles, action);
}

// Path and kind together make the identifier: one path with two kinds of issue gives two
// identifiers, while two gaps that differ only in reason or evidence share one. The part after "#"
// is the raw value of the kind, not a title, so it does not change with the platform's wording.
std::string StorageCoverageGap::id() const {
    return DisplayName::render(path.bytes()) + "#" + std::string(rawValue(kind));
}

// Enums go out as values of their own types and not as titles, so rewording a title leaves stored
// gaps readable.
void to_json(Json& j, const StorageCoverageGap& g) {
    j = Json::object();
    json::put(j, "path", g.path);
    json::put(j, "kind", g.kind);
    json::put(j, "volumeUUID", g.volumeUUID);
    json::put(j, "errorCode", g.errorCode);
    json::put(j, "reason", g.reason);
    json::put(j, "confidence", g.confidence);
    json::put(j, "measuredDirectoryBytes", g.measuredDirectoryBytes);
    json::put(j, "estimatedSubtreeBytes", g.estimatedSubtreeBytes);
    json::put(j, "suggestedAction", g.suggestedAction);
    json::put(j, "isProtected", g.isProtected);
    json::put(j, "ownerUID", g.ownerUID);
    json::put(j, "category", g.category);
    json::put(j, "evidence", g.evidence);
    json::put(j, "nodeID", g.nodeID);
}

// Error code, volume, owner, sizes, category and node may be unknown for a gap and are read as
// optional. Reason, confidence and suggested action are required, so the defaults in the struct
// are not meant to fill in for them.
void from_json(const Json& j, StorageCoverageGap& g) {
    json::require(j, "path", g.path);
    json::require(j, "kind", g.kind);
    json::optional(j, "volumeUUID", g.volumeUUID);
    json::optional(j, "errorCode", g.errorCode);
    json::require(j, "reason", g.reason);
    json::require(j, "confidence", g.confidence);
    json::optional(j, "measuredDirectoryBytes", g.measuredDirectoryBytes);
    json::optional(j, "estimatedSubtreeBytes", g.estimatedSubtreeBytes);
    json::require(j, "suggestedAction", g.suggestedAction);
    json::require(j, "isProtected", g.isProtected);
    json::optional(j, "ownerUID", g.ownerUID);
    json::optional(j, "category", g.category);
    json::require(j, "evidence", g.evidence);
    json::optional(j, "nodeID", g.nodeID);
}

// The counts are written beside the sample paths as separate facts. A reader should take the
// number of resolved or new gaps from the count and not from the length of the sample list.
void to_json(Json& j, const CoverageComparison& c) {
    j = Json::object();
    json::put(j, "olderScanID", c.olderScanID);
    json::put(j, "newerScanID", c.newerScanID);
    json::put(j, "olderFinishedAt", c.olderFinishedAt);
    json::put(j, "newerFinishedAt", c.newerFinishedAt);
    json::put(j, "olderGapCount", c.olderGapCount);
    json::put(j, "newerGapCount", c.newerGapCount);
    json::put(j, "resolvedCount", c.resolvedCount);
    json::put(j, "newCount", c.newCount);
    json::put(j, "persistingCount", c.persistingCount);
    json::put(j, "resolvedSamples", c.resolvedSamples);
    json::put(j, "newSamples", c.newSamples);
    json::put(j, "notes", c.notes);
}

// Only the two finish times may be absent. The sample and note lists are required even when they
// hold nothing, so they have to be written as empty lists and not left out.
void from_json(const Json& j, CoverageComparison& c) {
    json::require(j, "olderScanID", c.olderScanID);
    json::require(j, "newerScanID", c.newerScanID);
    json::optional(j, "olderFinishedAt", c.olderFinishedAt);
    json::optional(j, "newerFinishedAt", c.newerFinishedAt);
    json::require(j, "olderGapCount", c.olderGapCount);
    json::require(j, "newerGapCount", c.newerGapCount);
    json::require(j, "resolvedCount", c.resolvedCount);
    json::require(j, "newCount", c.newCount);
    json::require(j, "persistingCount", c.persistingCount);
    json::require(j, "resolvedSamples", c.resolvedSamples);
    json::require(j, "newSamples", c.newSamples);
    json::require(j, "notes", c.notes);
}

} // namespace brevanto
