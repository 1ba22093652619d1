// The portal's settings read over a real bus: a private dbus-daemon of the test's own,
// with a stand-in for the desktop portal's Settings interface on it, answering as the
// portal does (a variant inside a variant) and sending SettingChanged.

#include "Design/PortalDesktopSettings.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace brevanto {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::map<std::pair<QString, QString>, QVariant> values;

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        auto found = values.find({group, key});
        if (found == values.end()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("No such setting"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
    }
};

namespace {

/// A message bus of the test's own, listening in the test's folder.
using PortalBus = test::PrivateBusTest;

TEST_F(PortalBus, SettingsAreReadAtStartAndFollowedWhenTheyChange) {
    FakePortalSettings portal;
    portal.values[{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}] =
        QVariant(1u);
    portal.values[{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")}] =
        true;
    QDBusConnection service = connect(QStringLiteral("portal"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerService(portalService));
    ASSERT_TRUE(service.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));

    QDBusConnection client = connect(QStringLiteral("client"));
    ASSERT_TRUE(client.isConnected());
    PortalDesktopSettings settings(client);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settings.values().enableAnimations && settings.values().colorScheme; }, 10'000));
    EXPECT_EQ(settings.values().colorScheme, 1u);
    EXPECT_EQ(settings.values().enableAnimations, true);
    // Not every desktop has every setting: KDE's factor stays unknown here.
    EXPECT_EQ(settings.values().animationDurationFactor, std::nullopt);

    QSignalSpy changed(&settings, &DesktopSettings::valuesChanged);
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant(2u)));
    ASSERT_TRUE(service.send(signal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.values().colorScheme == 2u; }, 10'000));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PortalBus, WithoutAPortalEveryValueStaysUnknown) {
    PortalDesktopSettings settings(connect(QStringLiteral("lonely")));
    // The calls are answered (with an error) without the program waiting for them.
    QTest::qWait(200);
    EXPECT_EQ(settings.values(), DesktopSettings::Values{});
}

} // namespace
} // namespace brevanto

#include "PortalBusTests.moc"
