/*
 * Reduces the files a package installed to the few top-level paths it owns. collapse sends each
 * listed line through ownedPath and gathers the answers in a set, whose order keepFirst relies on
 * when it cuts from the end. The caller decides, through the function it passes, which folders are
 * standard.
 */
#include "AppInventory/ReceiptItems.h"

#include "AppInventory/PlainText.h"

#include <algorithm>
#include <set>

namespace brevanto::ReceiptItems {

namespace {

bool isBundle(std::string_view component) {
    return std::any_of(bundleSuffixes.begin(), bundleSuffixes.end(), [&](std::string_view suffix) {
        return PlainText::endsWithIgnoringCase(component, suffix);
    });
}

} // namespace

// With "/Applications" standard, "./Applications/Example.app/Contents/Info.plist" gives
// "/Applications/Example.app".
std::optional<std::string> ownedPath(std::string_view listed, const StandardFolder& isStandard) {
    std::vector<std::string_view> components;
    for (size_t start = 0; start <= listed.size();) {
        size_t slash = listed.find('/', start);
        if (slash == std::string_view::npos)
            slash = listed.size();
        const std::string_view piece = listed.substr(start, slash - start);
        // A ".." refuses the line wherever it stands, even below a folder that would already have
        // been owned.
        if (piece == "..")
            return std::nullopt;
        if (!piece.empty() && piece != ".")
            components.push_back(piece);
        start = slash + 1;
    }
    std::string path;
    for (std::string_view component : components) {
        path += '/';
        path += component;
        if (isBundle(component) || !isStandard(path))
            return path;
    }
    return std::nullopt;
}

std::vector<RawPath> collapse(const std::vector<std::string>& listed, const StandardFolder& isStandard) {
    std::set<std::string> owned;
    for (const std::string& line : listed) {
        std::optional<std::string> path = ownedPath(line, isStandard);
        if (!path)
            continue;
        // ownedPath begins every path with "/", so rfind always finds one.
        const size_t slash = path->rfind('/');
        if (std::string_view(*path).substr(slash + 1).starts_with("._"))
            continue;
        owned.insert(std::move(*path));
    }
    std::vector<RawPath> items;
    items.reserve(owned.size());
    for (const std::string& path : owned)
        items.emplace_back(path);
    return items;
}

void keepFirst(std::vector<RawPath>& items, std::int64_t limit) {
    // A negative limit must become 0 before the cast to size_t, where it would turn into a huge
    // size.
    const std::int64_t kept = std::max<std::int64_t>(limit, 0);
    if (static_cast<std::int64_t>(items.size()) > kept)
        items.resize(static_cast<size_t>(kept));
}

} // namespace brevanto::ReceiptItems
