// The running kernel under the file-event watcher: inotify, an eventfd to wake the
// watcher's thread, /proc/self/mountinfo polled for mount changes, the watch limits of
// /proc/sys, and the identity of a volume from udev's by-uuid links or statfs.

#include "ChangeMonitor/FileEventSystem.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/MountTable.h"
#include "Scanner/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Entries made, removed, moved in or out or written, and the folder's own removal or
// move. IN_EXCL_UNLINK: a removed file still written by someone says nothing more.
constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::optional<std::int64_t> readCount(const char* path) {
    std::ifstream file(path);
    std::int64_t value = 0;
    if (!(file >> value))
        return std::nullopt;
    return value;
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

class LinuxFileEventSystem final : public FileEventSystem {
public:
    std::expected<void, int> open() override {
        close();
        int instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (instance < 0)
            return std::unexpected(errno);
        inotify_.reset(instance);
        int counter = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (counter < 0) {
            int error = errno;
            close();
            return std::unexpected(error);
        }
        wake_.reset(counter);
        // Without a mount list to poll the watcher still watches; it only hears of no mount.
        mounts_.reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        return {};
    }

    void close() override {
        inotify_.reset();
        wake_.reset();
        mounts_.reset();
    }

    std::expected<int, int> addWatch(int directory, const RawPath& path) override {
        // The descriptor's own link in /proc names exactly the folder opened, whatever its
        // path leads to by now; the path is the way only where /proc is missing.
        int watch = ::inotify_add_watch(inotify_.get(), descriptorPath(directory).c_str(), watchMask);
        if (watch >= 0)
            return watch;
        if (errno != ENOENT || path.containsNul())
            return std::unexpected(errno);
        watch = ::inotify_add_watch(inotify_.get(), path.bytes().c_str(), watchMask | IN_DONT_FOLLOW);
        if (watch < 0)
            return std::unexpected(errno);
        return watch;
    }

    void removeWatch(int watch) override { ::inotify_rm_watch(inotify_.get(), watch); }

    unsigned wait(int timeoutMilliseconds) override {
        std::array<pollfd, 3> fds{{
            {inotify_.get(), POLLIN, 0},
            {wake_.get(), POLLIN, 0},
            // The mount list signals a change with POLLPRI | POLLERR; polling takes note of it.
            {mounts_.get(), POLLPRI, 0},
        }};
        int count = ::poll(fds.data(), fds.size(), timeoutMilliseconds);
        if (count <= 0)
            return 0;
        unsigned ready = 0;
        if (fds[0].revents & POLLIN)
            ready |= eventsReady;
        if (fds[1].revents & POLLIN) {
            eventfd_t consumed = 0;
            ::eventfd_read(wake_.get(), &consumed);
            ready |= wokenUp;
        }
        if (fds[2].revents & (POLLPRI | POLLERR))
            ready |= mountsChanged;
        return ready;
    }

    std::expected<void, int> readEvents(std::vector<WatchRecord>& into) override {
        // Aligned for inotify_event; room for many events, and at least one of any name.
        alignas(inotify_event) std::array<char, 64 * 1024> buffer;
        ssize_t n = 0;
        do
            n = ::read(inotify_.get(), buffer.data(), buffer.size());
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno == EAGAIN ? std::expected<void, int>() : std::unexpected(errno);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            into.push_back(WatchRecord{event.wd, event.mask, event.cookie,
                                       std::string(name, ::strnlen(name, event.len))});
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
        return {};
    }

    void wake() override { ::eventfd_write(wake_.get(), 1); }

    MountTable mountTable() override { return MountTable::current(FirmlinkMap()); }

    std::optional<RawPath> linkTarget(const RawPath& path) override {
        if (path.containsNul())
            return std::nullopt;
        std::array<char, PATH_MAX> target;
        ssize_t n = ::readlink(path.bytes().c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return std::nullopt;
        return RawPath(std::string(target.data(), static_cast<size_t>(n)));
    }

    std::optional<RawPath> pathOf(int directory) override {
        std::array<char, PATH_MAX> target;
        ssize_t n = ::readlink(descriptorPath(directory).c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size() || target[0] != '/')
            return std::nullopt;
        return RawPath(std::string(target.data(), static_cast<size_t>(n)));
    }

    std::optional<WatchLimit> watchLimit() override {
        // The first is the initial user namespace's setting, the second this namespace's
        // own; the smaller one binds.
        return WatchLimit::binding(readCount("/proc/sys/fs/inotify/max_user_watches"),
                                   readCount("/proc/sys/user/max_inotify_watches"));
    }

    std::optional<std::string> volumeUUID(const RawPath& path) override { return linuxVolumeUUID(path); }

private:
    UniqueFd inotify_;
    UniqueFd wake_;
    UniqueFd mounts_;
};

} // namespace

std::unique_ptr<FileEventSystem> makeLinuxFileEventSystem() {
    return std::make_unique<LinuxFileEventSystem>();
}

std::optional<std::string> fileSystemIDText(std::uint32_t first, std::uint32_t second) {
    std::uint64_t id = static_cast<std::uint64_t>(first) << 32 | second;
    if (id == 0)
        return std::nullopt;
    std::array<char, 17> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), id, 16);
    return std::string(text.data(), end);
}

std::optional<std::string> linuxVolumeUUID(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name || !path.isAbsolute())
        return std::nullopt;
    MountTable mounts = MountTable::current(FirmlinkMap());
    // Decided from the mount list alone, before the path is touched at all.
    const MountEntry* mount = mounts.mount(path);
    if (mount && fileSystemTypeFacts(mount->filesystemType).mayHang())
        return std::nullopt;

    // The object itself, a final link not followed; all that follows asks it.
    UniqueFd object(::open(*name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!object)
        return std::nullopt;
    struct statx facts {};
    if (::statx(object.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO | STATX_MNT_ID, &facts) != 0)
        return std::nullopt;
    // The mount the kernel says holds it; the path's bytes can lead through links.
    if (facts.stx_mask & STATX_MNT_ID) {
        for (const MountEntry& entry : mounts.entries())
            if (entry.mountID == facts.stx_mnt_id)
                mount = &entry;
    }
    if (mount) {
        BlockDeviceFacts device = LinuxVolumeFacts().facts(mount->deviceID, mount->deviceNode);
        if (device.uuid)
            return device.uuid;
    }

    struct statfs figures {};
    if (::fstatfs(object.get(), &figures) != 0)
        return std::nullopt;
    int words[2];
    static_assert(sizeof words == sizeof figures.f_fsid);
    std::memcpy(words, &figures.f_fsid, sizeof words);
    std::optional<std::string> id =
        fileSystemIDText(static_cast<std::uint32_t>(words[0]), static_cast<std::uint32_t>(words[1]));
    if (!id)
        return std::nullopt;
    return "fsid-" + *id;
}

} // namespace brevanto
