#pragma once
// The numbering of change events: nanoseconds of the wall clock since 1970, each number
// issued once and larger than every number issued before it in this process, so that an
// event's identifier is also the moment it was seen and a checkpoint is a moment.

#include <cstdint>

namespace brevanto::EventClock {

/// The wall clock now, in nanoseconds since 1970; not issued.
std::uint64_t now();

/// A new identifier: the clock now, or one above the last issued when the clock has not
/// moved on (or was set back). Callable from any thread.
std::uint64_t issue();

} // namespace brevanto::EventClock
