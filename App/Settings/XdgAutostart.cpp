/*
 * Keeps the login item as an autostart file, with no cached state: status() reads and parses the
 * file on each call, and setEnabled() replaces or removes it. The two meet in the Exec line, where
 * the path written by quotedExec() must come back byte for byte through the parser and
 * execProgram() for the item to count as on. The helpers at the top wrap system calls and report
 * failures as errno values or an empty optional, which setEnabled() turns into text for the
 * caller.
 */
#include "Settings/XdgAutostart.h"

#include "AppInventory/DesktopEntry.h"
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
    // readlink adds no terminator and cuts silently, so a result that fills all 4096 bytes may be
    // incomplete and is refused.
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
    // The folder itself is tried first, and its parents only after ENOENT. With both ".config" and
    // "autostart" missing, the first try fails, the recursion makes ".config", and the last mkdir
    // makes "autostart".
    if (::mkdir(*path, 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    auto parent = folder.parent();
    // Ends the recursion at a path that has no parent or is its own.
    if (!parent || *parent == folder)
        return ENOENT;
    if (int error = makeFolders(*parent))
        return error;
    // EEXIST counts as success here as well, as another process may have made the folder in
    // between.
    return ::mkdir(*path, 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// A write may take only part of the text, so the loop goes on with the rest; a signal merely
// repeats the call. Returns 0 or the errno value.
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
        // Checked after the append, so at most 17 reads of 4096 bytes, 69632 in all, are held.
        if (text.size() > limit)
            break;
    }
    ::close(fd);
    return text;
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

// notFound means the item cannot be managed at all; a missing, hidden or unparsable entry is
// notRegistered, which setEnabled(true) can change.
LoginItem::Status XdgAutostart::status() const {
    auto entry = entryPath();
    if (!entry || !program_)
        return Status::notFound;
    auto text = readEntry(*entry);
    if (!text)
        return Status::notRegistered;
    std::optional<DesktopEntry> parsed = DesktopEntry::parse(*text);
    if (!parsed || parsed->boolean("Hidden").value_or(false))
        return Status::notRegistered;
    auto exec = parsed->string("Exec");
    if (!exec)
        return Status::notRegistered;
    auto started = execProgram(*exec);
    // The paths are compared as bytes, so an entry that starts a copy in another folder, or names
    // the program without its path, reads as not registered.
    return started && *started == program_->bytes() ? Status::enabled : Status::notRegistered;
}

std::expected<void, QString> XdgAutostart::setEnabled(bool enabled) {
    auto entry = entryPath();
    if (!entry)
        return std::unexpected(QStringLiteral("no configuration folder is known"));
    // Within this method the name stands for the full path as a C string and hides the class
    // constant.
    auto entryName = entry->cString();
    if (!entryName)
        return std::unexpected(reason(*entry, EINVAL));
    if (!enabled) {
        // An entry that is already gone counts as turned off. Removal comes before the check for a
        // program, so it works without a known path.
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

    // The temporary file lies in the same folder because rename replaces a file in one step only
    // within a file system. mkostemp writes the chosen name over the X's, so the string afterwards
    // holds the real path.
    std::string temporary = folder.appending(".brevanto.desktop.XXXXXX").bytes();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(reason(folder, errno));
    int error = writeAll(fd, *text);
    // The data is flushed before the rename, so that the final name does not come to stand for
    // unwritten content after a crash.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after a failure, and the first error is the one kept.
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
    // Control characters are refused because a line break would end the Exec line early. The
    // unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and fail
    // the test.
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
    // For the path /a$b%c the argument is "/a\$b%%c" and the value "/a\\$b%%c", quotes included. A
    // backslash in the path ends up as four.
    std::string value;
    for (char c : argument) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

// Expects the value with its string escapes already undone, as status() gets it from the parser;
// only the quoting and field codes are left to resolve.
std::optional<std::string> XdgAutostart::execProgram(std::string_view exec) {
    std::optional<std::vector<std::string>> arguments = DesktopEntry::execArguments(exec);
    if (!arguments || arguments->empty())
        return std::nullopt;
    return arguments->front();
}

std::map<std::string, std::string> XdgAutostart::desktopEntry(std::string_view text) {
    std::map<std::string, std::string> keys;
    std::optional<DesktopEntry> parsed = DesktopEntry::parse(text);
    if (!parsed)
        return keys;
    for (const DesktopEntry::Group& group : parsed->groups())
        if (group.name == DesktopEntry::mainGroup)
            for (const auto& [key, value] : group.entries)
                keys[key] = *parsed->string(key);
    return keys;
}

} // namespace brevanto
