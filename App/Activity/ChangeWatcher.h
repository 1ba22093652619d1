#pragma once
// The file-event watcher as the tracking model reaches it: one watcher over the tracked
// folders for each start of tracking, and the stream position a rescan is taken from.
// `systemFileEvents` gives the core's inotify watcher; tests put a fake in its place.

#include "ChangeMonitor/FileEventWatcher.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

class ChangeWatcher {
public:
    /// Called with each batch on a thread of the watcher's own.
    using Handler = FileEventWatcher::Handler;
    using Start = FileEventWatcher::Start;

    virtual ~ChangeWatcher() = default;

    /// Starts watching, from `since` when `storedUUID` names the first folder's volume;
    /// absent when it cannot (see `FileEventWatcher::start`).
    virtual std::optional<Start> start(std::optional<std::uint64_t> since,
                                       std::optional<std::string> storedUUID, double latencySeconds,
                                       const std::vector<RawPath>& exclude) = 0;
    /// Stops; the handler is not called after this returns.
    virtual void stop() = 0;
    /// Hands the handler what the system has reported so far and returns once it has
    /// been called with it. Waits on the watcher's thread: never called on the GUI
    /// thread.
    virtual void flush() = 0;
    /// Has the watcher look again, soon, for the tracked folders it finds missing; returns
    /// at once.
    virtual void lookAgain() = 0;
    /// The tracked folders of which some folder is not watched.
    virtual std::vector<RawPath> partiallyWatchedRoots() const = 0;
    /// The tracked folders that are not there; each is watched for.
    virtual std::vector<RawPath> missingRoots() const = 0;
    /// The most folders this user may watch, and the setting that says so.
    virtual std::optional<WatchLimit> watchLimit() const = 0;
};

class FileEvents {
public:
    virtual ~FileEvents() = default;

    /// A watcher over `roots`, not yet started.
    virtual std::unique_ptr<ChangeWatcher> watcher(std::vector<RawPath> roots,
                                                   ChangeWatcher::Handler handler) = 0;
    /// A stream position later than every event seen so far: what a checkpoint keeps.
    virtual std::uint64_t currentEventID() = 0;
    /// Whether no folder is at `path` now; may wait on the file system, so asked on the
    /// pool.
    virtual bool isMissing(const RawPath& path) = 0;
};

/// The running system's file events (inotify).
std::shared_ptr<FileEvents> systemFileEvents();

} // namespace brevanto
