// The application's clock waits on CLOCK_BOOTTIME timers in the GUI thread's event loop:
// a wait ends once, on that loop, may drop its own timer, and is cancelled with it.

#include "Model/BootTimer.h"
#include "Model/Clock.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <time.h>

namespace brevanto {
namespace {

constexpr int deadline = 30'000;

TEST(BootTimer, CountsOnTheBootClock) {
    auto timer = BootTimer::start(3600, [] {});
    ASSERT_TRUE(timer);
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(timer->descriptor()));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().contains(QByteArray("clockid: ") + QByteArray::number(CLOCK_BOOTTIME)))
        << "a timer whose time goes on while the machine sleeps";
}

TEST(BootTimer, FiresOnceOnTheEventLoopAndMayDropItself) {
    std::unique_ptr<ClockTimer> timer;
    int fired = 0;
    timer = BootTimer::start(0.01, [&] {
        ++fired;
        timer.reset();
    });
    ASSERT_TRUE(timer);
    EXPECT_EQ(fired, 0) << "never from inside the call that sets it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, deadline));
    EXPECT_FALSE(timer);
}

TEST(BootTimer, ADroppedTimerNeverFires) {
    bool early = false;
    bool late = false;
    auto dropped = BootTimer::start(0, [&] { early = true; });
    dropped.reset();
    auto kept = BootTimer::start(0.02, [&] { late = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return late; }, deadline));
    EXPECT_FALSE(early);
}

TEST(QtClock, WaitsAndCancelsThroughItsTimers) {
    QtClock clock;
    int fired = 0;
    // The cancelled call was due first: it would have come before the other.
    auto first = clock.after(0.03, [&] { ++fired; });
    auto cancelled = clock.after(0.01, [&] { fired += 100; });
    cancelled.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, deadline));
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(clock.now().secondsSince1970, Date::now().secondsSince1970, 5);
}

} // namespace
} // namespace brevanto
