#pragma once
// Every time rule of the application (toast countdowns, first checks and intervals of
// the periodic work) runs on this clock, so that tests can move time by hand. The
// application's clock is the system's time and timers that count suspended time too;
// tests use a fake one.

#include "StorageDomain/Date.h"

#include <functional>
#include <memory>

namespace brevanto {

/// A pending call of `Clock::after`. Destroying it cancels the call.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

class Clock {
public:
    virtual ~Clock() = default;

    /// The current date and time.
    virtual Date now() const = 0;
    /// Calls `fire` once, on the GUI thread, when `seconds` have passed on a clock that
    /// only moves forward, unless the returned timer is destroyed first.
    virtual std::unique_ptr<ClockTimer> after(double seconds, std::function<void()> fire) = 0;
};

/// The system's clock, with a boot-time timer per pending call (`BootTimer`), or a
/// QTimer where the system gives none.
class QtClock final : public Clock {
public:
    Date now() const override;
    std::unique_ptr<ClockTimer> after(double seconds, std::function<void()> fire) override;
};

} // namespace brevanto
