/*
 * Answers questions about one inspection report's ledgers and item tree, and converts the report
 * and the recorded System Settings figure to JSON and back. The queries change nothing and return
 * copies, so a result stays usable after the report is gone. The byte total looks only at the
 * top-level groups and their direct children, while the item queries walk the tree in depth.
 * Writer and reader are tied together by literal key strings, so a key has to change in both
 * functions at once.
 */
#include "StorageDomain/SystemDataReport.h"

#include "StorageDomain/SaturatingArithmetic.h"

namespace brevanto {

void to_json(Json& j, const AppleStorageObservation& o) {
    j = Json::object();
    json::put(j, "systemDataBytes", o.systemDataBytes);
    json::put(j, "observedAt", o.observedAt);
    json::put(j, "source", o.source);
}

void from_json(const Json& j, AppleStorageObservation& o) {
    json::require(j, "systemDataBytes", o.systemDataBytes);
    json::require(j, "observedAt", o.observedAt);
    json::require(j, "source", o.source);
}

std::optional<PhysicalLedger> SystemDataReport::dataLedger() const {
    for (const auto& ledger : ledgers)
        if (ledger.isStartupData)
            return ledger;
    return std::nullopt;
}

// The total stays absent until a group passes the filters and has a figure, which keeps "nothing
// measured" apart from a measured 0. A group of 100 bytes with a counted-elsewhere child of 30,
// followed by a group of 50, gives 70 + 50 = 120.
std::optional<std::int64_t> SystemDataReport::identifiedSystemDataBytes() const {
    std::optional<std::int64_t> total;
    for (const auto& group : groups) {
        if (group.appleCategory != AppleCategoryHint::systemData)
            continue;
        // Application data is the storage bar's Applications, never System Data; the
        // Explained page leaves it out of System Data too.
        if (group.category == SystemDataCategory::appLeftovers || isAllocationEvidence(group.category) ||
            group.category == SystemDataCategory::discovered ||
            group.category == SystemDataCategory::applicationData)
            continue;
        // A group without its own figure is skipped before its children are looked at, so they
        // neither add nor subtract anything.
        if (!group.allocatedBytes)
            continue;
        // Less the parts the bar shows in another segment (the operating system's files).
        std::int64_t bytes = *group.allocatedBytes;
        // Only direct children are checked, so a prefixed item deeper down is not taken off. A
        // prefixed child without a figure leaves the group's bytes as they are.
        for (const SystemDataItem& child : group.children)
            if (child.id.starts_with(countedElsewherePrefix) && child.allocatedBytes)
                bytes = saturatingSubtract(bytes, *child.allocatedBytes);
        total = saturatingAdd(total.value_or(0), bytes);
    }
    return total;
}

std::optional<SystemDataItem> SystemDataReport::item(std::string_view id) const {
    auto matches = [id](const SystemDataItem& candidate) { return candidate.id == id; };
    // Groups are searched in order and the first hit ends the search, so with duplicate
    // identifiers the earlier group wins. The pointer leads into this report; returning it by
    // value copies the item.
    for (const auto& group : groups)
        if (const SystemDataItem* found = SystemDataItem::findFirst(group, matches))
            return *found;
    return std::nullopt;
}

// Uses an explicit stack instead of recursion, so a deep tree does not use up the call stack. The
// stacked pointers stay valid because the tree is not modified during the walk.
std::vector<SystemDataItem> SystemDataReport::allItems() const {
    std::vector<SystemDataItem> items;
    std::vector<const SystemDataItem*> pending;
    // Pushed in reverse because the stack hands back the last entry first. With groups A (children
    // A1, A2) and B, the result is A, A1, A2, B.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        pending.push_back(&*it);
    while (!pending.empty()) {
        const SystemDataItem* next = pending.back();
        pending.pop_back();
        // The copy brings its whole subtree along, so an item on the third level ends up in the
        // result three times: once itself and once inside each of its two ancestors.
        items.push_back(*next);
        for (auto it = next->children.rbegin(); it != next->children.rend(); ++it)
            pending.push_back(&*it);
    }
    return items;
}

// A new member needs a line here, one in from_json and one in the header's hash; the defaulted
// comparison picks it up by itself.
void to_json(Json& j, const SystemDataReport& r) {
    j = Json::object();
    json::put(j, "schemaVersion", r.schemaVersion);
    json::put(j, "id", r.id);
    json::put(j, "createdAt", r.createdAt);
    json::put(j, "scanID", r.scanID);
    json::put(j, "scanStartedAt", r.scanStartedAt);
    json::put(j, "scanFinishedAt", r.scanFinishedAt);
    json::put(j, "isScanComplete", r.isScanComplete);
    json::put(j, "fullDiskAccess", r.fullDiskAccess);
    json::put(j, "ledgers", r.ledgers);
    json::put(j, "volumeUsage", r.volumeUsage);
    json::put(j, "groups", r.groups);
    json::put(j, "coverageGaps", r.coverageGaps);
    json::put(j, "droppedCoverageGaps", r.droppedCoverageGaps);
    json::put(j, "snapshots", r.snapshots);
    json::put(j, "swap", r.swap);
    json::put(j, "capacity", r.capacity);
    json::put(j, "unlinkedFiles", r.unlinkedFiles);
    json::put(j, "appleObservation", r.appleObservation);
    json::put(j, "extentAnalysis", r.extentAnalysis);
    json::put(j, "containerOverheadBytes", r.containerOverheadBytes);
    json::put(j, "problems", r.problems);
    json::put(j, "coverageComparison", r.coverageComparison);
    json::put(j, "scannedPurgeableBytes", r.scannedPurgeableBytes);
    json::put(j, "scannedPurgeableFiles", r.scannedPurgeableFiles);
    json::put(j, "discovery", r.discovery);
    json::put(j, "opportunities", r.opportunities);
}

// The stored schema version is kept as it is: a report written by a newer layout reads
// with its own number, and the caller decides what to make of it.
void from_json(const Json& j, SystemDataReport& r) {
    json::require(j, "schemaVersion", r.schemaVersion);
    json::require(j, "id", r.id);
    json::require(j, "createdAt", r.createdAt);
    // The keys read through json::optional are exactly the std::optional members. Plain values and
    // lists go through json::require, even where a list may be empty.
    json::optional(j, "scanID", r.scanID);
    json::optional(j, "scanStartedAt", r.scanStartedAt);
    json::optional(j, "scanFinishedAt", r.scanFinishedAt);
    json::require(j, "isScanComplete", r.isScanComplete);
    json::require(j, "fullDiskAccess", r.fullDiskAccess);
    json::require(j, "ledgers", r.ledgers);
    json::require(j, "volumeUsage", r.volumeUsage);
    json::require(j, "groups", r.groups);
    json::require(j, "coverageGaps", r.coverageGaps);
    json::require(j, "droppedCoverageGaps", r.droppedCoverageGaps);
    json::require(j, "snapshots", r.snapshots);
    json::optional(j, "swap", r.swap);
    json::optional(j, "capacity", r.capacity);
    json::optional(j, "unlinkedFiles", r.unlinkedFiles);
    json::optional(j, "appleObservation", r.appleObservation);
    json::optional(j, "extentAnalysis", r.extentAnalysis);
    json::optional(j, "containerOverheadBytes", r.containerOverheadBytes);
    json::require(j, "problems", r.problems);
    json::optional(j, "coverageComparison", r.coverageComparison);
    json::optional(j, "scannedPurgeableBytes", r.scannedPurgeableBytes);
    json::optional(j, "scannedPurgeableFiles", r.scannedPurgeableFiles);
    json::require(j, "discovery", r.discovery);
    json::require(j, "opportunities", r.opportunities);
}

} // namespace brevanto
