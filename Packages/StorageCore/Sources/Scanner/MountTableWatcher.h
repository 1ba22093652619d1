#pragma once
// Tells of every change of the mount table (a file system mounted, unmounted, moved or
// remounted) as it happens. The kernel marks the open mount list with POLLPRI at each
// change, and a thread of the watcher's own waits for that mark, so whoever follows the
// mounts neither polls nor waits. Where the list cannot be opened nothing is told.

#include "StorageDomain/RawPath.h"

#include <functional>
#include <memory>

namespace brevanto {

class MountTableWatcher {
public:
    /// The mount list of this process's mount namespace.
    static RawPath systemTable() { return RawPath("/proc/self/mountinfo"); }

    /// Starts watching `table`. `changed` runs on the watcher's thread after each change;
    /// changes that come together may be told once.
    explicit MountTableWatcher(std::function<void()> changed, RawPath table = systemTable());
    /// Stops the thread and waits for it: `changed` is not running, nor run again, once
    /// this returns.
    ~MountTableWatcher();
    MountTableWatcher(const MountTableWatcher&) = delete;
    MountTableWatcher& operator=(const MountTableWatcher&) = delete;

    /// The list was opened and the thread waits on it.
    bool isWatching() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace brevanto
