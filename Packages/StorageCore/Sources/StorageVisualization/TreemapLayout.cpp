/*
 * Instantiates the treemap for 64-bit identifiers, the copy that the header's extern declaration
 * refers to.
 */
#include "StorageVisualization/TreemapLayout.h"

namespace brevanto {

template std::vector<TreemapTile<std::int64_t>>
TreemapLayout::tiles<std::int64_t>(const std::vector<WeightedItem<std::int64_t>>&, const LayoutRect&, double,
                                   std::int64_t);

} // namespace brevanto
