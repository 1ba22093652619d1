// The real kernel behind FileOperations. Opens and status reads go through the
// scanner's calls, so both read the file system the same way.

#include "CleanupEngine/FileOperations.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "Scanner/SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace brevanto {

namespace {

class LinuxFileOperations final : public FileOperations {
public:
    int openat2(int dirfd, const char* path, const open_how& how) override {
        return SystemCalls::real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override {
        return SystemCalls::real().openat(dirfd, path, flags);
    }
    int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx& out) override {
        return SystemCalls::real().statx(dirfd, path, flags, mask, out);
    }
    int fstatvfs(int fd, struct statvfs& out) override { return ::fstatvfs(fd, &out) == 0 ? 0 : -errno; }
    int renameat2(int fromDirfd, const char* fromName, int toDirfd, const char* toName,
                  unsigned flags) override {
        return ::renameat2(fromDirfd, fromName, toDirfd, toName, flags) == 0 ? 0 : -errno;
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        return SystemCalls::real().fdopendir(std::move(fd));
    }
    std::optional<RawPath> mountPath(std::uint64_t mountID) override {
        MountTable table = mountTable();
        for (const MountEntry& entry : table.entries())
            if (entry.mountID == mountID)
                return entry.mountPath;
        return std::nullopt;
    }
    std::int64_t read(int fd, void* buffer, std::size_t count) override {
        ssize_t n = ::read(fd, buffer, count);
        return n >= 0 ? n : -errno;
    }
    MountTable mountTable() override { return MountTable::current(FirmlinkMap::empty()); }
};

} // namespace

FileOperations& FileOperations::real() {
    static LinuxFileOperations operations;
    return operations;
}

} // namespace brevanto
