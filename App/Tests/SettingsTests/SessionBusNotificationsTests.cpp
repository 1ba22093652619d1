// The notification check over a real bus: a private dbus-daemon of the test's own,
// with and without a notification service on it.

#include "Settings/SessionBusNotifications.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using NotificationBus = test::PrivateBusTest;

TEST_F(NotificationBus, AllowedWhileAServiceOwnsTheName) {
    SessionBusNotifications notifications(connect(QStringLiteral("brv-asker")));
    EXPECT_FALSE(test::await(notifications.allowed()));

    QDBusConnection notifier = connect(QStringLiteral("brv-notifier"));
    ASSERT_TRUE(notifier.registerService(SessionBusNotifications::serviceName));
    EXPECT_TRUE(test::await(notifications.allowed()));

    ASSERT_TRUE(notifier.unregisterService(SessionBusNotifications::serviceName));
    EXPECT_FALSE(test::await(notifications.allowed()));
}

TEST(NotificationsWithoutBus, AreNotAllowed) {
    SessionBusNotifications notifications(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("brv-none")));
    EXPECT_FALSE(test::await(notifications.allowed()));
    QDBusConnection::disconnectFromBus(QStringLiteral("brv-none"));
}

} // namespace
} // namespace brevanto
