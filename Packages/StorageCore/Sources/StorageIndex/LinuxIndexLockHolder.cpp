// Who holds an index's lock, from /proc: the lock is on a descriptor of the database
// file, and that descriptor's fdinfo lists it.

#include "StorageIndex/IndexFiles.h"

#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

struct CloseDirectory {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, CloseDirectory>;

std::optional<std::int32_t> number(std::string_view name) {
    std::int32_t value = 0;
    if (name.empty() ||
        std::from_chars(name.data(), name.data() + name.size(), value).ptr != name.data() + name.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> readText(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

/// Whether an fdinfo text lists the index lock: "lock:\t1: OFDLCK ADVISORY  WRITE -1
/// fe:00:1234 <first byte> <last byte>".
bool listsTheLock(std::string_view info) {
    const std::string byte = std::to_string(IndexLock::lockedByte);
    const std::string range = " " + byte + " " + byte;
    for (size_t at = info.find("lock:"); at != std::string_view::npos; at = info.find("lock:", at + 1)) {
        std::string_view line = info.substr(at, info.find('\n', at) - at);
        if (line.find("OFDLCK") != std::string_view::npos && line.ends_with(range))
            return true;
    }
    return false;
}

} // namespace

std::optional<IndexHolder> IndexLock::holder(const RawPath& databasePath) {
    auto cPath = databasePath.cString();
    struct stat target {};
    if (!cPath || ::stat(*cPath, &target) != 0)
        return std::nullopt;
    Directory processes(::opendir("/proc"));
    if (!processes)
        return std::nullopt;
    while (const dirent* process = ::readdir(processes.get())) {
        std::optional<std::int32_t> pid = number(process->d_name);
        if (!pid)
            continue;
        const std::string folder = "/proc/" + std::to_string(*pid);
        // Another user's descriptors cannot be listed, unless this is an administrator.
        Directory descriptors(::opendir((folder + "/fd").c_str()));
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (!number(descriptor->d_name))
                continue;
            // Through the descriptor's link, without asking a file system that may not answer.
            struct statx file {};
            const std::string link = folder + "/fd/" + descriptor->d_name;
            if (::statx(AT_FDCWD, link.c_str(), AT_STATX_DONT_SYNC, STATX_INO, &file) != 0 ||
                file.stx_ino != target.st_ino ||
                makedev(file.stx_dev_major, file.stx_dev_minor) != target.st_dev)
                continue;
            std::optional<std::string> info = readText(folder + "/fdinfo/" + descriptor->d_name);
            if (!info || !listsTheLock(*info))
                continue;
            std::string command = readText(folder + "/comm").value_or("");
            if (command.ends_with('\n'))
                command.pop_back();
            return IndexHolder{*pid, std::move(command)};
        }
    }
    return std::nullopt;
}

} // namespace brevanto
