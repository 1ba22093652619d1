#include "ChangeMonitor/ChangeLedger.h"

#include "ChangeMonitor/ChangeEvents.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto {

namespace {

// The pieces of `bytes` between "/" with empty pieces dropped, as `RawPath::components`
// splits them, into a list that is reused from one event to the next.
void splitInto(std::string_view bytes, std::vector<std::string_view>& parts) {
    parts.clear();
    while (!bytes.empty()) {
        size_t slash = bytes.find('/');
        std::string_view piece = bytes.substr(0, slash);
        if (!piece.empty())
            parts.push_back(piece);
        if (slash == std::string_view::npos)
            break;
        bytes.remove_prefix(slash + 1);
    }
}

// "/" followed by each component: the one spelling of an area, whatever the root's.
void spellArea(std::span<const std::string_view> root, std::span<const std::string_view> below,
               std::string& bytes) {
    bytes.clear();
    for (std::span<const std::string_view> part : {root, below})
        for (std::string_view component : part) {
            bytes.push_back('/');
            bytes.append(component);
        }
    if (bytes.empty())
        bytes.push_back('/');
}

} // namespace

ChangeLedger::ChangeLedger(std::vector<RawPath> roots, std::int64_t areaDepth, std::int64_t maxAreas)
    : roots_(std::move(roots))
    , areaDepth_(std::max<std::int64_t>(areaDepth, 0))
    , maxAreas_(maxAreas) {}

bool ChangeLedger::ingest(std::span<const ChangeEvent> events) {
    if (events.empty())
        return false;
    // A batch may hold hundreds of thousands of events: the roots are split once, and
    // each event's path once, into lists kept from one event to the next.
    std::vector<std::vector<std::string_view>> rootParts;
    rootParts.reserve(roots_.size());
    for (const RawPath& root : roots_)
        rootParts.push_back(root.components());
    std::vector<std::string_view> parts;
    std::string areaBytes;
    Area* lastArea = nullptr;
    std::string lastAreaBytes;

    bool changed = false;
    std::optional<std::uint64_t> newest = lastEventID_;
    for (const ChangeEvent& event : events) {
        newest = std::max(newest.value_or(0), event.eventID);

        // The deepest root the path lies at, below or above (component by component);
        // on a tie of depth the earlier one.
        splitInto(event.path.bytes(), parts);
        const bool absolute = event.path.isAbsolute();
        std::optional<size_t> chosen;
        for (size_t i = 0; i < roots_.size(); ++i) {
            const std::vector<std::string_view>& candidate = rootParts[i];
            if (roots_[i].isAbsolute() != absolute)
                continue;
            size_t common = std::min(candidate.size(), parts.size());
            if (!std::equal(candidate.begin(), candidate.begin() + static_cast<std::ptrdiff_t>(common),
                            parts.begin()))
                continue;
            if (!chosen || candidate.size() > rootParts[*chosen].size())
                chosen = i;
        }
        if (!chosen)
            continue;
        const RawPath& root = roots_[*chosen];
        const std::vector<std::string_view>& rootComponents = rootParts[*chosen];

        changed = true;
        // An event stands for at least one change, however it was made.
        const std::int64_t count = std::max<std::int64_t>(event.changes, 1);
        eventCount_ = saturatingAdd(eventCount_, count);
        std::uint64_t& latest = latestEvent_[root];
        latest = std::max(latest, event.eventID);

        if (event.requiresRescan) {
            mustRescan_.insert(root);
            reasons_[root] = std::string(ChangeEvents::reason(event.flags).shown());
            continue;
        }

        // The root and the first `areaDepth` components below it; none for a path above
        // the root.
        std::span<const std::string_view> below;
        if (parts.size() >= rootComponents.size()) {
            below = std::span(parts).subspan(rootComponents.size());
            below = below.first(std::min(below.size(), static_cast<size_t>(areaDepth_)));
        }
        spellArea(rootComponents, below, areaBytes);
        // Events of one folder tend to come together.
        if (lastArea && areaBytes == lastAreaBytes) {
            lastArea->events = saturatingAdd(lastArea->events, count);
            continue;
        }
        RawPath areaPath(areaBytes);
        if (auto found = areas_.find(areaPath); found != areas_.end()) {
            found->second.events = saturatingAdd(found->second.events, count);
            lastArea = &found->second;
        } else if (static_cast<std::int64_t>(areas_.size()) < maxAreas_) {
            lastArea = &areas_.emplace(areaPath, Area{root, areaPath, count}).first->second;
        } else {
            overflowed_ = true;
            lastArea = nullptr;
        }
        if (lastArea)
            lastAreaBytes = areaBytes;
    }
    changed = changed || newest != lastEventID_;
    lastEventID_ = newest;
    return changed;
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
