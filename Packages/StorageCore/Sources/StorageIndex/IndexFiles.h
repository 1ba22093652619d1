#pragma once
// The files of the index on disk: where it lives by default, its private folder and
// database file, and the lock that lets only one process use it at a time.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/IndexError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace brevanto {

namespace IndexFiles {

/// "$XDG_DATA_HOME/Brevanto", with `~/.local/share` when the variable is unset or not
/// absolute: the folder of the index, the history and the cleanup journal. Fails when
/// no absolute home folder is known.
std::expected<RawPath, IndexError> applicationDataFolder();

/// "Index/index.sqlite" in the application data folder.
std::expected<RawPath, IndexError> defaultIndexPath();

/// Makes `folder` and its missing parents, each new one 0700 whatever the umask.
std::expected<void, IndexError> createFolders(const RawPath& folder);

/// Makes the database file 0600 when it does not exist, so that the library's journal
/// and shared-memory files, which copy its mode, are private too. An existing file is
/// left as it is.
std::expected<void, IndexError> createPrivateFile(const RawPath& path);

/// The lock file's path beside the database, which builds before this one locked.
RawPath lockPath(const RawPath& databasePath);

} // namespace IndexFiles

/// The process that holds an index's lock, as /proc shows it.
struct IndexHolder {
    std::int32_t pid = 0;
    /// Its command name (comm), raw bytes.
    std::string command{};
    bool operator==(const IndexHolder&) const = default;
};

/// An exclusive lock on the index, held for the owner's life. It is taken on the database
/// file itself, so that every name of that file (a hard link, a symbolic link, any
/// spelling of its path) meets the same lock: the kernel keys it by the file's device and
/// inode. A second holder, in this process or another, is refused at once rather than
/// waiting.
///
/// It is an open-file-description lock on one byte past those the database library locks,
/// so that it never stands in the way of the library's own locks. Its descriptor must be
/// closed only after every connection of this process to the file: closing any
/// descriptor of a file drops the process's POSIX locks on it, the library's too.
class IndexLock {
public:
    /// The byte locked, past SQLite's pending, reserved and shared lock bytes.
    static constexpr std::int64_t lockedByte = 0x40000000 + 4096;

    /// Locks the database file, which must exist, following a symbolic link to it. A
    /// holder is named in the refusal where /proc shows it.
    static std::expected<IndexLock, IndexError> acquire(const RawPath& databasePath);

    /// The process that holds the lock of the file at `databasePath`: one of this user's
    /// (or any, for an administrator) with a descriptor of that file carrying the lock.
    static std::optional<IndexHolder> holder(const RawPath& databasePath);

    IndexLock(IndexLock&& other) noexcept;
    IndexLock& operator=(IndexLock&& other) noexcept;
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    ~IndexLock();

private:
    explicit IndexLock(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

} // namespace brevanto
