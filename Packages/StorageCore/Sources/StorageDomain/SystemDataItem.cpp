/*
 * Turns an item tree into JSON and back, and gives an outline list its optional view of an item's
 * children. Writing hands the child list to json::put and so descends through to_json again for
 * each level. Reading instead goes through readMembers, which fills one item's own members and
 * returns the raw child list, while from_json walks those lists in document order with an explicit
 * stack. The member names in to_json and readMembers must stay the same on both sides, or a
 * written item will not read back equal.
 */
#include "StorageDomain/SystemDataItem.h"

namespace brevanto {

std::optional<std::vector<SystemDataItem>> SystemDataItem::optionalChildren() const {
    if (children.empty())
        return std::nullopt;
    // Returns a copy of the children with their whole subtrees, not a view into this item.
    return children;
}

void to_json(Json& j, const SystemDataItem& i) {
    j = Json::object();
    json::put(j, "id", i.id);
    json::put(j, "title", i.title);
    json::put(j, "category", i.category);
    json::put(j, "path", i.path);
    json::put(j, "volumeUUID", i.volumeUUID);
    json::put(j, "ownerBundleIdentifier", i.ownerBundleIdentifier);
    json::put(j, "ownerDisplayName", i.ownerDisplayName);
    json::put(j, "logicalBytes", i.logicalBytes);
    json::put(j, "allocatedBytes", i.allocatedBytes);
    json::put(j, "allocatedRange", i.allocatedRange);
    json::put(j, "privateBytes", i.privateBytes);
    json::put(j, "estimatedReclaimableBytes", i.estimatedReclaimableBytes);
    json::put(j, "reclaimableRange", i.reclaimableRange);
    json::put(j, "isProtected", i.isProtected);
    json::put(j, "isShared", i.isShared);
    json::put(j, "isInUse", i.isInUse);
    json::put(j, "isPurgeable", i.isPurgeable);
    json::put(j, "isPartial", i.isPartial);
    json::put(j, "parentID", i.parentID);
    json::put(j, "modifiedAt", i.modifiedAt);
    json::put(j, "nodeID", i.nodeID);
    json::put(j, "processID", i.processID);
    json::put(j, "descriptorCount", i.descriptorCount);
    json::put(j, "disposition", i.disposition);
    json::put(j, "cleanupRuleID", i.cleanupRuleID);
    json::put(j, "appleCategory", i.appleCategory);
    json::put(j, "appleCategoryConfidence", i.appleCategoryConfidence);
    json::put(j, "contentType", i.contentType);
    json::put(j, "recoveryEstimate", i.recoveryEstimate);
    json::put(j, "hasChildren", i.hasChildren);
    json::put(j, "evidence", i.evidence);
    json::put(j, "explanation", i.explanation);
    json::put(j, "removalConsequences", i.removalConsequences);
    json::put(j, "recommendedAction", i.recommendedAction);
    // Recurses once per nesting level, unlike the reading side.
    json::put(j, "children", i.children);
}

namespace {

// Reads every member of one item but its children, and gives the list of the children's
// forms.
const Json& readMembers(const Json& j, SystemDataItem& i) {
    // Members whose field is a plain value are required, and those whose field is std::optional
    // may be absent; a new field should follow the same split.
    json::require(j, "id", i.id);
    json::require(j, "title", i.title);
    json::require(j, "category", i.category);
    json::optional(j, "path", i.path);
    json::optional(j, "volumeUUID", i.volumeUUID);
    json::optional(j, "ownerBundleIdentifier", i.ownerBundleIdentifier);
    json::optional(j, "ownerDisplayName", i.ownerDisplayName);
    json::optional(j, "logicalBytes", i.logicalBytes);
    json::optional(j, "allocatedBytes", i.allocatedBytes);
    json::optional(j, "allocatedRange", i.allocatedRange);
    json::optional(j, "privateBytes", i.privateBytes);
    json::optional(j, "estimatedReclaimableBytes", i.estimatedReclaimableBytes);
    json::optional(j, "reclaimableRange", i.reclaimableRange);
    json::require(j, "isProtected", i.isProtected);
    json::require(j, "isShared", i.isShared);
    json::optional(j, "isInUse", i.isInUse);
    json::optional(j, "isPurgeable", i.isPurgeable);
    json::require(j, "isPartial", i.isPartial);
    json::optional(j, "parentID", i.parentID);
    json::optional(j, "modifiedAt", i.modifiedAt);
    json::optional(j, "nodeID", i.nodeID);
    json::optional(j, "processID", i.processID);
    json::optional(j, "descriptorCount", i.descriptorCount);
    json::require(j, "disposition", i.disposition);
    json::optional(j, "cleanupRuleID", i.cleanupRuleID);
    json::optional(j, "appleCategory", i.appleCategory);
    json::optional(j, "appleCategoryConfidence", i.appleCategoryConfidence);
    json::optional(j, "contentType", i.contentType);
    json::optional(j, "recoveryEstimate", i.recoveryEstimate);
    json::optional(j, "hasChildren", i.hasChildren);
    json::require(j, "evidence", i.evidence);
    json::require(j, "explanation", i.explanation);
    json::optional(j, "removalConsequences", i.removalConsequences);
    json::optional(j, "recommendedAction", i.recommendedAction);
    // The list is only found and checked here, not decoded, which leaves the descent to from_json.
    // A leaf must still carry an empty list: a missing member or a null fails.
    auto children = j.find("children");
    if (children == j.end())
        throw JsonReadFailure("missing member \"children\"");
    if (!children->is_array())
        throw JsonReadFailure("member \"children\": expected a list");
    return *children;
}

} // namespace

// A failure can leave root partly filled, since members are stored as they are read.
void from_json(const Json& j, SystemDataItem& root) {
    // Items are read with a list of the open ones rather than by recursion, so the
    // stack stays flat however deep a document nests.
    struct Open {
        // Points into the document being read, which therefore has to stay unchanged until the
        // loop ends.
        const Json* children;
        SystemDataItem* item;
        // Index of the next child form to read; equal to the list's size once the item is done.
        std::size_t next;
    };
    std::vector<Open> open;
    auto begin = [&open](const Json& form, SystemDataItem& item) {
        try {
            // The number of open items is the level of the parent, so the root is checked with 0
            // open. With a maximum of 1000, an item at level 1000 sees 999 and passes, and one at
            // level 1001 sees 1000 and fails.
            if (open.size() >= static_cast<std::size_t>(SystemDataItem::maximumDecodingDepth))
                throw JsonReadFailure("items are nested deeper than " +
                                      std::to_string(SystemDataItem::maximumDecodingDepth) + " levels");
            const Json& children = readMembers(form, item);
            // An open item's own list grows only while it is the last one open, and the
            // items above it stay where they are until it is done.
            item.children.clear();
            // Room for all children at once, so adding one does not move the finished subtrees
            // before it.
            item.children.reserve(children.size());
            open.push_back(Open{&children, &item, 0});
        } catch (const JsonReadFailure& failure) {
            // Nothing is open yet, so the root itself failed and its message needs no level.
            if (open.empty())
                throw;
            throw JsonReadFailure("member \"children\" at level " + std::to_string(open.size() + 1) + ": " +
                                  failure.what());
        } catch (const nlohmann::json::exception& failure) {
            // Errors of the JSON library leave as JsonReadFailure too, for the root as level 1.
            throw JsonReadFailure("item at level " + std::to_string(open.size() + 1) + ": " + failure.what());
        }
    };
    begin(j, root);
    // For a root A with children B and C, where B holds D, the open items run A, AB, ABD, AB, A,
    // AC, A, none. A leaf is opened as well and closed on the next turn.
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.children->size()) {
            open.pop_back();
            continue;
        }
        // The index moves on before begin is called, because begin may reallocate the open list
        // and leave top dangling; form and child refer to the document and the tree, so they stay
        // valid.
        const Json& form = (*top.children)[top.next++];
        SystemDataItem& child = top.item->children.emplace_back();
        begin(form, child);
    }
}

} // namespace brevanto
