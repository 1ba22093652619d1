/*
 * Builds change events whose rescan mark is worked out from the flag word, and picks the one
 * reason text for that word.
 */
#include "ChangeMonitor/ChangeEvents.h"

namespace brevanto::ChangeEvents {

ChangeEvent make(RawPath path, std::uint64_t eventID, std::uint32_t flags,
                 std::vector<std::uint64_t> entries) {
    // The mark is a stored copy, so code that alters the flags later must work it out again, as
    // `ChangeBatch::add` does.
    return ChangeEvent{std::move(path), eventID, flags, requiresRescan(flags), std::move(entries)};
}

PlatformText reason(std::uint32_t flags) {
    using namespace ChangeEventFlags;
    if (flags & (userDropped | kernelDropped))
        return {"macOS dropped change events", "the system dropped change events"};
    if (flags & eventIDsWrapped)
        return {"change history restarted"};
    if (flags & rootChanged)
        return {"the folder was moved or replaced"};
    if (flags & (mount | unmount))
        return {"a disk was mounted or unmounted inside it"};
    // The other platform's watcher has no such limit; the text stands for both.
    if (flags & watchLimit)
        return {"the system's limit of folder watches (fs.inotify.max_user_watches) was reached"};
    // Flags of 0 or `historyDone` alone also end here, so ask only about events that require a
    // rescan.
    return {"macOS asked for a full rescan", "Brevanto does not know what changed while it was not watching"};
}

} // namespace brevanto::ChangeEvents
