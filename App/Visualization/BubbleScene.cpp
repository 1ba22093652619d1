/*
 * Packs a visual tree into circles for a given size and gives each one its node, title and
 * top-level index, keeping `circles_` and `bubbles_` in the same order so that the index of a
 * circle hit also finds its bubble.
 */
#include "Visualization/BubbleScene.h"

#include "StorageVisualization/BubbleSceneGeometry.h"
#include "Visualization/SceneTitles.h"
#include "Visualization/SceneTree.h"

#include <algorithm>
#include <variant>

namespace brevanto {

BubbleScene::BubbleScene(const VisualTree& tree, QSizeF size) {
    const SceneTree scene = SceneTree::of(tree, BubbleSceneGeometry::maxDepth);
    circles_ = BubbleSceneGeometry::circles(scene.root(), size.width(), size.height());
    bubbles_.reserve(circles_.size());
    for (const PackedCircle<std::int64_t>& circle : circles_) {
        Bubble bubble;
        bubble.circle = circle;
        // Only the bubble's copy gets node identifiers. The lookups below read the untouched
        // `circle.content`, whose identifiers are the ones `scene.entry` takes.
        bubble.circle.content = scene.withNodeIDs(circle.content);
        if (const auto* folded = std::get_if<LayoutAggregate<std::int64_t>>(&circle.content)) {
            bubble.title = foldedTitle(folded->count);
            // The first level's parent is the current folder, which lies in no child.
            bubble.topIndex = std::max(scene.entry(folded->parent).topIndex, 0);
        } else {
            const auto& entry = scene.entry(std::get<LayoutItem<std::int64_t>>(circle.content).id);
            bubble.node = *entry.node;
            bubble.title = nodeTitle(*entry.node);
            bubble.topIndex = std::max(entry.topIndex, 0);
            // With three levels shown, a folder at depth 3 has nothing drawn inside it, so it
            // counts as childless and is labelled like a file.
            bubble.hasChildren = circle.depth <= 2 && entry.listedChildren > 0;
        }
        bubbles_.push_back(std::move(bubble));
    }
}

const BubbleScene::Bubble* BubbleScene::hit(QPointF point) const {
    const auto index = BubbleSceneGeometry::hit(circles_, {point.x(), point.y()});
    return index ? &bubbles_[*index] : nullptr;
}

} // namespace brevanto
