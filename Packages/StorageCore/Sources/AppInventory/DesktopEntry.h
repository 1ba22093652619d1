#pragma once
// A key file of the freedesktop.org Desktop Entry format, as application entries and
// autostart entries are written: groups of Key=Value lines, with the format's string
// escapes, keys localised by a "[locale]" suffix, lists, and the quoting of the Exec
// line. The program an entry runs is found from its TryExec or Exec line as a desktop
// would start it, without the field codes a launcher fills in.

#include "AppInventory/FileProbe.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

class DesktopEntry {
public:
    /// One "[name]" group and its lines, in file order; keys keep their locale suffix
    /// ("Name[de]") and values are as written after "=".
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;

        bool operator==(const Group&) const = default;
    };

    static constexpr std::string_view mainGroup = "Desktop Entry";
    /// Entries are a few kilobytes; a larger file is not read.
    static constexpr std::int64_t sizeLimit = 1'048'576;

    /// The groups of a key file; absent when a line is neither blank, a comment ("#"), a
    /// group header nor a Key=Value pair, or when a key comes before the first group, as
    /// desktops then refuse the whole file. A later group of the same name continues
    /// the earlier one, and of one key given twice the later value counts.
    static std::optional<DesktopEntry> parse(std::string_view bytes);
    /// The file at `path`, read without following links; content that does not parse is
    /// `unreadable(EINVAL)`.
    static std::expected<DesktopEntry, FileProbe::ReadFailure> read(const RawPath& path,
                                                                    std::int64_t limit = sizeLimit);

    const std::vector<Group>& groups() const { return groups_; }
    bool hasGroup(std::string_view group) const;

    /// The value as written; absent when the key is not there.
    std::optional<std::string> rawValue(std::string_view key, std::string_view group = mainGroup) const;
    /// The value with the escapes "\s", "\n", "\t", "\r" and "\\" turned into their
    /// characters; any other backslash stays as it is.
    std::optional<std::string> string(std::string_view key, std::string_view group = mainGroup) const;
    /// The value best matching the first of `locales` that has one ("de_DE.UTF-8@euro"
    /// tries "de_DE@euro", "de_DE", "de@euro", "de"), else the unlocalised value.
    std::optional<std::string> localeString(std::string_view key, std::span<const std::string> locales,
                                            std::string_view group = mainGroup) const;
    /// "true" or "1", "false" or "0"; anything else is absent.
    std::optional<bool> boolean(std::string_view key, std::string_view group = mainGroup) const;
    /// A ";"-separated list ("\;" an escaped ";", the last ";" optional), each element
    /// unescaped as `string` does; empty when the key is absent.
    std::vector<std::string> strings(std::string_view key, std::string_view group = mainGroup) const;

    /// The words of an Exec value (already unescaped as a string): separated by spaces
    /// or tabs, quoted with double quotes (inside which a backslash escapes the next
    /// character) or single quotes, a backslash escaping one character outside quotes.
    /// Field codes ("%f", "%U", ...) are removed, a word that held only field codes
    /// with it, and "%%" becomes "%". Absent when a quote is not closed.
    static std::optional<std::vector<std::string>> execArguments(std::string_view value);

    /// What a command line starts, as far as its words tell.
    struct Command {
        enum class Via {
            direct, // the program itself, or the script an interpreter is given
            opener, // the file an opener opens: a program only when it is one
            entry,  // the desktop entry "gio launch" starts
        };
        std::string program; // a word as written: a name to look up or a path
        Via via = Via::direct;
        std::string launcher{}; // the opener's own word, for `opener` and `entry`

        bool operator==(const Command&) const = default;
    };

    /// What a command line runs. Its first word, past NAME=value settings and the
    /// programs that run the command they are given ("env", "nohup", "nice", "ionice",
    /// "timeout", "stdbuf", "setsid", "chrt", "taskset", "flock") with their options and
    /// operands, unless that word is a launcher, which runs what it is given: "gio open",
    /// "xdg-open" and the desktops' own openers the file they open (an absolute path or a
    /// file: URL; none for any other URL), "gio launch" a desktop entry; a shell's "-c"
    /// (and flock's) the program of its command; an interpreter ("sh", "bash",
    /// "python3…", "perl", "ruby", "java", "node", …) its first absolute argument, the
    /// script. None for a launcher given nothing it can name, and for an empty command
    /// line. "flatpak run" runs flatpak: its application is `flatpakApplication`.
    static std::optional<Command> command(std::span<const std::string> arguments);

    /// What this entry's main group runs: that of its TryExec value when it has one, else
    /// that of its Exec value.
    std::optional<Command> command() const;
    /// The TryExec value without blanks around it: the program that must be installed for
    /// the entry to be shown; absent when there is none.
    std::optional<std::string> tryExec() const;

    /// The Flatpak application an entry starts: its "X-Flatpak" value, else the id that
    /// "flatpak run" is given in Exec, when a valid identifier.
    std::optional<std::string> flatpakApplication() const;
    /// The id a "flatpak run" command line starts (past "env"), when a valid identifier.
    static std::optional<std::string> flatpakApplication(std::span<const std::string> arguments);

private:
    std::vector<Group> groups_;
};

} // namespace brevanto
