/*
 * Builds the text of an item's information file: the path is made relative to the Trash's mount,
 * or left absolute for a home Trash, encoded, then joined with the deletion time. An item outside
 * the mount yields nothing at either step.
 */
#include "CleanupEngine/TrashLocating.h"

#include "CleanupEngine/TrashInfo.h"

#include <string_view>
#include <vector>

namespace brevanto {

std::optional<std::string> TrashFolder::originalPath(const RawPath& item) const {
    if (!item.isAbsolute())
        return std::nullopt;
    if (!topdir)
        return percentEncoded(item.bytes());
    std::optional<std::vector<std::string_view>> below = topdir->relativeComponents(item);
    // Empty means the item is the top folder itself.
    if (!below || below->empty())
        return std::nullopt;
    std::string relative;
    for (std::string_view component : *below) {
        if (!relative.empty())
            relative.push_back('/');
        relative += component;
    }
    // Encoding the joined path keeps its slashes: "a b/c" becomes "a%20b/c".
    return percentEncoded(relative);
}

std::optional<std::string> TrashFolder::infoText(const RawPath& item, Date deletedAt) const {
    std::optional<std::string> path = originalPath(item);
    if (!path)
        return std::nullopt;
    return trashInfoText(*path, deletedAt);
}

std::optional<RawPath> TrashFolder::infoBeside(const RawPath& files) {
    std::optional<RawPath> top = files.parent();
    if (!top || files.lastComponent() != "files")
        return std::nullopt;
    return top->appending("info");
}

} // namespace brevanto
