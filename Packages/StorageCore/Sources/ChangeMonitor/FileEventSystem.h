#pragma once
// The operating system under the file-event watcher: one inotify instance with a counter
// that wakes the watcher's thread and the mount list that tells of mounts coming and
// going, the user's limit of watches and the identity of a volume. The watcher holds
// only logic over these calls, so that a test can make a watch fail for the limit, drop
// events or answer for another volume without privileges. The folder walk's own calls
// (open, status, listing) go through `SystemCalls`.

#include "Scanner/MountTable.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// The limit of folder watches that binds this user: how many, and the kernel setting
/// that holds it.
struct WatchLimit {
    /// The machine's setting, which the first user namespace keeps.
    static constexpr std::string_view machineSetting = "fs.inotify.max_user_watches";
    /// The setting of the user namespace this process runs in.
    static constexpr std::string_view namespaceSetting = "user.max_inotify_watches";

    std::int64_t watches = 0;
    std::string_view setting = machineSetting;

    /// Of the machine's limit and the user namespace's own (as read; absent where they
    /// could not be), the one that binds: the smaller, the machine's where they are equal.
    static std::optional<WatchLimit> binding(std::optional<std::int64_t> machine,
                                             std::optional<std::int64_t> own) {
        if (machine && (!own || *machine <= *own))
            return WatchLimit{*machine, machineSetting};
        if (own)
            return WatchLimit{*own, namespaceSetting};
        return std::nullopt;
    }

    bool operator==(const WatchLimit&) const = default;
};

/// One inotify event as the kernel gives it (IN_* bits in `mask`).
struct WatchRecord {
    int watch = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    /// The entry's name inside the watched folder; empty for events on the folder itself.
    std::string name{};

    bool operator==(const WatchRecord&) const = default;
};

class FileEventSystem {
public:
    /// Bits of `wait`'s answer.
    enum Ready : unsigned {
        eventsReady = 1,
        wokenUp = 2,
        mountsChanged = 4,
    };

    virtual ~FileEventSystem() = default;

    /// Opens the instance, the wake-up counter and the mount list; the error number of
    /// the first that fails (then nothing stays open).
    virtual std::expected<void, int> open() = 0;
    /// Closes all three; every watch goes with the instance.
    virtual void close() = 0;

    /// Watches the folder open at `directory` (whose path is `path`) for entries made,
    /// removed, moved or written and for the folder's own removal or move: the watch's
    /// number (the same one for a folder already watched) or the error number.
    virtual std::expected<int, int> addWatch(int directory, const RawPath& path) = 0;
    virtual void removeWatch(int watch) = 0;

    /// Blocks until events are ready, `wake` was called or the mount list changed, or
    /// for at most `timeoutMilliseconds` (negative: no limit); the `Ready` bits that hold.
    /// Consumes the wake-ups and the mount-list signal it reports.
    virtual unsigned wait(int timeoutMilliseconds) = 0;
    /// Appends the events ready now without blocking; none when nothing is ready.
    virtual std::expected<void, int> readEvents(std::vector<WatchRecord>& into) = 0;
    /// Makes the current or the next `wait` return; callable from any thread.
    virtual void wake() = 0;

    /// The process's mount table now; empty when it cannot be read.
    virtual MountTable mountTable() = 0;
    /// The path the kernel gives the folder open at `directory`, links resolved.
    virtual std::optional<RawPath> pathOf(int directory) = 0;
    /// The text of the link at `path`, the link itself not followed; absent when no link
    /// is there.
    virtual std::optional<RawPath> linkTarget(const RawPath& path) = 0;
    /// The most folders this user may watch: the smaller of the two limits the kernel
    /// keeps (fs.inotify.max_user_watches and that of the user namespace), with its name.
    virtual std::optional<WatchLimit> watchLimit() = 0;
    /// The identity of the volume that holds the path (a final link not followed).
    virtual std::optional<std::string> volumeUUID(const RawPath& path) = 0;
};

/// The running kernel's.
std::unique_ptr<FileEventSystem> makeLinuxFileEventSystem();

/// The `/dev/disk/by-uuid` name of the block device behind the mount that holds the
/// path, else "fsid-" and the file system's id as `stat -f -c %i` prints it; absent when
/// neither is known or the mount is one whose queries may hang (network, FUSE).
std::optional<std::string> linuxVolumeUUID(const RawPath& path);

/// The text of the file-system id (`f_fsid`) as `stat -f -c %i` prints it: the first
/// word in the high half, lower-case hex without leading zeros; absent for 0.
std::optional<std::string> fileSystemIDText(std::uint32_t first, std::uint32_t second);

} // namespace brevanto
