/*
 * Lays out a folder's tree once, in the constructor, and gives each disc its file, title and
 * colour index; the hit test then reads only the stored layout. items_ and nodes_ keep the same
 * length and order, so the index of a hit is also an index into items().
 */
#include "Visualization/MindMapScene.h"

#include "StorageVisualization/MindMapSceneGeometry.h"
#include "Visualization/SceneTitles.h"
#include "Visualization/SceneTree.h"

#include <variant>

namespace brevanto {

MindMapScene::MindMapScene(const VisualTree& tree, QSizeF size) {
    const SceneTree scene = SceneTree::of(tree, MindMapSceneGeometry::maxDepth);
    nodes_ = MindMapSceneGeometry::nodes(scene.root(), size.width(), size.height());
    const auto topIndices = MindMapSceneGeometry::topIndices(nodes_);
    items_.reserve(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const RadialTreeNode<std::int64_t>& node = nodes_[i];
        Item item;
        item.node = node;
        // Only the item's copy is changed to identifiers; nodes_ keeps the positions by which
        // scene.node() finds a file below.
        item.node.content = scene.withNodeIDs(node.content);
        item.topIndex = static_cast<int>(topIndices[i]);
        if (const auto* folded = std::get_if<LayoutAggregate<std::int64_t>>(&node.content)) {
            item.title = foldedShortTitle(folded->count);
        } else {
            // Content that is not folded is either the root or an ordinary item.
            const auto position = std::holds_alternative<LayoutRoot<std::int64_t>>(node.content)
                                      ? std::get<LayoutRoot<std::int64_t>>(node.content).id
                                      : std::get<LayoutItem<std::int64_t>>(node.content).id;
            item.file = scene.node(position);
            item.title = nodeTitle(*item.file);
        }
        items_.push_back(std::move(item));
    }
}

std::optional<std::size_t> MindMapScene::hit(QPointF point) const {
    return MindMapSceneGeometry::hit(nodes_, {point.x(), point.y()});
}

} // namespace brevanto
