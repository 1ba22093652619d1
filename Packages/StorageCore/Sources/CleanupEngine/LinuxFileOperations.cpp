// The real kernel behind FileOperations. Opens and status reads go through the
// scanner's calls, so both read the file system the same way.

#include "CleanupEngine/FileOperations.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "Scanner/SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Calls made here directly turn the C library's -1 into the negative errno, so a name that does
// not exist gives -ENOENT. Descriptors and byte counts pass through unchanged; callers need only
// test the sign and never read errno, which a later call could overwrite.
class LinuxFileOperations final : public FileOperations {
public:
    explicit LinuxFileOperations(int statusFlags = 0)
        : statusFlags_(statusFlags) {}

    int openat2(int dirfd, const char* path, const open_how& how) override {
        return SystemCalls::real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override {
        return SystemCalls::real().openat(dirfd, path, flags);
    }
    int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx& out) override {
        // The extra flags are or-ed in, so the caller's own, such as AT_EMPTY_PATH, stay in force.
        return SystemCalls::real().statx(dirfd, path, flags | statusFlags_, mask, out);
    }
    int fstatvfs(int fd, struct statvfs& out) override { return ::fstatvfs(fd, &out) == 0 ? 0 : -errno; }
    int renameat2(int fromDirfd, const char* fromName, int toDirfd, const char* toName,
                  unsigned flags) override {
        // A flag the file system does not support comes back as an error; there is no fallback to
        // a plain rename, which could replace an existing target.
        return ::renameat2(fromDirfd, fromName, toDirfd, toName, flags) == 0 ? 0 : -errno;
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        return SystemCalls::real().fdopendir(std::move(fd));
    }
    std::optional<RawPath> mountPath(std::uint64_t mountID) override {
        // The table is asked for again on every call, not kept, because mounts can come and go
        // between two calls.
        MountTable table = mountTable();
        for (const MountEntry& entry : table.entries())
            if (entry.mountID == mountID)
                return entry.mountPath;
        return std::nullopt;
    }
    std::int64_t read(int fd, void* buffer, std::size_t count) override {
        // Zero means end of file, and a count below the one asked for is no error.
        ssize_t n = ::read(fd, buffer, count);
        return n >= 0 ? n : -errno;
    }
    MountTable mountTable() override { return MountTable::current(FirmlinkMap::empty()); }
    int openFile(int dirfd, const char* name, int flags, mode_t mode) override {
        // Unlike openat above, this takes a mode, which the kernel needs when O_CREAT makes the
        // file and which the umask then reduces.
        int fd = ::openat(dirfd, name, flags, mode);
        return fd >= 0 ? fd : -errno;
    }
    int mkdirat(int dirfd, const char* name, mode_t mode) override {
        return ::mkdirat(dirfd, name, mode) == 0 ? 0 : -errno;
    }
    int fchmod(int fd, mode_t mode) override {
        // The umask does not apply here, so this can set the exact mode that mkdirat or openFile
        // may have reduced.
        if (::fchmod(fd, mode) == 0)
            return 0;
        // Only EBADF leads to the second attempt; a refusal such as EPERM is final.
        if (errno != EBADF)
            return -errno;
        // A path-only descriptor allows no fchmod; its entry in /proc names exactly the
        // object it holds, so no name is looked up again.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::chmod(self.c_str(), mode) == 0 ? 0 : -errno;
    }
    int fsync(int fd) override { return ::fsync(fd) == 0 ? 0 : -errno; }
    std::int64_t write(int fd, const void* data, std::size_t size) override {
        // Fewer bytes than asked may be written; the caller has to go on with the rest.
        ssize_t n = ::write(fd, data, size);
        return n >= 0 ? n : -errno;
    }
    std::int64_t pread(int fd, void* data, std::size_t size, std::int64_t offset) override {
        ssize_t n = ::pread(fd, data, size, offset);
        return n >= 0 ? n : -errno;
    }
    int unlinkat(int dirfd, const char* name, int flags) override {
        return ::unlinkat(dirfd, name, flags) == 0 ? 0 : -errno;
    }
    // The lock belongs to the open file description, so duplicates of the descriptor share it.
    int flock(int fd, int operation) override { return ::flock(fd, operation) == 0 ? 0 : -errno; }
    int linkat(int fromDirfd, const char* fromPath, int toDirfd, const char* toName, int flags) override {
        return ::linkat(fromDirfd, fromPath, toDirfd, toName, flags) == 0 ? 0 : -errno;
    }

private:
    int statusFlags_; // added to every status read
};

} // namespace

FileOperations& FileOperations::real() {
    static LinuxFileOperations operations;
    return operations;
}

FileOperations& FileOperations::probing() {
    // With this flag the kernel may answer from cached attributes instead of asking a network file
    // system's server: quicker, but possibly out of date. Opens and reads behave as in real().
    static LinuxFileOperations operations(AT_STATX_DONT_SYNC);
    return operations;
}

} // namespace brevanto
