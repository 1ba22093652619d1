/*
 * Reads the head of a file in two steps: openPathOnly gives a descriptor without read access, and
 * once fstat shows a regular file, the same object is reopened through /proc and read up to the
 * cap. Each failure returns early with a refusal and an error number in the result. Nothing is
 * kept between calls.
 */
#include "Explorer/PreviewReader.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Owns one descriptor, or none when the number is negative, as after a failed open. Copying is
// deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

/// An O_PATH descriptor of `path`, no link followed on the way.
int openPathOnly(const char* path) {
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    if (fd >= 0)
        return static_cast<int>(fd);
    // These errors say that openat2 itself cannot be used here. Others, such as ENOENT, or ELOOP
    // for a link among the folders, are answers about the path and must stand: plain open would
    // check the last component alone.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG)
        return -1;
    return ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

PreviewFile FilePreviewReader::read(const RawPath& path, int64_t cap) {
    PreviewFile file;
    file.path = path;
    auto fail = [&file](PreviewFile::Refusal refusal, int error) {
        file.refusal = refusal;
        file.error = error;
        return file;
    };
    auto name = path.cString();
    if (!name)
        return fail(PreviewFile::Refusal::failed, EINVAL);
    Descriptor handle(openPathOnly(*name));
    if (handle.get() < 0)
        return fail(PreviewFile::Refusal::failed, errno);
    struct stat status {};
    if (::fstat(handle.get(), &status) != 0)
        return fail(PreviewFile::Refusal::failed, errno);
    // A link as the last component ends here too: O_PATH with O_NOFOLLOW opens the link itself,
    // which is not a regular file.
    if (!S_ISREG(status.st_mode))
        return fail(PreviewFile::Refusal::notRegular, 0);
    file.size = status.st_size;

    // The same object, reopened for reading through its descriptor: the path is not
    // looked up again, so it cannot have been swapped for a link or a device since.
    std::string self = "/proc/self/fd/" + std::to_string(handle.get());
    Descriptor reading(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (reading.get() < 0)
        return fail(PreviewFile::Refusal::failed, errno);
    struct stat opened {};
    if (::fstat(reading.get(), &opened) != 0)
        return fail(PreviewFile::Refusal::failed, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return fail(PreviewFile::Refusal::notRegular, 0);

    int64_t wanted = std::max<int64_t>(0, cap);
    // The spare byte lets a whole file end in a zero read. With a cap of 1000, a 300-byte file
    // gets 301 bytes of room, fills 300 and is not full; a 5000-byte file fills all 1000 and goes
    // on to the probe below.
    file.head.resize(
        static_cast<qsizetype>(std::min<int64_t>(wanted, std::max<int64_t>(opened.st_size, 0) + 1)));
    int64_t filled = 0;
    while (filled < file.head.size()) {
        ssize_t got =
            ::read(reading.get(), file.head.data() + filled, static_cast<size_t>(file.head.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(PreviewFile::Refusal::failed, errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bool full = filled == static_cast<int64_t>(file.head.size());
    file.head.resize(static_cast<qsizetype>(filled));
    if (full && filled > 0) {
        // One more byte tells whether the cap cut the file short.
        char extra = 0;
        ssize_t more = ::read(reading.get(), &extra, 1);
        file.truncated = more > 0;
    }
    return file;
}

} // namespace brevanto
