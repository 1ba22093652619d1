/*
 * Merges two sources into one map of measurements, the index taking precedence over disk.
 */
#include "SystemData/SystemDataMeasurement.h"

#include <set>

namespace brevanto::SystemDataMeasurement {

std::map<RawPath, ItemMeasurement> measureItems(const std::vector<RawPath>& paths, const IndexMeasure& index,
                                                const ItemMeasure& disk) {
    std::map<RawPath, ItemMeasurement> measured;
    if (index)
        for (const RawPath& path : paths) {
            std::optional<LocationMeasurement> stored = index(path);
            // An unreadable stored figure says nothing of the item: it is measured afresh.
            if (!stored || stored->isUnreadable)
                continue;
            // The index gives only an incomplete flag, so `unreadableFolders` is 1 or 0 here, not
            // a real count.
            measured[path] = ItemMeasurement{.allocatedBytes = stored->allocatedBytes,
                                             .logicalBytes = stored->logicalBytes,
                                             .files = stored->fileCount,
                                             .isComplete = !stored->isIncomplete,
                                             .unreadableFolders = stored->isIncomplete ? 1 : 0};
        }
    std::vector<RawPath> missing;
    std::set<RawPath> listed;
    // The limit test comes before the insert, and a repeated path takes one slot only. With 300
    // distinct paths of which 100 are in the index, 120 go to disk and 80 are absent from the
    // result, so callers must handle a path without an entry.
    for (const RawPath& path : paths)
        if (!measured.contains(path) && missing.size() < diskLimit && listed.insert(path).second)
            missing.push_back(path);
    if (!missing.empty() && disk)
        for (auto& [path, measurement] : disk(missing))
            measured[path] = measurement;
    return measured;
}

} // namespace brevanto::SystemDataMeasurement
