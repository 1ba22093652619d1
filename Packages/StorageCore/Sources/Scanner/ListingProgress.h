#pragma once
// How a directory reader tells the scan's watchdog that a listing is still moving.
// The watchdog gives a listing up only after a stretch without a new entry read, so a
// huge folder that is being read steadily is never thrown away. A reader calls
// `entriesRead` as it takes entries from the file system; outside a scan worker (no
// scope active on the thread) the call does nothing.

#include <atomic>
#include <cstdint>

namespace brevanto::ListingProgress {

/// Counts entries read on this thread into the active scope's counter.
void entriesRead(std::uint64_t count = 1) noexcept;

/// Makes `counter` the target of `entriesRead` on the current thread while it lives.
class Scope {
public:
    explicit Scope(std::atomic<std::uint64_t>& counter) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::atomic<std::uint64_t>* previous_;
};

} // namespace brevanto::ListingProgress
