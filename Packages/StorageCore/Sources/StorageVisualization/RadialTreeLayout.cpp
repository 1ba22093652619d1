/*
 * Instantiates the radial layout for 64-bit identifiers; the header's extern declaration makes
 * other files link to it.
 */
#include "StorageVisualization/RadialTreeLayout.h"

namespace brevanto {

template std::vector<RadialTreeNode<std::int64_t>>
RadialTreeLayout::nodes<std::int64_t>(const SunburstNode<std::int64_t>&, const LayoutRect&, int, std::int64_t,
                                      double, double, double);

} // namespace brevanto
