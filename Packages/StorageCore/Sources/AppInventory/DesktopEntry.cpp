/*
 * Turns the text of a desktop entry into groups of keys and values, and works out from its command
 * lines which file the entry runs. Parsing keeps values raw; the typed lookups all go through
 * rawValue and undo escapes afterwards, as their type needs. For a command, execArguments splits
 * the unescaped value into words, programStart steps over settings and wrappers such as env or
 * nice, and commandOf tells apart a program, a script behind an interpreter, a file handed to an
 * opener and a command inside "sh -c". That last case goes through execArguments and commandOf
 * again, with a depth that bounds it. What the words alone cannot tell comes out as none.
 */
#include "AppInventory/DesktopEntry.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/PlainText.h"

#include <algorithm>
#include <array>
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
    // The suffix needs at least one character and must close the key: "Name[de]" has its bracket
    // at 4 and size 8, more than 6, so it passes; "Name[]" has size 6 and fails, as do "[de]" and
    // "Name[de]x".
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
        // A backslash that ends the value has nothing to escape and stays as it is.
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
            // Outside a list "\;" is no escape, so it falls through and keeps its backslash, like
            // any unknown pair: "\q" stays "\q" and no text is lost.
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
        // Steps over the escaped character, so that in "\\n" the second backslash is not taken as
        // the start of a new escape.
        ++i;
    }
    return out;
}

// "lang_COUNTRY.ENCODING@MODIFIER" without its encoding, as its parts.
struct LocaleParts {
    // Views into the locale given to localeParts, valid only as long as that text. A missing part
    // is empty.
    std::string_view language, country, modifier;
};

// The modifier is cut off first because it stands behind the encoding: in "ca_ES.UTF-8@valencia",
// dropping everything from the dot would lose "valencia" too. The encoding goes next, so that it
// does not end up in the country.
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
    // "C" and "POSIX", also written "C.UTF-8", ask for untranslated text, so they give no suffix
    // and the lookup moves on to the next locale or the plain key.
    if (p.language.empty() || p.language == "C" || p.language == "POSIX")
        return suffixes;
    const std::string language(p.language);
    // "sr_RS.UTF-8@latin" gives "sr_RS@latin", "sr_RS", "sr@latin" and "sr", in this order;
    // "de_DE.UTF-8" gives "de_DE" and "de".
    if (!p.country.empty() && !p.modifier.empty())
        suffixes.push_back(language + "_" + std::string(p.country) + "@" + std::string(p.modifier));
    if (!p.country.empty())
        suffixes.push_back(language + "_" + std::string(p.country));
    if (!p.modifier.empty())
        suffixes.push_back(language + "@" + std::string(p.modifier));
    suffixes.push_back(language);
    return suffixes;
}

// Takes the codes d, D, n, N, v and m too, which the desktop entry specification deprecates, so
// that they do not end up as arguments. "%%" is no field code; execArguments handles it itself.
bool isFieldCode(char c) {
    return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos;
}

std::string_view baseName(std::string_view word) {
    const size_t slash = word.rfind('/');
    return slash == std::string_view::npos ? word : word.substr(slash + 1);
}

// The part before the first "=" must be letters, digits and underscores, so "LANG=C" is a setting,
// while a program path such as "/opt/a=b/run" and the option "--x=1" are not.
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
    // Takes versioned names such as "python3.11" but not "python-config": after the six letters of
    // "python" only digits and dots may follow, or nothing at all.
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

// A program that runs another one it is given after its own options and operands: "env",
// and the tools that start a command with another priority, limit, session or lock.
// Their options stop at the first word that is none (they parse as "+" getopt does).
struct Wrapper {
    std::string_view name;
    std::string_view shortWithValue; // options followed by a value ("-n 5" or "-n5")
    std::array<std::string_view, 3> longWithValue;
    int operands;        // words between the options and the command
    bool numericOperand; // the operand is there only when it is a number (chrt)
    bool commandOption;  // "-c COMMAND" after the operands runs a shell command (flock)
};

// Wrappers are looked up by the last path component, so "/usr/bin/env" matches as well. An option
// that takes a separate value must be in its row, or that value would be read as an operand or as
// the program.
constexpr std::array<Wrapper, 10> wrappers{{
    {"env", "uCS", {"unset", "chdir", "split-string"}, 0, false, false},
    {"nohup", "", {}, 0, false, false},
    {"nice", "n", {"adjustment"}, 0, false, false},
    {"ionice", "cnpPu", {"class", "classdata", "pid"}, 0, false, false},
    {"timeout", "ks", {"kill-after", "signal"}, 1, false, false},
    {"stdbuf", "ioe", {"input", "output", "error"}, 0, false, false},
    {"setsid", "", {}, 0, false, false},
    {"chrt", "TPD", {"sched-runtime", "sched-period", "sched-deadline"}, 1, true, false},
    {"taskset", "", {}, 1, false, false},
    {"flock", "wE", {"timeout", "wait", "conflict-exit-code"}, 1, false, true},
}};

const Wrapper* wrapperOf(std::string_view name) {
    for (const Wrapper& w : wrappers)
        if (w.name == name)
            return &w;
    return nullptr;
}

// Past a wrapper's options from `i` (the first word after its name); `arguments.size()`
// when a value is missing.
size_t pastOptions(std::span<const std::string> arguments, size_t i, const Wrapper& w) {
    while (i < arguments.size()) {
        const std::string_view word = arguments[i];
        if (word == "--")
            return i + 1;
        // A lone "-" is no option here; it ends the options like any other plain word.
        if (word.size() < 2 || word.front() != '-')
            return i;
        ++i;
        if (word.starts_with("--")) {
            const std::string_view name = word.substr(2, word.find('=') - 2);
            // A long option takes the next word only when it carries no value of its own:
            // "--signal=KILL" is one word, "--signal KILL" two.
            if (word.find('=') == std::string_view::npos &&
                std::find(w.longWithValue.begin(), w.longWithValue.end(), name) != w.longWithValue.end() &&
                !name.empty())
                ++i;
            continue;
        }
        // A cluster of short options; the first that takes a value takes the rest of the
        // word, or the next word.
        for (size_t c = 1; c < word.size(); ++c)
            if (w.shortWithValue.find(word[c]) != std::string_view::npos) {
                // With "k" taking a value, "-k5" holds it already, while "-k" at the end of its
                // word also uses up the next word.
                if (c + 1 == word.size())
                    ++i;
                break;
            }
    }
    // A missing value can push the index past the end: for "nice -n" it reaches 3 with 2 words.
    // The callers test for the end with "==" or index the words directly, so it is brought back to
    // the size.
    return std::min(i, arguments.size());
}

bool isNumber(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// Where the program of a command line stands: past settings and the wrappers that run
// it, as often as they come; or the shell command flock's "-c" is given.
struct ProgramStart {
    size_t index = 0; // the size of the line when there is no program
    std::optional<std::string_view> shellCommand;
};

// Each round uses up at least the wrapper's own name, so nested wrappers end: "env A=1 nice -n 5
// app" passes env and its setting, then nice with its option and value, and gives index 5.
ProgramStart programStart(std::span<const std::string> arguments) {
    size_t i = 0;
    while (true) {
        while (i < arguments.size() && isAssignment(arguments[i]))
            ++i;
        if (i == arguments.size())
            return {i, std::nullopt};
        const Wrapper* wrapper = wrapperOf(baseName(arguments[i]));
        if (!wrapper)
            return {i, std::nullopt};
        i = pastOptions(arguments, i + 1, *wrapper);
        // env is read leniently: its options and settings in any order.
        for (size_t before = 0; wrapper->name == "env" && before != i;) {
            before = i;
            while (i < arguments.size() && isAssignment(arguments[i]))
                ++i;
            i = pastOptions(arguments, i, *wrapper);
        }
        for (int operand = 0; operand < wrapper->operands && i < arguments.size(); ++operand) {
            // In "chrt -f 50 app" the 50 is passed as the priority; in "chrt -o app" the word
            // after the options is no number and is already the program.
            if (wrapper->numericOperand && !isNumber(arguments[i]))
                break;
            ++i;
        }
        if (wrapper->commandOption && i < arguments.size() &&
            (arguments[i] == "-c" || arguments[i] == "--command")) {
            if (i + 1 == arguments.size())
                return {arguments.size(), std::nullopt};
            // The index stays on "-c", which is no program name, so a caller that needs the
            // command must look at shellCommand first. The view points into the arguments and must
            // not outlive them.
            return {i, std::string_view(arguments[i + 1])};
        }
    }
}

// The first argument after `from` that is no option.
std::optional<std::string_view> firstOperand(std::span<const std::string> arguments, size_t from) {
    for (size_t j = from; j < arguments.size(); ++j)
        if (!arguments[j].starts_with('-') && !arguments[j].empty())
            return arguments[j];
    return std::nullopt;
}

std::optional<DesktopEntry::Command> commandOf(std::span<const std::string> arguments, int depth);

// "sh -c 'command'": the program of a simple command, as far as its words can be told
// without a shell; none for a list of commands or a builtin.
std::optional<DesktopEntry::Command> shellCommand(std::string_view line, int depth) {
    // The depth starts at 0 and grows by one for each shell inside another, so at most four nested
    // command strings are opened; a deeper one gives none instead of recursing on.
    if (depth >= 4)
        return std::nullopt;
    std::optional<std::vector<std::string>> words = DesktopEntry::execArguments(line);
    if (!words)
        return std::nullopt;
    std::span<const std::string> command = *words;
    // "exec" replaces the shell with the program that follows, so the word after it is the one to
    // judge.
    if (!command.empty() && command.front() == "exec")
        command = command.subspan(1);
    static constexpr std::string_view builtins[] = {"cd",   ".",    "source", "export", "set", ":",
                                                    "true", "eval", "unset",  "test",   "["};
    // The words have lost their quotes by now, so a quoted operator counts too: 'app "a;b"' is
    // given up just like "cd /opt && ./run". This gives none rather than a wrong program.
    const bool compound = std::any_of(command.begin(), command.end(), [](const std::string& word) {
        return word.find_first_of(";&|<>()`$") != std::string::npos;
    });
    if (compound || command.empty() ||
        std::find(std::begin(builtins), std::end(builtins), command.front()) != std::end(builtins))
        return std::nullopt;
    return commandOf(command, depth + 1);
}

std::optional<DesktopEntry::Command> commandOf(std::span<const std::string> arguments, int depth) {
    using Command = DesktopEntry::Command;
    const ProgramStart start = programStart(arguments);
    // Must come before the index is used: for flock's "-c" the index points at the option, not at
    // a program.
    if (start.shellCommand)
        return shellCommand(*start.shellCommand, depth);
    const size_t i = start.index;
    if (i == arguments.size())
        return std::nullopt;
    // A quoted empty word ("") is kept by execArguments and can stand in the program's place; it
    // names nothing.
    if (arguments[i].empty())
        return std::nullopt;
    const std::string_view name = baseName(arguments[i]);
    // Only "open" and "launch" lead to a file. The two are kept apart because launch is given
    // another desktop entry, which has a program of its own, while open is given a file for its
    // default application.
    if (name == "gio") {
        if (i + 1 < arguments.size() && (arguments[i + 1] == "open" || arguments[i + 1] == "launch"))
            if (std::optional<std::string_view> target = firstOperand(arguments, i + 2))
                if (std::optional<std::string> file = fileTarget(*target))
                    return Command{std::move(*file),
                                   arguments[i + 1] == "launch" ? Command::Via::entry : Command::Via::opener,
                                   arguments[i]};
        return std::nullopt;
    }
    if (isOpener(name)) {
        // With a web address or a relative name there is no local file to report, and the result
        // is none instead of the opener itself.
        std::optional<std::string_view> target = firstOperand(arguments, i + 1);
        std::optional<std::string> file = target ? fileTarget(*target) : std::nullopt;
        if (!file)
            return std::nullopt;
        return Command{std::move(*file), Command::Via::opener, arguments[i]};
    }
    // Looks for "-c" among the leading options only, so "bash /opt/run.sh -c" goes on to the
    // script search below. A cluster such as "-lc" ends in "c" and counts; "--norc" also ends in
    // "c", but its second dash rules it out.
    if (isShell(name))
        for (size_t j = i + 1; j < arguments.size() && arguments[j].starts_with('-'); ++j)
            if (arguments[j] == "-c" ||
                (arguments[j].size() > 2 && arguments[j].back() == 'c' && arguments[j][1] != '-'))
                return j + 1 < arguments.size() ? shellCommand(arguments[j + 1], depth) : std::nullopt;
    if (!isInterpreter(name))
        return Command{arguments[i], Command::Via::direct, {}};
    // A script's interpreter runs every script: what the entry runs is the script.
    for (size_t j = i + 1; j < arguments.size(); ++j)
        if (arguments[j].starts_with('/'))
            return Command{arguments[j], Command::Via::direct, {}};
    return std::nullopt;
}

} // namespace

// One line that is neither blank, comment, group header nor key with value refuses the whole text,
// as does a key before the first group. Empty input gives an entry without groups.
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
            // A repeated header opens a second group of the same name; rawValue reads such groups
            // together.
            entry.groups_.push_back(Group{std::string(name), {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || entry.groups_.empty())
            return std::nullopt;
        const std::string_view key = trimmed(line.substr(0, equals));
        if (!isKey(key))
            return std::nullopt;
        // Taken from the line rather than its trimmed content, and only blanks after "=" are
        // dropped here; lookups for which blanks at the end matter trim them on their own. With a
        // value of blanks alone the search finds nothing, and the smaller of the two sizes leaves
        // it empty.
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
    // Malformed text is reported as a read failure with EINVAL, so callers handle one kind of
    // error for both reading and parsing.
    if (!entry)
        return std::unexpected(FileProbe::ReadFailure::unreadable(EINVAL));
    return std::move(*entry);
}

bool DesktopEntry::hasGroup(std::string_view group) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.name == group; });
}

std::optional<std::string> DesktopEntry::rawValue(std::string_view key, std::string_view group) const {
    const std::string* found = nullptr;
    // Goes through all groups to the end, so the last value wins when a key or a whole group is
    // repeated. A key with a locale suffix is a key of its own: "Name" does not match "Name[de]".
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
    // Tries every suffix of one locale before the next: for "de_AT.UTF-8" and "fr", the order is
    // Name[de_AT], Name[de], Name[fr] and then Name. A translation that is present but empty still
    // counts as found.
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
    // "1" and "0" are taken besides "true" and "false". Any other text gives none, the same as a
    // missing key, so the caller chooses the default for both.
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
    // Splits the raw value and unescapes each piece afterwards. In "a\\;b" the two backslashes are
    // a pair and the semicolon separates, giving "a\" and "b"; unescaping first would leave
    // "a\;b", which looks like one item.
    std::string_view rest = *raw;
    std::string piece;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            // The pair is kept whole, so an escaped semicolon does not split the list; unescaped
            // turns it into ";" when the piece is done.
            piece += rest[i];
            piece += rest[++i];
        } else if (rest[i] == ';') {
            list.push_back(unescaped(piece, true));
            piece.clear();
        } else {
            piece += rest[i];
        }
    }
    // A closing semicolon adds no empty item: "a;b;" gives two. An empty item between two
    // semicolons is kept.
    if (!piece.empty())
        list.push_back(unescaped(piece, true));
    return list;
}

// Expects text whose string escapes are already undone, since it handles the quoting layer above
// them. Quotes may open inside a word, so '/opt/"My App"/run' is one word.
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
                    // Within double quotes a backslash takes the next character literally; within
                    // single quotes it is an ordinary character.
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
        // Must come before the test for quotes: "%U" alone gives no word, even in quotes, while a
        // quoted empty string stays as an empty argument. "--file=%f" keeps "--file=".
        if (word.empty() && hadFieldCode)
            continue;
        if (!word.empty() || quoted)
            words.push_back(std::move(word));
    }
    return words;
}

std::optional<DesktopEntry::Command> DesktopEntry::command(std::span<const std::string> arguments) {
    return commandOf(arguments, 0);
}

std::optional<std::string> DesktopEntry::flatpakApplication(std::span<const std::string> arguments) {
    // For env, "A=1", flatpak, run, "--branch=stable", "org.gnome.Calculator" the index is 2, the
    // search for the id starts at 4 and the option is skipped, so word 5 is taken.
    const size_t i = programStart(arguments).index;
    if (i + 1 >= arguments.size() || baseName(arguments[i]) != "flatpak" || arguments[i + 1] != "run")
        return std::nullopt;
    std::optional<std::string_view> id = firstOperand(arguments, i + 2);
    return id ? BundleDiscovery::bundleIdentifier(*id) : std::nullopt;
}

std::optional<std::string> DesktopEntry::flatpakApplication() const {
    // When the key is present its value decides alone, and Exec is not looked at even if the value
    // is no valid identifier.
    if (std::optional<std::string> id = string("X-Flatpak"))
        return BundleDiscovery::bundleIdentifier(trimmed(*id));
    std::optional<std::string> exec = string("Exec");
    std::optional<std::vector<std::string>> words = exec ? execArguments(*exec) : std::nullopt;
    return words ? flatpakApplication(*words) : std::nullopt;
}

std::optional<std::string> DesktopEntry::tryExec() const {
    std::optional<std::string> value = string("TryExec");
    if (!value || trimmed(*value).empty())
        return std::nullopt;
    return std::string(trimmed(*value));
}

std::optional<DesktopEntry::Command> DesktopEntry::command() const {
    // The first of the two keys that holds text decides alone. If its words cannot be split, or
    // name no program, the result is none and the other key is not tried; a blank or missing
    // TryExec leaves the choice to Exec.
    for (std::string_view key : {"TryExec", "Exec"}) {
        std::optional<std::string> value = string(key);
        if (!value || trimmed(*value).empty())
            continue;
        std::optional<std::vector<std::string>> words = execArguments(*value);
        if (!words)
            return std::nullopt;
        return command(*words);
    }
    return std::nullopt;
}

} // namespace brevanto
