/*
 * Decides which paths the user's exclusions reach, converts exclusions and cleanup rules to JSON
 * and back, and totals what a rule found. A new exclusion goes through `add`, which keeps the list
 * sorted and free of redundant entries; the queries then walk that list with a prefix test.
 * Reading a list from JSON does not pass through `add`. The writer and reader of a cleanup rule
 * name its fields by hand, so a new field needs a line in both, and one in the rule's hash.
 */
#include "StorageDomain/PolicyModels.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto {

// MARK: Exclusions

namespace {

// Why a component-by-component prefix test cannot place the path: "/x/../data" names
// something inside "/data" and a relative path depends on where it is read from.
std::optional<std::string> unplaceable(const RawPath& path) {
    if (!path.isAbsolute())
        return "The path is not absolute.";
    // Only a whole component counts: "/a/../b" is reported, while "/a/..b" is an ordinary name and
    // passes.
    for (auto component : path.components())
        if (component == "." || component == "..")
            return "The path holds a \"" + std::string(component) + "\" component.";
    return std::nullopt;
}

} // namespace

// Each flag test reads "if the candidate has it, this entry has it too". "/a" with both flags
// covers "/a/b" with cleanup alone, but "/a" with scanning alone does not cover "/a/b" with both.
bool Exclusion::covers(const Exclusion& candidate) const {
    // The flags are weighed entry by entry: one entry must carry every flag of the
    // candidate, two partial ancestors together do not cover it.
    return path.isPrefix(candidate.path) && (excludeFromScanning || !candidate.excludeFromScanning) &&
           (excludeFromCleanup || !candidate.excludeFromCleanup);
}

// The answers of `add` are dropped, so refused and covered items vanish without notice. Of two
// items with the same path and flags, the first stays.
ExclusionList::ExclusionList(const std::vector<Exclusion>& items) {
    for (const auto& item : items)
        add(item);
}

ExclusionList::AddResult ExclusionList::add(const Exclusion& exclusion) {
    if (auto problem = unplaceable(exclusion.path))
        return AddResult::refused(std::move(*problem));
    // "/a//b" and "/a/" would cover what "/a/b" and "/a" cover, but the list keeps one
    // spelling of each folder.
    const std::string& bytes = exclusion.path.bytes();
    // "/" is let through because its only slash is also its last byte. `back()` needs a non-empty
    // string, which the test for an absolute path above has ensured.
    if (bytes != "/" && (bytes.find("//") != std::string::npos || bytes.back() == '/'))
        return AddResult::refused("The path holds an empty component.");
    // This comes before the erasing below, so an entry that adds nothing leaves the list
    // untouched. An equal path with equal flags also ends here, and the older entry keeps its
    // identifier and date.
    for (const auto& existing : items_)
        if (existing.covers(exclusion))
            return AddResult::alreadyCovered(existing.path);
    // Adding "/a" with both flags removes "/a/b", whatever its flags. Two entries for "/a", one
    // for scanning and one for cleanup, both stay, as neither covers the other.
    std::erase_if(items_, [&](const Exclusion& existing) { return exclusion.covers(existing); });
    items_.push_back(exclusion);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Exclusion& a, const Exclusion& b) { return a.path < b.path; });
    return AddResult::added();
}

// Entries that `add` dropped as covered do not come back: if "/a" replaced "/a/b", removing "/a"
// leaves "/a/b" without an exclusion.
void ExclusionList::remove(const Uuid& id) {
    std::erase_if(items_, [&](const Exclusion& e) { return e.id == id; });
}

// The result may hold nested paths: "/a" for scanning alone and "/a/b" with both flags stand side
// by side in the list, and both are returned.
std::vector<RawPath> ExclusionList::scanExclusions() const {
    std::vector<RawPath> out;
    for (const auto& e : items_)
        if (e.excludeFromScanning)
            out.push_back(e.path);
    return out;
}

bool ExclusionList::isExcludedFromScanning(const RawPath& path) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Exclusion& e) { return e.excludeFromScanning && e.path.isPrefix(path); });
}

bool ExclusionList::isExcludedFromCleanup(const RawPath& path) const {
    // Cleanup must never reach an excluded folder through a path the prefix test cannot
    // place ("/a/b/../../c", a relative path), so such a path counts as excluded.
    if (unplaceable(path))
        return true;
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Exclusion& e) { return e.excludeFromCleanup && e.path.isPrefix(path); });
}

void to_json(Json& j, const Exclusion& v) {
    j = Json::object();
    json::put(j, "id", v.id);
    json::put(j, "path", v.path);
    json::put(j, "createdAt", v.createdAt);
    json::put(j, "excludeFromScanning", v.excludeFromScanning);
    json::put(j, "excludeFromCleanup", v.excludeFromCleanup);
}

void from_json(const Json& j, Exclusion& v) {
    json::require(j, "id", v.id);
    json::require(j, "path", v.path);
    json::require(j, "createdAt", v.createdAt);
    json::require(j, "excludeFromScanning", v.excludeFromScanning);
    json::require(j, "excludeFromCleanup", v.excludeFromCleanup);
}

void to_json(Json& j, const ExclusionList& v) {
    j = Json::object();
    json::put(j, "items", v.items());
}

void from_json(const Json& j, ExclusionList& list) {
    // Fills the private vector directly, as a friend. A stored order that is not sorted lasts
    // until the next successful `add`, which sorts the whole list.
    json::require(j, "items", list.items_);
}

// MARK: Cleanup rules

namespace {

// The catalogue may leave out lists and flags; missing or null reads as empty or false.
template <class T>
void readOrDefault(const Json& j, const char* key, T& out) {
    std::optional<T> value;
    json::optional(j, key, value);
    // Assigns in either case, so a rule object that is read into again keeps no list or flag from
    // before.
    out = value ? std::move(*value) : T{};
}

} // namespace

void to_json(Json& j, const CleanupRule& r) {
    j = Json::object();
    json::put(j, "id", r.id);
    json::put(j, "version", r.version);
    json::put(j, "provider", r.provider);
    json::put(j, "title", r.title);
    json::put(j, "summary", r.summary);
    json::put(j, "group", r.group);
    json::put(j, "risk", r.risk);
    json::put(j, "relativeComponents", r.relativeComponents);
    json::put(j, "selection", r.selection);
    json::put(j, "excludedNames", r.excludedNames);
    json::put(j, "excludedPrefixes", r.excludedPrefixes);
    json::put(j, "fileExtensions", r.fileExtensions);
    json::put(j, "artifactName", r.artifactName);
    json::put(j, "markerFiles", r.markerFiles);
    json::put(j, "minimumAgeDays", r.minimumAgeDays);
    json::put(j, "requiresInactiveApps", r.requiresInactiveApps);
    json::put(j, "preselected", r.preselected);
    json::put(j, "scheduleEligible", r.scheduleEligible);
    json::put(j, "impact", r.impact);
    json::put(j, "ownerBundleIdentifiers", r.ownerBundleIdentifiers);
    json::put(j, "profileChildNames", r.profileChildNames);
    json::put(j, "requiresOwnerVerification", r.requiresOwnerVerification);
    json::put(j, "protectedDescendantPatterns", r.protectedDescendantPatterns);
    json::put(j, "documentationSources", r.documentationSources);
    json::put(j, "verifiedVersions", r.verifiedVersions);
    json::put(j, "includedNames", r.includedNames);
}

void from_json(const Json& j, CleanupRule& r) {
    json::require(j, "id", r.id);
    json::require(j, "version", r.version);
    json::require(j, "provider", r.provider);
    json::require(j, "title", r.title);
    json::require(j, "summary", r.summary);
    json::require(j, "group", r.group);
    json::require(j, "risk", r.risk);
    json::require(j, "relativeComponents", r.relativeComponents);
    json::require(j, "selection", r.selection);
    readOrDefault(j, "excludedNames", r.excludedNames);
    readOrDefault(j, "includedNames", r.includedNames);
    readOrDefault(j, "excludedPrefixes", r.excludedPrefixes);
    readOrDefault(j, "fileExtensions", r.fileExtensions);
    // Read without a default, so that absent stays distinct from an empty name here, and from 0
    // days in `minimumAgeDays` below.
    json::optional(j, "artifactName", r.artifactName);
    readOrDefault(j, "markerFiles", r.markerFiles);
    json::optional(j, "minimumAgeDays", r.minimumAgeDays);
    readOrDefault(j, "requiresInactiveApps", r.requiresInactiveApps);
    readOrDefault(j, "preselected", r.preselected);
    readOrDefault(j, "scheduleEligible", r.scheduleEligible);
    json::require(j, "impact", r.impact);
    readOrDefault(j, "ownerBundleIdentifiers", r.ownerBundleIdentifiers);
    readOrDefault(j, "profileChildNames", r.profileChildNames);
    readOrDefault(j, "requiresOwnerVerification", r.requiresOwnerVerification);
    readOrDefault(j, "protectedDescendantPatterns", r.protectedDescendantPatterns);
    readOrDefault(j, "documentationSources", r.documentationSources);
    readOrDefault(j, "verifiedVersions", r.verifiedVersions);
}

CleanupFinding::CleanupFinding(RawPath path, std::string ruleID, NodeKind kind,
                               std::optional<std::int64_t> allocatedBytes, bool measurementComplete,
                               std::optional<Date> modificationTime)
    : path(std::move(path))
    , ruleID(std::move(ruleID))
    , kind(kind)
    , allocatedBytes(allocatedBytes)
    , measurementComplete(measurementComplete)
    , modificationTime(modificationTime) {}

std::int64_t CleanupRuleResult::allocatedBytes() const {
    std::int64_t sum = 0;
    for (const auto& f : findings)
        sum = saturatingAdd(sum, f.allocatedBytes.value_or(0));
    return sum;
}

bool CleanupRuleResult::isLowerBound() const {
    if (isPartial)
        return true;
    // A size that is present still counts as a lower bound if its measurement was not complete.
    // With no findings and no partial flag the answer is false: the total of 0 is exact.
    return std::any_of(findings.begin(), findings.end(),
                       [](const CleanupFinding& f) { return !f.allocatedBytes || !f.measurementComplete; });
}

} // namespace brevanto
