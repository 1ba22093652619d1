#pragma once
// A handle on one process that goes on naming that very process after it has ended and
// its number has passed to another, so that a signal sent through it can never reach a
// stranger.

#include "Scanner/UniqueFd.h"

#include <cstdint>
#include <expected>

namespace brevanto::ProcessHandles {

/// A handle on the process that holds `pid` now, or the error number (ESRCH when none
/// does).
std::expected<UniqueFd, int> open(std::int32_t pid);

/// Sends `signal` to the handle's process: 0, or the error number (ESRCH once it has
/// ended).
int signal(int handle, int signal);

} // namespace brevanto::ProcessHandles
