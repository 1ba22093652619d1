// /proc read with plain system calls: every read is of kernel memory and never blocks.
// The one call that reaches a descriptor's file is statx, without syncing.

#include "Scanner/MountTable.h"
#include "Scanner/ProcessDescriptors.h"
#include "Scanner/StatConversions.h"
#include "Scanner/TextRepair.h"
#include "Scanner/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Accepts a name only when it is digits from end to end: "1234" gives 1234, while "self", "12a",
// "." and the empty name give nothing.
std::optional<std::int32_t> numericName(std::string_view name) {
    std::int32_t value = 0;
    // The first-character test keeps out "-1", which from_chars would accept for a signed type.
    // Comparing the returned pointer with the end of the name rejects trailing characters, since
    // from_chars stops quietly at the first non-digit.
    if (name.empty() || name.front() < '0' || name.front() > '9' ||
        std::from_chars(name.data(), name.data() + name.size(), value).ptr != name.data() + name.size())
        return std::nullopt;
    return value;
}

// The numeric names of a folder, in the order the kernel lists them.
std::expected<std::vector<std::int32_t>, int> numericEntries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::unexpected(errno);
    std::vector<std::int32_t> numbers;
    for (;;) {
        // readdir returns null both at the end of the folder and on failure, and leaves errno
        // alone at the end. Clearing errno before each call is what lets the check after the loop
        // tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::optional<std::int32_t> number = numericName(entry->d_name))
            numbers.push_back(*number);
    }
    // Saved before closedir, which may set errno itself.
    int error = errno;
    ::closedir(dir);
    // A listing that broke off midway is dropped whole, so a caller gets either the full list or
    // the error number, not a shortened list.
    if (error != 0)
        return std::unexpected(error);
    return numbers;
}

// The number after "<key>:" on a line of a /proc text such as fdinfo.
std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view key) {
    // Walks the text line by line and lets the first line with the key decide. For
    // "pos:\t0\nmnt_id:\t27\n" and the key "mnt_id", the first row fails the key test and the
    // second gives 27.
    for (size_t line = 0; line < text.size();) {
        // The last line may lack a newline; find then returns npos, and min turns that into the
        // end of the text.
        size_t end = std::min(text.find('\n', line), text.size());
        std::string_view row = text.substr(line, end - line);
        line = end + 1;
        // The colon must follow the key directly, so a longer key that merely begins with this one
        // does not match. The size test comes first because it makes the index valid.
        if (!row.starts_with(key) || row.size() <= key.size() || row[key.size()] != ':')
            continue;
        row.remove_prefix(key.size() + 1);
        row.remove_prefix(std::min(row.find_first_not_of(" \t"), row.size()));
        std::uint64_t value = 0;
        // Only the leading digits are read and whatever follows them is ignored. A matching line
        // without a number ends the search with no value, rather than trying later lines.
        auto [next, error] = std::from_chars(row.data(), row.data() + row.size(), value);
        if (error != std::errc())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

/// A /proc text whole. The kernel makes such a text a piece per read; a larger `chunk`
/// takes a long one (a browser's maps) in fewer calls.
std::optional<std::string> readSmallFile(const std::string& path, size_t chunk = 4096) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string text;
    // Reads until a read returns 0. A short read is not taken as the end, because /proc may hand
    // over less than was asked for while more is still to come.
    for (;;) {
        size_t had = text.size();
        text.resize(had + chunk);
        ssize_t n = ::read(fd.get(), text.data() + had, chunk);
        // An error midway discards what was already read, so a returned text is one that was read
        // through to its end.
        if (n < 0)
            return std::nullopt;
        // Trims the buffer to the bytes that arrived. Without this the zeros added by the resize
        // would stay between two pieces and after the last one.
        text.resize(had + static_cast<size_t>(n));
        if (n == 0)
            return text;
    }
}

constexpr std::string_view deletedSuffix = " (deleted)";

// Takes bare hexadecimal digits without a "0x" prefix, as maps writes device numbers: "fd" gives
// 253. The whole text must be consumed.
std::optional<std::uint64_t> hexNumber(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty() ||
        std::from_chars(text.data(), text.data() + text.size(), value, 16).ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// The next field of a maps line, the spaces before it skipped.
std::string_view nextField(std::string_view& line) {
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    size_t end = std::min(line.find(' '), line.size());
    std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

/// "address-range perms offset major:minor inode   path (deleted)", the kernel's one line
/// of a mapping of a deleted file; absent for any other line.
std::optional<MappedFile> deletedMapping(std::string_view line) {
    if (!line.ends_with(deletedSuffix))
        return std::nullopt;
    // The fields must be taken in this order, as each call consumes one. The path is not read with
    // nextField because it may hold spaces; it is all that remains after the inode.
    std::string_view range = nextField(line);
    nextField(line); // permissions
    nextField(line); // offset
    std::string_view device = nextField(line);
    std::string_view inode = nextField(line);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    size_t colon = device.find(':');
    size_t dash = range.find('-');
    // Device numbers are hexadecimal in maps but the inode is decimal. Without a colon, substr
    // yields the whole field here, and the absent minor number then rejects the line.
    std::optional<std::uint64_t> major = hexNumber(device.substr(0, colon));
    std::optional<std::uint64_t> minor =
        colon == std::string_view::npos ? std::nullopt : hexNumber(device.substr(colon + 1));
    std::uint64_t inodeNumber = 0;
    if (!major || !minor || dash == std::string_view::npos ||
        std::from_chars(inode.data(), inode.data() + inode.size(), inodeNumber).ptr !=
            inode.data() + inode.size() ||
        inodeNumber == 0 || !line.starts_with('/'))
        return std::nullopt;
    // map_files names a range as "%lx-%lx", where maps pads each end to eight digits.
    auto unpadded = [](std::string_view number) {
        // Stops one digit short of the end, so an all-zero address keeps a single "0" instead of
        // becoming empty.
        if (!number.empty())
            number.remove_prefix(std::min(number.find_first_not_of('0'), number.size() - 1));
        return number;
    };
    // For example, "00400000-0040b000" becomes "400000-40b000", the name mappedFile later appends
    // to the map_files folder.
    std::string name =
        std::string(unpadded(range.substr(0, dash))) + "-" + std::string(unpadded(range.substr(dash + 1)));
    // The suffix is taken off only after the fields are parsed, so the stored path is the one the
    // file had before its removal.
    line.remove_suffix(deletedSuffix.size());
    return MappedFile{makedev(static_cast<unsigned>(*major), static_cast<unsigned>(*minor)), inodeNumber,
                      std::string(line), std::move(name)};
}

/// The whole target of a link, or the error number of reading it; a target that fills
/// the buffer (one the kernel cut short) is ENAMETOOLONG.
std::expected<std::string, int> readLinkOrError(const std::string& link) {
    std::array<char, 4096> target{};
    ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        return std::unexpected(errno);
    // readlink reports no truncation: it fills the buffer and returns its size. A length equal to
    // the buffer's therefore counts as cut short, and 4095 bytes is the longest target accepted.
    if (static_cast<size_t>(length) >= target.size())
        return std::unexpected(ENAMETOOLONG);
    // readlink adds no terminating zero, so the string is built from the returned length.
    return std::string(target.data(), static_cast<size_t>(length));
}

// For callers that need only the target and not the reason it could not be read.
std::optional<std::string> readLink(const std::string& link) {
    std::expected<std::string, int> target = readLinkOrError(link);
    return target ? std::optional<std::string>(std::move(*target)) : std::nullopt;
}

} // namespace

// Derives the target from the full descriptor lookup, so an implementation that supplies
// descriptor gets this too. The Linux class overrides it with a plain link read.
std::optional<std::string> ProcessDescriptors::linkTarget(std::int32_t pid, std::int32_t fd) const {
    std::optional<DescriptorFile> file = descriptor(pid, fd);
    return file ? std::optional<std::string>(file->linkTarget) : std::nullopt;
}

// This default and those below answer "not known", for implementations that have no such source.
// Absence here differs from an empty mount list, which would claim there are no mounts.
std::optional<std::vector<MountEntry>> ProcessDescriptors::mounts(std::int32_t) const {
    return std::nullopt;
}

std::vector<MappedFile> ProcessDescriptors::deletedMappings(std::int32_t) const {
    return {};
}

std::optional<DescriptorFile> ProcessDescriptors::mappedFile(std::int32_t, const MappedFile&) const {
    return std::nullopt;
}

std::optional<std::string> ProcessDescriptors::programLink(std::int32_t) const {
    return std::nullopt;
}

std::optional<DescriptorFile> ProcessDescriptors::program(std::int32_t) const {
    return std::nullopt;
}

std::optional<std::uint64_t> ProcessDescriptors::kernelMemoryDevice() const {
    return std::nullopt;
}

// The process folders are the numeric names at the top of /proc; entries such as "self" and
// "meminfo" are dropped by numericName.
std::expected<std::vector<std::int32_t>, int> LinuxProcessDescriptors::processIDs() const {
    return numericEntries(procRoot_.bytes());
}

// Needs both status and comm. A process may exit between the two reads, and the result is then
// absent rather than half filled.
std::optional<ProcessInfo> LinuxProcessDescriptors::process(std::int32_t pid) const {
    std::string folder = procRoot_.bytes() + "/" + std::to_string(pid);
    std::optional<std::string> status = readSmallFile(folder + "/status");
    std::optional<std::string> command = readSmallFile(folder + "/comm");
    if (!status || !command)
        return std::nullopt;
    // "Uid:\t<real>\t<effective>\t<saved>\t<file system>"
    size_t line = status->starts_with("Uid:") ? 0 : status->find("\nUid:");
    if (line == std::string::npos)
        return std::nullopt;
    // Searching for the colon from the found position works for both cases above, whether that
    // position is the "U" or the newline before it.
    std::string_view rest = std::string_view(*status).substr(status->find(':', line) + 1);
    std::array<std::uint32_t, 2> ids{};
    // Reads the first two ids, real then effective, moving past each one. "Uid:\t1000\t0\t0\t0"
    // gives 1000 and 0.
    for (std::uint32_t& id : ids) {
        size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(start);
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
        if (error != std::errc())
            return std::nullopt;
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    }
    if (command->ends_with('\n'))
        command->pop_back();
    // The effective id is the one reported. The kernel keeps at most 15 bytes of a program's name
    // in comm, which can split a multibyte character, hence the pass through repairedUTF8.
    return ProcessInfo{ids[1], repairedUTF8(*command)};
}

std::expected<std::vector<std::int32_t>, int> LinuxProcessDescriptors::descriptors(std::int32_t pid) const {
    auto numbers = numericEntries(procRoot_.bytes() + "/" + std::to_string(pid) + "/fd");
    // Sorted by number, so the order does not depend on the kernel's listing; an error passes
    // through unchanged.
    if (numbers)
        std::ranges::sort(*numbers);
    return numbers;
}

std::optional<DescriptorFile> LinuxProcessDescriptors::fileThrough(const std::string& link) const {
    // The link leads to the open file itself, also when it has no name left. Without
    // syncing, a FUSE or network file system is not asked: its figures are the ones the
    // kernel last had, which is all a deleted file's held space needs.
    struct statx status {};
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS;
    // No flag against following links is given, so the figures describe the file behind the link
    // and not the link in /proc.
    if (calls_->statx(AT_FDCWD, link.c_str(), AT_STATX_DONT_SYNC, wanted, status) != 0)
        return std::nullopt;
    DescriptorFile file;
    file.device = statconv::device(status);
    file.inode = status.stx_ino;
    file.mode = status.stx_mode;
    file.linkCount = status.stx_nlink;
    file.sizeBytes = statconv::clampedSize(status.stx_size);
    file.blocks = statconv::clampedSize(status.stx_blocks);
    // The target comes from a separate call. If that fails the figures are still returned, with an
    // empty target.
    file.linkTarget = readLink(link).value_or("");
    return file;
}

std::optional<DescriptorFile> LinuxProcessDescriptors::descriptor(std::int32_t pid, std::int32_t fd) const {
    const std::string folder = procRoot_.bytes() + "/" + std::to_string(pid);
    std::optional<DescriptorFile> file = fileThrough(folder + "/fd/" + std::to_string(fd));
    if (!file)
        return std::nullopt;
    // fdinfo only adds the mount id. The descriptor is still reported when that text is
    // unreadable, for instance because it was closed in the meantime.
    if (std::optional<std::string> info = readSmallFile(folder + "/fdinfo/" + std::to_string(fd)))
        file->mountID = keyedNumber(*info, "mnt_id");
    return file;
}

std::vector<MappedFile> LinuxProcessDescriptors::deletedMappings(std::int32_t pid) const {
    std::vector<MappedFile> mapped;
    std::optional<std::string> text =
        readSmallFile(procRoot_.bytes() + "/" + std::to_string(pid) + "/maps", 64 * 1024);
    if (!text)
        return mapped;
    // Only the lines of deleted files are taken apart: most processes map none.
    std::string_view rest = *text;
    // Searches for the suffix first and then widens each hit to its line, so the other lines are
    // never split into fields.
    for (size_t found = rest.find(deletedSuffix); found != std::string_view::npos;
         found = rest.find(deletedSuffix, found + 1)) {
        size_t end = found + deletedSuffix.size();
        // A path may contain the suffix in its middle, as in "/tmp/a (deleted) b". Only a hit that
        // ends its line counts.
        if (end != rest.size() && rest[end] != '\n')
            continue;
        size_t start = rest.rfind('\n', found);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::optional<MappedFile> file = deletedMapping(rest.substr(start, end - start));
        // A file is often mapped in several ranges, such as a library's code and data. Device and
        // inode identify it, so it is listed once, with the first range found.
        if (file && std::ranges::none_of(mapped, [&](const MappedFile& m) {
                return m.device == file->device && m.inode == file->inode;
            }))
            mapped.push_back(std::move(*file));
    }
    return mapped;
}

std::optional<DescriptorFile> LinuxProcessDescriptors::mappedFile(std::int32_t pid,
                                                                  const MappedFile& mapping) const {
    // Relies on mapping.range having the unpadded form built by deletedMapping, since the name
    // must match the map_files entry exactly.
    return fileThrough(procRoot_.bytes() + "/" + std::to_string(pid) + "/map_files/" + mapping.range);
}

std::optional<std::string> LinuxProcessDescriptors::programLink(std::int32_t pid) const {
    // Returns the target as the kernel gives it, including a " (deleted)" ending;
    // executableOrError strips that ending.
    return readLink(procRoot_.bytes() + "/" + std::to_string(pid) + "/exe");
}

std::optional<DescriptorFile> LinuxProcessDescriptors::program(std::int32_t pid) const {
    return fileThrough(procRoot_.bytes() + "/" + std::to_string(pid) + "/exe");
}

std::optional<std::uint64_t> LinuxProcessDescriptors::kernelMemoryDevice() const {
    // Every memfd, System V segment and shared anonymous mapping lies on one mount of
    // the kernel's own: a memfd of this process's tells its device.
    static const std::optional<std::uint64_t> device = []() -> std::optional<std::uint64_t> {
        // The static initialiser runs once, even with several threads calling, so one probe serves
        // the whole run. A failed probe is remembered as well.
        UniqueFd memory(::memfd_create("brevanto-probe", MFD_CLOEXEC));
        struct stat st {};
        if (!memory || ::fstat(memory.get(), &st) != 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(st.st_dev);
    }();
    return device;
}

std::optional<std::string> LinuxProcessDescriptors::linkTarget(std::int32_t pid, std::int32_t fd) const {
    return readLink(procRoot_.bytes() + "/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
}

std::optional<RawPath> LinuxProcessDescriptors::executable(std::int32_t pid) const {
    std::expected<RawPath, int> path = executableOrError(pid);
    return path ? std::optional<RawPath>(std::move(*path)) : std::nullopt;
}

std::expected<RawPath, int> LinuxProcessDescriptors::executableOrError(std::int32_t pid) const {
    std::expected<std::string, int> target =
        readLinkOrError(procRoot_.bytes() + "/" + std::to_string(pid) + "/exe");
    if (!target)
        return std::unexpected(target.error());
    // An empty target names no program, so it is reported with the same error number as a missing
    // link.
    if (target->empty())
        return std::unexpected(ENOENT);
    constexpr std::string_view deleted = " (deleted)";
    // The kernel marks a removed program in the link text itself: "/usr/bin/app (deleted)" becomes
    // "/usr/bin/app".
    if (target->ends_with(deleted))
        target->resize(target->size() - deleted.size());
    return RawPath(std::move(*target));
}

// mountinfo is read from the process's own folder because processes in different mount namespaces
// see different mounts.
std::optional<std::vector<MountEntry>> LinuxProcessDescriptors::mounts(std::int32_t pid) const {
    std::optional<std::string> text =
        readSmallFile(procRoot_.bytes() + "/" + std::to_string(pid) + "/mountinfo");
    if (!text)
        return std::nullopt;
    return parseMountInfo(*text);
}

} // namespace brevanto
