/*
 * Turns the layout of a folder tree into coloured, titled arcs and finds them again by point. The
 * constructor does the work once, for one tree and one size: it lays the tree out, then appends
 * one arc per layout entry, so the two lists share their indices. Hit tests search the layout and
 * use the index found to pick the arc.
 */
#include "Visualization/SunburstScene.h"

#include "Visualization/SceneTitles.h"
#include "Visualization/SceneTree.h"

#include <algorithm>
#include <variant>

namespace brevanto {

SunburstScene::SunburstScene(const VisualTree& tree, QSizeF size)
    : rings_(SunburstRings::forArea(size.width(), size.height()))
    , rootTitle_(folderTitle(tree.root))
    , rootBytes_(tree.root.size(tree.metric)) {
    const SceneTree scene = SceneTree::of(tree, SunburstRings::ringCount);
    layout_ = SunburstRings::arcs(scene.root());

    // The colour index of every arc kept so far, by position; −1 where none is.
    std::vector<int> topIndexOf(scene.size(), -1);
    int firstRingCount = 0;
    int latestFirstRing = 0;
    std::int64_t syntheticID = -1;
    arcs_.reserve(layout_.size());
    for (const SunburstArc<std::int64_t>& arc : layout_) {
        Arc shown{{}, arc.startAngle, arc.endAngle};
        VisualItem& item = shown.item;
        item.bytes = arc.weight;
        item.depth = arc.depth;
        if (const auto* folded = std::get_if<LayoutAggregate<std::int64_t>>(&arc.content)) {
            // Folded entries stand for no single node, so they count down −1, −2, −3 and stay
            // distinct from each other.
            item.id = syntheticID--;
            item.title = foldedTitle(folded->count);
            item.groupCount = folded->count;
            // A parent with no recorded colour yields −1, which is raised to 0.
            item.colorIndex = std::max(topIndexOf[static_cast<std::size_t>(folded->parent)], 0);
        } else {
            const auto position = std::get<LayoutItem<std::int64_t>>(arc.content).id;
            const FileNode& node = scene.node(position);
            item.id = node.id;
            item.node = node;
            item.title = nodeTitle(node);
            if (arc.depth == 1) {
                latestFirstRing = firstRingCount++;
                item.colorIndex = latestFirstRing;
            } else {
                const int parents = topIndexOf[static_cast<std::size_t>(scene.entry(position).parent)];
                // The parent's colour carries outwards along its branch; where none is recorded,
                // the latest first-ring colour stands in.
                item.colorIndex = parents >= 0 ? parents : latestFirstRing;
            }
            topIndexOf[static_cast<std::size_t>(position)] = item.colorIndex;
        }
        arcs_.push_back(std::move(shown));
    }
}

const SunburstScene::Arc* SunburstScene::hit(QPointF point) const {
    const auto index = rings_.hit(layout_, {point.x(), point.y()});
    return index ? &arcs_[*index] : nullptr;
}

SunburstRings::Segment SunburstScene::path(const Arc& arc) const {
    return rings_.segment(arc.item.depth, arc.start, arc.end);
}

} // namespace brevanto
