#include "Visualization/SceneTree.h"

namespace brevanto {

SceneTree SceneTree::of(const VisualTree& tree, int levels) {
    SceneTree scene;
    scene.metric_ = tree.metric;
    // Room for every listed node at once: the explorer loads no deeper than a scene reads,
    // and growing by doubling would copy and fault in a table of half a million entries
    // several times over.
    std::size_t listed = 1;
    for (const auto& [parent, children] : tree.childrenByParent)
        listed += children.size();
    scene.entries_.reserve(listed);
    scene.entries_.push_back({&tree.root, -1, -1, 0, 0});
    scene.root_ = scene.visit(tree, 0, levels);
    return scene;
}

WeightedTreeNode<std::int64_t> SceneTree::visit(const VisualTree& tree, std::int64_t position, int levels) {
    // Entries grow while the children are visited: hold positions, not references.
    const Entry current = entry(position);
    WeightedTreeNode<std::int64_t> weighted{position, current.node->size(metric_), {}};
    if (current.level >= levels)
        return weighted;
    const auto listed = tree.childrenByParent.find(current.node->id);
    if (listed == tree.childrenByParent.end())
        return weighted;
    entries_[static_cast<std::size_t>(position)].listedChildren = listed->second.size();
    weighted.children.reserve(listed->second.size());
    for (std::size_t k = 0; k < listed->second.size(); ++k) {
        const auto child = static_cast<std::int64_t>(entries_.size());
        const int topIndex = current.level == 0 ? static_cast<int>(k) : current.topIndex;
        entries_.push_back({&listed->second[k], position, topIndex, current.level + 1, 0});
        weighted.children.push_back(visit(tree, child, levels));
    }
    return weighted;
}

} // namespace brevanto
