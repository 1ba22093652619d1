/*
 * Compares two mount lists through sets of identity strings, taken only from the entries marked
 * visible, and walks the lists themselves so that the result keeps their order.
 */
#include "ChangeMonitor/MountChanges.h"

#include "Scanner/MountTable.h"

#include <string>
#include <unordered_set>

namespace brevanto {

namespace {

// The # keeps an identifier apart from an absolute path, and the NUL separators keep the fields
// from running together, as "/a" with "b" and "/ab" would.
std::string identity(const MountEntry& entry) {
    if (entry.mountID)
        return "#" + std::to_string(*entry.mountID);
    // Without identifiers a mount is known by where it is and what it is.
    return entry.mountPath.bytes() + '\0' + entry.deviceNode + '\0' + entry.filesystemType;
}

std::unordered_set<std::string> visibleIdentities(const std::vector<MountEntry>& entries,
                                                  const std::vector<bool>& visible) {
    std::unordered_set<std::string> identities;
    for (size_t i = 0; i < entries.size(); ++i)
        if (visible[i])
            identities.insert(identity(entries[i]));
    return identities;
}

} // namespace

std::vector<MountChange> mountChanges(const std::vector<MountEntry>& before,
                                      const std::vector<MountEntry>& after) {
    std::vector<bool> visibleBefore = MountTable::visibility(before);
    std::vector<bool> visibleAfter = MountTable::visibility(after);
    std::unordered_set<std::string> was = visibleIdentities(before, visibleBefore);
    std::unordered_set<std::string> is = visibleIdentities(after, visibleAfter);
    std::vector<MountChange> changes;
    // A mount placed over another gives two changes: with #40 put on /mnt over #36, /mnt is first
    // added, then removed, as #36 is no longer visible.
    for (size_t i = 0; i < after.size(); ++i)
        if (visibleAfter[i] && !was.contains(identity(after[i])))
            changes.push_back({after[i].mountPath, true});
    for (size_t i = 0; i < before.size(); ++i)
        if (visibleBefore[i] && !is.contains(identity(before[i])))
            changes.push_back({before[i].mountPath, false});
    return changes;
}

} // namespace brevanto
