// /proc read with plain system calls: every read is of kernel memory and never blocks.

#include "Scanner/ProcessDescriptors.h"
#include "Scanner/TextRepair.h"
#include "Scanner/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace brevanto {

namespace {

std::optional<std::int32_t> numericName(std::string_view name) {
    std::int32_t value = 0;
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
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::optional<std::int32_t> number = numericName(entry->d_name))
            numbers.push_back(*number);
    }
    int error = errno;
    ::closedir(dir);
    if (error != 0)
        return std::unexpected(error);
    return numbers;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string text;
    std::array<char, 4096> chunk{};
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(chunk.data(), static_cast<size_t>(n));
    }
}

/// The whole target of a link; absent when it cannot be read or fills the buffer (a
/// target the kernel cut short).
std::optional<std::string> readLink(const std::string& link) {
    std::array<char, 4096> target{};
    ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
        return std::nullopt;
    return std::string(target.data(), static_cast<size_t>(length));
}

} // namespace

std::expected<std::vector<std::int32_t>, int> LinuxProcessDescriptors::processIDs() const {
    return numericEntries(procRoot_.bytes());
}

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
    std::string_view rest = std::string_view(*status).substr(status->find(':', line) + 1);
    std::array<std::uint32_t, 2> ids{};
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
    return ProcessInfo{ids[1], repairedUTF8(*command)};
}

std::expected<std::vector<std::int32_t>, int> LinuxProcessDescriptors::descriptors(std::int32_t pid) const {
    auto numbers = numericEntries(procRoot_.bytes() + "/" + std::to_string(pid) + "/fd");
    if (numbers)
        std::ranges::sort(*numbers);
    return numbers;
}

std::optional<DescriptorFile> LinuxProcessDescriptors::descriptor(std::int32_t pid, std::int32_t fd) const {
    std::string link = procRoot_.bytes() + "/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    // stat and statfs follow the descriptor's link to the open file itself, also when
    // it has no name left.
    struct stat st {};
    struct statfs fs {};
    if (::stat(link.c_str(), &st) != 0 || ::statfs(link.c_str(), &fs) != 0)
        return std::nullopt;
    DescriptorFile file;
    file.device = static_cast<std::uint64_t>(st.st_dev);
    file.inode = static_cast<std::uint64_t>(st.st_ino);
    file.mode = st.st_mode;
    file.linkCount = static_cast<std::uint64_t>(st.st_nlink);
    file.sizeBytes = static_cast<std::int64_t>(st.st_size);
    file.blocks = static_cast<std::int64_t>(st.st_blocks);
    file.fileSystemType = static_cast<long>(fs.f_type);
    file.linkTarget = readLink(link).value_or("");
    return file;
}

std::optional<std::string> LinuxProcessDescriptors::linkTarget(std::int32_t pid, std::int32_t fd) const {
    return readLink(procRoot_.bytes() + "/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
}

std::optional<RawPath> LinuxProcessDescriptors::executable(std::int32_t pid) const {
    std::optional<std::string> target = readLink(procRoot_.bytes() + "/" + std::to_string(pid) + "/exe");
    if (!target || target->empty())
        return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    if (target->ends_with(deleted))
        target->resize(target->size() - deleted.size());
    return RawPath(std::move(*target));
}

} // namespace brevanto
