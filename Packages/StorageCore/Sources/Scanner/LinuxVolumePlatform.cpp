// The volume queries on the running kernel.

#include "Scanner/BlockArithmetic.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"
#include "Scanner/VolumePlatform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace brevanto {

std::shared_ptr<const VolumePlatform> VolumePlatform::system() {
    static const std::shared_ptr<const VolumePlatform> platform = std::make_shared<LinuxVolumePlatform>();
    return platform;
}

std::vector<MountEntry> LinuxVolumePlatform::mountEntries() const {
    // Read here rather than through MountTable::current, which asks every mount it takes
    // for local for its figures on this thread: a virtiofs share or a file system this
    // program does not know can hang there as long as its server does. Only types known
    // to answer from this machine are asked here; the rest are left to the callers'
    // bounded queries.
    std::expected<const char*, std::errc> path = mountInfo_.cString();
    if (!path)
        return {};
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return {};
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return {};
    std::vector<MountEntry> entries = parseMountInfo(text);

    // A mount hidden under another cannot be asked by its path: the path now leads to
    // the mount on top, whose figures it would wrongly get.
    MountTable table(entries, FirmlinkMap::empty());
    for (size_t i = 0; i < entries.size(); ++i) {
        MountEntry& entry = entries[i];
        if (!table.isVisible(i) || !entry.isLocal() || fileSystemTypeFacts(entry.filesystemType).mayHang() ||
            isAutomountType(entry.filesystemType))
            continue;
        std::expected<FileSystemFigures, int> figures = statistics(entry.mountPath);
        if (!figures)
            continue;
        entry.blockSize = BlockArithmetic::clamped(figures->fragmentSize);
        entry.totalBlocks = figures->totalBlocks;
        entry.freeBlocks = figures->freeBlocks;
        entry.availableBlocks = figures->availableBlocks;
    }
    return entries;
}

std::expected<FileSystemFigures, int> LinuxVolumePlatform::statistics(const RawPath& path) const {
    std::expected<const char*, std::errc> text = path.cString();
    if (!text)
        return std::unexpected(static_cast<int>(text.error()));
    // A final symbolic link is not followed: the figures are those of the file system
    // that holds the path itself.
    int fd = ::open(*text, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(errno);
    struct statvfs figures {};
    int result;
    do {
        result = ::fstatvfs(fd, &figures);
    } while (result != 0 && errno == EINTR);
    int error = errno;
    ::close(fd);
    if (result != 0)
        return std::unexpected(error);
    return FileSystemFigures{
        .fragmentSize = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize,
        .totalBlocks = figures.f_blocks,
        .freeBlocks = figures.f_bfree,
        .availableBlocks = figures.f_bavail,
        .totalInodes = figures.f_files,
        .freeInodes = figures.f_ffree,
    };
}

std::expected<PathStatus, int> LinuxVolumePlatform::status(const RawPath& path) const {
    std::expected<const char*, std::errc> text = path.cString();
    if (!text)
        return std::unexpected(static_cast<int>(text.error()));
    struct stat status {};
    if (::lstat(*text, &status) != 0)
        return std::unexpected(errno);
    return PathStatus{.device = static_cast<uint64_t>(status.st_dev), .mode = status.st_mode};
}

std::expected<RawPath, int> LinuxVolumePlatform::realPath(const RawPath& path) const {
    std::expected<const char*, std::errc> text = path.cString();
    if (!text)
        return std::unexpected(static_cast<int>(text.error()));
    char* resolved = ::realpath(*text, nullptr);
    if (!resolved)
        return std::unexpected(errno);
    RawPath result{std::string_view(resolved)};
    std::free(resolved);
    return result;
}

} // namespace brevanto
