// What holds background work back: the order of the reasons, and power-saver mode as
// power-profiles-daemon reports it on a private bus of the test's own.

#include "Model/SystemPowerConditions.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QObject>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The second row sets all three flags and gets the power-saver text, and the third leaves heat and
// battery and gets the heat text, so an earlier flag hides the later ones. The first row, with
// nothing set, must hold nothing back.
TEST(Postponement, PowerSaverThenHeatThenBattery) {
    struct Case {
        PowerReading reading;
        const char* reason; // empty: none
    };
    const Case cases[] = {
        {{false, false, false}, ""},
        {{true, true, true}, "power saver mode is on"},
        {{false, true, true}, "the computer is running hot"},
        {{false, false, true}, "the computer is on battery"},
        {{true, false, false}, "power saver mode is on"},
    };
    for (const Case& c : cases) {
        std::optional<PlatformText> reason = Postponement::reason(c.reading);
        // An absent reason is compared as an empty view, which is what "" in the table stands for;
        // the check also keeps reason from being dereferenced when it holds nothing.
        EXPECT_EQ(reason ? reason->shown() : std::string_view(), c.reason);
    }
}

/// power-profiles-daemon's object as the bus shows it: its active profile.
class PowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    // The test changes this directly. The property declares no change signal, so the new value
    // reaches the asking side only when it reads the property again.
    QString profile = QStringLiteral("balanced");
    QString activeProfile() const { return profile; }
};

using PowerProfilesBus = test::PrivateBusTest;

TEST_F(PowerProfilesBus, PowerSaverIsTheDaemonsActiveProfile) {
    AsyncWork work;
    // The asker and the daemon below use connections with names of their own, so that they are two
    // separate parties on the private bus.
    SystemPowerConditions conditions(work, connect(QStringLiteral("brv-asker")));
    EXPECT_FALSE(test::await(conditions.powerSaver())) << "no daemon: no power-saver mode";

    QDBusConnection daemon = connect(QStringLiteral("brv-daemon"));
    PowerProfiles profiles;
    // The object is registered before the service name, so whoever sees the name finds the object
    // there. The property flag is needed because registerObject exports only adaptors by default.
    ASSERT_TRUE(daemon.registerObject(SystemPowerConditions::objectPath, &profiles,
                                      QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(daemon.registerService(SystemPowerConditions::serviceName));
    // A daemon that is present but in the "balanced" profile must give the same answer as no
    // daemon.
    EXPECT_FALSE(test::await(conditions.powerSaver()));

    profiles.profile = QStringLiteral("power-saver");
    // The same conditions object gave false twice before, so an answer kept from an earlier call
    // would fail here.
    EXPECT_TRUE(test::await(conditions.powerSaver()));
    PowerReading reading = test::await(conditions.read());
    EXPECT_TRUE(reading.powerSaver);
    EXPECT_EQ(Postponement::reason(reading)->shown(), "power saver mode is on");
}

// The socket path does not exist, so the connection is never made. The question must still finish
// with false instead of leaving its future open.
TEST(PowerProfilesWithoutBus, IsNoPowerSaverMode) {
    AsyncWork work;
    SystemPowerConditions conditions(
        work, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                            QStringLiteral("brv-no-bus")));
    EXPECT_FALSE(test::await(conditions.powerSaver()));
    // Qt keeps named connections in a table for the whole process, so the name is given back by
    // hand.
    QDBusConnection::disconnectFromBus(QStringLiteral("brv-no-bus"));
}

} // namespace
} // namespace brevanto

#include "PowerConditionsTests.moc"
