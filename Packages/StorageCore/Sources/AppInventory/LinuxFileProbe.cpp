// The probe's calls into the kernel: opening without following links, the status of
// what was opened, bounded reads and folder listings.

#include "AppInventory/FileProbe.h"
#include "Scanner/PlatformIO.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace brevanto::FileProbe {

namespace {

// Non-blocking, so that opening a FIFO does not wait for a writer.
constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// The status of an absolute path without following a final link, when it holds `mask`.
std::optional<struct statx> statusOf(const RawPath& path, unsigned mask, SystemCalls& calls) {
    // A relative path would be resolved against the working directory through AT_FDCWD, so it is
    // turned away before the call.
    std::expected<const char*, std::errc> name = path.cString();
    if (!path.isAbsolute() || !name)
        return std::nullopt;
    struct statx status {};
    // A call can succeed without filling in what was asked. Comparing `stx_mask` with the whole
    // mask turns such a status into none, so callers can read the fields they asked for.
    if (calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, mask,
                    status) < 0 ||
        (status.stx_mask & mask) != mask)
        return std::nullopt;
    return status;
}

} // namespace

std::optional<Kind> kind(const RawPath& path, SystemCalls& calls) {
    std::optional<struct statx> status = statusOf(path, STATX_TYPE, calls);
    if (!status)
        return std::nullopt;
    // The status is that of the path's own last name, so a link is reported as a link, whatever it
    // points to, even when its target is gone.
    switch (status->stx_mode & S_IFMT) {
    case S_IFDIR:
        return Kind::directory;
    case S_IFREG:
        return Kind::file;
    case S_IFLNK:
        return Kind::symlink;
    default:
        return Kind::other;
    }
}

bool isExecutableFile(const RawPath& path, SystemCalls& calls) {
    std::optional<struct statx> status = statusOf(path, STATX_TYPE | STATX_MODE, calls);
    // One execute bit of owner, group or others is enough: 0750 & 0111 is 0110 and counts, 0644 &
    // 0111 is 0 and does not. Whether this user may run the file is not asked.
    return status && S_ISREG(status->stx_mode) && (status->stx_mode & 0111) != 0;
}

bool isProgramFile(const RawPath& path, SystemCalls& calls) {
    if (!isExecutableFile(path, calls))
        return false;
    // The first test keeps anything but an executable regular file from being opened. The type is
    // tested again on the descriptor, because the path may name something else by now.
    std::expected<UniqueFd, DirectoryReadError> file = PlatformIO::openFile(path, fileFlags, calls);
    if (!file)
        return false;
    struct stat status {};
    if (calls.fstat(file->get(), status) < 0 || !S_ISREG(status.st_mode))
        return false;
    std::array<char, 4> head{};
    size_t done = 0;
    // A read may give fewer bytes than asked, so it is repeated until four are there. A shorter
    // file ends the loop early: a file of just "#!" leaves `done` at 2 and still passes as a
    // script.
    while (done < head.size()) {
        const std::int64_t n =
            calls.read(file->get(), std::span<std::byte>(reinterpret_cast<std::byte*>(head.data()) + done,
                                                         head.size() - done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const std::string_view start(head.data(), done);
    // The literal is split because "\x7f" would otherwise take the "E" as a further hex digit.
    return start == std::string_view("\x7f"
                                     "ELF",
                                     4) ||
           start.starts_with("#!");
}

std::optional<Date> modificationTime(const RawPath& path, SystemCalls& calls) {
    std::optional<struct statx> status = statusOf(path, STATX_MTIME, calls);
    if (!status)
        return std::nullopt;
    // The nanoseconds count forward from the second even before 1970: 1.5 seconds before it is -2
    // s and 500,000,000 ns, which adds up to -1.5.
    return Date::fromSecondsSince1970(static_cast<double>(status->stx_mtime.tv_sec) +
                                      static_cast<double>(status->stx_mtime.tv_nsec) / 1e9);
}

std::optional<std::vector<std::string>> names(const RawPath& folder, std::int64_t limit, SystemCalls& calls) {
    std::expected<UniqueFd, DirectoryReadError> opened = PlatformIO::openDirectory(folder, calls);
    if (!opened)
        return std::nullopt;
    std::expected<std::unique_ptr<DirectoryStream>, int> stream = calls.fdopendir(std::move(*opened));
    if (!stream)
        return std::nullopt;
    std::vector<std::string> found;
    // The limit counts kept names, so "." and ".." use up none of it; a limit of 0 gives an empty
    // list, not an absent one. The names keep the order in which the stream gives them.
    while (static_cast<std::int64_t>(found.size()) < limit) {
        std::expected<std::optional<DirectoryStreamEntry>, int> entry = (*stream)->next();
        if (!entry || !*entry)
            break; // the end, or a read error: what was read so far
        const std::string_view name = (*entry)->name;
        if (name != "." && name != "..")
            found.emplace_back(name);
    }
    return found;
}

std::expected<std::string, ReadFailure> readSmallFile(const RawPath& path, std::int64_t limit,
                                                      SystemCalls& calls) {
    std::expected<UniqueFd, DirectoryReadError> file = PlatformIO::openFile(path, fileFlags, calls);
    if (!file) {
        const int error = file.error().errorCode;
        return std::unexpected(error == ENOENT ? ReadFailure::missing() : ReadFailure::unreadable(error));
    }
    struct stat status {};
    // A failed call returns the negated error number, so the sign is turned back for the report.
    if (int result = calls.fstat(file->get(), status); result < 0)
        return std::unexpected(ReadFailure::unreadable(-result));
    if (!S_ISREG(status.st_mode))
        return std::unexpected(ReadFailure::notRegularFile());
    // Linux keeps no cloud-only placeholders whose status would mark them dataless, so
    // `ReadFailure::dataless` never comes from here.
    const std::int64_t size = status.st_size;
    // Tested before the buffer is allocated, so the limit also bounds the memory used. A file of
    // exactly `limit` bytes is still read.
    if (size > limit)
        return std::unexpected(ReadFailure::tooLarge(size));

    // The size from the status fixes how much is read: bytes appended later are left out, and a
    // file that reports 0, as many in /proc do, gives an empty text.
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n =
            calls.read(file->get(), std::span<std::byte>(reinterpret_cast<std::byte*>(bytes.data()) + done,
                                                         bytes.size() - done));
        if (n < 0)
            return std::unexpected(ReadFailure::unreadable(static_cast<std::int32_t>(-n)));
        if (n == 0)
            break; // it shrank since its status was read
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace brevanto::FileProbe
