/*
 * Compiles path patterns into a tree with one node per component and places paths by walking it.
 * `position` walks a whole path from the root, and `child` continues from a stored position by one
 * name, with the same choice of node and the same inherited category. Leaving the tree is final:
 * the node becomes null and the last category found holds for everything deeper.
 */
#include "StorageAccounting/CategoryMatcher.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace brevanto {

namespace {

// Empty pieces are skipped, so "/home//ana/" yields "home" and "ana", and "/" yields nothing.
template <typename Visit>
void forEachPiece(std::string_view text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            visit(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

CategoryMatcher::CategoryMatcher(const std::vector<SpaceCategoryRules::Pattern>& patterns,
                                 std::string_view dataVolumeRoot)
    : dataVolumeRoot_(dataVolumeRoot) {
    auto root = std::make_shared<CategoryNode>();
    for (const SpaceCategoryRules::Pattern& pattern : patterns) {
        CategoryNode* node = root.get();
        forEachPiece(pattern.path, [&](std::string_view piece) {
            std::unique_ptr<CategoryNode>& next =
                piece == "*" ? node->wildcard_ : node->children_[std::string(piece)];
            if (!next)
                next = std::make_unique<CategoryNode>();
            node = next.get();
        });
        // Set on the pattern's last node alone; nodes passed on the way stay without a category
        // unless a pattern ends there.
        node->category_ = pattern.category;
    }
    root_ = std::move(root);
}

const CategoryMatcher& CategoryMatcher::standard() {
    const char* home = std::getenv("HOME");
    return forHome(home && *home ? std::optional<RawPath>(RawPath(home)) : std::nullopt);
}

const CategoryMatcher& CategoryMatcher::forHome(const std::optional<RawPath>& home) {
    // Positions point into a matcher's tree, so a matcher once built is never released.
    static std::mutex mutex;
    static std::map<std::optional<RawPath>, std::unique_ptr<const CategoryMatcher>> built;
    std::lock_guard lock(mutex);
    // The reference is to the map's own slot, so filling it stores the matcher. The lock is held
    // while building, so concurrent first calls build one.
    std::unique_ptr<const CategoryMatcher>& matcher = built[home];
    if (!matcher)
        matcher = std::make_unique<const CategoryMatcher>(
            home ? SpaceCategoryRules::patterns(SpaceCategoryRules::platformTable(), *home)
                 : SpaceCategoryRules::patterns());
    return *matcher;
}

CategoryMatcher::Position CategoryMatcher::position(const RawPath& path) const {
    std::string_view bytes = path.bytes();
    // The next byte must be a slash or the end: with a root of "/data", "/data/home" becomes
    // "/home" but "/database" stays whole.
    if (!dataVolumeRoot_.empty() && bytes.starts_with(dataVolumeRoot_) &&
        (bytes.size() == dataVolumeRoot_.size() || bytes[dataVolumeRoot_.size()] == '/'))
        bytes.remove_prefix(dataVolumeRoot_.size());

    // The root's own category is never consulted: a path that no pattern reaches is
    // `other`, whatever an empty pattern said.
    Position result{SpaceCategory::other, root_.get()};
    forEachPiece(bytes, [&](std::string_view piece) {
        if (!result.node)
            return;
        const CategoryNode* next = result.node->child(piece);
        if (!next)
            next = result.node->wildcard();
        result.node = next;
        if (next && next->category())
            result.category = *next->category();
    });
    return result;
}

CategoryMatcher::Position CategoryMatcher::child(const Position& parent, std::string_view name) const {
    if (!parent.node)
        return {parent.category, nullptr};
    const CategoryNode* next = parent.node->child(name);
    if (!next)
        next = parent.node->wildcard();
    if (!next)
        return {parent.category, nullptr};
    return {next->category().value_or(parent.category), next};
}

} // namespace brevanto
