#pragma once
// The explorer's visual tree as the picture layouts read it: one weighted tree, a few
// levels deep, whose identifiers are positions in a table of the nodes visited. Every
// scene converts the visual tree here and nowhere else, and finds a layout entry's node
// by position instead of hashing hundreds of thousands of identifiers per build.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/FileNode.h"
#include "StorageVisualization/LayoutContent.h"
#include "StorageVisualization/WeightedTreeNode.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace brevanto {

class SceneTree {
public:
    /// One node visited, at the position that stands for it in the layouts.
    struct Entry {
        /// Borrowed from the visual tree, which must outlive the scene tree.
        const FileNode* node = nullptr;
        /// The parent's position; −1 for the root.
        std::int64_t parent = -1;
        /// The index, in the current folder's listed children, of the child this entry
        /// lies in (its own index on the first level); −1 for the root.
        int topIndex = -1;
        /// 0 for the current folder, 1 for its children, and so on.
        int level = 0;
        /// How many children the tree lists for the node; 0 on the last level walked.
        std::size_t listedChildren = 0;
    };

    /// The current folder (position 0) and `levels` levels below it: each node weighs its
    /// size under the tree's metric and, above the last level, has one child per entry of
    /// the tree's list for it, in list order. The depth limit also ends a list that
    /// loops back to an ancestor.
    static SceneTree of(const VisualTree& tree, int levels);

    const WeightedTreeNode<std::int64_t>& root() const { return root_; }
    const Entry& entry(std::int64_t position) const { return entries_[static_cast<std::size_t>(position)]; }
    const FileNode& node(std::int64_t position) const { return *entry(position).node; }
    std::size_t size() const { return entries_.size(); }
    SizeMetric metric() const { return metric_; }

    /// A layout entry's content with every position turned into the node's identifier.
    template <class Content>
    Content withNodeIDs(Content content) const;

private:
    WeightedTreeNode<std::int64_t> visit(const VisualTree& tree, std::int64_t position, int levels);

    WeightedTreeNode<std::int64_t> root_;
    std::vector<Entry> entries_;
    SizeMetric metric_ = SizeMetric::allocated;
};

template <class Content>
Content SceneTree::withNodeIDs(Content content) const {
    std::visit(
        [this](auto& part) {
            if constexpr (std::is_same_v<std::decay_t<decltype(part)>, LayoutAggregate<std::int64_t>>)
                part.parent = node(part.parent).id;
            else
                part.id = node(part.id).id;
        },
        content);
    return content;
}

} // namespace brevanto
