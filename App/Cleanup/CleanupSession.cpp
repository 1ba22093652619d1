/*
 * Derives the sheet's selection figures from the plan and the excluded ids afresh on each call, so
 * a toggle leaves no total to update.
 */
#include "Cleanup/CleanupSession.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <unordered_set>

namespace brevanto {

std::vector<CleanupItem> CleanupSession::selectedItems() const {
    std::vector<CleanupItem> items;
    for (const CleanupItem& item : plan.items)
        if (isSelected(item))
            items.push_back(item);
    return items;
}

std::int64_t CleanupSession::selectedBytes() const {
    std::int64_t bytes = 0;
    // Two selected hard links to one file of 4096 bytes add 4096, not 8192; the first in plan
    // order supplies the figure.
    std::unordered_set<FileIdentity> counted;
    for (const CleanupItem& item : plan.items)
        if (isSelected(item) && counted.insert(item.expected.identity).second)
            bytes = saturatingAdd(bytes, item.measuredBytes.value_or(0));
    return bytes;
}

bool CleanupSession::selectedBytesIsLowerBound() const {
    // Links are not merged here: one incomplete selected item is enough.
    for (const CleanupItem& item : plan.items)
        if (isSelected(item) && (!item.measuredBytes || !item.measurementComplete))
            return true;
    return false;
}

} // namespace brevanto
