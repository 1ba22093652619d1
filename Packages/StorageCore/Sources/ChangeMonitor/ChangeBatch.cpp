#include "ChangeMonitor/ChangeBatch.h"

#include "ChangeMonitor/ChangeEvents.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <utility>

namespace brevanto {

void ChangeBatch::add(const RawPath& path, std::uint64_t eventID, std::uint32_t flags, std::int64_t changes) {
    auto [at, added] = byPath_.try_emplace(path.bytes(), events_.size());
    if (added) {
        events_.push_back(ChangeEvents::make(path, eventID, flags, changes));
        return;
    }
    ChangeEvent& merged = events_[at->second];
    merged.eventID = std::max(merged.eventID, eventID);
    merged.flags |= flags;
    merged.changes = saturatingAdd(merged.changes, changes);
    merged.requiresRescan = ChangeEvents::requiresRescan(merged.flags);
}

std::vector<ChangeEvent> ChangeBatch::take() {
    byPath_.clear();
    return std::exchange(events_, {});
}

} // namespace brevanto
