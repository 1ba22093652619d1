#pragma once
// How many processors this process may run on.

namespace brevanto {

/// The processors of this process's affinity mask; at least 1.
int activeProcessorCount();

} // namespace brevanto
