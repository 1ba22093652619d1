#pragma once
// What change tracking remembers between two background rescans: per tracked folder
// whether anything changed below it, which paths changed there, the newest event seen
// there, whether the system asked for a full rescan of it and why, and how busy each
// area (a folder a fixed number of levels below the tracked folder) has been. A value:
// copied on assignment, owned and changed by one thread.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace brevanto {

class ChangeLedger {
public:
    /// One busy area below a tracked folder.
    struct Area {
        RawPath root{};
        /// The tracked folder plus at most `areaDepth` components.
        RawPath path{};
        /// The paths that changed here, each once, by ordinary (not must-rescan) events
        /// since the area was made.
        std::int64_t events = 0;

        bool operator==(const Area&) const = default;
    };

    /// An empty ledger over the tracked folders; a negative depth counts as 0.
    ChangeLedger(std::vector<RawPath> roots, std::int64_t areaDepth, std::int64_t maxAreas);

    /// Attributes each event, in arrival order, to the deepest tracked folder at or below
    /// which it lies (or above which: an event on a parent concerns the folder itself),
    /// noting the paths it says changed (its entries; else, for an ordinary event, its
    /// own path), each path once until the folder's reset; events no folder matches only
    /// raise `lastEventID`. An empty batch changes nothing. Whether the ledger changed.
    bool ingest(std::span<const ChangeEvent> events);

    /// Forgets what is known of the given folders, their changed paths included, except
    /// of those that saw an event newer than `through` (which changed again while they
    /// were being rescanned). Whether the ledger changed.
    bool reset(const std::set<RawPath>& roots, std::optional<std::uint64_t> through);

    /// Some path was noted as changed or some folder is marked for a full rescan.
    bool isDirty() const { return changeCount() > 0 || !mustRescan_.empty(); }
    /// Every folder that saw any event since its last reset, in byte order.
    std::set<RawPath> changedRoots() const;
    /// All areas, busiest first, ties in byte order of their paths.
    std::vector<Area> busiestAreas() const;

    const std::vector<RawPath>& roots() const { return roots_; }
    std::int64_t areaDepth() const { return areaDepth_; }
    std::int64_t maxAreas() const { return maxAreas_; }
    const std::map<RawPath, Area>& areas() const { return areas_; }
    /// An event fell into a new area while `maxAreas` areas were already kept.
    bool overflowed() const { return overflowed_; }
    const std::set<RawPath>& mustRescan() const { return mustRescan_; }
    /// The reason of the latest must-rescan event of each folder in `mustRescan`.
    const std::map<RawPath, std::string>& reasons() const { return reasons_; }
    /// The largest event identifier ever ingested.
    std::optional<std::uint64_t> lastEventID() const { return lastEventID_; }
    /// The paths noted as changed, each once, below every tracked folder since that
    /// folder's own last reset.
    std::int64_t changeCount() const;
    /// Those of one tracked folder.
    std::int64_t changeCount(const RawPath& root) const;
    /// Per folder, the largest event identifier attributed to it since its last reset.
    const std::map<RawPath, std::uint64_t>& latestEvent() const { return latestEvent_; }

    bool operator==(const ChangeLedger&) const = default;

private:
    std::vector<RawPath> roots_;
    std::int64_t areaDepth_ = 0;
    std::int64_t maxAreas_ = 0;
    std::map<RawPath, Area> areas_;
    bool overflowed_ = false;
    std::set<RawPath> mustRescan_;
    std::map<RawPath, std::string> reasons_;
    std::optional<std::uint64_t> lastEventID_;
    std::map<RawPath, std::uint64_t> latestEvent_;
    /// Per folder, the keys of the paths noted as changed since its last reset, ascending
    /// and each once: eight bytes a path, however long.
    std::map<RawPath, std::vector<std::uint64_t>> changedPaths_;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ChangeLedger::Area> {
    size_t operator()(const brevanto::ChangeLedger::Area& a) const noexcept {
        return brevanto::hashValues(a.root, a.path, a.events);
    }
};
template <>
struct std::hash<brevanto::ChangeLedger> {
    size_t operator()(const brevanto::ChangeLedger& l) const noexcept {
        return brevanto::hashValues(l.roots(), l.areaDepth(), l.maxAreas(), l.areas(), l.overflowed(),
                                    l.mustRescan(), l.reasons(), l.lastEventID(), l.latestEvent(),
                                    l.changeCount());
    }
};
