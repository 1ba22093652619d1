#include "Model/BootTimer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace brevanto {

std::unique_ptr<BootTimer> BootTimer::start(double seconds, std::function<void()> fire) {
    UniqueFd fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!fd)
        return nullptr;
    itimerspec when{};
    // Rounded up to the nanosecond so that a call never comes early; a zero time would
    // disarm the timer, so "at once" is one nanosecond. Far waits stop at a century.
    double wait = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3.15e9) : 3.15e9;
    auto whole = static_cast<std::int64_t>(wait);
    auto nanoseconds = static_cast<std::int64_t>(std::ceil((wait - static_cast<double>(whole)) * 1e9));
    if (nanoseconds >= 1'000'000'000) {
        ++whole;
        nanoseconds -= 1'000'000'000;
    }
    if (whole == 0 && nanoseconds == 0)
        nanoseconds = 1;
    when.it_value.tv_sec = static_cast<time_t>(whole);
    when.it_value.tv_nsec = static_cast<long>(nanoseconds);
    if (::timerfd_settime(fd.get(), 0, &when, nullptr) != 0)
        return nullptr;
    return std::unique_ptr<BootTimer>(new BootTimer(std::move(fd), std::move(fire)));
}

BootTimer::BootTimer(UniqueFd fd, std::function<void()> fire)
    : fd_(std::move(fd))
    , notifier_(new QSocketNotifier(fd_.get(), QSocketNotifier::Read))
    , fire_(std::move(fire)) {
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { expired(); });
}

BootTimer::~BootTimer() {
    // The call may be dropping its own timer, inside the notifier's signal: the notifier
    // stops now and goes once that signal is over.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
}

void BootTimer::expired() {
    std::uint64_t expirations = 0;
    if (::read(fd_.get(), &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations))
        return; // not yet due (a spurious wake-up), or already read
    notifier_->setEnabled(false);
    // Taken out first: the call may destroy this timer.
    std::function<void()> fire = std::move(fire_);
    fire_ = nullptr;
    if (fire)
        fire();
}

} // namespace brevanto
