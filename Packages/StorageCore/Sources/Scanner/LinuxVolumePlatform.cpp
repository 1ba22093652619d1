// The volume queries on the running kernel.

#include "Scanner/BlockArithmetic.h"
#include "Scanner/ChildProcess.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"
#include "Scanner/StatConversions.h"
#include "Scanner/SystemCalls.h"
#include "Scanner/SystemTool.h"
#include "Scanner/VolumePlatform.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace brevanto {

namespace {

// f_frsize, f_bsize, f_blocks, f_bfree, f_bavail, f_files and f_ffree, as GNU stat names
// them.
constexpr std::string_view figuresFormat = "--format=%S %s %b %f %a %c %d";

// The error number whose C-locale text ends GNU stat's complaint ("stat: cannot read
// file system information for '…': Permission denied"); EIO for one it does not end with.
int errorOfComplaint(std::string_view complaint) {
    while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == '\r'))
        complaint.remove_suffix(1);
    for (int error = 1; error < 134; ++error) {
        const char* text = ::strerrordesc_np(error);
        if (text && complaint.ends_with(std::string(": ") + text))
            return error;
    }
    return EIO;
}

std::optional<FileSystemFigures> parseFigures(std::string_view text) {
    std::array<std::uint64_t, 7> numbers{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::uint64_t& number : numbers) {
        while (at < end && *at == ' ')
            ++at;
        auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc())
            return std::nullopt;
        at = next;
    }
    if (at != end && *at != '\n')
        return std::nullopt;
    const std::uint64_t fragmentSize = numbers[0] != 0 ? numbers[0] : numbers[1];
    if (fragmentSize == 0)
        return std::nullopt;
    return FileSystemFigures{fragmentSize, numbers[2], numbers[3], numbers[4], numbers[5], numbers[6]};
}

} // namespace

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

std::optional<std::expected<FileSystemFigures, int>>
LinuxVolumePlatform::statisticsWithin(const RawPath& path, std::chrono::milliseconds limit) const {
    // One key per path: a mount that did not answer holds every later question to it
    // until the child it left behind has ended, so that it ties up one child, however
    // often it is asked.
    const std::string key = "statfs:" + path.bytes();
    if (path.bytes().find('\0') != std::string::npos)
        return std::unexpected(EINVAL);
    if (ChildProcess::isHeld(key))
        return std::nullopt;
    // Nothing to clean up after statvfs: SIGKILL at once.
    auto ran = ChildProcess::runWith(std::string(*linuxPath(SystemTool::stat)),
                                     {"--file-system", std::string(figuresFormat), "--", path.bytes()}, limit,
                                     4096, ChildProcess::Options{.terminationGrace = {}, .holdKey = key});
    if (!ran)
        return std::unexpected(ran.error().errorCode);
    if (ran->timedOut)
        return std::nullopt;
    if (ran->status != 0)
        return std::unexpected(errorOfComplaint(ran->errorOutput));
    std::optional<FileSystemFigures> figures = parseFigures(ran->output);
    if (!figures)
        return std::unexpected(EIO);
    return *figures;
}

std::expected<PathStatus, int> LinuxVolumePlatform::status(const RawPath& path) const {
    std::expected<const char*, std::errc> text = path.cString();
    if (!text)
        return std::unexpected(static_cast<int>(text.error()));
    // From what the kernel already has: a network or FUSE file system is not asked for
    // fresher attributes, which it may never give.
    struct statx status {};
    if (int result = SystemCalls::real().statx(AT_FDCWD, *text,
                                               AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                                               STATX_TYPE | STATX_MODE, status);
        result != 0)
        return std::unexpected(-result);
    return PathStatus{.device = statconv::device(status), .mode = status.stx_mode};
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
