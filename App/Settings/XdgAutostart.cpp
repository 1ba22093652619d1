#include "Settings/XdgAutostart.h"

#include "Model/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {
namespace {

QString reason(const RawPath& path, int error) {
    return QString::fromStdString(path.displayString()) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(error));
}

std::optional<RawPath> runningProgram() {
    std::string bytes(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", bytes.data(), bytes.size());
    if (length <= 0 || static_cast<size_t>(length) >= bytes.size())
        return std::nullopt;
    bytes.resize(static_cast<size_t>(length));
    return RawPath(std::move(bytes));
}

/// Every folder on the way to `folder` that is missing, made private to the user.
int makeFolders(const RawPath& folder) {
    auto path = folder.cString();
    if (!path)
        return EINVAL;
    if (::mkdir(*path, 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    auto parent = folder.parent();
    if (!parent || *parent == folder)
        return ENOENT;
    if (int error = makeFolders(*parent))
        return error;
    return ::mkdir(*path, 0700) == 0 || errno == EEXIST ? 0 : errno;
}

int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

std::optional<std::string> readEntry(const RawPath& path) {
    auto name = path.cString();
    if (!name)
        return std::nullopt;
    // Not held up by a FIFO put in its place.
    int fd = ::open(*name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // An entry is a few lines; a file far larger is not one of ours.
    constexpr size_t limit = 64 * 1024;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > limit)
            break;
    }
    ::close(fd);
    return text;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string unescapedString(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (char next = value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Not a string escape: the Exec line's own quoting reads it.
            out += '\\';
            out += next;
        }
    }
    return out;
}

} // namespace

XdgAutostart::XdgAutostart(std::optional<RawPath> configHome, std::optional<RawPath> program)
    : configHome_(std::move(configHome))
    , program_(std::move(program)) {}

std::shared_ptr<XdgAutostart> XdgAutostart::forThisProgram() {
    return std::make_shared<XdgAutostart>(UserFolders::configHome(), runningProgram());
}

std::optional<RawPath> XdgAutostart::entryPath() const {
    if (!configHome_)
        return std::nullopt;
    return configHome_->appending("autostart").appending(entryName);
}

LoginItem::Status XdgAutostart::status() const {
    auto entry = entryPath();
    if (!entry || !program_)
        return Status::notFound;
    auto text = readEntry(*entry);
    if (!text)
        return Status::notRegistered;
    auto keys = desktopEntry(*text);
    if (auto hidden = keys.find("Hidden"); hidden != keys.end() && hidden->second == "true")
        return Status::notRegistered;
    auto exec = keys.find("Exec");
    if (exec == keys.end())
        return Status::notRegistered;
    auto started = execProgram(exec->second);
    return started && *started == program_->bytes() ? Status::enabled : Status::notRegistered;
}

std::expected<void, QString> XdgAutostart::setEnabled(bool enabled) {
    auto entry = entryPath();
    if (!entry)
        return std::unexpected(QStringLiteral("no configuration folder is known"));
    auto entryName = entry->cString();
    if (!entryName)
        return std::unexpected(reason(*entry, EINVAL));
    if (!enabled) {
        if (::unlink(*entryName) != 0 && errno != ENOENT)
            return std::unexpected(reason(*entry, errno));
        return {};
    }
    if (!program_)
        return std::unexpected(QStringLiteral("the path of this program is not known"));
    auto text = entryText(*program_);
    if (!text)
        return std::unexpected(
            QStringLiteral("the path of this program cannot be written in an autostart entry"));
    RawPath folder = *entry->parent();
    if (int error = makeFolders(folder))
        return std::unexpected(reason(folder, error));

    std::string temporary = folder.appending(".brevanto.desktop.XXXXXX").bytes();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(reason(folder, errno));
    int error = writeAll(fd, *text);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), *entryName) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return std::unexpected(reason(*entry, error));
    }
    return {};
}

std::optional<std::string> XdgAutostart::entryText(const RawPath& program) {
    if (!program.isAbsolute() || !program.isValidUTF8())
        return std::nullopt;
    for (unsigned char c : program.bytes())
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    return "[Desktop Entry]\nType=Application\nName=Brevanto\nExec=" + quotedExec(program.bytes()) +
           "\nTerminal=false\n";
}

std::string XdgAutostart::quotedExec(std::string_view program) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; '%' is doubled so it is
    // not read as a field code; then every backslash is escaped again, as in any
    // string value.
    std::string argument = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    argument += '"';
    std::string value;
    for (char c : argument) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::optional<std::string> XdgAutostart::execProgram(std::string_view exec) {
    exec = trimmed(exec);
    if (exec.empty())
        return std::nullopt;
    std::string argument;
    if (exec.front() == '"') {
        size_t i = 1;
        for (; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            argument += exec[i];
        }
        if (i == exec.size())
            return std::nullopt;
    } else {
        argument = std::string(exec.substr(0, exec.find_first_of(" \t")));
    }
    std::string program;
    for (size_t i = 0; i < argument.size(); ++i) {
        program += argument[i];
        if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%')
            ++i;
    }
    return program;
}

std::map<std::string, std::string> XdgAutostart::desktopEntry(std::string_view text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        std::string key(trimmed(line.substr(0, equals)));
        keys.try_emplace(std::move(key), unescapedString(trimmed(line.substr(equals + 1))));
    }
    return keys;
}

} // namespace brevanto
