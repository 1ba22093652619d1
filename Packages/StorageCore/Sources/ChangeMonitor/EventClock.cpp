/*
 * Numbers change events from the wall clock, sharing the last number issued between threads
 * through one atomic.
 */
#include "ChangeMonitor/EventClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace brevanto::EventClock {

namespace {
std::atomic<std::uint64_t> lastIssued{0};
}

std::uint64_t now() {
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count();
    return nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0;
}

std::uint64_t issue() {
    std::uint64_t last = lastIssued.load(std::memory_order_relaxed);
    for (;;) {
        std::uint64_t next = std::max(now(), last + 1);
        // A failed exchange loads the current number into `last`, so the retry goes above it: last
        // 500, clock 480 gives 501.
        if (lastIssued.compare_exchange_weak(last, next, std::memory_order_relaxed))
            return next;
    }
}

} // namespace brevanto::EventClock
