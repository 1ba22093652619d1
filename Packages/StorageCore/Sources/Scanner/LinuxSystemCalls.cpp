// The real kernel behind SystemCalls.

#include "Scanner/SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Forwards each SystemCalls operation to the kernel and folds errno into the result, so that
// callers never read errno themselves. Integer results pass through orError: zero or more is the
// call's own result, and a negative value is the negated error number, so a missing file gives
// -ENOENT. The directory stream calls report through std::expected with a positive error number
// instead. One stateless object, handed out by real(), serves the whole process.
template <typename T>
T orError(T result) {
    // The argument was evaluated before this body runs, so errno still belongs to the call just
    // made; nothing may be put in between.
    return result < 0 ? static_cast<T>(-errno) : result;
}

class LinuxDirectoryStream final : public DirectoryStream {
public:
    explicit LinuxDirectoryStream(DIR* dir)
        : dir_(dir) {}
    // The stream owns the descriptor it was opened from, so closedir closes that too.
    ~LinuxDirectoryStream() override { ::closedir(dir_); }
    LinuxDirectoryStream(const LinuxDirectoryStream&) = delete;
    LinuxDirectoryStream& operator=(const LinuxDirectoryStream&) = delete;

    std::expected<std::optional<DirectoryStreamEntry>, int> next() override {
        // readdir tells the end from a failure only through errno.
        errno = 0;
        const dirent* entry = ::readdir(dir_);
        if (!entry) {
            if (errno != 0)
                return std::unexpected(errno);
            return std::nullopt;
        }
        // The view lies over readdir's own buffer, which the next call on this stream may
        // overwrite. The entries "." and ".." are passed on like others.
        return DirectoryStreamEntry{std::string_view(entry->d_name, std::strlen(entry->d_name)), entry->d_ino,
                                    entry->d_type};
    }

private:
    DIR* dir_;
};

class LinuxSystemCalls final : public SystemCalls {
public:
    int openat2(int dirfd, const char* path, const open_how& how) override {
        // The size passed with the structure tells the kernel which revision of open_how the
        // caller was built with.
        open_how copy = how;
        return static_cast<int>(orError(::syscall(SYS_openat2, dirfd, path, &copy, sizeof copy)));
    }
    int openat(int dirfd, const char* path, int flags) override {
        return orError(::openat(dirfd, path, flags));
    }
    // Plain dup would clear close-on-exec on the new descriptor and let it leak into child
    // processes.
    int dup(int fd) override { return orError(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }
    int64_t lseek(int fd, int64_t offset, int whence) override {
        return orError(static_cast<int64_t>(::lseek(fd, offset, whence)));
    }
    int fstat(int fd, struct stat& out) override { return orError(::fstat(fd, &out)); }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        return orError(::fstatat(dirfd, name, &out, flags));
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        return orError(::statx(dirfd, name, flags, mask, &out));
    }
    int fstatfs(int fd, struct statfs& out) override { return orError(::fstatfs(fd, &out)); }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override {
        return orError(static_cast<int64_t>(::syscall(SYS_getdents64, fd, buffer.data(), buffer.size())));
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        DIR* dir = ::fdopendir(fd.get());
        if (!dir)
            return std::unexpected(errno);
        // Released only after fdopendir has succeeded: on failure the descriptor stays with `fd`,
        // and releasing it late on success would have it closed twice.
        fd.release(); // the stream owns it now
        return std::make_unique<LinuxDirectoryStream>(dir);
    }
    int fiemap(int fd, struct fiemap& request) override {
        return orError(::ioctl(fd, FS_IOC_FIEMAP, &request));
    }
    int64_t read(int fd, std::span<std::byte> buffer) override {
        return orError(static_cast<int64_t>(::read(fd, buffer.data(), buffer.size())));
    }
    int btrfsFilesystemID(int fd, std::array<std::uint8_t, 16>& fsid) override {
        btrfs_ioctl_fs_info_args info{};
        if (::ioctl(fd, BTRFS_IOC_FS_INFO, &info) < 0)
            return -errno;
        static_assert(sizeof info.fsid == 16);
        std::memcpy(fsid.data(), info.fsid, fsid.size());
        return 0;
    }
};

} // namespace

SystemCalls& SystemCalls::real() {
    static LinuxSystemCalls calls;
    return calls;
}

} // namespace brevanto
