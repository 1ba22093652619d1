#include "Explorer/FullPathQuery.h"

#include "StorageDomain/RawPath.h"

#include <optional>

namespace brevanto::FullPathQuery {

namespace {

/// The start of each UTF-8 character of `text` after the first, and its end.
std::vector<size_t> splits(std::string_view text) {
    std::vector<size_t> points;
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            points.push_back(i);
    return points;
}

/// `text` below the root `rootPath`, when `text` reaches above it.
std::optional<std::string> belowRoot(std::string_view text, const std::string& folded,
                                     const RawPath& rootPath) {
    std::optional<RawPath> parent = rootPath.parent();
    if (!parent || rootPath.bytes() == "/")
        return std::nullopt;
    // What the index's paths leave out, as it folds them: "/usr/" above "share".
    std::string above = DisplayName::searchKey(parent->bytes());
    if (above != "/")
        above += '/';
    if (above.find(folded) != std::string::npos)
        return std::string();
    std::string root = DisplayName::searchKey(rootPath.lastComponent());
    // The longest head of the text that ends the part above, followed by the root's own
    // path: what follows the head is where the index's paths begin.
    std::optional<std::string> found;
    for (size_t split : splits(text)) {
        std::string head = DisplayName::searchKey(text.substr(0, split));
        if (head.size() > above.size())
            break;
        if (!above.ends_with(head))
            continue;
        std::string_view rest = text.substr(split);
        std::string restKey = DisplayName::searchKey(rest);
        if (root.starts_with(restKey) || restKey.starts_with(root + '/'))
            found = std::string(rest);
    }
    return found;
}

} // namespace

std::string forIndex(std::string_view text, const std::vector<FileNode>& roots) {
    std::string folded = DisplayName::searchKey(text);
    if (folded.empty())
        return std::string(text);
    for (const FileNode& root : roots)
        if (std::optional<std::string> below = belowRoot(text, folded, RawPath(root.name)))
            return *below;
    return std::string(text);
}

} // namespace brevanto::FullPathQuery
