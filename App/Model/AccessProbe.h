#pragma once
// The check of whether this program may read the folders that the system guards with
// Full Disk Access, as the application model asks it: a seam, so that tests can give
// any answer (and a hang) without a guarded folder. Linux guards no folder this way, so
// the check of this platform answers `unknown`.

#include "Scanner/FullDiskAccessProbe.h"
#include "StorageDomain/RawPath.h"

#include <functional>
#include <optional>

namespace brevanto {

/// Blocking: it opens folders; called off the GUI thread.
using AccessProbe = std::function<FullDiskAccessStatus()>;

/// The standard probe of the running system for this home folder.
AccessProbe systemAccessProbe(std::optional<RawPath> home);

} // namespace brevanto
