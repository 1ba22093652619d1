#include "Model/Clock.h"

#include "Model/BootTimer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace brevanto {

namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(double seconds, std::function<void()> fire)
        : timer_(new QTimer) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        // Milliseconds, rounded up so that a call never comes early; a QTimer takes an int.
        double milliseconds = std::ceil(std::max(0.0, seconds) * 1000.0);
        timer_->start(std::chrono::milliseconds(static_cast<int>(std::min(milliseconds, 2'000'000'000.0))));
    }

    // The call may drop its own timer; the QTimer is then still delivering its event,
    // so it is stopped now and deleted once that event is over.
    ~QtClockTimer() override {
        timer_->stop();
        timer_->deleteLater();
    }

private:
    QTimer* timer_;
};

} // namespace

Date QtClock::now() const {
    return Date::now();
}

std::unique_ptr<ClockTimer> QtClock::after(double seconds, std::function<void()> fire) {
    if (auto timer = BootTimer::start(seconds, fire))
        return timer;
    return std::make_unique<QtClockTimer>(seconds, std::move(fire));
}

} // namespace brevanto
