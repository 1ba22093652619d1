/*
 * Prepares the text that node queries need: a column list that goes into the SQL itself, and two
 * forms of user text that are bound as values. The column list is built once and shared; the user
 * text is folded by DisplayName::searchKey, so that it compares with stored search keys.
 */
#include "StorageIndex/NodeQueryText.h"

#include "StorageDomain/RawPath.h"
#include "StorageIndex/Schema.h"

namespace brevanto::NodeQueryText {

const std::string& aliasedColumns() {
    // Built on the first call and kept, so the returned reference stays valid. The list is split
    // at every comma, so a column must be a plain name: "id, kind" becomes "n.id, n.kind".
    static const std::string text = [] {
        std::string out;
        std::string_view rest = Schema::nodeColumns;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view column = rest.substr(0, comma);
            while (!column.empty() && (column.front() == ' ' || column.front() == '\n'))
                column.remove_prefix(1);
            out += (out.empty() ? "n." : ", n.") + std::string(column);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return out;
    }();
    return text;
}

std::string escapeLike(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        // One pass over the key, so an added backslash is not escaped again: "5%_a" gives
        // "5\%\_a".
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

std::string containsPattern(std::string_view query) {
    std::string key = DisplayName::searchKey(query);
    // Tested after folding, since an empty key would give "%%", which matches every text.
    if (key.empty())
        return {};
    return "%" + escapeLike(key) + "%";
}

std::string normalisedSuffix(std::string_view suffix) {
    auto trimmed = [](char c) { return c == '.' || c == ' '; };
    size_t first = 0, last = suffix.size();
    while (first < last && trimmed(suffix[first]))
        ++first;
    while (last > first && trimmed(suffix[last - 1]))
        --last;
    if (first == last)
        return {};
    // Inner dots stay: " .tar.gz." is cut to "tar.gz" before it is folded.
    return "." + DisplayName::searchKey(suffix.substr(first, last - first));
}

} // namespace brevanto::NodeQueryText
