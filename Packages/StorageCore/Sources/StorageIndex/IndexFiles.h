#pragma once
// The files of the index on disk: where it lives by default, its private folder and
// database file, and the lock file that lets only one process use it at a time.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/IndexError.h"

#include <expected>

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

/// The lock file's path beside the database.
RawPath lockPath(const RawPath& databasePath);

} // namespace IndexFiles

/// An exclusive lock on the index, held for the owner's life. A second holder, in this
/// process or another, is refused at once rather than waiting.
class IndexLock {
public:
    static std::expected<IndexLock, IndexError> acquire(const RawPath& databasePath);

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
