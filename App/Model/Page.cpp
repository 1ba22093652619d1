/*
 * Looks a launch word up in a fixed table by linear search; explorer and applications each have
 * two words, and an unknown word gives no page.
 */
#include "Model/Page.h"

#include <array>
#include <utility>

namespace brevanto {

std::optional<Page> pageForLaunchWord(std::string_view word) {
    // The size must match the entries: a spare slot would hold an empty text and the first page,
    // so an empty word would select overview.
    static constexpr std::array<std::pair<std::string_view, Page>, 13> words{{
        {"overview", Page::overview},
        {"explore", Page::explorer},
        {"explorer", Page::explorer},
        {"drives", Page::drives},
        {"space", Page::space},
        {"system-data", Page::systemData},
        {"apps", Page::applications},
        {"applications", Page::applications},
        {"cleanup", Page::cleanup},
        {"history", Page::history},
        {"activity", Page::activity},
        {"monitor", Page::monitor},
        {"duplicates", Page::duplicates},
    }};
    for (const auto& [text, page] : words)
        if (text == word)
            return page;
    return std::nullopt;
}

} // namespace brevanto
