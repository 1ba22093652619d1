/*
 * Reads a unit file into sections of key and value pairs and splits its command lines into words.
 * parse joins continued lines before it interprets them, and the other methods work on the
 * sections it leaves behind. The program and the words of a unit both come from the first
 * ExecStart value that values still holds after any reset.
 */
#include "AppInventory/SystemdUnit.h"

#include "AppInventory/PlainText.h"

#include <charconv>

namespace brevanto {

namespace {

using PlainText::trimmed;

} // namespace

SystemdUnit SystemdUnit::parse(std::string_view bytes) {
    SystemdUnit unit;
    auto take = [&](std::string_view line) {
        const std::string_view text = trimmed(line);
        // "[Service]" opens a section named "Service". A header that occurs twice makes two
        // sections, and values reads both in file order.
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            unit.sections_.push_back(Section{std::string(text.substr(1, text.size() - 2)), {}});
            return;
        }
        const size_t equals = text.find('=');
        // Only the first "=" divides the line, so a value may hold more of them. An entry before
        // the first header has no section to go into and is dropped.
        if (equals == std::string_view::npos || equals == 0 || unit.sections_.empty())
            return; // systemd passes over what it does not understand
        unit.sections_.back().entries.emplace_back(std::string(trimmed(text.substr(0, equals))),
                                                   std::string(trimmed(text.substr(equals + 1))));
    };
    std::string logical;
    bool continued = false;
    while (!bytes.empty()) {
        const std::string_view line = PlainText::nextLine(bytes);
        const std::string_view text = trimmed(line);
        if (text.empty()) {
            // A blank line ends a continued line, so what was gathered so far is taken as it
            // stands.
            if (continued)
                take(logical);
            logical.clear();
            continued = false;
            continue;
        }
        if (text.front() == '#' || text.front() == ';')
            continue; // also between the pieces of a continued line
        if (text.back() == '\\') {
            // The space stands in for the backslash and the line break, so the last word of this
            // piece and the first of the next stay apart.
            logical.append(text.substr(0, text.size() - 1)).push_back(' ');
            continued = true;
            continue;
        }
        logical.append(text);
        take(logical);
        logical.clear();
        continued = false;
    }
    // The file ended right after a continued line.
    if (continued)
        take(logical);
    return unit;
}

std::vector<std::string> SystemdUnit::values(std::string_view section, std::string_view key) const {
    std::vector<std::string> found;
    for (const Section& s : sections_)
        if (s.name == section)
            for (const auto& [k, v] : s.entries)
                if (k == key) {
                    if (v.empty())
                        found.clear();
                    else
                        found.push_back(v);
                }
    return found;
}

std::optional<std::vector<std::string>> SystemdUnit::commandWords(std::string_view line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return std::nullopt;
    // Prefixes may be combined: "-+/bin/a" starts reading at "/bin/a".
    while (i < line.size() && std::string_view("-@:+!").find(line[i]) != std::string_view::npos)
        ++i;
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (!quote && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quotes are looked at, so that "" counts as an empty word instead of
        // vanishing.
        inWord = true;
        if (quote && c == quote) {
            quote = 0;
            continue;
        }
        if (!quote && (c == '"' || c == '\'')) {
            quote = c;
            continue;
        }
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (c != '\\' || i + 1 == line.size()) {
            word += c;
            continue;
        }
        const char next = line[++i];
        switch (next) {
        case 'n':
            word += '\n';
            break;
        case 't':
            word += '\t';
            break;
        case 's':
            word += ' ';
            break;
        case 'x': {
            unsigned char byte = 0;
            const char* digits = line.data() + i + 1;
            // Both digits must exist and be hexadecimal: "\x41" gives "A", while "\x4g" keeps the
            // "x" and reads "4g" as ordinary characters.
            if (i + 2 < line.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
                word += static_cast<char>(byte);
                i += 2;
                break;
            }
            word += next;
            break;
        }
        default:
            word += next;
            break;
        }
    }
    if (quote)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    // An empty first word names no program, as when the line holds prefixes alone.
    if (words.empty() || words.front().empty())
        return std::nullopt;
    return words;
}

std::optional<std::string> SystemdUnit::commandProgram(std::string_view line) {
    std::optional<std::vector<std::string>> words = commandWords(line);
    return words ? std::optional<std::string>(std::move(words->front())) : std::nullopt;
}

std::optional<std::string> SystemdUnit::program() const {
    const std::vector<std::string> commands = values("Service", "ExecStart");
    return commands.empty() ? std::nullopt : commandProgram(commands.front());
}

std::optional<std::vector<std::string>> SystemdUnit::commandWords() const {
    const std::vector<std::string> commands = values("Service", "ExecStart");
    return commands.empty() ? std::nullopt : commandWords(commands.front());
}

} // namespace brevanto
