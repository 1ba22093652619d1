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
#include <map>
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

// The raw mode in hexadecimal, the device number and the name as given, one record per
// path that answered, each ended by a NUL byte (no name holds one).
constexpr std::string_view statusFormat = "--printf=%f %d %n\\0";

/// The records of `statusFormat`: the status of each name.
std::map<std::string, PathStatus, std::less<>> parseStatuses(std::string_view text) {
    std::map<std::string, PathStatus, std::less<>> statuses;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            break;
        std::string_view record = text.substr(0, end);
        text.remove_prefix(end + 1);
        unsigned mode = 0;
        std::uint64_t device = 0;
        auto [afterMode, modeError] = std::from_chars(record.data(), record.data() + record.size(), mode, 16);
        if (modeError != std::errc() || afterMode == record.data() + record.size() || *afterMode != ' ')
            continue;
        const char* deviceAt = afterMode + 1;
        auto [afterDevice, deviceError] = std::from_chars(deviceAt, record.data() + record.size(), device);
        if (deviceError != std::errc() || afterDevice == record.data() + record.size() || *afterDevice != ' ')
            continue;
        statuses.emplace(std::string(afterDevice + 1, record.data() + record.size()),
                         PathStatus{.device = device, .mode = static_cast<mode_t>(mode)});
    }
    return statuses;
}

/// The error number of GNU stat's complaint about `path` ("stat: cannot statx '…': …");
/// EIO where no complaint names it as given.
int errorFor(std::string_view complaints, const std::string& path) {
    const std::string named = "'" + path + "': ";
    for (std::size_t at = 0; at < complaints.size();) {
        std::size_t end = complaints.find('\n', at);
        if (end == std::string_view::npos)
            end = complaints.size();
        const std::string_view line = complaints.substr(at, end - at);
        if (line.find(named) != std::string_view::npos)
            return errorOfComplaint(line);
        at = end + 1;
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

std::optional<std::vector<std::expected<PathStatus, int>>>
VolumePlatform::statusesWithin(const RawPath&, const std::vector<RawPath>& paths,
                               std::chrono::milliseconds) const {
    std::vector<std::expected<PathStatus, int>> answers;
    answers.reserve(paths.size());
    for (const RawPath& path : paths)
        answers.push_back(status(path));
    return answers;
}

std::optional<std::vector<std::expected<PathStatus, int>>>
LinuxVolumePlatform::statusesWithin(const RawPath& mountPath, const std::vector<RawPath>& paths,
                                    std::chrono::milliseconds limit) const {
    // One key per mount, as the figures have: a mount whose question waits holds every
    // later one, so that it ties up one child however often it is asked, and one whose
    // figures did not come is not asked about its paths either.
    const std::string key = "status:" + mountPath.bytes();
    if (ChildProcess::isHeld(key) || ChildProcess::isHeld("statfs:" + mountPath.bytes()))
        return std::nullopt;
    std::vector<std::expected<PathStatus, int>> answers(paths.size(), std::unexpected(EINVAL));
    std::vector<std::string> arguments{"--cached=never", std::string(statusFormat), "--"};
    std::int64_t outputLimit = 4096;
    for (const RawPath& path : paths) {
        if (path.bytes().find('\0') != std::string::npos)
            continue;
        arguments.push_back(path.bytes());
        outputLimit += static_cast<std::int64_t>(path.bytes().size()) + 48;
    }
    if (arguments.size() == 3)
        return answers;
    // A child that could not be started asked nothing: that is no answer either.
    auto ran = ChildProcess::runWith(std::string(*linuxPath(SystemTool::stat)), arguments, limit, outputLimit,
                                     ChildProcess::Options{.terminationGrace = {}, .holdKey = key});
    if (!ran || ran->timedOut)
        return std::nullopt;
    const auto statuses = parseStatuses(ran->output);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].bytes().find('\0') != std::string::npos)
            continue;
        if (auto found = statuses.find(paths[i].bytes()); found != statuses.end())
            answers[i] = found->second;
        else
            answers[i] = std::unexpected(errorFor(ran->errorOutput, paths[i].bytes()));
    }
    return answers;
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
