/*
 * Turns view modes into menu titles and launch text back into modes; both directions read the same
 * switch, so renaming a title also changes the launch text accepted.
 */
#include "Model/ExplorerModelInterface.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace brevanto {

namespace {

std::string launchForm(std::string_view text) {
    std::string result;
    // The unsigned type keeps tolower defined for bytes above 127.
    for (unsigned char c : text)
        if (c != ' ')
            result.push_back(static_cast<char>(std::tolower(c)));
    return result;
}

} // namespace

std::string_view ExplorerModelInterface::title(Mode mode) {
    switch (mode) {
    case Mode::list:
        return "List";
    case Mode::columns:
        return "Columns";
    case Mode::treemap:
        return "Treemap";
    case Mode::sunburst:
        return "Sunburst";
    case Mode::largestFiles:
        return "All Files";
    case Mode::cards:
        return "Folder Cards";
    case Mode::bubbles:
        return "Bubbles";
    case Mode::mindMap:
        return "Mind Map";
    case Mode::topSizes:
        return "Top Sizes";
    case Mode::ageMap:
        return "Age Map";
    }
    // Reached only by a value that is no enumerator.
    return "List";
}

std::optional<ExplorerModelInterface::Mode>
ExplorerModelInterface::modeForLaunchTitle(std::string_view text) {
    // "ALL files" becomes "allfiles" and finds largestFiles; blank text becomes empty and matches
    // no title.
    std::string wanted = launchForm(text);
    for (Mode mode : modes)
        if (launchForm(title(mode)) == wanted)
            return mode;
    return std::nullopt;
}

} // namespace brevanto
