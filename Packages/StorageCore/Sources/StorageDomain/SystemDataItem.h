#pragma once
// One node of the tree in which the System Data explanation is shown: a group, a
// location, an app's leftovers, a snapshot, the swap in use, a deleted file still held
// open, a restricted or discovered location, or part of the unexplained remainder. An
// item owns its sub-items, so one item is a whole subtree.

#include "StorageDomain/Date.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// The identifiers of the items that stand for the part of a group the storage bar shows
/// in a segment other than System Data (on Linux the operating system's own files of the
/// system-managed group): listed with their group, never counted as System Data.
inline constexpr std::string_view countedElsewherePrefix = "counted:";

struct SystemDataItem {
    /// Formed by the item's builder; unique only by convention (look-ups take the first
    /// match in pre-order).
    std::string id{};
    std::string title{};
    SystemDataCategory category = SystemDataCategory::unidentified;
    /// Absent for groups and for items that are no single location.
    std::optional<RawPath> path{};
    std::optional<std::string> volumeUUID{};
    std::optional<std::string> ownerBundleIdentifier{};
    std::optional<std::string> ownerDisplayName{};
    std::optional<std::int64_t> logicalBytes{};
    std::optional<std::int64_t> allocatedBytes{};
    /// Where only bounds of the allocated bytes are known.
    std::optional<Int64Range> allocatedRange{};
    /// Allocated bytes that belong to this item alone (not shared through clones).
    std::optional<std::int64_t> privateBytes{};
    std::optional<std::int64_t> estimatedReclaimableBytes{};
    std::optional<Int64Range> reclaimableRange{};
    bool isProtected = false;
    bool isShared = false;
    std::optional<bool> isInUse{};
    std::optional<bool> isPurgeable{};
    /// Something below the item was unreadable or unmeasured.
    bool isPartial = false;
    std::optional<std::string> parentID{};
    std::optional<Date> modifiedAt{};
    /// The scan-index node through which the item's children can be read on demand.
    std::optional<std::int64_t> nodeID{};
    std::optional<std::int32_t> processID{};
    std::optional<std::int64_t> descriptorCount{};
    CleanupDisposition disposition = CleanupDisposition::unknown;
    std::optional<std::string> cleanupRuleID{};
    std::optional<AppleCategoryHint> appleCategory{};
    std::optional<AppleCategoryConfidence> appleCategoryConfidence{};
    /// The raw value of the item's StorageContentType, when its content is known.
    std::optional<std::string> contentType{};
    std::optional<RecoveryEstimate> recoveryEstimate{};
    /// Sub-items exist that are not in `children` but can be read on demand. Set by the
    /// builder; never derived from `children`.
    std::optional<bool> hasChildren{};
    std::vector<StorageEvidence> evidence{};
    std::string explanation{};
    std::optional<std::string> removalConsequences{};
    std::optional<std::string> recommendedAction{};
    std::vector<SystemDataItem> children{};

    /// Items nested deeper than this fail to decode. Decoding itself keeps a flat stack,
    /// but copying, comparing, hashing, writing and destroying an item recurse once per
    /// level; in an optimised build this many levels take less than half of the 1 MiB
    /// stack the project's worker threads have. The top-level item is level 1.
    static constexpr int maximumDecodingDepth = 1000;

    /// `children` when there is at least one, else absent: an outline list shows the
    /// item as a leaf then.
    std::optional<std::vector<SystemDataItem>> optionalChildren() const;

    /// The first item of the subtree, this item included, that passes the test, in
    /// depth-first pre-order; a copy with its whole subtree.
    template <class Test>
    std::optional<SystemDataItem> firstWhere(Test&& test) const {
        const SystemDataItem* found = findFirst(*this, test);
        return found ? std::optional<SystemDataItem>(*found) : std::nullopt;
    }

    /// Pre-order search without recursion; the tree may be as deep as a path.
    template <class Test>
    static const SystemDataItem* findFirst(const SystemDataItem& root, Test& test) {
        std::vector<const SystemDataItem*> pending{&root};
        while (!pending.empty()) {
            const SystemDataItem* item = pending.back();
            pending.pop_back();
            if (test(*item))
                return item;
            for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
                pending.push_back(&*it);
        }
        return nullptr;
    }

    bool operator==(const SystemDataItem&) const = default;
};

void to_json(Json& j, const SystemDataItem& item);
void from_json(const Json& j, SystemDataItem& item);

} // namespace brevanto

template <>
struct std::hash<brevanto::SystemDataItem> {
    size_t operator()(const brevanto::SystemDataItem& i) const noexcept {
        return brevanto::hashValues(
            i.id, i.title, i.category, i.path, i.volumeUUID, i.ownerBundleIdentifier, i.ownerDisplayName,
            i.logicalBytes, i.allocatedBytes, i.allocatedRange, i.privateBytes, i.estimatedReclaimableBytes,
            i.reclaimableRange, i.isProtected, i.isShared, i.isInUse, i.isPurgeable, i.isPartial, i.parentID,
            i.modifiedAt, i.nodeID, i.processID, i.descriptorCount, i.disposition, i.cleanupRuleID,
            i.appleCategory, i.appleCategoryConfidence, i.contentType, i.recoveryEstimate, i.hasChildren,
            i.evidence, i.explanation, i.removalConsequences, i.recommendedAction, i.children);
    }
};
