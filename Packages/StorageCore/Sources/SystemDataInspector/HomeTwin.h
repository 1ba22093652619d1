#pragma once
// The second form under which a scan may have recorded the home folder. Where /home is
// a link (to a larger disk, say), a scan of the disk records the folders under the
// link's target while the user's home folder is named through the link.

#include "StorageDomain/RawPath.h"

#include <optional>

namespace brevanto {

/// The path the home folder resolves to, every link followed; absent when that is the
/// home folder itself or it cannot be resolved.
std::optional<RawPath> resolvedHomeTwin(const RawPath& home);

} // namespace brevanto
