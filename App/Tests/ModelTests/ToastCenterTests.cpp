/*
 * Checks how long a toast stays current, with a fake clock moved by hand so that no test really
 * waits. `show` puts a toast in place and schedules its removal on the clock; `pendingCount`
 * reveals whether a countdown is left over after the toast, or the center itself, has gone.
 */
#include "Model/ToastCenter.h"
#include "TestSupport/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

Toast toast(const char* title) {
    Toast t;
    t.title = QString::fromLatin1(title);
    return t;
}

struct ToastCenterTest : testing::Test {
    // Must stay above `center`: members are initialized in declaration order, and `center` takes
    // this pointer.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    ToastCenter center{clock};
};

TEST_F(ToastCenterTest, AToastShownIntoAnotherLastsItsOwnTime) {
    center.show(toast("first"), 10);
    clock->advance(2);
    center.show(toast("second"), 7);
    EXPECT_EQ(center.current()->title, QStringLiteral("second"));
    // The first countdown would have ended at 10 s; the second toast stays to 9 s.
    clock->advance(6.999);
    EXPECT_EQ(center.current()->title, QStringLiteral("second"));
    clock->advance(0.001);
    EXPECT_FALSE(center.current().has_value());
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(ToastCenterTest, TheSameToastAgainRestartsItsCountdownQuietly) {
    Toast same = toast("same");
    center.show(same, 7);
    // Attached after the first `show`, so the count holds only what the repeat and the final
    // removal emit.
    QSignalSpy changed(&center, &ToastCenter::currentChanged);
    clock->advance(5);
    center.show(same, 7);
    EXPECT_EQ(changed.count(), 0);
    clock->advance(5);
    EXPECT_TRUE(center.current().has_value());
    // 5 + 5 + 2 = 12 s, which is 7 s after the repeat at 5 s; the first countdown would have ended
    // at 7 s.
    clock->advance(2);
    EXPECT_FALSE(center.current().has_value());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ToastCenterTest, DismissingStopsTheCountdown) {
    center.show(toast("one"), 7);
    center.dismiss();
    EXPECT_FALSE(center.current().has_value());
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(ToastCenterTest, ACountdownNeverRemovesAnotherToast) {
    Toast first = toast("first");
    center.show(first, 3);
    // A view that puts another toast in place without `show` keeps it past the countdown.
    center.setCurrent(toast("other"));
    clock->advance(3);
    EXPECT_EQ(center.current()->title, QStringLiteral("other"));
}

TEST(ToastCenter, ACountdownAfterTheCenterIsGoneDoesNothing) {
    auto clock = std::make_shared<test::FakeClock>();
    auto center = std::make_unique<ToastCenter>(clock);
    center->show(toast("one"), 7);
    center.reset();
    EXPECT_EQ(clock->pendingCount(), 0u);
    clock->advance(10);
}

} // namespace
} // namespace brevanto
