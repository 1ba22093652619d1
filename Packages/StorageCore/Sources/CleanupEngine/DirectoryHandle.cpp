/*
 * Wraps the system calls on folders so that each result is either a value or the error number.
 * FileOperations reports failure as a negative errno, which is negated here. A handle keeps a
 * pointer to the operations it was opened with and hands it on to its children and duplicates, so
 * that object must outlive them all. Names are checked to be plain before they reach a call, since
 * a slash or ".." would lead out of the folder the descriptor stands for.
 */
#include "CleanupEngine/DirectoryHandle.h"

#include "CleanupEngine/PlainPath.h"
#include "Scanner/StatConversions.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>

namespace brevanto {

namespace {

// O_DIRECTORY makes the open fail with ENOTDIR on anything but a folder; O_CLOEXEC keeps the
// descriptor out of programs started later.
constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// What an ObjectState needs; a status without any of it describes nothing safely.
constexpr unsigned stateMask =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_INO | STATX_SIZE | STATX_MTIME;

std::unexpected<FSError> failure(int code) {
    return std::unexpected(FSError{code});
}

// The counts are unsigned: cast unclamped, one above the signed maximum would turn negative. 1000
// blocks of 4096 give 4096000 bytes.
std::int64_t bytes(std::uint64_t blocks, std::uint64_t blockSize) {
    auto clamp = [](std::uint64_t v) {
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
    };
    return saturatingMultiply(clamp(blocks), clamp(blockSize));
}

std::expected<EntryStatus, FSError> statusAt(int fd, const char* name, int flags,
                                             FileOperations& operations) {
    struct statx status {};
    // The change time, birth time and mount ID are asked for but not demanded. Where the file
    // system leaves them out, the status still succeeds and those facts stay absent.
    int result =
        operations.statx(fd, name, flags, stateMask | STATX_CTIME | STATX_BTIME | STATX_MNT_ID, status);
    if (result < 0)
        return failure(-result);
    // The call can succeed and still leave fields unfilled; without this check their zeros would
    // pass for a real size, owner or inode.
    if ((status.stx_mask & stateMask) != stateMask)
        return failure(EIO);
    EntryStatus out{objectState(status), mountFacts(status), std::nullopt, std::nullopt};
    if (status.stx_mask & STATX_CTIME)
        out.changeTime = statconv::seconds(status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec);
    if (status.stx_mask & STATX_BTIME)
        out.birthTime = statconv::seconds(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
    return out;
}

} // namespace

std::string FSError::text() const {
    char buffer[256];
    // This is the GNU form, which may return a static text and leave the buffer unused, so the
    // returned pointer is what counts.
    return ::strerror_r(code, buffer, sizeof buffer);
}

ObjectState objectState(const struct statx& status) {
    ObjectState state;
    state.identity = FileIdentity{statconv::device(status), status.stx_ino};
    state.kind = statconv::kindFromMode(status.stx_mode);
    state.linkCount = status.stx_nlink;
    // An attribute counts only where the mask says the file system reports it; one that is not
    // reported leaves the flag clear.
    if (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_IMMUTABLE)
        state.bsdFlags |= FileFlags::systemImmutable;
    if (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_APPEND)
        state.bsdFlags |= FileFlags::systemAppend;
    state.logicalBytes = statconv::clampedSize(status.stx_size);
    state.modificationTime = statconv::seconds(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    state.ownerID = status.stx_uid;
    return state;
}

MountFacts mountFacts(const struct statx& status) {
    MountFacts facts;
    if (status.stx_mask & STATX_MNT_ID)
        facts.mountID = status.stx_mnt_id;
    // Absent and false differ here: staysOn() accepts a known false when IDs are missing, but
    // refuses an absent value.
    if (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        facts.isMountRoot = (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return facts;
}

// A known mount root is refused before the IDs are compared. Otherwise IDs 30 and 30 give true, 31
// and 30 false. If either ID is missing, a present attribute can only be false by the last line,
// so the object stays on the mount.
bool MountFacts::staysOn(const MountFacts& folder) const {
    if (isMountRoot.value_or(false))
        return false;
    if (mountID && folder.mountID)
        return *mountID == *folder.mountID;
    // Without the identifiers only the attribute can tell, where it is known.
    return isMountRoot.has_value();
}

std::expected<DirectoryHandle, FSError> DirectoryHandle::open(const RawPath& path,
                                                              FileOperations& operations) {
    if (!isPlainAbsolutePath(path))
        return failure(EINVAL);
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return failure(EINVAL);

    open_how how{};
    how.flags = folderFlags;
    // Covers every component of the path, where O_NOFOLLOW would cover only the last.
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd = operations.openat2(AT_FDCWD, *name, how);
    if (fd >= 0)
        return DirectoryHandle(UniqueFd(fd), operations);
    // Too long for one call, a kernel without openat2, or a sandbox that forbids it: one
    // component at a time refuses links just as well.
    if (fd != -ENAMETOOLONG && fd != -ENOSYS && fd != -EPERM)
        return failure(-fd);
    // "/" cannot be a link, so the component walk starts from it and leaves the link checks to
    // child().
    int root = operations.openat(AT_FDCWD, "/", folderFlags);
    if (root < 0)
        return failure(-root);
    DirectoryHandle current(UniqueFd(root), operations);
    for (std::string_view component : path.components()) {
        auto next = current.child(component);
        if (!next)
            return std::unexpected(next.error());
        current = std::move(*next);
    }
    return current;
}

std::expected<DirectoryHandle, FSError> DirectoryHandle::duplicate() const {
    // Opening "." through the descriptor reaches the same folder even if it was renamed or moved
    // since.
    int fd = operations_->openat(fd_.get(), ".", folderFlags);
    if (fd < 0)
        return failure(-fd);
    return DirectoryHandle(UniqueFd(fd), *operations_);
}

std::expected<DirectoryHandle, FSError> DirectoryHandle::child(std::string_view name) const {
    if (!ScopedLocation::isPlainName(name))
        return failure(EINVAL);
    // With O_PATH, O_NOFOLLOW alone would open the link itself; together with O_DIRECTORY it fails
    // with ENOTDIR. The copy into a string supplies the terminating null that a view need not
    // have.
    int fd = operations_->openat(fd_.get(), std::string(name).c_str(), folderFlags | O_NOFOLLOW);
    if (fd < 0)
        return failure(-fd);
    return DirectoryHandle(UniqueFd(fd), *operations_);
}

std::expected<ObjectState, FSError> DirectoryHandle::state(std::string_view name) const {
    auto read = status(name);
    if (!read)
        return std::unexpected(read.error());
    return read->state;
}

std::expected<EntryStatus, FSError> DirectoryHandle::status(std::string_view name) const {
    if (!ScopedLocation::isPlainName(name))
        return failure(EINVAL);
    // A link is described itself, and looking at an automount point does not trigger the mount.
    return statusAt(fd_.get(), std::string(name).c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    *operations_);
}

std::expected<EntryStatus, FSError> descriptorStatus(int fd, FileOperations& operations) {
    // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so no name is looked up.
    return statusAt(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, operations);
}

std::expected<FileIdentity, FSError> DirectoryHandle::identity() const {
    struct statx status {};
    // Needs less than descriptorStatus(): only a missing inode fails, not a missing size or time.
    // The device has no mask bit to check.
    int result = operations_->statx(fd_.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                    STATX_TYPE | STATX_INO, status);
    if (result < 0)
        return failure(-result);
    if ((status.stx_mask & STATX_INO) == 0)
        return failure(EIO);
    return FileIdentity{statconv::device(status), status.stx_ino};
}

std::optional<MountFacts> DirectoryHandle::mount() const {
    struct statx status {};
    // A successful call may still yield no mount ID, so volume() checks for both.
    if (operations_->statx(fd_.get(), "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, STATX_MNT_ID, status) < 0)
        return std::nullopt;
    return mountFacts(status);
}

std::optional<VolumeSpace> DirectoryHandle::volume() const {
    std::optional<MountFacts> facts = mount();
    if (!facts || !facts->mountID)
        return std::nullopt;
    std::optional<RawPath> mountPath = operations_->mountPath(*facts->mountID);
    struct statvfs figures {};
    if (!mountPath || operations_->fstatvfs(fd_.get(), figures) < 0)
        return std::nullopt;
    // Block counts are in units of f_frsize, not f_bsize.
    return VolumeSpace{std::move(*mountPath), bytes(figures.f_bavail, figures.f_frsize),
                       bytes(figures.f_bfree, figures.f_frsize)};
}

std::optional<FSError> exclusiveRename(const DirectoryHandle& from, std::string_view fromName,
                                       const DirectoryHandle& to, std::string_view toName) {
    if (!ScopedLocation::isPlainName(fromName) || !ScopedLocation::isPlainName(toName))
        return FSError{EINVAL};
    // RENAME_NOREPLACE has the kernel test for the target and rename in one step; a separate look
    // beforehand would leave a gap in which the name could appear. Between two mounts the call
    // fails with EXDEV, and nothing is copied instead.
    int result = from.operations().renameat2(from.fd(), std::string(fromName).c_str(), to.fd(),
                                             std::string(toName).c_str(), RENAME_NOREPLACE);
    if (result < 0)
        return FSError{-result};
    return std::nullopt;
}

} // namespace brevanto
