#include "ChangeMonitor/ChangeLedger.h"

#include "ChangeMonitor/ChangeEvents.h"

#include <algorithm>

namespace brevanto {

namespace {

// "/" followed by each component: the one spelling of an area, whatever the root's.
RawPath pathOfComponents(std::span<const std::string_view> components) {
    if (components.empty())
        return RawPath("/");
    std::string bytes;
    for (std::string_view component : components) {
        bytes.push_back('/');
        bytes.append(component);
    }
    return RawPath(std::move(bytes));
}

} // namespace

ChangeLedger::ChangeLedger(std::vector<RawPath> roots, std::int64_t areaDepth, std::int64_t maxAreas)
    : roots_(std::move(roots))
    , areaDepth_(std::max<std::int64_t>(areaDepth, 0))
    , maxAreas_(maxAreas) {}

void ChangeLedger::ingest(std::span<const ChangeEvent> events) {
    if (events.empty())
        return;
    std::optional<std::uint64_t> newest = lastEventID_;
    for (const ChangeEvent& event : events) {
        newest = std::max(newest.value_or(0), event.eventID);

        // The deepest matching root; on a tie of depth the earlier one.
        const RawPath* root = nullptr;
        size_t rootDepth = 0;
        for (const RawPath& candidate : roots_) {
            if (!candidate.isPrefix(event.path) && !event.path.isPrefix(candidate))
                continue;
            size_t depth = candidate.components().size();
            if (!root || depth > rootDepth) {
                root = &candidate;
                rootDepth = depth;
            }
        }
        if (!root)
            continue;

        ++eventCount_;
        std::uint64_t& latest = latestEvent_[*root];
        latest = std::max(latest, event.eventID);

        if (event.requiresRescan) {
            mustRescan_.insert(*root);
            reasons_[*root] = std::string(ChangeEvents::reason(event.flags).shown());
            continue;
        }

        std::vector<std::string_view> areaComponents = root->components();
        if (std::optional<std::vector<std::string_view>> below = root->relativeComponents(event.path)) {
            size_t taken = std::min(below->size(), static_cast<size_t>(areaDepth_));
            areaComponents.insert(areaComponents.end(), below->begin(),
                                  below->begin() + static_cast<std::ptrdiff_t>(taken));
        }
        RawPath areaPath = pathOfComponents(areaComponents);
        if (auto found = areas_.find(areaPath); found != areas_.end())
            ++found->second.events;
        else if (static_cast<std::int64_t>(areas_.size()) < maxAreas_)
            areas_.emplace(areaPath, Area{*root, areaPath, 1});
        else
            overflowed_ = true;
    }
    lastEventID_ = newest;
}

void ChangeLedger::reset(const std::set<RawPath>& roots, std::optional<std::uint64_t> through) {
    std::set<RawPath> cleared;
    for (const RawPath& root : roots) {
        auto latest = latestEvent_.find(root);
        if (!through || latest == latestEvent_.end() || latest->second <= *through)
            cleared.insert(root);
    }
    std::erase_if(areas_, [&](const auto& entry) { return cleared.contains(entry.second.root); });
    for (const RawPath& root : cleared) {
        mustRescan_.erase(root);
        reasons_.erase(root);
        latestEvent_.erase(root);
    }
    if (latestEvent_.empty() && mustRescan_.empty()) {
        eventCount_ = 0;
        overflowed_ = false;
    }
}

std::set<RawPath> ChangeLedger::changedRoots() const {
    std::set<RawPath> changed = mustRescan_;
    for (const auto& [root, latest] : latestEvent_)
        changed.insert(root);
    return changed;
}

std::vector<ChangeLedger::Area> ChangeLedger::busiestAreas() const {
    std::vector<Area> ordered;
    ordered.reserve(areas_.size());
    for (const auto& [path, area] : areas_)
        ordered.push_back(area);
    // The map already holds them in byte order of their paths; a stable sort keeps it
    // among equal counts.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Area& a, const Area& b) { return a.events > b.events; });
    return ordered;
}

} // namespace brevanto
