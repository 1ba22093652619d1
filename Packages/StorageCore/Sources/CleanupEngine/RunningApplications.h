#pragma once
// The applications the user runs now, by the lower-case name of their executable
// ("firefox"): what rules name in `requiresInactiveApps` on Linux.

#include "StorageDomain/RawPath.h"

#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

namespace brevanto {

/// The folded executable names of the processes of `uid` listed under a proc file
/// system mounted at `procRoot`; absent when it cannot be listed at all, so that a
/// caller never takes "cannot tell" for "nothing runs". Processes whose executable
/// cannot be read (kernel threads, processes gone meanwhile) are left out.
std::optional<std::set<std::string>> runningExecutableNames(const RawPath& procRoot, uid_t uid);

} // namespace brevanto
