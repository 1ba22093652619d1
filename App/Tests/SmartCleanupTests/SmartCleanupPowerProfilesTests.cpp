// Automatic cleanup against the machine's own power conditions, with power-profiles-daemon
// on a private bus of the test's own: "power-saver" postpones a due run, "balanced" lets
// it move what rested for a day.

#include "Model/SystemPowerConditions.h"
#include "SmartCleanupHome.h"
#include "TestSupport/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QObject>

namespace brevanto {
namespace {

/// power-profiles-daemon's object as the bus shows it: its active profile.
class PowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    QString profile = QStringLiteral("power-saver");
    QString activeProfile() const { return profile; }
};

using SmartCleanupPowerProfiles = test::PrivateBusTest;

TEST_F(SmartCleanupPowerProfiles, PowerSaverPostponesAndBalancedRuns) {
    test::SmartCleanupHome home;
    const std::string wheel = home.aged(".cache/pip/old.whl", 48);
    QDBusConnection daemon = connect(QStringLiteral("brv-daemon"));
    PowerProfiles profiles;
    ASSERT_TRUE(daemon.registerObject(SystemPowerConditions::objectPath, &profiles,
                                      QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(daemon.registerService(SystemPowerConditions::serviceName));
    auto conditions =
        std::make_shared<SystemPowerConditions>(*home.work, connect(QStringLiteral("brv-asker")));
    home.services.power = conditions;
    home.preferences->setValue(SmartCleanupModel::scheduleEnabledKey, true);
    SmartCleanupModel& model = home.makeSmart();

    ASSERT_TRUE(test::settle(model.runScheduleIfDue(home.clock->now())));
    EXPECT_EQ(model.scheduleStatus(),
              QStringLiteral("Postponed: the computer is in power-saver mode or running hot."));
    EXPECT_FALSE(model.lastScheduledRun());
    EXPECT_TRUE(test::exists(wheel));

    profiles.profile = QStringLiteral("balanced");
    if (test::await(conditions->read()).hot)
        GTEST_SKIP() << "this machine runs hot: a thermal zone stands at a trip point";
    ASSERT_TRUE(test::settle(model.runScheduleIfDue(home.clock->now())));
    ASSERT_TRUE(model.scheduleStatus());
    EXPECT_TRUE(model.scheduleStatus()->startsWith("Last run moved 1 item"))
        << model.scheduleStatus()->toStdString();
    EXPECT_FALSE(test::exists(wheel));
}

} // namespace
} // namespace brevanto

#include "SmartCleanupPowerProfilesTests.moc"
