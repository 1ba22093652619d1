// The notification check over a real bus: a private dbus-daemon of the test's own,
// with and without a notification service on it.

#include "Settings/SessionBusNotifications.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

class NotificationBus : public ::testing::Test {
protected:
    void SetUp() override {
        QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // A bus of its own configuration: no service of this machine can be started on
        // it, so only what a test registers is there.
        std::string config = tree.writeFile(
            "bus.conf", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig><type>session</type><listen>unix:tmpdir=" +
                            tree.root() +
                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                            "<allow own=\"*\"/></policy></busconfig>\n");
        process.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(config),
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(process.waitForStarted(10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine(); }, 10'000));
        address = QString::fromUtf8(process.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("brv-asker"));
        QDBusConnection::disconnectFromBus(QStringLiteral("brv-notifier"));
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5'000))
                process.kill();
            process.waitForFinished(5'000);
        }
    }

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }

    test::TempTree tree;
    QProcess process;
    QString address;
};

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
