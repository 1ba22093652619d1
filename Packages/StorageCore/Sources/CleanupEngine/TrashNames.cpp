/*
 * Produces the ordered names to try for an item in the Trash, splitting off the extension first so
 * that stamps and numbers go before it.
 */
#include "CleanupEngine/TrashNames.h"

#include "CleanupEngine/TrashInfo.h"
#include "StorageDomain/Uuid.h"

namespace brevanto::TrashNames {

namespace {

constexpr std::size_t longestExtension = 16;

} // namespace

std::pair<std::string, std::string> splitExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    // The length counts the dot: "a.tar.gz" splits into "a.tar" and ".gz", while ".profile" stays
    // whole.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > longestExtension)
        return {std::string(name), std::string()};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string stamp(Date at) {
    return localTimeText(at, "%H.%M.%S");
}

std::vector<std::string> candidates(std::string_view name, std::string_view stamp) {
    auto [base, ext] = splitExtension(name);
    std::vector<std::string> names;
    names.reserve(candidateCount);
    names.emplace_back(name);
    const std::string stamped = base + " " + std::string(stamp);
    names.push_back(stamped + ext);
    for (int n = 2; n <= 20; ++n)
        names.push_back(stamped + " " + std::to_string(n) + ext);
    // Each overlong candidate draws its own UUID, so replacements differ; at 9 + 36 + at most 16
    // bytes they fit.
    for (std::string& candidate : names)
        if (candidate.size() > maximumBytes)
            candidate = "Brevanto " + Uuid::random().text() + ext;
    return names;
}

} // namespace brevanto::TrashNames
