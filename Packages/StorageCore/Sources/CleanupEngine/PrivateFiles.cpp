#include "CleanupEngine/PrivateFiles.h"

#include "CleanupEngine/PlainPath.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace brevanto {

namespace {

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;

/// Gives a new entry its mode whatever the umask took away, from the owner too. A file
/// system without permission bits of its own (FAT, exFAT) refuses the change and keeps
/// the modes its mount gives; that is no reason to go without a Trash there.
std::optional<FSError> setMode(FileOperations& operations, int fd, mode_t mode) {
    int result = operations.fchmod(fd, mode);
    if (result < 0 && result != -EPERM && result != -EOPNOTSUPP)
        return FSError{-result};
    return std::nullopt;
}

} // namespace

std::optional<FSError> syncFolder(const DirectoryHandle& folder) {
    return syncFolder(folder.operations(), folder.fd());
}

std::optional<FSError> syncFolder(FileOperations& operations, int folderFd) {
    // A path-only descriptor only finds names; fsync needs one opened for reading.
    int readable = operations.openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return FSError{-readable};
    UniqueFd owner(readable);
    return syncFile(operations, owner.get());
}

std::optional<FSError> syncFile(FileOperations& operations, int fd) {
    int result = 0;
    do
        result = operations.fsync(fd);
    while (result == -EINTR);
    if (result < 0)
        return FSError{-result};
    return std::nullopt;
}

std::expected<DirectoryHandle, FSError> openOrCreateFolder(const DirectoryHandle& parent,
                                                           std::string_view name) {
    auto existing = parent.child(name);
    if (existing || existing.error().code != ENOENT)
        return existing;
    FileOperations& operations = parent.operations();
    const std::string cName(name);
    int made = operations.mkdirat(parent.fd(), cName.c_str(), privateFolderMode);
    if (made == -EEXIST) // made by someone else meanwhile
        return parent.child(name);
    if (made < 0)
        return std::unexpected(FSError{-made});
    auto created = parent.child(name);
    if (!created)
        return created;
    if (auto error = setMode(operations, created->fd(), privateFolderMode))
        return std::unexpected(*error);
    if (auto error = syncFolder(parent))
        return std::unexpected(*error);
    return created;
}

std::optional<FSError> createFolders(const RawPath& path, FileOperations& operations) {
    if (!isPlainAbsolutePath(path))
        return FSError{EINVAL};
    auto current = DirectoryHandle::open(RawPath("/"), operations);
    if (!current)
        return current.error();
    for (std::string_view component : path.components()) {
        auto next = current->child(component);
        if (!next && (next.error().code == ENOTDIR || next.error().code == ELOOP)) {
            auto state = current->state(component);
            if (state && state->kind == NodeKind::symlink)
                return std::nullopt;
            return next.error();
        }
        if (!next && next.error().code == ENOENT)
            next = openOrCreateFolder(*current, component);
        if (!next)
            return next.error();
        current = std::move(*next);
    }
    return std::nullopt;
}

std::expected<UniqueFd, FSError> createPrivateFile(const DirectoryHandle& folder, std::string_view name,
                                                   int flags) {
    if (!ScopedLocation::isPlainName(name))
        return std::unexpected(FSError{EINVAL});
    FileOperations& operations = folder.operations();
    int fd = operations.openFile(folder.fd(), std::string(name).c_str(),
                                 flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFileMode);
    if (fd < 0)
        return std::unexpected(FSError{-fd});
    UniqueFd file(fd);
    if (auto error = setMode(operations, file.get(), privateFileMode))
        return std::unexpected(*error);
    if (auto error = syncFolder(folder))
        return std::unexpected(*error);
    return file;
}

std::expected<UniqueFd, FSError> createUnnamedPrivateFile(const DirectoryHandle& folder) {
    FileOperations& operations = folder.operations();
    int fd = operations.openFile(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, privateFileMode);
    // A kernel that predates unnamed files opens the folder itself, which cannot be written.
    if (fd == -EISDIR || fd == -EOPNOTSUPP)
        return std::unexpected(FSError{EOPNOTSUPP});
    if (fd < 0)
        return std::unexpected(FSError{-fd});
    UniqueFd file(fd);
    if (auto error = setMode(operations, file.get(), privateFileMode))
        return std::unexpected(*error);
    return file;
}

std::optional<FSError> nameUnnamedFile(const DirectoryHandle& folder, int fd, std::string_view name) {
    if (!ScopedLocation::isPlainName(name))
        return FSError{EINVAL};
    // Linking by descriptor itself needs a privilege; its entry in /proc names exactly the
    // open file, and following that one link is what links the file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int result = folder.operations().linkat(AT_FDCWD, self.c_str(), folder.fd(), std::string(name).c_str(),
                                            AT_SYMLINK_FOLLOW);
    if (result < 0)
        return FSError{-result};
    return std::nullopt;
}

std::optional<WriteFailure> writeAll(FileOperations& operations, int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int64_t n = operations.write(fd, bytes.data() + done, bytes.size() - done);
        if (n == -EINTR)
            continue;
        if (n < 0)
            return WriteFailure{FSError{static_cast<int>(-n)}, done};
        // A regular file takes at least one byte or says why not; nothing taken at all
        // would repeat for ever.
        if (n == 0)
            return WriteFailure{FSError{EIO}, done};
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

std::optional<std::string> readWholeFile(FileOperations& operations, int fd, std::size_t limit) {
    struct statx status {};
    if (operations.statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, status) < 0 || !S_ISREG(status.stx_mode))
        return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        std::int64_t n =
            operations.pread(fd, buffer, sizeof buffer, static_cast<std::int64_t>(content.size()));
        if (n == -EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return content;
        content.append(buffer, static_cast<size_t>(n));
        if (content.size() > limit)
            return std::nullopt;
    }
}

} // namespace brevanto
