#include "ChangeMonitor/ChangeBatch.h"

#include "ChangeMonitor/ChangeEvents.h"

#include <algorithm>
#include <utility>

namespace brevanto {

namespace {

void sortUnique(std::vector<std::uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

} // namespace

void ChangeBatch::add(const RawPath& path, std::uint64_t eventID, std::uint32_t flags,
                      std::optional<std::uint64_t> entry) {
    auto [at, added] = byPath_.try_emplace(path.bytes(), events_.size());
    if (added)
        events_.push_back({ChangeEvents::make(path, eventID, flags), 0});
    Waiting& waiting = events_[at->second];
    ChangeEvent& merged = waiting.event;
    if (!added) {
        merged.eventID = std::max(merged.eventID, eventID);
        merged.flags |= flags;
        merged.requiresRescan = ChangeEvents::requiresRescan(merged.flags);
    }
    if (!entry)
        return;
    std::vector<std::uint64_t>& keys = merged.entries;
    // A file made and then written says so twice in a row.
    if (!keys.empty() && keys.back() == *entry)
        return;
    keys.push_back(*entry);
    // A file written over and over between two hand-overs must not grow the list without
    // end: repeats are cleared whenever it has doubled since the last time.
    if (keys.size() >= 2 * std::max<std::size_t>(waiting.compacted, maxEntriesPerEvent)) {
        sortUnique(keys);
        waiting.compacted = keys.size();
    }
}

std::vector<ChangeEvent> ChangeBatch::take() {
    byPath_.clear();
    std::vector<ChangeEvent> taken;
    taken.reserve(events_.size());
    for (Waiting& waiting : events_) {
        ChangeEvent& event = waiting.event;
        sortUnique(event.entries);
        while (event.entries.size() > maxEntriesPerEvent) {
            ChangeEvent part = ChangeEvents::make(event.path, event.eventID, event.flags);
            part.entries.assign(event.entries.end() - maxEntriesPerEvent, event.entries.end());
            event.entries.resize(event.entries.size() - maxEntriesPerEvent);
            taken.push_back(std::move(part));
        }
        taken.push_back(std::move(event));
    }
    events_.clear();
    return taken;
}

} // namespace brevanto
