#pragma once
// The small text steps of the inventory's readers of key files, status files and tool
// output: taking lines one by one, trimming blanks, and ASCII letters compared without
// regard to case (names and suffixes of files are bytes, not words of a language).

#include <algorithm>
#include <string>
#include <string_view>

namespace brevanto::PlainText {

/// The text up to the next "\n" (without it, and without a "\r" before it), which is
/// taken off `rest` with the "\n".
inline std::string_view nextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

/// Without spaces and tabs at either end.
inline std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

/// With ASCII letters in lower case, every other byte unchanged.
inline std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

/// Whether `text` ends with `suffix`, ASCII letters compared without regard to case.
inline bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace brevanto::PlainText
