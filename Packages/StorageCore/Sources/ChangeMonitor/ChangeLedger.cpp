#include "ChangeMonitor/ChangeLedger.h"

#include "ChangeMonitor/ChangeEvents.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <unordered_set>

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

const std::vector<std::uint64_t>& noChanges() {
    static const std::vector<std::uint64_t> none;
    return none;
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
    // The paths this batch notes for the first time, per root, merged into the root's
    // sorted list once at the end.
    std::vector<std::unordered_set<std::uint64_t>> noted(roots_.size());
    std::vector<const std::vector<std::uint64_t>*> known(roots_.size(), nullptr);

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
        std::uint64_t& latest = latestEvent_[root];
        latest = std::max(latest, event.eventID);

        // A path counts once however often it changes: only those not noted before add
        // to the folder's changes and to their area.
        if (!known[*chosen]) {
            auto found = changedPaths_.find(root);
            known[*chosen] = found == changedPaths_.end() ? &noChanges() : &found->second;
        }
        std::int64_t fresh = 0;
        auto note = [&](std::uint64_t key) {
            if (!std::binary_search(known[*chosen]->begin(), known[*chosen]->end(), key) &&
                noted[*chosen].insert(key).second)
                ++fresh;
        };
        if (!event.entries.empty())
            for (std::uint64_t key : event.entries)
                note(key);
        else if (!event.requiresRescan)
            note(ChangeEvents::pathKey(event.path.bytes()));

        if (event.requiresRescan) {
            mustRescan_.insert(root);
            reasons_[root] = std::string(ChangeEvents::reason(event.flags).shown());
            continue;
        }
        if (fresh == 0)
            continue;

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
            lastArea->events = saturatingAdd(lastArea->events, fresh);
            continue;
        }
        RawPath areaPath(areaBytes);
        if (auto found = areas_.find(areaPath); found != areas_.end()) {
            found->second.events = saturatingAdd(found->second.events, fresh);
            lastArea = &found->second;
        } else if (static_cast<std::int64_t>(areas_.size()) < maxAreas_) {
            lastArea = &areas_.emplace(areaPath, Area{root, areaPath, fresh}).first->second;
        } else {
            overflowed_ = true;
            lastArea = nullptr;
        }
        if (lastArea)
            lastAreaBytes = areaBytes;
    }
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (noted[i].empty())
            continue;
        std::vector<std::uint64_t>& paths = changedPaths_[roots_[i]];
        const auto middle = static_cast<std::ptrdiff_t>(paths.size());
        paths.insert(paths.end(), noted[i].begin(), noted[i].end());
        std::sort(paths.begin() + middle, paths.end());
        std::inplace_merge(paths.begin(), paths.begin() + middle, paths.end());
    }
    changed = changed || newest != lastEventID_;
    lastEventID_ = newest;
    return changed;
}

bool ChangeLedger::reset(const std::set<RawPath>& roots, std::optional<std::uint64_t> through) {
    std::set<RawPath> cleared;
    for (const RawPath& root : roots) {
        auto latest = latestEvent_.find(root);
        if (!through || latest == latestEvent_.end() || latest->second <= *through)
            cleared.insert(root);
    }
    std::size_t erased =
        std::erase_if(areas_, [&](const auto& entry) { return cleared.contains(entry.second.root); });
    for (const RawPath& root : cleared) {
        erased += mustRescan_.erase(root);
        erased += reasons_.erase(root);
        erased += latestEvent_.erase(root);
        erased += changedPaths_.erase(root);
    }
    // Areas of the folders left may have been refused for want of room: the mark stays
    // until nothing is left.
    if (overflowed_ && latestEvent_.empty() && mustRescan_.empty()) {
        overflowed_ = false;
        ++erased;
    }
    return erased > 0;
}

std::int64_t ChangeLedger::changeCount() const {
    std::int64_t count = 0;
    for (const auto& [root, paths] : changedPaths_)
        count = saturatingAdd(count, static_cast<std::int64_t>(paths.size()));
    return count;
}

std::int64_t ChangeLedger::changeCount(const RawPath& root) const {
    auto found = changedPaths_.find(root);
    return found == changedPaths_.end() ? 0 : static_cast<std::int64_t>(found->second.size());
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
