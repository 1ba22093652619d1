#pragma once
// Notifications on a freedesktop.org desktop: they can be shown while a notification
// service ("org.freedesktop.Notifications") owns its name on the session bus, or the
// bus can start one on demand. Nothing is asked of the user. A notification goes out as
// the service's "Notify" from the application "Brevanto", in place of the one this run
// last posted under the same identifier.

#include "Model/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace brevanto {

class SessionBusNotifications final : public NotificationCenter {
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString applicationName = QStringLiteral("Brevanto");

    explicit SessionBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    /// False without a bus, and when the bus does not answer.
    QFuture<bool> allowed() override;
    /// Nothing without a bus.
    void post(const QString& identifier, const QString& title, const QString& body) override;
    /// The id the service gave the latest notification posted under `identifier`, once
    /// its answer has come.
    std::optional<std::uint32_t> shownID(const QString& identifier) const;

private:
    QDBusConnection bus_;
    // The id the service gave the latest notification of each identifier, shared with
    // the replies still on their way.
    std::shared_ptr<QHash<QString, std::uint32_t>> shown_ = std::make_shared<QHash<QString, std::uint32_t>>();
};

} // namespace brevanto
