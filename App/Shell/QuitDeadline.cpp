/*
 * Counts down on a thread of its own and calls end_ unless the destructor comes first, which
 * disarms, wakes and joins that thread.
 */
#include "Shell/QuitDeadline.h"

#include <pthread.h>
#include <system_error>

namespace brevanto {

QuitDeadline::QuitDeadline(std::chrono::milliseconds grace, std::function<void()> end)
    : grace_(grace)
    , end_(std::move(end)) {}

QuitDeadline::~QuitDeadline() {
    {
        std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    changed_.notify_all();
    if (countdown_.joinable())
        countdown_.join();
}

void QuitDeadline::arm() {
    std::lock_guard lock(mutex_);
    if (armed_ || disarmed_)
        return;
    // Set before the thread is tried, so a failed start is not retried by a later call.
    armed_ = true;
    const auto deadline = std::chrono::steady_clock::now() + grace_;
    try {
        countdown_ = std::thread([this, deadline] {
            ::pthread_setname_np(::pthread_self(), "brv-quit");
            std::unique_lock waiting(mutex_);
            // The predicate absorbs spurious wakeups and catches a disarm made before the wait
            // began.
            if (changed_.wait_until(waiting, deadline, [this] { return disarmed_; }))
                return;
            // end_ runs without the lock, so isArmed does not block meanwhile.
            waiting.unlock();
            end_();
        });
    } catch (const std::system_error&) {
        // No thread to count with: quitting ends the ordinary way or not at all, as
        // before there was a deadline.
    }
}

bool QuitDeadline::isArmed() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

} // namespace brevanto
