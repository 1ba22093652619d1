#pragma once
// Places paths in space categories by the pattern table: the table is compiled once
// into a tree of path components, a scan root is placed by its whole path, and every
// entry below it by one lookup of its name from its folder's position. Read-only after
// construction, so any number of threads may use one matcher at once.

#include "StorageAccounting/CategoryNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SpaceCategory.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class CategoryMatcher {
public:
    /// Where a path stands: its category and, while the path is still inside the tree,
    /// the node it reached. The node belongs to the matcher's tree and stays valid as
    /// long as any matcher sharing that tree (forever, for `standard()`).
    struct Position {
        SpaceCategory category = SpaceCategory::other;
        const CategoryNode* node = nullptr;

        bool operator==(const Position&) const = default;
    };

    /// Compiles the patterns in table order; a later row for the same path wins. A root
    /// path that starts with `dataVolumeRoot` (a whole component run) is matched as if
    /// that prefix were absent; an empty one changes nothing.
    explicit CategoryMatcher(const std::vector<SpaceCategoryRules::Pattern>& patterns,
                             std::string_view dataVolumeRoot = SpaceCategoryRules::platformTable().dataRoot);

    /// The running platform's table with the running account's home folder (`$HOME`)
    /// among its homes, wherever that lies; built once per home folder on first use.
    static const CategoryMatcher& standard();
    /// The running platform's table with `home` among its homes (none when absent), built
    /// once per home folder; the matchers live as long as the process.
    static const CategoryMatcher& forHome(const std::optional<RawPath>& home);

    /// The position of an absolute path, walked from the root of the tree.
    Position position(const RawPath& path) const;
    /// The position of the entry `name` inside the folder at `parent`. Allocates nothing.
    Position child(const Position& parent, std::string_view name) const;

    const CategoryNode& root() const { return *root_; }

private:
    std::shared_ptr<const CategoryNode> root_;
    std::string dataVolumeRoot_;
};

} // namespace brevanto
