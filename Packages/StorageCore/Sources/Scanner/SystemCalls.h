#pragma once
// The kernel calls that the directory readers, the link-refusing opener and the probes
// make, one virtual each. The readers hold only logic over these calls, so a test can
// stand a fake in front of the real kernel and make an entry vanish or a read fail
// half-way without privileges.
//
// Conventions: a call that returns a number gives a non-negative result or the negated
// error number, the way the kernel itself answers; one that returns `std::expected`
// carries the (positive) error number. Callers never read `errno`.

#include "Scanner/UniqueFd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <linux/fiemap.h>
#include <linux/openat2.h>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace brevanto {

/// One name of a directory stream, valid until the stream's next `next()`.
struct DirectoryStreamEntry {
    std::string_view name;
    uint64_t inode = 0;
    unsigned char type = 0; // DT_* of the directory entry
};

/// An open directory stream (the C library's `DIR`); closes its descriptor when dropped.
class DirectoryStream {
public:
    virtual ~DirectoryStream() = default;
    /// The next name (including "." and ".."), nothing at the end, or the error number.
    virtual std::expected<std::optional<DirectoryStreamEntry>, int> next() = 0;
};

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int openat2(int dirfd, const char* path, const open_how& how) = 0;
    virtual int openat(int dirfd, const char* path, int flags) = 0;
    virtual int dup(int fd) = 0;
    virtual int64_t lseek(int fd, int64_t offset, int whence) = 0;
    virtual int fstat(int fd, struct stat& out) = 0;
    virtual int fstatat(int dirfd, const char* name, struct stat& out, int flags) = 0;
    virtual int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) = 0;
    virtual int fstatfs(int fd, struct statfs& out) = 0;
    /// Fills the buffer with `linux_dirent64` records; the byte count, 0 at the end.
    virtual int64_t getdents64(int fd, std::span<std::byte> buffer) = 0;
    /// Turns the descriptor into a stream that owns it; on failure the descriptor is closed.
    virtual std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) = 0;
    /// FS_IOC_FIEMAP: `request` heads a buffer with room for `fm_extent_count` extents.
    /// Not pure, so that fakes written before it keep compiling: they get the kernel's answer.
    virtual int fiemap(int fd, struct fiemap& request) { return real().fiemap(fd, request); }
    /// Reads at most the buffer's size from the descriptor's position: the byte count, 0
    /// at the end. Not pure, as above.
    virtual int64_t read(int fd, std::span<std::byte> buffer) { return real().read(fd, buffer); }
    /// BTRFS_IOC_FS_INFO's file-system UUID: one for every subvolume and snapshot of a
    /// btrfs, where st_dev and statfs's f_fsid differ from subvolume to subvolume. Not
    /// pure, as above.
    virtual int btrfsFilesystemID(int fd, std::array<std::uint8_t, 16>& fsid) {
        return real().btrfsFilesystemID(fd, fsid);
    }

    /// The running kernel.
    static SystemCalls& real();
};

} // namespace brevanto
