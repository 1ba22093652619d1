// Where the running system keeps temporary folders, who is asking, and the status query
// of each folder and entry.

#include "CleanupEngine/UserDataFolder.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"
#include "SystemDataInspector/TemporaryStorageSystem.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto::TemporaryStorageInspector {

std::vector<RootLocation> currentUserTemporaryRoots() {
    const char* tmpdir = std::getenv("TMPDIR");
    // An unset TMPDIR is passed on as absent, while one set to an empty text is passed on as that
    // text; the two cases stay apart.
    return linuxTemporaryRoots(tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt);
}

Environment Environment::current() {
    Environment environment{.layout = Layout::linux, .uid = static_cast<std::uint32_t>(::getuid())};
    for (const RootLocation& root : currentUserTemporaryRoots())
        environment.tree.push_back(canonicalPath(root.path));
    return environment;
}

std::optional<LinkStatus> linkStatus(const RawPath& path, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    // A relative path is refused because AT_FDCWD would resolve it against the working directory
    // of the process.
    if (!path.isAbsolute() || !name)
        return std::nullopt;
    constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_MTIME | STATX_BLOCKS;
    struct statx status {};
    // The link itself is examined, never its target, so a symbolic link ends up as `other` below.
    // A successful call may still leave fields unfilled: type, mode, owner and time must all be
    // marked as filled, or there is no status at all.
    if (calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, mask,
                    status) < 0 ||
        (status.stx_mask & (STATX_TYPE | STATX_MODE | STATX_UID | STATX_MTIME)) !=
            (STATX_TYPE | STATX_MODE | STATX_UID | STATX_MTIME))
        return std::nullopt;
    LinkStatus out;
    switch (status.stx_mode & S_IFMT) {
    case S_IFDIR:
        out.type = LinkStatus::Type::directory;
        break;
    case S_IFREG:
        out.type = LinkStatus::Type::file;
        break;
    default:
        out.type = LinkStatus::Type::other;
    }
    out.uid = status.stx_uid;
    // Drops the file type and keeps the permissions with setuid, setgid and sticky: 041777 becomes
    // 01777.
    out.mode = status.stx_mode & 07777;
    out.modifiedSeconds = status.stx_mtime.tv_sec;
    // The block count is the one optional field; 0 stands for a count the file system did not
    // give.
    out.blocks = (status.stx_mask & STATX_BLOCKS) ? status.stx_blocks : 0;
    return out;
}

} // namespace brevanto::TemporaryStorageInspector
