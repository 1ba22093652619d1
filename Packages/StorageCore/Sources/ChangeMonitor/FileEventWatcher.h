#pragma once
// Watches the tracked folders for changes and hands them on in batches: one inotify
// instance with a watch on every folder below each tracked folder, read by a thread of
// its own ("brv-watch"), which is also where the handler runs. The first change after a
// quiet spell goes out at once, later ones after the latency, one event a path.
//
// Event identifiers are moments (wall-clock nanoseconds), so a checkpoint is a moment:
// started from one on the same volume, the watcher reports every folder whose times say
// it changed since, which is how changes made while nothing watched are found. A file
// changed in place while nothing watched leaves no such trace and is not reported.

#include "ChangeMonitor/ChangeBatch.h"
#include "ChangeMonitor/FileEventSystem.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brevanto {

class WatchSession;

class FileEventWatcher {
public:
    /// Called on the watcher's thread with each batch; must not block it, nor call back
    /// into this watcher.
    using Handler = std::function<void(std::vector<ChangeEvent>)>;

    struct Start {
        /// The identity of the volume that holds the first tracked folder.
        std::optional<std::string> volumeUUID;
        /// Whether the changes since the given moment are reported.
        bool resumed = false;

        bool operator==(const Start&) const = default;
    };

    /// At most this many exclusions are used.
    static constexpr std::size_t maxExclusions = 8;

    /// Absolute roots without NUL bytes are kept (in the given order); others are left out.
    FileEventWatcher(std::vector<RawPath> roots, Handler handler);
    /// With the operating system of a test.
    FileEventWatcher(std::vector<RawPath> roots, Handler handler, std::unique_ptr<FileEventSystem> system,
                     SystemCalls& calls);
    ~FileEventWatcher();
    FileEventWatcher(const FileEventWatcher&) = delete;
    FileEventWatcher& operator=(const FileEventWatcher&) = delete;

    /// Starts watching; absent when already running, when no root is kept or when the
    /// system refuses an inotify instance. Resumes from `since` when `storedUUID` is the
    /// first root's volume identity and `since` is not in the future. Events below the
    /// first `maxExclusions` of `exclude` are never reported, nor their folders watched.
    /// The watches are placed on the watcher's thread: `flush` waits for them.
    std::optional<Start> start(std::optional<std::uint64_t> since, std::optional<std::string> storedUUID,
                               std::chrono::duration<double> latency, const std::vector<RawPath>& exclude);
    /// Stops and hands the handler what is still waiting; safe to call repeatedly.
    void stop();
    /// When running: hands the handler every event the kernel has given so far, and
    /// returns once it has been called with them (or the watcher was stopped). May be
    /// called from any thread.
    void flush();
    /// When running: has the thread look again, soon, for the roots it finds missing,
    /// whether or not an event said that they are back. Returns at once; may be called
    /// from any thread.
    void lookAgain();

    const std::vector<RawPath>& roots() const { return roots_; }
    /// The roots of which part is not watched (see `WatchSession`); each got one
    /// must-rescan event when it became so.
    std::vector<RawPath> partiallyWatchedRoots() const;
    /// The roots that are not there (see `WatchSession::missingRoots`), as of the last
    /// batch handed on.
    std::vector<RawPath> missingRoots() const;
    /// The most folders this user may watch, and the setting that says so.
    std::optional<WatchLimit> watchLimit() const;

    /// A new identifier, later than that of every event seen so far: a checkpoint.
    static std::uint64_t currentEventID();
    /// How close to a checkpoint a folder's times may lie and still count as a change
    /// after it, at a start from that checkpoint.
    static std::chrono::nanoseconds replaySlack();
    /// The identity of the volume that holds the path: its file-system UUID, else its
    /// file-system id (see `linuxVolumeUUID`).
    static std::optional<std::string> volumeUUID(const RawPath& path);
    /// Whether no folder is at `path` now (see `folderIsMissing`); may wait on the file
    /// system, so never asked on the GUI thread.
    static bool isMissing(const RawPath& path);

private:
    void run(std::stop_token stop, std::chrono::nanoseconds latency);
    void deliver();

    std::vector<RawPath> roots_;
    const Handler handler_;
    const std::unique_ptr<FileEventSystem> system_;
    SystemCalls& calls_;

    // Serialises start, stop and flush.
    std::mutex lock_;
    std::unique_ptr<WatchSession> session_; // used only by the thread while it runs
    ChangeBatch pending_;                   // used only by the thread while it runs
    std::jthread thread_;                   // guarded by lock_

    // Guards the flush counters, the ask to look again and the roots that are partly
    // watched or missing.
    mutable std::mutex stateMutex_;
    std::condition_variable flushed_;
    std::uint64_t flushesAsked_ = 0;
    std::uint64_t flushesDone_ = 0;
    bool lookAgainAsked_ = false;
    std::vector<RawPath> partial_;
    std::vector<RawPath> missing_;
};

} // namespace brevanto
