// The reading side is plain POSIX so that a read error of a sysfs attribute is seen as
// one, not as the end of an empty file.

#include "SystemMonitor/KernelFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto::KernelFiles {

namespace {

// The bound on what read() keeps in memory, compared with the bytes actually read and not with a
// size taken from the file's metadata.
constexpr std::size_t largestFile = 16 * 1024 * 1024;

/// Closes the descriptor it was given when it goes away.
struct OpenFile {
    // Negative when the open failed; the destructor then has nothing to close.
    int fd;
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Accepts the text only when from_chars uses all of it. "42" gives 42; "42 kB" stops at the space
// and is absent, as are an empty text, a leading space or "+", and a number too large for the
// type. Callers therefore trim first.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> read(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return std::nullopt;
    // Without blocking: a fifo standing in a fixture's place must not hold a reading up.
    OpenFile file{::open(*name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
        return std::nullopt;
    std::string text;
    std::array<char, 16384> chunk{};
    // Reads until a read returns 0, so one short read is not taken for the end of the file. An
    // error midway gives up the whole text, so a caller never parses the first part of a table as
    // if it were complete.
    for (;;) {
        ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
        // A signal came before any byte was transferred, so asking again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        text.append(chunk.data(), static_cast<std::size_t>(got));
        // Checked after each piece is added: a file of exactly 16 MiB still passes, and the text
        // exceeds the limit by at most one chunk before it is dropped.
        if (text.size() > largestFile)
            return std::nullopt;
    }
}

std::optional<std::string> readValue(const RawPath& path) {
    std::optional<std::string> text = read(path);
    if (!text)
        return std::nullopt;
    std::string_view value = trimmed(*text);
    if (value.empty())
        return std::nullopt;
    // The view points into the local text, so the value is copied before that goes away.
    return std::string(value);
}

std::optional<std::int64_t> readInteger(const RawPath& path) {
    std::optional<std::string> text = read(path);
    return text ? parseInteger(trimmed(*text)) : std::nullopt;
}

bool exists(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    struct stat status {};
    return name && ::lstat(*name, &status) == 0;
}

std::vector<std::string> names(const RawPath& folder) {
    std::vector<std::string> result;
    std::expected<const char*, std::errc> name = folder.cString();
    if (!name)
        return result;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(*name));
    if (!dir)
        return result;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            result.emplace_back(entryName);
    }
    // readdir promises no order. Sorting makes the result repeatable, by bytes and not by number:
    // "card10" comes before "card2".
    std::ranges::sort(result);
    return result;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For " 42\n" the first kept character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The pieces are views into the line, which must outlive them. A run of blanks counts as one
// separator, so no piece is ever empty.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        // At the last piece nothing is found and npos, the largest value, is cut to the line's
        // size.
        std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        result.push_back(line.substr(start, end - start));
        at = end;
    }
    return result;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        result.push_back(text.substr(0, end));
        // Without a line feed the rest is taken whole; npos + 1 would wrap to 0, remove nothing
        // and loop forever. "a\n\nb" gives "a", an empty line and "b".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return result;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    return parseNumber<std::uint64_t>(text);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    return parseNumber<std::int64_t>(text);
}

std::optional<double> parseDecimal(std::string_view text) {
    return parseNumber<double>(text);
}

std::int64_t clampedToInt64(std::uint64_t value) {
    // A plain cast of anything above this would come out negative.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(value, largest));
}

} // namespace brevanto::KernelFiles
