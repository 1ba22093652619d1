#pragma once
// How a listing tells the scan's watchdog that it is still moving. The watchdog gives
// a listing up only after a stretch without a new entry read, so a huge folder that is
// being read steadily is never thrown away. Whatever reads entries calls
// `entriesRead`; outside a scan worker (no scope active on the thread) the call does
// nothing. The scanner's readers are given `reportingCalls()`, which counts every batch
// of names and every status call of an entry as it returns.

#include "Scanner/SystemCalls.h"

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

/// The running kernel's calls, each reporting the entries it read.
SystemCalls& reportingCalls();

} // namespace brevanto::ListingProgress
