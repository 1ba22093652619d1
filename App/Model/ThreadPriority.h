#pragma once
// Background work that must not compete with what the user is waiting for: the calling
// thread lowers its own CPU and I/O priority, and every thread it starts afterwards
// inherits them. An unprivileged process cannot raise them again, so only a thread that
// ends with its work lowers itself.

namespace brevanto {

/// Nice 10 and the best-effort I/O class at its lowest level (7): the idle class could
/// starve a foreground scan that waits for this work to end. Best effort: a refusal
/// leaves the thread as it was.
void lowerThisThreadForBackgroundWork();

} // namespace brevanto
