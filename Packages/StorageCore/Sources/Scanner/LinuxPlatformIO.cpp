#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>

namespace brevanto::PlatformIO {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::unexpected<DirectoryReadError> failure(int error, const char* operation) {
    return std::unexpected(DirectoryReadError{error, operation});
}

} // namespace

std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path, SystemCalls& calls) {
    if (!path.isAbsolute())
        return failure(EINVAL, "open");
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return failure(static_cast<int>(name.error()), "open");

    open_how how{};
    how.flags = directoryFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd = calls.openat2(AT_FDCWD, *name, how);
    if (fd >= 0)
        return UniqueFd(fd);
    // Too long for one call, a kernel without openat2, or a sandbox that forbids it:
    // the component walk refuses links just as well.
    if (fd == -ENAMETOOLONG || fd == -ENOSYS || fd == -EPERM)
        return openDirectoryByComponents(path, calls);
    return failure(-fd, "open");
}

std::expected<UniqueFd, DirectoryReadError> openDirectoryByComponents(const RawPath& path,
                                                                      SystemCalls& calls) {
    if (!path.isAbsolute() || path.containsNul())
        return failure(EINVAL, "open");
    int root = calls.openat(AT_FDCWD, "/", directoryFlags);
    if (root < 0)
        return failure(-root, "open /");
    UniqueFd current(root);
    std::string component; // reused: each component needs its own terminating zero
    for (std::string_view piece : path.components()) {
        component.assign(piece);
        int next = calls.openat(current.get(), component.c_str(), directoryFlags | O_NOFOLLOW);
        if (next == -ENOTDIR) {
            // O_DIRECTORY answers a link with "not a directory"; say "link" as the
            // whole-path open does, so both ways of opening name the same cause.
            struct stat st {};
            if (calls.fstatat(current.get(), component.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                next = -ELOOP;
        }
        current.reset(next < 0 ? -1 : next);
        if (next < 0)
            return failure(-next, "openat");
    }
    return current;
}

std::optional<RawPath> realPath(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(*name, nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return RawPath(std::string(resolved.get()));
}

std::optional<uint64_t> realDevice(const RawPath& path, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return std::nullopt;
    struct statx stx {};
    if (calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE,
                    stx) < 0)
        return std::nullopt;
    return statconv::device(stx);
}

} // namespace brevanto::PlatformIO
