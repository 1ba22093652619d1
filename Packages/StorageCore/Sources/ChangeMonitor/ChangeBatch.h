#pragma once
// The events waiting to be handed on together: one event a path, in the order the paths
// first changed, carrying every flag the path's events had, the newest identifier and
// how many changes were merged into it. The watcher's paths are folders, so a burst of
// new files in one folder waits as one event, however many files it makes.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

class ChangeBatch {
public:
    /// Adds an event standing for `changes` changes, or merges it into the one already
    /// waiting for the same path.
    void add(const RawPath& path, std::uint64_t eventID, std::uint32_t flags, std::int64_t changes = 1);
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    /// The events waiting, the batch left empty.
    std::vector<ChangeEvent> take();

private:
    std::vector<ChangeEvent> events_;
    std::unordered_map<std::string, std::size_t> byPath_;
};

} // namespace brevanto
