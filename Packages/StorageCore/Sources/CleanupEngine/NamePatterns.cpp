/*
 * Compares names byte by byte with "*" patterns and with the shape of a bundle identifier; nothing
 * is folded here, so "Cache" does not match "cache*".
 */
#include "CleanupEngine/NamePatterns.h"

#include <algorithm>
#include <vector>

namespace brevanto {

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.find('*') == std::string_view::npos)
        return name == pattern;
    std::vector<std::string_view> pieces;
    // "a*b*" splits into "a", "b" and "": at least two pieces, the first anchored at the start and
    // the last at the end.
    for (size_t start = 0;;) {
        size_t star = pattern.find('*', start);
        pieces.push_back(pattern.substr(start, star == std::string_view::npos ? star : star - start));
        if (star == std::string_view::npos)
            break;
        start = star + 1;
    }
    if (name.substr(0, pieces.front().size()) != pieces.front())
        return false;
    size_t at = pieces.front().size();
    // Taking the leftmost match leaves the most text for later pieces, so no backtracking is
    // needed.
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        size_t found = name.find(pieces[i], at);
        if (found == std::string_view::npos)
            return false;
        at = found + pieces[i].size();
    }
    std::string_view rest = name.substr(at);
    std::string_view last = pieces.back();
    // Testing only the rest keeps the end from overlapping the start: "aba" fails "ab*ba".
    return rest.size() >= last.size() && rest.substr(rest.size() - last.size()) == last;
}

bool isBundleIdentifierLike(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find('.') == std::string_view::npos || name.find("..") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
}

} // namespace brevanto
