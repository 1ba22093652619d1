/*
 * Turns scan roots, scan options, coverage issues, per-device usage and scan totals into JSON and
 * back, and does the arithmetic on usage and coverage counts. Each to_json has a from_json that
 * reads the same member names, so a renamed member must change in both. Maps keyed by category
 * take their own pair of helpers, which store them as objects keyed by category name. Usage
 * figures are merged first with add and bounded afterwards, and the sums and differences go
 * through the two wrapping helpers.
 */
#include "StorageDomain/ScanModels.h"

#include <algorithm>

namespace brevanto {

namespace {
// The counters are not expected to leave the Int64 range; if they ever do, they wrap
// rather than being undefined.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    // Unsigned addition is defined modulo 2^64, and the cast back keeps the bit pattern: the
    // largest Int64 plus 1 gives the smallest Int64.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrappingSubtract(std::int64_t a, std::int64_t b) {
    // Ordinary negative results survive the detour through unsigned: 2 - 5 becomes 2^64 - 3, which
    // casts back to -3.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// Adds the counts of one map to another, key by key; keys found only in the target keep their
// value. Merging {a: 3, b: 2} into {a: 5} gives {a: 8, b: 2}.
template <class K>
void mergeCounts(std::map<K, std::int64_t>& into, const std::map<K, std::int64_t>& from) {
    for (const auto& [key, value] : from) {
        // A newly inserted key already holds the whole value, so the addition below must run only
        // for a key that was there before, or the value would count twice.
        auto [it, inserted] = into.try_emplace(key, value);
        if (!inserted)
            it->second = wrappingAdd(it->second, value);
    }
}
Json writeCategoryCounts(const std::map<SpaceCategory, std::int64_t>& counts) {
    // Starts as an explicit object so that an empty map is still written as one;
    // readCategoryCounts rejects anything else.
    Json object = Json::object();
    // A category held with a count of 0 is written too. Dropping it would make the map read back
    // compare unequal to the one stored.
    for (const auto& [category, value] : counts)
        object[std::string(rawValue(category))] = value;
    return object;
}

// Strict counterpart of writeCategoryCounts: an unknown category name or an unreadable count fails
// the whole read instead of being skipped, which would silently lower the figures.
void readCategoryCounts(const Json& j, const char* key, std::map<SpaceCategory, std::int64_t>& out) {
    if (!j.is_object())
        throw JsonReadFailure("expected an object");
    auto member = j.find(key);
    if (member == j.end())
        throw JsonReadFailure(std::string("missing member \"") + key + "\"");
    const Json& object = *member;
    if (!object.is_object())
        throw JsonReadFailure(std::string("member \"") + key + "\": expected an object");
    // Entries already in the target would otherwise mix with the stored ones. Clearing waits until
    // the member is known to be an object, so the failures above leave the target untouched.
    out.clear();
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto category = enumFromRaw<SpaceCategory>(it.key());
        if (!category)
            throw JsonReadFailure(std::string("member \"") + key + "\": unknown category \"" + it.key() +
                                  "\"");
        std::int64_t value = 0;
        try {
            json::read(it.value(), value);
        } catch (const JsonReadFailure& failure) {
            // Rethrown with the member and category in front, so the message shows which count of
            // which map could not be read.
            throw JsonReadFailure(std::string("member \"") + key + "\": \"" + it.key() +
                                  "\": " + failure.what());
        }
        out[*category] = value;
    }
}
} // namespace

void to_json(Json& j, const ScanRoot& root) {
    j = Json::object();
    json::put(j, "path", root.path);
    json::put(j, "purpose", root.purpose);
    json::put(j, "coveredElsewhere", root.coveredElsewhere);
}

void from_json(const Json& j, ScanRoot& root) {
    json::require(j, "path", root.path);
    json::require(j, "purpose", root.purpose);
    json::require(j, "coveredElsewhere", root.coveredElsewhere);
}

void to_json(Json& j, const ScanOptions& options) {
    j = Json::object();
    json::put(j, "roots", options.roots);
    json::put(j, "reader", options.reader);
    json::put(j, "maxConcurrency", options.maxConcurrency);
    json::put(j, "crossMountPoints", options.crossMountPoints);
    json::put(j, "exclusions", options.exclusions);
}

void from_json(const Json& j, ScanOptions& options) {
    // Read into locals first, so options keeps its old value if one of the reads throws.
    std::vector<ScanRoot> roots;
    DirectoryReaderKind reader{};
    std::int64_t maxConcurrency = 0;
    bool crossMountPoints = false;
    std::vector<RawPath> exclusions;
    json::require(j, "roots", roots);
    json::require(j, "reader", reader);
    json::require(j, "maxConcurrency", maxConcurrency);
    json::require(j, "crossMountPoints", crossMountPoints);
    json::require(j, "exclusions", exclusions);
    // Through the initialiser, so a stored 0 still reads as at least one worker.
    options = ScanOptions(std::move(roots), reader, maxConcurrency, crossMountPoints, std::move(exclusions));
}

void to_json(Json& j, const CoverageIssue& issue) {
    j = Json::object();
    json::put(j, "kind", issue.kind);
    json::put(j, "path", issue.path);
    json::put(j, "errorCode", issue.errorCode);
    json::put(j, "nodeID", issue.nodeID);
}

// The two members read with json::optional are the ones the struct holds as std::optional.
void from_json(const Json& j, CoverageIssue& issue) {
    json::require(j, "kind", issue.kind);
    json::require(j, "path", issue.path);
    json::optional(j, "errorCode", issue.errorCode);
    json::optional(j, "nodeID", issue.nodeID);
}

// Of the merged fields only samplePath depends on the order of merging: the first one present
// wins. A new counter in VolumeUsage needs a line here as well as in both JSON functions and the
// hash.
void VolumeUsage::add(const VolumeUsage& other) {
    if (!samplePath)
        samplePath = other.samplePath;
    // One usage with an uncertain device makes the merged result uncertain, and later merges
    // cannot turn it back to true.
    realDeviceKnown = realDeviceKnown && other.realDeviceKnown;
    allocatedBytes = wrappingAdd(allocatedBytes, other.allocatedBytes);
    logicalBytes = wrappingAdd(logicalBytes, other.logicalBytes);
    files = wrappingAdd(files, other.files);
    fullCloneDuplicateBytes = wrappingAdd(fullCloneDuplicateBytes, other.fullCloneDuplicateBytes);
    fullCloneDuplicateFiles = wrappingAdd(fullCloneDuplicateFiles, other.fullCloneDuplicateFiles);
    partialCloneAllocatedBytes = wrappingAdd(partialCloneAllocatedBytes, other.partialCloneAllocatedBytes);
    partialClonePrivateBytes = wrappingAdd(partialClonePrivateBytes, other.partialClonePrivateBytes);
    partialCloneFiles = wrappingAdd(partialCloneFiles, other.partialCloneFiles);
    filesWithoutCloneInfo = wrappingAdd(filesWithoutCloneInfo, other.filesWithoutCloneInfo);
    purgeableAllocatedBytes = wrappingAdd(purgeableAllocatedBytes, other.purgeableAllocatedBytes);
    purgeableFiles = wrappingAdd(purgeableFiles, other.purgeableFiles);
    mergeCounts(categoryBytes, other.categoryBytes);
    mergeCounts(unreadableItems, other.unreadableItems);
}

void to_json(Json& j, const VolumeUsage& u) {
    j = Json::object();
    json::put(j, "device", u.device);
    json::put(j, "samplePath", u.samplePath);
    json::put(j, "deviceNode", u.deviceNode);
    json::put(j, "mountPath", u.mountPath);
    json::put(j, "realDeviceKnown", u.realDeviceKnown);
    json::put(j, "allocatedBytes", u.allocatedBytes);
    json::put(j, "logicalBytes", u.logicalBytes);
    json::put(j, "files", u.files);
    json::put(j, "fullCloneDuplicateBytes", u.fullCloneDuplicateBytes);
    json::put(j, "fullCloneDuplicateFiles", u.fullCloneDuplicateFiles);
    json::put(j, "partialCloneAllocatedBytes", u.partialCloneAllocatedBytes);
    json::put(j, "partialClonePrivateBytes", u.partialClonePrivateBytes);
    json::put(j, "partialCloneFiles", u.partialCloneFiles);
    json::put(j, "filesWithoutCloneInfo", u.filesWithoutCloneInfo);
    json::put(j, "purgeableAllocatedBytes", u.purgeableAllocatedBytes);
    json::put(j, "purgeableFiles", u.purgeableFiles);
    // The two maps bypass json::put because their enum keys must become category names.
    j["categoryBytes"] = writeCategoryCounts(u.categoryBytes);
    j["unreadableItems"] = writeCategoryCounts(u.unreadableItems);
}

void from_json(const Json& j, VolumeUsage& u) {
    json::require(j, "device", u.device);
    json::optional(j, "samplePath", u.samplePath);
    json::optional(j, "deviceNode", u.deviceNode);
    json::optional(j, "mountPath", u.mountPath);
    json::require(j, "realDeviceKnown", u.realDeviceKnown);
    json::require(j, "allocatedBytes", u.allocatedBytes);
    json::require(j, "logicalBytes", u.logicalBytes);
    json::require(j, "files", u.files);
    json::require(j, "fullCloneDuplicateBytes", u.fullCloneDuplicateBytes);
    json::require(j, "fullCloneDuplicateFiles", u.fullCloneDuplicateFiles);
    json::require(j, "partialCloneAllocatedBytes", u.partialCloneAllocatedBytes);
    json::require(j, "partialClonePrivateBytes", u.partialClonePrivateBytes);
    json::require(j, "partialCloneFiles", u.partialCloneFiles);
    json::require(j, "filesWithoutCloneInfo", u.filesWithoutCloneInfo);
    json::require(j, "purgeableAllocatedBytes", u.purgeableAllocatedBytes);
    json::require(j, "purgeableFiles", u.purgeableFiles);
    readCategoryCounts(j, "categoryBytes", u.categoryBytes);
    readCategoryCounts(j, "unreadableItems", u.unreadableItems);
}

// With 100 bytes allocated and 30 of them in full clone duplicates, this gives 70. It is an upper
// bound because partially cloned files still count with their whole allocation.
std::int64_t VolumeUsage::occupiedBytesUpperBound() const {
    return wrappingSubtract(allocatedBytes, fullCloneDuplicateBytes);
}

std::int64_t VolumeUsage::occupiedBytesLowerBound() const {
    // The part of partially cloned files that is not private to them: 40 allocated with 10 private
    // leaves 30 shared.
    std::int64_t shared = wrappingSubtract(partialCloneAllocatedBytes, partialClonePrivateBytes);
    // Continuing with an upper bound of 70 and 30 shared, the result is 40. If private bytes
    // exceed allocated ones, shared is negative and counts as 0; subtracting it would lift the
    // lower bound above the upper one.
    return wrappingSubtract(occupiedBytesUpperBound(), std::max<std::int64_t>(0, shared));
}

void to_json(Json& j, const ScanTotals& t) {
    j = Json::object();
    json::put(j, "files", t.files);
    json::put(j, "directories", t.directories);
    json::put(j, "symlinks", t.symlinks);
    json::put(j, "otherObjects", t.otherObjects);
    json::put(j, "logicalBytesAllPaths", t.logicalBytesAllPaths);
    json::put(j, "allocatedBytes", t.allocatedBytes);
    json::put(j, "logicalBytes", t.logicalBytes);
    json::put(j, "hardLinkSecondaryPaths", t.hardLinkSecondaryPaths);
    json::put(j, "datalessFiles", t.datalessFiles);
    json::put(j, "unreadableDirectories", t.unreadableDirectories);
}

void from_json(const Json& j, ScanTotals& t) {
    json::require(j, "files", t.files);
    json::require(j, "directories", t.directories);
    json::require(j, "symlinks", t.symlinks);
    json::require(j, "otherObjects", t.otherObjects);
    json::require(j, "logicalBytesAllPaths", t.logicalBytesAllPaths);
    json::require(j, "allocatedBytes", t.allocatedBytes);
    json::require(j, "logicalBytes", t.logicalBytes);
    json::require(j, "hardLinkSecondaryPaths", t.hardLinkSecondaryPaths);
    json::require(j, "datalessFiles", t.datalessFiles);
    json::require(j, "unreadableDirectories", t.unreadableDirectories);
}

// Sums the stored counts per kind, not the sample issues. Counts of 3 permissionDenied, 5 excluded
// and 1 timedOut give 4, since excluded is no gap; an empty map gives 0.
std::int64_t ScanCoverage::gapCount() const {
    std::int64_t gaps = 0;
    for (const auto& [kind, count] : countsByKind)
        if (isGap(kind))
            gaps = wrappingAdd(gaps, count);
    return gaps;
}

} // namespace brevanto
