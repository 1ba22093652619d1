#pragma once
// What changed between two readings of the mount list: the mounts a path can reach now
// that it could not before, and those it no longer can. A mount hidden under another is
// gone from the paths as surely as an unmounted one.

#include "Scanner/MountEntry.h"
#include "StorageDomain/RawPath.h"

#include <vector>

namespace brevanto {

struct MountChange {
    RawPath mountPath{};
    /// Reachable now and not before; else reachable before and not now.
    bool added = false;

    bool operator==(const MountChange&) const = default;
};

/// The visible mounts of `after` missing from `before` (added), then those of `before`
/// missing from `after` (removed), each in the list's order. A mount is the same one in
/// both readings when its identifier is (by path, source and type where there is none).
std::vector<MountChange> mountChanges(const std::vector<MountEntry>& before,
                                      const std::vector<MountEntry>& after);

} // namespace brevanto
