#pragma once
// What items occupy on disk, each on its own: a folder by a walk of the scanner that
// stays on its volume (every hard link counted once, no link followed), anything else by
// its own status. A few items are measured at a time, in ascending byte order of their
// paths; a cancellation token stops further items from starting and the walks running.

#include "Scanner/CollectingSinks.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

class FootprintMeasurer {
public:
    /// Workers of each folder's walk.
    static constexpr int workersPerScan = 4;
    static constexpr std::string_view firmlinkList = "/usr/share/firmlinks";

    /// Measures one item with the mount table and firmlinks of the whole call.
    using ItemMeasure = std::function<std::optional<ItemMeasurement>(
        const RawPath&, const MountTable&, const FirmlinkMap&, const std::shared_ptr<ScanCancellation>&)>;

    /// At most `maxConcurrentScans` items at once; a value below 1 is 1.
    explicit FootprintMeasurer(int maxConcurrentScans = 3);
    /// The same, each item measured by `measureItem` in place of `measure(path, …)`.
    FootprintMeasurer(int maxConcurrentScans, ItemMeasure measureItem);

    int maxConcurrentScans() const { return maxConcurrentScans_; }

    /// Every distinct path measured once; a path that could not be examined, and one that
    /// never started because the token was set, is absent. The first items start even
    /// when the token is already set. Never fails.
    std::map<RawPath, ItemMeasurement> measure(const std::vector<RawPath>& paths,
                                               const std::shared_ptr<ScanCancellation>& cancellation) const;

    /// One absolute path, its final link not followed: a folder by a walk with the bulk
    /// reader and `workersPerScan` workers that does not cross mount points, complete only
    /// when it ran to its end and met no failure (`isGap`: a mounted volume left out, a
    /// place covered elsewhere or seen before is none); anything else as one file of its
    /// own blocks and length. Absent when its status cannot be read.
    static std::optional<ItemMeasurement> measure(const RawPath& path, const MountTable& mountTable,
                                                  const FirmlinkMap& firmlinks,
                                                  const std::shared_ptr<ScanCancellation>& cancellation,
                                                  SystemCalls& calls = SystemCalls::real());

private:
    int maxConcurrentScans_;
    ItemMeasure measureItem_;
};

} // namespace brevanto
