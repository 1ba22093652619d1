// The running system's mount table: /proc/self/mountinfo, then the figures of each
// mounted file system that can answer without risk of blocking.

#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"
#include "Scanner/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

std::optional<std::string> readWholeFile(const char* path) {
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// statvfs of a network, FUSE or unknown mount can hang for as long as its server does,
// and that of an automount point would mount it; such mounts keep their figures absent.
bool mayAskForFigures(const MountEntry& entry) {
    const std::string& type = entry.filesystemType;
    return entry.isLocal() && !fileSystemTypeFacts(type).mayHang() && !isAutomountType(type);
}

} // namespace

MountTable MountTable::current(const FirmlinkMap& firmlinks) {
    std::optional<std::string> text = readWholeFile("/proc/self/mountinfo");
    if (!text)
        return MountTable({}, firmlinks);
    std::vector<MountEntry> entries = parseMountInfo(*text);

    // A mount hidden under another cannot be asked by its path: the path now leads to
    // the mount on top, whose figures it would wrongly get. Worked out once: nothing
    // asked below changes which mount is on top.
    std::vector<bool> visible = visibility(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        MountEntry& entry = entries[i];
        if (!visible[i] || !mayAskForFigures(entry))
            continue;
        std::expected<const char*, std::errc> path = entry.mountPath.cString();
        struct statvfs figures {};
        if (!path || ::statvfs(*path, &figures) != 0)
            continue;
        entry.blockSize = static_cast<int64_t>(figures.f_frsize);
        entry.totalBlocks = figures.f_blocks;
        entry.freeBlocks = figures.f_bfree;
        entry.availableBlocks = figures.f_bavail;

        // Some file systems (btrfs) give their files a device number of their own, not the
        // one the mount list names; what stat reports at the mount's root is what the
        // files on it carry, so that is the number the rest of the program matches.
        struct statx root {};
        if (::statx(AT_FDCWD, *path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_INO,
                    &root) == 0 &&
            (!(root.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) ||
             (root.stx_attributes & STATX_ATTR_MOUNT_ROOT)))
            entry.deviceID = makedev(root.stx_dev_major, root.stx_dev_minor);
    }
    return MountTable(std::move(entries), firmlinks, std::move(visible));
}

} // namespace brevanto
