#pragma once
// Notifications on a freedesktop.org desktop: they can be shown while a notification
// service ("org.freedesktop.Notifications") owns its name on the session bus, or the
// bus can start one on demand. Nothing is asked of the user.

#include "Model/NotificationCenter.h"

#include <QDBusConnection>
#include <QString>

namespace brevanto {

class SessionBusNotifications final : public NotificationCenter {
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

    explicit SessionBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    /// False without a bus, and when the bus does not answer.
    QFuture<bool> allowed() override;

private:
    QDBusConnection bus_;
};

} // namespace brevanto
