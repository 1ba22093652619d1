// The notification check over a real bus: a private dbus-daemon of the test's own,
// with and without a notification service on it.

#include "Settings/SessionBusNotifications.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/StubNotificationService.h"
#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using NotificationBus = test::PrivateBusTest;

// One object is asked three times and must answer no, yes and no, so each answer has to reflect
// the bus at that moment and not an earlier reply.
TEST_F(NotificationBus, AllowedWhileAServiceOwnsTheName) {
    SessionBusNotifications notifications(connect(QStringLiteral("brv-asker")));
    EXPECT_FALSE(test::await(notifications.allowed()));

    // A second connection plays the service, so the name belongs to another peer than the one
    // asking.
    QDBusConnection notifier = connect(QStringLiteral("brv-notifier"));
    ASSERT_TRUE(notifier.registerService(SessionBusNotifications::serviceName));
    EXPECT_TRUE(test::await(notifications.allowed()));

    ASSERT_TRUE(notifier.unregisterService(SessionBusNotifications::serviceName));
    EXPECT_FALSE(test::await(notifications.allowed()));
}

TEST_F(NotificationBus, APostIsANotifyThatReplacesTheLastOfItsIdentifier) {
    SessionBusNotifications notifications(connect(QStringLiteral("brv-poster")));
    QDBusConnection notifier = connect(QStringLiteral("brv-notifier"));
    test::StubNotificationService service;
    // The object is registered before the name is taken, so whoever sees the name also finds the
    // object.
    ASSERT_TRUE(notifier.registerObject(SessionBusNotifications::objectPath, &service,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(notifier.registerService(SessionBusNotifications::serviceName));

    notifications.post(QStringLiteral("low-space"), QStringLiteral("Title"), QStringLiteral("Body"));
    // The ID comes back in the reply, after the service has received the call, so waiting for it
    // covers both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notifications.shownID(QStringLiteral("low-space")).has_value(); }, 10'000));
    ASSERT_EQ(service.shown.size(), 1u);
    const test::StubNotificationService::Notification first = service.shown[0];
    EXPECT_EQ(first.application, "Brevanto");
    // In the Notify call 0 means that nothing is replaced, and the timeout of -1 below leaves the
    // duration to the service.
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.icon, "");
    EXPECT_EQ(first.summary, "Title");
    EXPECT_EQ(first.body, "Body");
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_TRUE(first.hints.isEmpty());
    EXPECT_EQ(first.timeout, -1);
    EXPECT_EQ(notifications.shownID(QStringLiteral("low-space")), first.id);

    // A post under another identifier comes in between, so replacing by identifier can be told
    // from replacing whatever was posted last.
    notifications.post(QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("Body"));
    notifications.post(QStringLiteral("low-space"), QStringLiteral("Again"), QStringLiteral("Body"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown.size() == 3; }, 10'000));
    EXPECT_EQ(service.shown[1].replaces, 0u) << "another identifier replaces nothing";
    EXPECT_EQ(service.shown[2].replaces, first.id);
}

TEST(NotificationsWithoutBus, AreNotAllowed) {
    // No socket exists at this path, so the connection is never made. Asking must give no, and
    // posting must leave no ID behind.
    SessionBusNotifications notifications(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("brv-none")));
    EXPECT_FALSE(test::await(notifications.allowed()));
    notifications.post(QStringLiteral("low-space"), QStringLiteral("Title"), QStringLiteral("Body"));
    EXPECT_EQ(notifications.shownID(QStringLiteral("low-space")), std::nullopt);
    // Qt keeps a named connection until it is dropped by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("brv-none"));
}

} // namespace
} // namespace brevanto
