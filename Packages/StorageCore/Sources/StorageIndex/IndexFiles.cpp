#include "StorageIndex/IndexFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brevanto {

namespace {

std::optional<std::string> homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

} // namespace

namespace IndexFiles {

std::expected<RawPath, IndexError> applicationDataFolder() {
    RawPath dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        dataHome = RawPath(xdg);
    } else {
        auto home = homeFolder();
        // An empty or relative home would put the data somewhere arbitrary.
        if (!home || home->front() != '/')
            return std::unexpected(
                IndexError::fileSystem("find the home folder", RawPath(home.value_or("")), ENOENT));
        dataHome = RawPath(*home).appending(".local").appending("share");
    }
    return dataHome.appending("Brevanto");
}

std::expected<RawPath, IndexError> defaultIndexPath() {
    auto folder = applicationDataFolder();
    if (!folder)
        return std::unexpected(folder.error());
    return folder->appending("Index").appending("index.sqlite");
}

std::expected<void, IndexError> createFolders(const RawPath& folder) {
    auto cPath = folder.cString();
    if (!cPath)
        return std::unexpected(IndexError::fileSystem("create the folder", folder, EINVAL));
    struct stat st {};
    if (::stat(*cPath, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {};
        return std::unexpected(IndexError::fileSystem("create the folder", folder, ENOTDIR));
    }
    if (errno != ENOENT)
        return std::unexpected(IndexError::fileSystem("create the folder", folder, errno));
    if (auto parent = folder.parent(); parent && *parent != folder)
        if (auto made = createFolders(*parent); !made)
            return made;
    if (::mkdir(*cPath, 0700) != 0) {
        if (errno == EEXIST && ::stat(*cPath, &st) == 0 && S_ISDIR(st.st_mode))
            return {};
        return std::unexpected(IndexError::fileSystem("create the folder", folder, errno));
    }
    // The umask may have taken bits away from the owner; the folder is private either way.
    if (::chmod(*cPath, 0700) != 0)
        return std::unexpected(IndexError::fileSystem("set the permissions of", folder, errno));
    return {};
}

std::expected<void, IndexError> createPrivateFile(const RawPath& path) {
    auto cPath = path.cString();
    if (!cPath)
        return std::unexpected(IndexError::fileSystem("create", path, EINVAL));
    int fd = ::open(*cPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return {};
        return std::unexpected(IndexError::fileSystem("create", path, errno));
    }
    int result = ::fchmod(fd, 0600);
    int error = errno;
    ::close(fd);
    if (result != 0)
        return std::unexpected(IndexError::fileSystem("set the permissions of", path, error));
    return {};
}

RawPath lockPath(const RawPath& databasePath) {
    // Builds before the lock was taken on the database itself locked this file instead;
    // one of them may still be running.
    return RawPath(databasePath.bytes() + ".lock");
}

} // namespace IndexFiles

std::expected<IndexLock, IndexError> IndexLock::acquire(const RawPath& databasePath) {
    auto cPath = databasePath.cString();
    if (!cPath)
        return std::unexpected(IndexError::fileSystem("open to lock", databasePath, EINVAL));
    // Following a link on purpose: the lock belongs to the file the library will open.
    // A file this user may only read gets a read lock, which still keeps any writer out.
    short kind = F_WRLCK;
    int fd = ::open(*cPath, O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        kind = F_RDLCK;
        fd = ::open(*cPath, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0)
        return std::unexpected(IndexError::fileSystem("open to lock", databasePath, errno));
    IndexLock lock(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::unexpected(IndexError::fileSystem("open to lock", databasePath, errno));
    if (!S_ISREG(st.st_mode))
        return std::unexpected(IndexError::fileSystem("open to lock", databasePath, EINVAL));
    // An open-file-description lock belongs to this open of the file: a second open in
    // this same process is refused too, and the lock goes with the descriptor even when
    // the process dies.
    struct flock range {};
    range.l_type = kind;
    range.l_whence = SEEK_SET;
    range.l_start = lockedByte;
    range.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return std::unexpected(IndexError::inUse(databasePath, holder(databasePath)));
        return std::unexpected(IndexError::fileSystem("lock", databasePath, errno));
    }
    return lock;
}

IndexLock::IndexLock(IndexLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

IndexLock& IndexLock::operator=(IndexLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

IndexLock::~IndexLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace brevanto
