/*
 * Gives the summary records their derived answers, their status labels and their JSON form in both
 * directions. The labels come from one table that is read in two ways, in the running platform's
 * wording or in the macOS wording. The JSON functions come in pairs that share their key names, so
 * a key changed in a writer has to change in its reader as well. Nothing here alters a summary
 * except reading one from JSON.
 */
#include "SystemDataInspector/SystemDataSummary.h"

#include "StorageAccounting/PlatformText.h"

#include <algorithm>
#include <limits>

namespace brevanto {

namespace {

// `unknown` has to stay the last row, because `statusTitle` falls back to whatever stands there.
// Only `managedByMacOS` gives a second text; the other rows have one text for both platforms.
constexpr std::array<std::pair<SystemDataSummary::Status, PlatformText>, 6> statusTitles{{
    {SystemDataSummary::Status::safeToClean, {"Safe to clean"}},
    {SystemDataSummary::Status::review, {"Review first"}},
    {SystemDataSummary::Status::managedByApp, {"Managed by its app"}},
    {SystemDataSummary::Status::managedByMacOS, {"Managed by macOS", "Managed by the system"}},
    {SystemDataSummary::Status::protected_, {"Protected"}},
    {SystemDataSummary::Status::unknown, {"Cause unknown"}},
}};

// A value that matches no row, such as one cast from a stray integer, gets the last row instead of
// a dereferenced end iterator. The reference points into a table with static storage, so the views
// taken from it stay valid.
const PlatformText& statusTitle(SystemDataSummary::Status status) {
    const auto* row =
        std::ranges::find(statusTitles, status, &std::pair<SystemDataSummary::Status, PlatformText>::first);
    return row != statusTitles.end() ? row->second : statusTitles.back().second;
}

} // namespace

// Title and sizes do not enter the identifier, so it stays the same across platforms and scans.
// Two buckets of one category would share it: it is unique only while a report has at most one
// group per category.
std::string SystemDataSummary::Bucket::id() const {
    return std::string(rawValue(category));
}

// For ordering only: a range of 2 to 5 GB sorts as 5 GB, and the -1 of a bucket without figures
// must not be added to a sum.
std::int64_t SystemDataSummary::Bucket::sortBytes() const {
    if (upperBytes)
        return *upperBytes;
    if (lowerBytes)
        return *lowerBytes;
    return -1;
}

// With 50 derived and 30 explained the result is 20; with 30 and 50 it is 0, since the negative
// difference is clamped.
std::optional<std::int64_t> SystemDataSummary::unexplainedBytes() const {
    if (!derivedSystemDataBytes || !explainedSystemDataBytes)
        return std::nullopt;
    std::int64_t difference = 0;
    // On overflow the wrapped difference is useless. Subtracting a negative figure can only
    // overflow upwards, so the largest value stands in; otherwise the overflow is downwards, and 0
    // is what the clamp below would give anyway.
    if (__builtin_sub_overflow(*derivedSystemDataBytes, *explainedSystemDataBytes, &difference))
        difference = *explainedSystemDataBytes < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return std::max<std::int64_t>(difference, 0);
}

std::vector<SystemDataSummary::Bucket> SystemDataSummary::knownWithoutScan() const {
    std::vector<Bucket> kept;
    // `lowerBytes` is tested for presence, not size, so a measured 0 is kept.
    for (const Bucket& bucket : buckets)
        // The categories whose figures need no scan are those of allocation evidence.
        if (isAllocationEvidence(bucket.category) && (bucket.lowerBytes || bucket.note))
            kept.push_back(bucket);
    return kept;
}

std::string_view title(SystemDataSummary::Status status) {
    return statusTitle(status).shown();
}

// Reads the macOS text directly instead of asking for the shown one, so `managedByMacOS` is
// "Managed by macOS" on Linux too.
std::string_view darwinTitle(SystemDataSummary::Status status) {
    return statusTitle(status).darwinText;
}

void to_json(Json& j, const SystemDataSummary::AppleSegment& s) {
    j = Json::object();
    json::put(j, "kind", s.kind);
    json::put(j, "title", s.title);
    json::put(j, "bytes", s.bytes);
}

void from_json(const Json& j, SystemDataSummary::AppleSegment& s) {
    json::require(j, "kind", s.kind);
    json::require(j, "title", s.title);
    json::require(j, "bytes", s.bytes);
}

void to_json(Json& j, const SystemDataSummary::Bucket& b) {
    j = Json::object();
    json::put(j, "category", b.category);
    json::put(j, "title", b.title);
    json::put(j, "whatItIs", b.whatItIs);
    json::put(j, "whyItGrows", b.whyItGrows);
    json::put(j, "lowerBytes", b.lowerBytes);
    json::put(j, "upperBytes", b.upperBytes);
    json::put(j, "isLowerBound", b.isLowerBound);
    json::put(j, "note", b.note);
    json::put(j, "verifiedReclaimableBytes", b.verifiedReclaimableBytes);
    json::put(j, "verifiedOpportunityIDs", b.verifiedOpportunityIDs);
    json::put(j, "status", b.status);
    json::put(j, "action", b.action);
    json::put(j, "countsAsSystemData", b.countsAsSystemData);
    json::put(j, "groupID", b.groupID);
}

// The three fields that are `std::optional` go through `json::optional`, the others through
// `json::require`. A field added to the struct has to be added to this function and to its writer;
// otherwise it is lost on a round trip, and the defaulted `==` then tells the copy from the
// original.
void from_json(const Json& j, SystemDataSummary::Bucket& b) {
    json::require(j, "category", b.category);
    json::require(j, "title", b.title);
    json::require(j, "whatItIs", b.whatItIs);
    json::require(j, "whyItGrows", b.whyItGrows);
    json::optional(j, "lowerBytes", b.lowerBytes);
    json::optional(j, "upperBytes", b.upperBytes);
    json::require(j, "isLowerBound", b.isLowerBound);
    json::optional(j, "note", b.note);
    json::require(j, "verifiedReclaimableBytes", b.verifiedReclaimableBytes);
    json::require(j, "verifiedOpportunityIDs", b.verifiedOpportunityIDs);
    json::require(j, "status", b.status);
    json::require(j, "action", b.action);
    json::require(j, "countsAsSystemData", b.countsAsSystemData);
    json::require(j, "groupID", b.groupID);
}

void to_json(Json& j, const SystemDataSummary& s) {
    j = Json::object();
    json::put(j, "hasScan", s.hasScan);
    json::put(j, "isScanComplete", s.isScanComplete);
    json::put(j, "hasFullDiskAccess", s.hasFullDiskAccess);
    json::put(j, "appleSegments", s.appleSegments);
    json::put(j, "diskUsedBytes", s.diskUsedBytes);
    json::put(j, "diskSizeBytes", s.diskSizeBytes);
    json::put(j, "diskReservedBytes", s.diskReservedBytes);
    json::put(j, "scanExcessBytes", s.scanExcessBytes);
    json::put(j, "derivedSystemDataBytes", s.derivedSystemDataBytes);
    json::put(j, "unscannedBytes", s.unscannedBytes);
    json::put(j, "measuredSystemDataBytes", s.measuredSystemDataBytes);
    json::put(j, "explainedSystemDataBytes", s.explainedSystemDataBytes);
    json::put(j, "appleSystemDataBytes", s.appleSystemDataBytes);
    json::put(j, "buckets", s.buckets);
    json::put(j, "verifiedReclaimableBytes", s.verifiedReclaimableBytes);
    json::put(j, "verifiedOpportunityIDs", s.verifiedOpportunityIDs);
}

// The same split holds here: each optional figure is read with `json::optional`, so a summary
// built without a scan or without disk figures can be read back.
void from_json(const Json& j, SystemDataSummary& s) {
    json::require(j, "hasScan", s.hasScan);
    json::require(j, "isScanComplete", s.isScanComplete);
    json::require(j, "hasFullDiskAccess", s.hasFullDiskAccess);
    json::require(j, "appleSegments", s.appleSegments);
    json::optional(j, "diskUsedBytes", s.diskUsedBytes);
    json::optional(j, "diskSizeBytes", s.diskSizeBytes);
    json::optional(j, "diskReservedBytes", s.diskReservedBytes);
    json::optional(j, "scanExcessBytes", s.scanExcessBytes);
    json::optional(j, "derivedSystemDataBytes", s.derivedSystemDataBytes);
    json::optional(j, "unscannedBytes", s.unscannedBytes);
    json::optional(j, "measuredSystemDataBytes", s.measuredSystemDataBytes);
    json::optional(j, "explainedSystemDataBytes", s.explainedSystemDataBytes);
    json::optional(j, "appleSystemDataBytes", s.appleSystemDataBytes);
    json::require(j, "buckets", s.buckets);
    json::require(j, "verifiedReclaimableBytes", s.verifiedReclaimableBytes);
    json::require(j, "verifiedOpportunityIDs", s.verifiedOpportunityIDs);
}

} // namespace brevanto
