#pragma once
// The work of one running watcher, done on its own thread: placing a watch on every
// folder of each tracked folder, turning the kernel's events into change events (and
// watching new folders as they appear), following mounts as they come and go, and
// looking again for a tracked folder that went away. Knows nothing of threads or timing;
// what it finds it adds to a batch. A change is reported as the folder's that holds the
// changed entry, with the entry's key, so a thousand new files in one folder are one
// path of the batch listing a thousand changed paths.

#include "ChangeMonitor/ChangeBatch.h"
#include "ChangeMonitor/FileEventSystem.h"
#include "ChangeMonitor/WatchTable.h"
#include "Scanner/MountTable.h"
#include "Scanner/SystemCalls.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/RawPath.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace brevanto {

class WatchSession {
public:
    /// Timestamps of folders may lag the moment of their change: the kernel stamps with
    /// a clock that trails the wall clock by up to a tick, and FAT keeps modification
    /// times to 2 seconds. The replay counts a folder as changed after a checkpoint when
    /// its times come within this much of it.
    static constexpr std::chrono::nanoseconds timestampSlack = std::chrono::seconds(3);

    /// `roots` and `exclusions` absolute, in normal form. With `replaySince`, the walk
    /// reports every folder whose modification or status-change time is later than it.
    WatchSession(FileEventSystem& system, SystemCalls& calls, std::vector<RawPath> roots,
                 std::vector<RawPath> exclusions, std::optional<std::uint64_t> replaySince,
                 ChangeBatch& batch);

    /// Walks end early once `stop` is requested, so that stopping never waits for a
    /// whole tree.
    void stopWhen(std::stop_token stop) { stop_ = std::move(stop); }
    /// The first walk of every tracked folder.
    void watchAll();
    /// The events of one read, in the kernel's order.
    void handle(std::span<const WatchRecord> records);
    /// The mount list changed: reads it again.
    void mountsChanged();
    /// Looks again for every tracked folder that is not watched, for what no event told
    /// of (a folder made shut and then opened, or behind a link that changed).
    void lookAgain() { lookForLostRoots(std::nullopt); }

    /// The tracked folders of which some folder is not watched: the watch limit or the
    /// descriptor limit was reached in them, or they lie on a file system that cannot be
    /// walked without risk of hanging (network, FUSE).
    std::vector<RawPath> partiallyWatchedRoots() const;
    /// The tracked folders that are not there: nothing is at their paths, or not a
    /// folder. Each is watched for, and reported when it appears.
    std::vector<RawPath> missingRoots() const;

    /// `path` in normal form: "/" and each component joined by single slashes.
    static RawPath normalForm(const RawPath& path);

private:
    struct Root {
        RawPath path;
        /// Where the kernel's mount list has it (links above it resolved).
        RawPath realPath;
        /// Its own watch, while it is watched.
        std::optional<int> watch;
        std::uint64_t mountID = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        /// Not watched now: missing, moved away, removed or unmounted; looked for again
        /// when its name appears in its parent or the mounts change.
        bool lost = true;
        /// Inside an exclusion: never watched, never reported.
        bool excluded = false;
        bool partial = false;
        bool limitReached = false;
        /// Lost, and no folder is at its path: it was removed or moved away, or never was.
        bool missing = false;
        /// Its path is a link to the folder watched.
        bool viaLink = false;
        /// Mounts below it, by their paths under `path`: never entered.
        std::unordered_set<std::string> mountPoints;
    };

    enum class Report {
        nothing,      // a first walk with nothing to replay, or a resync
        changedSince, // the replay: folders whose times are after the checkpoint
        everything,   // a new folder: every entry found in it was made just now
    };

    /// An event of `path` itself.
    void emit(const RawPath& path, std::uint32_t flags);
    /// The event of `folder` that `entry`, inside it, changed.
    void emitEntry(const RawPath& folder, const RawPath& entry);
    /// The entry `name` of the watched `folder` was made, removed, moved or written.
    void entryChanged(const RawPath& folder, std::string_view name);
    bool isExcluded(const RawPath& path) const;
    bool concernsARoot(const RawPath& path) const;
    /// The deepest watched root at or above the path.
    Root* owningRoot(const RawPath& path);

    /// Opens the root and walks it; false when it cannot be opened (it is then lost).
    bool watchRoot(Root& root, Report report);
    /// Watches the folder open at `fd` and every folder below on the same mount.
    void walk(Root& root, const RawPath& path, UniqueFd fd, Report report);
    /// Watches a folder that appeared below a watched root, and what it holds.
    void watchNewFolder(const RawPath& path, Report report);
    /// The folder at `path` below the root, opened through the root without following
    /// a link or leaving its mount.
    std::optional<UniqueFd> openBelow(const Root& root, const RawPath& path);
    /// The names of the entries of an open folder; only those that may be folders
    /// unless `all`. False when it cannot be read.
    bool listNames(int fd, bool all, std::vector<std::string>& names, std::vector<bool>& mayBeFolder);
    bool changedSinceReplay(int fd) const;
    /// Whether the mount list has `path` on a file system whose answers may wait on a
    /// server or a daemon (network, FUSE).
    bool mayHang(const RawPath& path) const;
    /// Whether no folder is at `path`, links followed.
    bool isMissing(const RawPath& path);
    /// Where the link at `path` leads (its text, made absolute, "." and ".." taken as
    /// they say); absent when no link is there.
    std::optional<RawPath> linkTarget(const RawPath& path);

    void markIncomplete(Root& root, bool forLimit);
    /// The root is no longer watched; with `dropWatches` its folders' watches go too
    /// (it moved away, so they now stand for folders elsewhere).
    void loseRoot(Root& root, bool dropWatches);
    /// Watches the root if it is there; else the nearest folder above it that is, coming
    /// down as far as the path is there already, so that each next step of the path
    /// appearing is an event. Whether the root itself is watched.
    bool watchTowards(Root& root);
    /// Watches the nearest folder above `path` that can be watched (one watched already
    /// counts): its path, or absent when there is none.
    std::optional<RawPath> watchNearestAncestor(const RawPath& path);
    /// Whether `path` lies above a lost root, on the way to it.
    bool leadsToALostRoot(const RawPath& path) const;
    /// Looks again for the lost roots at or below `appeared` (all when absent); each one
    /// found is reported as replaced.
    void lookForLostRoots(const std::optional<RawPath>& appeared);
    void dropWatches(const RawPath& top);
    void resync();
    void readMounts();
    void placeMountPoints(Root& root);

    FileEventSystem& system_;
    SystemCalls& calls_;
    std::vector<Root> roots_;
    std::vector<RawPath> exclusions_;
    std::optional<std::uint64_t> replaySince_;
    ChangeBatch& batch_;
    WatchTable table_;
    MountTable mountTable_;
    // The mark of the current walk, so that a resync can tell the watches it did not
    // find again.
    std::uint64_t mark_ = 0;
    std::stop_token stop_;
    // Reused for every listing.
    std::vector<std::byte> listing_;
};

/// Whether no folder is at `path`, links followed: nothing is there, or a file, or a
/// link to nothing, or the path lies below a file.
bool folderIsMissing(SystemCalls& calls, const RawPath& path);
/// Whether an open as a folder, links followed, that failed with `openError` (negative)
/// found no folder there (rather than one shut to this user).
bool openFoundNoFolder(int openError);

} // namespace brevanto
