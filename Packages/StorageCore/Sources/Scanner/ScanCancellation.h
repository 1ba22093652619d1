#pragma once
// The one cancellation token of every long operation. Whoever wants an operation to stop
// calls cancel(); the operation polls isCancelled(). A token never goes back: a new
// operation gets a new token. Shared by reference (usually a std::shared_ptr) between
// the canceller and the operation's threads.

#include <atomic>

namespace brevanto {

class ScanCancellation final {
public:
    ScanCancellation() = default;
    ScanCancellation(const ScanCancellation&) = delete;
    ScanCancellation& operator=(const ScanCancellation&) = delete;

    bool isCancelled() const { return flag_.load(std::memory_order_acquire); }
    /// Idempotent; safe from any thread, also while the reader holds its own locks,
    /// because neither side ever waits on the other.
    void cancel() { flag_.store(true, std::memory_order_release); }

private:
    // An atomic flag rather than a lock around a bool: the same one-way, any-thread
    // semantics, and a poll inside a scan's own lock can never contend.
    std::atomic<bool> flag_{false};
};

} // namespace brevanto
