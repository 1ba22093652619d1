/*
 * Holds the 64-bit sunburst instantiation that the header declares extern.
 */
#include "StorageVisualization/SunburstLayout.h"

namespace brevanto {

template std::vector<SunburstArc<std::int64_t>>
SunburstLayout::arcs<std::int64_t>(const SunburstNode<std::int64_t>&, int, double);

} // namespace brevanto
