#pragma once
// The desktop's appearance settings from the freedesktop portal
// (org.freedesktop.portal.Settings on the session bus): read once without blocking,
// then kept up to date from its SettingChanged signal. Without a portal every value
// stays absent.

#include "Design/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>

namespace brevanto {

class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    explicit PortalDesktopSettings(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

    Values values() const override { return values_; }

    /// Takes one setting the portal reported; unknown settings are ignored.
    void take(const QString& group, const QString& key, const QVariant& value);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);

    QDBusConnection bus_;
    Values values_;
};

} // namespace brevanto
