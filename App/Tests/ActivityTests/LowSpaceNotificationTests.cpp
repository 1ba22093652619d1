// The low-space notification of a tracking model as a desktop's notification service on
// a private bus receives it: once below ten gigabytes, not again within a day, and then
// in place of the one shown before.

#include "Settings/SessionBusNotifications.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/StubNotificationService.h"
#include "TrackingFixture.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

class LowSpaceOnBus : public test::TrackingTest {
protected:
    void SetUp() override {
        if (!bus.installed())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(bus.address().isEmpty());
    }
    ~LowSpaceOnBus() override { model.reset(); }

    test::TempTree tree;
    test::PrivateSessionBus bus{tree};
};

TEST_F(LowSpaceOnBus, NotifiesOnceADayBelowTenGigabytesInPlaceOfTheLastOne) {
    QDBusConnection notifier = bus.connect(QStringLiteral("brv-notifier"));
    test::StubNotificationService service;
    ASSERT_TRUE(notifier.registerObject(SessionBusNotifications::objectPath, &service,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(notifier.registerService(SessionBusNotifications::serviceName));
    auto sessionBus = std::make_shared<SessionBusNotifications>(bus.connect(QStringLiteral("brv-app")));

    notificationService = sessionBus;
    firstCheck = 1'000'000'000;
    defaults->setValue(TrackingModel::lowSpaceAlertsKey, true);
    TrackingModel& tracking = running();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracking.notificationsAllowed() == true; }, 10'000));

    struct Case {
        std::int64_t free;
        double after; // seconds since the previous case
    };
    // Of these only the first and the last notify: the second is within a day of the
    // first, the third above the threshold. The bus keeps one sender's calls in order,
    // so the last one's arrival says that the two before were never sent.
    const Case cases[] = {
        {9'999'999'999, 0}, {9'999'999'999, 86'399}, {10'000'000'000, 2}, {9'999'999'999, 1}};
    for (const Case& c : cases) {
        clock->advance(c.after);
        startup = test::volume("uuid:root", "/", {VolumeRole::startupData}, c.free);
        startup->name = "Debian";
        ASSERT_TRUE(test::settle(tracking.tickNow(clock->now())));
        if (&c == &cases[0]) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sessionBus->shownID(TrackingModel::lowSpaceIdentifier).has_value(); }, 10'000));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown.size() >= 2; }, 10'000));
    ASSERT_EQ(service.shown.size(), 2u);
    EXPECT_EQ(service.shown[0].application, "Brevanto");
    EXPECT_EQ(service.shown[0].summary, "Your computer is low on space");
    EXPECT_EQ(service.shown[0].body, "10.00 GB is available on Debian. Open Brevanto to see what can go.");
    EXPECT_EQ(service.shown[0].replaces, 0u);
    EXPECT_EQ(service.shown[1].replaces, service.shown[0].id) << "the id the first call returned";
}

} // namespace
} // namespace brevanto
