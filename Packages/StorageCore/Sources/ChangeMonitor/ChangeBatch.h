#pragma once
// The events waiting to be handed on together: one event a path, in the order the paths
// first changed, carrying every flag the path's events had, the newest identifier and
// the keys of the paths that changed there, each once. The watcher's paths are folders,
// so a burst of new files in one folder waits as one event, however many files it
// makes; a file made and then written is one path that changed.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

class ChangeBatch {
public:
    /// An event handed on lists at most this many paths; a folder with more is handed on
    /// as several events, so that whoever takes them in can do so a few at a time.
    static constexpr std::size_t maxEntriesPerEvent = 4096;

    /// Adds an event, with the key of the path that changed there (none: only its flags
    /// say something), or merges it into the one already waiting for the same path.
    void add(const RawPath& path, std::uint64_t eventID, std::uint32_t flags,
             std::optional<std::uint64_t> entry = std::nullopt);
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    /// The events waiting, each path's keys once, the batch left empty.
    std::vector<ChangeEvent> take();

private:
    struct Waiting {
        ChangeEvent event;
        /// How many keys the event held at its last clearing of repeats.
        std::size_t compacted = 0;
    };

    std::vector<Waiting> events_;
    std::unordered_map<std::string, std::size_t> byPath_;
};

} // namespace brevanto
