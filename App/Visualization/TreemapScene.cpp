#include "Visualization/TreemapScene.h"

#include "StorageVisualization/TreemapLayout.h"
#include "StorageVisualization/TreemapSceneGeometry.h"
#include "Visualization/SceneTitles.h"
#include "Visualization/SceneTree.h"

#include <iterator>
#include <variant>

namespace brevanto {

namespace {

using TreeNode = WeightedTreeNode<std::int64_t>;

/// The current folder's children, and inside the folder tiles theirs.
constexpr int treemapLevels = 2;

/// One level of tiles, each with the folder's child it shows (none for a synthetic tile).
struct Level {
    std::vector<TreemapTileShape> tiles;
    std::vector<const TreeNode*> children;
};

/// One level of tiles over a folder's listed children in `rect`. `syntheticID` is the
/// next identifier for an item without a node; it counts down as they are handed out.
Level place(const SceneTree& scene, const TreeNode& parent, const LayoutRect& rect, int depth,
            std::optional<int> colorBase, std::int64_t& syntheticID) {
    // Layout identifiers are the children's indices in the parent's list.
    std::vector<WeightedItem<std::int64_t>> items;
    items.reserve(parent.children.size() + 1);
    for (std::size_t i = 0; i < parent.children.size(); ++i)
        items.push_back({static_cast<std::int64_t>(i), parent.children[i].weight});
    // What the listed children leave of the folder's size is shown as one more item,
    // identified by its own negative identifier.
    std::optional<std::int64_t> restID;
    if (const std::int64_t rest = treemapUnlistedWeight(parent.weight, items); rest >= 1) {
        restID = syntheticID--;
        items.push_back({*restID, rest});
    }
    const auto limits = TreemapLevelLimits::forDepth(depth);
    const auto tiles = TreemapLayout::tiles(items, rect, limits.minimumTileArea, limits.maximumTiles);

    Level level;
    level.tiles.reserve(tiles.size());
    level.children.reserve(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        TreemapTileShape shape;
        shape.rect = tiles[i].rect;
        VisualItem& item = shape.item;
        item.bytes = tiles[i].weight;
        item.depth = depth;
        item.colorIndex = colorBase.value_or(static_cast<int>(i));
        const TreeNode* child = nullptr;
        if (const auto* folded = std::get_if<TreemapAggregate>(&tiles[i].content)) {
            item.id = syntheticID--;
            item.title = foldedTitle(folded->count);
            item.groupCount = folded->count;
        } else if (const auto id = std::get<LayoutItem<std::int64_t>>(tiles[i].content).id; id == restID) {
            item.id = id;
            item.title = TreemapScene::otherItemsTitle;
        } else {
            child = &parent.children[static_cast<std::size_t>(id)];
            const FileNode& node = scene.node(child->id);
            item.id = node.id;
            item.node = node;
            item.title = nodeTitle(node);
        }
        level.tiles.push_back(std::move(shape));
        level.children.push_back(child);
    }
    return level;
}

} // namespace

std::vector<TreemapTileShape> TreemapScene::build(const VisualTree& tree, QSizeF size) {
    const SceneTree scene = SceneTree::of(tree, treemapLevels);
    std::int64_t syntheticID = -1;
    Level first = place(scene, scene.root(), treemapDrawingArea(size.width(), size.height()), 1, std::nullopt,
                        syntheticID);

    // At most one tile per node, and an unlisted rest and a folded tile per level placed.
    std::vector<TreemapTileShape> result;
    result.reserve(scene.size() + 2 * (first.tiles.size() + 1));
    for (std::size_t k = 0; k < first.tiles.size(); ++k) {
        TreemapTileShape& tile = first.tiles[k];
        const TreeNode* folder = first.children[k];
        const bool isFolder = folder && tile.item.node->kind == NodeKind::directory;
        const auto interior =
            isFolder && !folder->children.empty() ? TreemapFolderInterior::of(tile.rect) : std::nullopt;
        if (!interior) {
            result.push_back(std::move(tile));
            continue;
        }
        tile.headerHeight = interior->headerHeight;
        result.push_back(std::move(tile));
        Level nested = place(scene, *folder, interior->inner, 2, static_cast<int>(k), syntheticID);
        result.insert(result.end(), std::make_move_iterator(nested.tiles.begin()),
                      std::make_move_iterator(nested.tiles.end()));
    }
    return result;
}

} // namespace brevanto
