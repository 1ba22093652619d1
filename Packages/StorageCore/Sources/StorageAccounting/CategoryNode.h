#pragma once
// One node of the category matcher's tree of path components: the category where a
// pattern ends here, the literal names below it and the node any other name reaches.
// Immutable once the matcher has built it.

#include "StorageDomain/SpaceCategory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brevanto {

class CategoryNode final {
public:
    CategoryNode() = default;
    CategoryNode(const CategoryNode&) = delete;
    CategoryNode& operator=(const CategoryNode&) = delete;

    /// Absent for a node no pattern ends at.
    std::optional<SpaceCategory> category() const { return category_; }
    /// The node of exactly this raw name; looked up without building a key.
    const CategoryNode* child(std::string_view name) const {
        auto found = children_.find(name);
        return found == children_.end() ? nullptr : found->second.get();
    }
    /// The node a "*" component leads to.
    const CategoryNode* wildcard() const { return wildcard_.get(); }
    size_t childCount() const { return children_.size(); }

private:
    friend class CategoryMatcher;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::optional<SpaceCategory> category_;
    std::unordered_map<std::string, std::unique_ptr<CategoryNode>, NameHash, std::equal_to<>> children_;
    std::unique_ptr<CategoryNode> wildcard_;
};

} // namespace brevanto
