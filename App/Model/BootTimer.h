#pragma once
// A one-shot wait on the clock that keeps counting while the machine is suspended
// (Linux's CLOCK_BOOTTIME, through a timerfd watched by the GUI thread's event loop).
// A QTimer's clock stops during a suspend, so a wait of six hours across a night's sleep
// would otherwise end hours late; the application's clock waits with this one.

#include "Model/Clock.h"
#include "Scanner/UniqueFd.h"

#include <functional>
#include <memory>

class QSocketNotifier;

namespace brevanto {

class BootTimer final : public ClockTimer {
public:
    /// Calls `fire` once, on the calling thread's event loop, when `seconds` have passed
    /// (at once for none); absent when the system gives no such timer.
    static std::unique_ptr<BootTimer> start(double seconds, std::function<void()> fire);

    /// Cancels the call; `fire` may destroy its own timer.
    ~BootTimer() override;
    BootTimer(const BootTimer&) = delete;
    BootTimer& operator=(const BootTimer&) = delete;

    /// The timer's descriptor, for a test to look at.
    int descriptor() const { return fd_.get(); }

private:
    BootTimer(UniqueFd fd, std::function<void()> fire);
    void expired();

    UniqueFd fd_;
    QSocketNotifier* notifier_;
    std::function<void()> fire_;
};

} // namespace brevanto
