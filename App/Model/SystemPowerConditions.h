#pragma once
// The running machine's power conditions: power-saver mode from power-profiles-daemon on
// the system bus (without the daemon there is no such mode), heat and battery from the
// system sampler's sysfs readings, which run on the application's pool.

#include "Model/AsyncWork.h"
#include "Model/PowerConditions.h"

#include <QDBusConnection>
#include <QString>

namespace brevanto {

class SystemPowerConditions final : public PowerConditions {
public:
    static inline const QString serviceName = QStringLiteral("net.hadess.PowerProfiles");
    static inline const QString objectPath = QStringLiteral("/net/hadess/PowerProfiles");
    static inline const QString powerSaverProfile = QStringLiteral("power-saver");

    explicit SystemPowerConditions(AsyncWork& work, QDBusConnection bus = QDBusConnection::systemBus());

    QFuture<PowerReading> read() override;
    /// Whether the daemon's "ActiveProfile" is "power-saver"; false without a bus, without
    /// the daemon (which is never started for the question) or without an answer.
    QFuture<bool> powerSaver();

private:
    AsyncWork& work_;
    QDBusConnection bus_;
};

} // namespace brevanto
