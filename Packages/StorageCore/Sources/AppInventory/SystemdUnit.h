#pragma once
// A systemd unit file as far as the inventory reads it: "[Section]" headers and
// Key=Value lines, "#" and ";" comments, lines continued by a final backslash, and the
// first word of a command line. It reads as systemd does: a line it does not understand
// is passed over, never a reason to refuse the whole file.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

class SystemdUnit {
public:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries; // in file order

        bool operator==(const Section&) const = default;
    };

    static SystemdUnit parse(std::string_view bytes);

    const std::vector<Section>& sections() const { return sections_; }

    /// The values of a key that may be given many times, in file order; an empty value
    /// empties the list so far, as systemd reads a reset.
    std::vector<std::string> values(std::string_view section, std::string_view key) const;

    /// The program a command line of ExecStart runs: its first word, unquoted and
    /// unescaped, without the prefixes "-", "@", ":", "+" and "!" that change how systemd
    /// starts it. Absent for an empty line and for an unclosed quote.
    static std::optional<std::string> commandProgram(std::string_view commandLine);

    /// The words of a command line of ExecStart, each unquoted and unescaped as its
    /// first is, the first without its prefixes. Absent for an empty line and for an
    /// unclosed quote.
    static std::optional<std::vector<std::string>> commandWords(std::string_view commandLine);

    /// The program of the unit's first ExecStart line in its [Service] section.
    std::optional<std::string> program() const;
    /// All words of that line.
    std::optional<std::vector<std::string>> commandWords() const;

private:
    std::vector<Section> sections_;
};

} // namespace brevanto
