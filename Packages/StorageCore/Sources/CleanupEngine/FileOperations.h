#pragma once
// The kernel calls through which the cleanup engine looks at and moves the user's
// files, one virtual each, so that the descriptor walk, the status reads and the
// exclusive rename hold only logic and a test can make a call fail, or change the tree
// between two calls, without privileges.
//
// Conventions (those of the scanner's calls): a call that returns a number gives a
// non-negative result or the negated error number; callers never read `errno`.

#include "Scanner/MountTable.h"
#include "Scanner/SystemCalls.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <linux/openat2.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace brevanto {

class FileOperations {
public:
    virtual ~FileOperations() = default;

    virtual int openat2(int dirfd, const char* path, const open_how& how) = 0;
    virtual int openat(int dirfd, const char* path, int flags) = 0;
    virtual int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx& out) = 0;
    virtual int fstatvfs(int fd, struct statvfs& out) = 0;
    virtual int renameat2(int fromDirfd, const char* fromName, int toDirfd, const char* toName,
                          unsigned flags) = 0;
    /// Turns a readable folder descriptor into a stream that owns it (closed on failure).
    virtual std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) = 0;
    /// Where the mount with this identifier (statx's `stx_mnt_id`) is mounted now; absent
    /// when the mount list cannot be read or does not hold it.
    virtual std::optional<RawPath> mountPath(std::uint64_t mountID) = 0;
    /// Reads into the buffer from the descriptor's position: the byte count, 0 at the end.
    /// Not pure, so that fakes written before it keep compiling: they get the kernel's answer.
    virtual std::int64_t read(int fd, void* buffer, std::size_t count) {
        return real().read(fd, buffer, count);
    }
    /// The mounted file systems now; empty when the mount list cannot be read.
    virtual MountTable mountTable() { return real().mountTable(); }

    // The calls that create and record: the journal's files and the Trash's folders and
    // information files. Nothing else in the engine writes.

    /// openat with a mode for O_CREAT.
    virtual int openFile(int dirfd, const char* name, int flags, mode_t mode) = 0;
    virtual int mkdirat(int dirfd, const char* name, mode_t mode) = 0;
    /// Sets the permission bits of what the descriptor names, also of a path-only one.
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fsync(int fd) = 0;
    /// The bytes written, which may be fewer than asked.
    virtual std::int64_t write(int fd, const void* data, std::size_t size) = 0;
    /// The bytes read at `offset`; 0 at the end of the file.
    virtual std::int64_t pread(int fd, void* data, std::size_t size, std::int64_t offset) = 0;
    virtual int unlinkat(int dirfd, const char* name, int flags) = 0;
    virtual int flock(int fd, int operation) = 0;
    /// Gives an existing file a further name; never replaces one (EEXIST). Not pure, so
    /// that fakes written before it keep compiling: they get the kernel's answer.
    virtual int linkat(int fromDirfd, const char* fromPath, int toDirfd, const char* toName, int flags) {
        return real().linkat(fromDirfd, fromPath, toDirfd, toName, flags);
    }

    /// The running kernel.
    static FileOperations& real();
    /// The running kernel, every status read answered from what it already holds
    /// (AT_STATX_DONT_SYNC): a network or FUSE file system is not asked for fresher
    /// attributes, so that looking through the user's folders never waits on a server
    /// that stopped answering. The checks made right before an item is moved use
    /// `real()`, which asks.
    static FileOperations& probing();
};

} // namespace brevanto
