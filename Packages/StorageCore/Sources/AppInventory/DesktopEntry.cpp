#include "AppInventory/DesktopEntry.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/PlainText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace brevanto {

namespace {

using PlainText::trimmed;

// A key: letters, digits and "-" (desktops also take a few more characters, and so does
// this), with at most one "[locale]" suffix at its end.
bool isKey(std::string_view key) {
    if (key.empty())
        return false;
    const size_t open = key.find('[');
    if (open == std::string_view::npos)
        return key.find(']') == std::string_view::npos;
    return open > 0 && key.size() > open + 2 && key.back() == ']' &&
           key.substr(open + 1, key.size() - open - 2).find_first_of("[]") == std::string_view::npos;
}

// The escapes of the string type; `listSeparator` also unescapes "\;".
std::string unescaped(std::string_view value, bool listSeparator) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[i + 1]) {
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
        case ';':
            if (listSeparator) {
                out += ';';
                break;
            }
            [[fallthrough]];
        default:
            out += '\\';
            out += next;
            break;
        }
        ++i;
    }
    return out;
}

// "lang_COUNTRY.ENCODING@MODIFIER" without its encoding, as its parts.
struct LocaleParts {
    std::string_view language, country, modifier;
};

LocaleParts localeParts(std::string_view locale) {
    LocaleParts parts;
    if (const size_t at = locale.find('@'); at != std::string_view::npos) {
        parts.modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const size_t dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    if (const size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
        parts.country = locale.substr(underscore + 1);
        locale = locale.substr(0, underscore);
    }
    parts.language = locale;
    return parts;
}

// The locale suffixes to try for one locale, most specific first.
std::vector<std::string> localeSuffixes(std::string_view locale) {
    const LocaleParts p = localeParts(locale);
    std::vector<std::string> suffixes;
    if (p.language.empty() || p.language == "C" || p.language == "POSIX")
        return suffixes;
    const std::string language(p.language);
    if (!p.country.empty() && !p.modifier.empty())
        suffixes.push_back(language + "_" + std::string(p.country) + "@" + std::string(p.modifier));
    if (!p.country.empty())
        suffixes.push_back(language + "_" + std::string(p.country));
    if (!p.modifier.empty())
        suffixes.push_back(language + "@" + std::string(p.modifier));
    suffixes.push_back(language);
    return suffixes;
}

bool isFieldCode(char c) {
    return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos;
}

std::string_view baseName(std::string_view word) {
    const size_t slash = word.rfind('/');
    return slash == std::string_view::npos ? word : word.substr(slash + 1);
}

bool isAssignment(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos)
        return false;
    return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(equals), [](char c) {
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

bool isShell(std::string_view name) {
    return name == "sh" || name == "bash" || name == "dash" || name == "zsh" || name == "ksh";
}

bool isInterpreter(std::string_view name) {
    static constexpr std::string_view names[] = {"perl", "ruby",  "java", "node", "nodejs", "lua",
                                                 "php",  "tclsh", "wish", "mono", "wine",   "electron"};
    const bool python =
        name.starts_with("python") && name.find_first_not_of("0123456789.", 6) == std::string_view::npos;
    return isShell(name) || python || std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The desktops' "open this with its default application" programs.
bool isOpener(std::string_view name) {
    static constexpr std::string_view names[] = {"xdg-open",  "gnome-open", "kde-open", "kde-open5",
                                                 "kioclient", "kioclient5", "exo-open", "gvfs-open"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The file an opener is given: an absolute path, or the path of a file: URL of this
// machine; none for any other URL or a relative name.
std::optional<std::string> fileTarget(std::string_view target) {
    if (target.starts_with('/'))
        return std::string(target);
    for (std::string_view scheme : {std::string_view("file://localhost/"), std::string_view("file:///")})
        if (target.starts_with(scheme)) {
            std::string path = "/";
            for (size_t i = scheme.size(); i < target.size(); ++i) {
                unsigned char byte = 0;
                const char* digits = target.data() + i + 1;
                if (target[i] == '%' && i + 2 < target.size() &&
                    std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
                    path += static_cast<char>(byte);
                    i += 2;
                } else {
                    path += target[i];
                }
            }
            return path;
        }
    return std::nullopt;
}

// Past "env", its options and its settings, and settings before the program.
size_t programStart(std::span<const std::string> arguments) {
    size_t i = 0;
    if (i < arguments.size() && baseName(arguments[i]) == "env") {
        ++i;
        while (i < arguments.size() && (arguments[i].starts_with('-') || isAssignment(arguments[i])))
            ++i;
    }
    while (i < arguments.size() && isAssignment(arguments[i]))
        ++i;
    return i;
}

// The first argument after `from` that is no option.
std::optional<std::string_view> firstOperand(std::span<const std::string> arguments, size_t from) {
    for (size_t j = from; j < arguments.size(); ++j)
        if (!arguments[j].starts_with('-') && !arguments[j].empty())
            return arguments[j];
    return std::nullopt;
}

std::optional<std::string> programOf(std::span<const std::string> arguments, int depth) {
    const size_t i = programStart(arguments);
    if (i == arguments.size() || arguments[i].empty())
        return std::nullopt;
    const std::string_view name = baseName(arguments[i]);
    if (name == "gio") {
        if (i + 1 < arguments.size() && (arguments[i + 1] == "open" || arguments[i + 1] == "launch"))
            if (std::optional<std::string_view> target = firstOperand(arguments, i + 2))
                return fileTarget(*target);
        return std::nullopt;
    }
    if (isOpener(name)) {
        std::optional<std::string_view> target = firstOperand(arguments, i + 1);
        return target ? fileTarget(*target) : std::nullopt;
    }
    if (isShell(name))
        for (size_t j = i + 1; j < arguments.size() && arguments[j].starts_with('-'); ++j)
            if (arguments[j] == "-c" ||
                (arguments[j].size() > 2 && arguments[j].back() == 'c' && arguments[j][1] != '-')) {
                // "sh -c 'command'": the program of a simple command, as far as its words
                // can be told without a shell; none for a list of commands or a builtin.
                if (j + 1 == arguments.size() || depth >= 4)
                    return std::nullopt;
                std::optional<std::vector<std::string>> words = DesktopEntry::execArguments(arguments[j + 1]);
                if (!words)
                    return std::nullopt;
                std::span<const std::string> command = *words;
                if (!command.empty() && command.front() == "exec")
                    command = command.subspan(1);
                static constexpr std::string_view builtins[] = {
                    "cd", ".", "source", "export", "set", ":", "true", "eval", "unset", "test", "["};
                const bool compound =
                    std::any_of(command.begin(), command.end(), [](const std::string& word) {
                        return word.find_first_of(";&|<>()`$") != std::string::npos;
                    });
                if (compound || command.empty() ||
                    std::find(std::begin(builtins), std::end(builtins), command.front()) !=
                        std::end(builtins))
                    return std::nullopt;
                return programOf(command, depth + 1);
            }
    if (!isInterpreter(name))
        return arguments[i];
    // A script's interpreter runs every script: what the entry runs is the script.
    for (size_t j = i + 1; j < arguments.size(); ++j)
        if (arguments[j].starts_with('/'))
            return arguments[j];
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view bytes) {
    DesktopEntry entry;
    while (!bytes.empty()) {
        const std::string_view line = PlainText::nextLine(bytes);

        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        if (content.front() == '[') {
            if (content.back() != ']' || content.size() < 3)
                return std::nullopt;
            const std::string_view name = content.substr(1, content.size() - 2);
            if (name.find_first_of("[]") != std::string_view::npos)
                return std::nullopt;
            entry.groups_.push_back(Group{std::string(name), {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || entry.groups_.empty())
            return std::nullopt;
        const std::string_view key = trimmed(line.substr(0, equals));
        if (!isKey(key))
            return std::nullopt;
        std::string_view value = line.substr(equals + 1);
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(" \t")));
        entry.groups_.back().entries.emplace_back(std::string(key), std::string(value));
    }
    return entry;
}

std::expected<DesktopEntry, FileProbe::ReadFailure> DesktopEntry::read(const RawPath& path,
                                                                       std::int64_t limit) {
    std::expected<std::string, FileProbe::ReadFailure> bytes = FileProbe::readSmallFile(path, limit);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::optional<DesktopEntry> entry = parse(*bytes);
    if (!entry)
        return std::unexpected(FileProbe::ReadFailure::unreadable(EINVAL));
    return std::move(*entry);
}

bool DesktopEntry::hasGroup(std::string_view group) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.name == group; });
}

std::optional<std::string> DesktopEntry::rawValue(std::string_view key, std::string_view group) const {
    const std::string* found = nullptr;
    for (const Group& g : groups_)
        if (g.name == group)
            for (const auto& [k, v] : g.entries)
                if (k == key)
                    found = &v;
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string> DesktopEntry::string(std::string_view key, std::string_view group) const {
    std::optional<std::string> raw = rawValue(key, group);
    return raw ? std::optional<std::string>(unescaped(*raw, false)) : std::nullopt;
}

std::optional<std::string> DesktopEntry::localeString(std::string_view key,
                                                      std::span<const std::string> locales,
                                                      std::string_view group) const {
    for (const std::string& locale : locales)
        for (const std::string& suffix : localeSuffixes(locale))
            if (std::optional<std::string> value = string(std::string(key) + "[" + suffix + "]", group))
                return value;
    return string(key, group);
}

std::optional<bool> DesktopEntry::boolean(std::string_view key, std::string_view group) const {
    std::optional<std::string> raw = rawValue(key, group);
    if (!raw)
        return std::nullopt;
    const std::string_view value = trimmed(*raw);
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

std::vector<std::string> DesktopEntry::strings(std::string_view key, std::string_view group) const {
    std::vector<std::string> list;
    std::optional<std::string> raw = rawValue(key, group);
    if (!raw)
        return list;
    std::string_view rest = *raw;
    std::string piece;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            piece += rest[i];
            piece += rest[++i];
        } else if (rest[i] == ';') {
            list.push_back(unescaped(piece, true));
            piece.clear();
        } else {
            piece += rest[i];
        }
    }
    if (!piece.empty())
        list.push_back(unescaped(piece, true));
    return list;
}

std::optional<std::vector<std::string>> DesktopEntry::execArguments(std::string_view value) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = value.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (true) {
        while (i < n && isBlank(value[i]))
            ++i;
        if (i == n)
            break;
        std::string word;
        bool quoted = false, hadFieldCode = false;
        while (i < n && !isBlank(value[i])) {
            const char c = value[i];
            if (c == '"' || c == '\'') {
                quoted = true;
                ++i;
                while (i < n && value[i] != c) {
                    if (c == '"' && value[i] == '\\' && i + 1 < n) {
                        word += value[i + 1];
                        i += 2;
                        continue;
                    }
                    if (value[i] == '%' && i + 1 < n) {
                        // Field codes are no part of the program, quoted or not.
                        if (value[i + 1] == '%') {
                            word += '%';
                            i += 2;
                            continue;
                        }
                        if (isFieldCode(value[i + 1])) {
                            hadFieldCode = true;
                            i += 2;
                            continue;
                        }
                    }
                    word += value[i++];
                }
                if (i == n)
                    return std::nullopt; // the quote is never closed
                ++i;
            } else if (c == '\\' && i + 1 < n) {
                word += value[i + 1];
                i += 2;
            } else if (c == '%' && i + 1 < n && (value[i + 1] == '%' || isFieldCode(value[i + 1]))) {
                if (value[i + 1] == '%')
                    word += '%';
                else
                    hadFieldCode = true;
                i += 2;
            } else {
                word += c;
                ++i;
            }
        }
        if (word.empty() && hadFieldCode)
            continue;
        if (!word.empty() || quoted)
            words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::string> DesktopEntry::program(std::span<const std::string> arguments) {
    return programOf(arguments, 0);
}

std::optional<std::string> DesktopEntry::flatpakApplication(std::span<const std::string> arguments) {
    const size_t i = programStart(arguments);
    if (i + 1 >= arguments.size() || baseName(arguments[i]) != "flatpak" || arguments[i + 1] != "run")
        return std::nullopt;
    std::optional<std::string_view> id = firstOperand(arguments, i + 2);
    return id ? BundleDiscovery::bundleIdentifier(*id) : std::nullopt;
}

std::optional<std::string> DesktopEntry::flatpakApplication() const {
    if (std::optional<std::string> id = string("X-Flatpak"))
        return BundleDiscovery::bundleIdentifier(trimmed(*id));
    std::optional<std::string> exec = string("Exec");
    std::optional<std::vector<std::string>> words = exec ? execArguments(*exec) : std::nullopt;
    return words ? flatpakApplication(*words) : std::nullopt;
}

std::optional<std::string> DesktopEntry::program() const {
    for (std::string_view key : {"TryExec", "Exec"}) {
        std::optional<std::string> value = string(key);
        if (!value || trimmed(*value).empty())
            continue;
        std::optional<std::vector<std::string>> words = execArguments(*value);
        if (!words)
            return std::nullopt;
        return program(*words);
    }
    return std::nullopt;
}

} // namespace brevanto
