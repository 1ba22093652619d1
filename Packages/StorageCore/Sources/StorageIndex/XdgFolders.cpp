/*
 * Works out a user's folders from environment variables, falling back to fixed places below the
 * home folder, and from the text of the user's settings file. The shorter overloads fetch the
 * environment and the file, then pass them on; the forHome that takes the text reads no file
 * itself. Lines the parser does not understand are dropped one by one, so a bad line never costs
 * the others.
 */
#include "StorageIndex/XdgFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

namespace {

/// A base folder from its variable; relative values are invalid and ignored.
RawPath baseFolder(const XdgFolders::Environment& environment, std::string_view variable,
                   const RawPath& fallback) {
    // An Environment that holds no function would throw when called, hence the first test. An
    // empty value counts as unset, and it must be ruled out before front() is called.
    if (environment)
        if (auto value = environment(variable); value && !value->empty() && value->front() == '/')
            return RawPath(*value);
    return fallback;
}

// Two paths that are each a prefix of the other name the same folder.
bool sameFolder(const RawPath& a, const RawPath& b) {
    return a.isPrefix(b) && b.isPrefix(a);
}

/// The whole file, or nothing when it cannot be read; anything but a regular file, or a
/// huge one, is not a settings file.
std::optional<std::string> readSmallFile(const RawPath& path) {
    // The size is tested before each read, so a file of exactly 65536 bytes still gets the extra
    // read that finds its end, while one byte more leaves the loop and yields nothing.
    constexpr size_t limit = 64 * 1024;
    auto cPath = path.cString();
    if (!cPath)
        return std::nullopt;
    // Without blocking: a pipe put in the file's place must not hold the caller up.
    int fd = ::open(*cPath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Asking the open descriptor, not the path, means the file checked is the very one read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    while (content.size() <= limit) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is no failure, so try
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. On an error the part already read is dropped, so callers
        // never parse half a file.
        if (got <= 0) {
            ::close(fd);
            return got == 0 ? std::optional<std::string>(std::move(content)) : std::nullopt;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<std::string> readUserDirs(const RawPath& home, const XdgFolders::Environment& environment) {
    RawPath configHome = baseFolder(environment, "XDG_CONFIG_HOME", home.appending(".config"));
    return readSmallFile(configHome.appending("user-dirs.dirs"));
}

} // namespace

XdgFolders::Environment XdgFolders::processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise. The value is
        // copied at once because a later change to the environment may overwrite it.
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

XdgFolders XdgFolders::forHome(const RawPath& home) {
    Environment environment = processEnvironment();
    return forHome(home, environment, readUserDirs(home, environment));
}

std::map<std::string, RawPath, std::less<>> XdgFolders::userDirs(const RawPath& home) {
    return userDirs(home, processEnvironment());
}

std::map<std::string, RawPath, std::less<>> XdgFolders::userDirs(const RawPath& home,
                                                                 const Environment& environment) {
    std::optional<std::string> text = readUserDirs(home, environment);
    return text ? parseUserDirs(*text, home) : std::map<std::string, RawPath, std::less<>>{};
}

XdgFolders XdgFolders::forHome(const RawPath& home, const Environment& environment,
                               const std::optional<std::string>& userDirs) {
    XdgFolders folders;
    folders.configHome = baseFolder(environment, "XDG_CONFIG_HOME", home.appending(".config"));
    folders.dataHome = baseFolder(environment, "XDG_DATA_HOME", home.appending(".local").appending("share"));
    folders.cacheHome = baseFolder(environment, "XDG_CACHE_HOME", home.appending(".cache"));
    folders.stateHome =
        baseFolder(environment, "XDG_STATE_HOME", home.appending(".local").appending("state"));
    // Stands when there is no text or the text has no DOWNLOAD entry.
    folders.downloadFolder = home.appending("Downloads");
    if (userDirs) {
        auto entries = parseUserDirs(*userDirs, home);
        if (auto found = entries.find("DOWNLOAD"); found != entries.end()) {
            // Pointing a folder at the home folder is how the user switches it off; the
            // whole home is not a download folder.
            if (sameFolder(found->second, home))
                folders.downloadFolder.reset();
            else
                folders.downloadFolder = found->second;
        }
    }
    return folders;
}

std::map<std::string, RawPath, std::less<>> XdgFolders::parseUserDirs(std::string_view text,
                                                                      const RawPath& home) {
    std::map<std::string, RawPath, std::less<>> entries;
    while (!text.empty()) {
        // The line is cut off the text before anything is checked, so each continue below moves on
        // to the next line.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        size_t i = line.find_first_not_of(" \t");
        if (i == std::string_view::npos || line.substr(i, 4) != "XDG_")
            continue;
        i += 4;
        // "XDG_DOWNLOAD_DIR" gives "DOWNLOAD"; "XDG__DIR" has an empty name and is skipped.
        size_t nameEnd = line.find("_DIR", i);
        if (nameEnd == std::string_view::npos || nameEnd == i)
            continue;
        std::string name(line.substr(i, nameEnd - i));
        i = nameEnd + 4;
        auto skipBlanks = [&] {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
        };
        skipBlanks();
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        skipBlanks();
        if (i >= line.size() || line[i] != '"')
            continue;
        ++i;
        bool relativeToHome = false;
        // The index may equal the line's length here, for which substr gives an empty view. Only
        // the literal $HOME is replaced, always by the given home and not by the variable's value.
        if (line.substr(i, 5) == "$HOME") {
            i += 5;
            if (i < line.size() && line[i] != '/' && line[i] != '"')
                continue; // "$HOMEX" is some other variable
            relativeToHome = true;
        } else if (i >= line.size() || line[i] != '/') {
            continue;
        }
        std::string value;
        bool closed = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                closed = true;
                break;
            }
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (c == '\\' && i + 1 < line.size())
                c = line[++i];
            value.push_back(c);
        }
        // Whatever follows the closing quote is ignored, but a value without one is not taken.
        if (!closed)
            continue;
        if (relativeToHome) {
            // "$HOME/Downloads" leaves "/Downloads", whose slashes are skipped before appending;
            // "$HOME" and "$HOME/" leave nothing to append and give the home itself. When a name
            // occurs twice, the later line wins.
            size_t start = value.find_first_not_of('/');
            entries.insert_or_assign(
                std::move(name),
                start == std::string::npos ? home : home.appending(std::string_view(value).substr(start)));
        } else {
            entries.insert_or_assign(std::move(name), RawPath(std::move(value)));
        }
    }
    return entries;
}

} // namespace brevanto
