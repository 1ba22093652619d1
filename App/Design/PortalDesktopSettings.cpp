/*
 * Keeps a cached set of desktop settings in step with the portal over D-Bus. The constructor
 * subscribes to the change signal and then sends one asynchronous read per setting; replies and
 * signals both end in take, which converts the value, updates the cache and announces a real
 * change. Settings without a usable answer stay empty.
 */
#include "Design/PortalDesktopSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace brevanto {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString animationFactorKey = QStringLiteral("AnimationDurationFactor");

/// The portal's `Read` wraps the value in a second variant; `ReadOne` does not.
QVariant unwrap(QVariant value) {
    // A loop, because the depth varies: a plain value passes through untouched, and one or more
    // wrappers are all removed.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QDBusConnection bus, QObject* parent)
    : DesktopSettings(parent)
    , bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    // QtDBus finds the slot's parameter types by name, and Qt registers a type's name
    // only once something asks for it.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the reads leaves no gap in which a change could go unheard.
    bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(appearanceGroup, colorSchemeKey);
    read(gnomeGroup, enableAnimationsKey);
    read(kdeGroup, animationFactorKey);
}

void PortalDesktopSettings::read(const QString& group, const QString& key) {
    // `Read` is the one every portal version answers; asked asynchronously so that a
    // slow or absent portal never holds up the window.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The context object ends the connection when this object is destroyed, so the captured
    // pointer is not used afterwards. Group and key are captured by value because the reply
    // arrives after this function has returned.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<QDBusVariant> reply = *w;
                if (!reply.isError())
                    take(group, key, reply.argumentAt(0));
                // The watcher is still emitting the signal here, so it must not be deleted
                // directly.
                w->deleteLater();
            });
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
    take(group, key, value.variant());
}

void PortalDesktopSettings::take(const QString& group, const QString& key, const QVariant& raw) {
    QVariant value = unwrap(raw);
    // The change is made on a copy so that it can be compared with the current values before
    // anything is announced.
    Values next = values_;
    bool ok = false;
    if (group == appearanceGroup && key == colorSchemeKey) {
        uint scheme = value.toUInt(&ok);
        // A value that does not convert to a number clears the setting instead of keeping the
        // previous one.
        next.colorScheme = ok ? std::optional<std::uint32_t>(scheme) : std::nullopt;
    } else if (group == gnomeGroup && key == enableAnimationsKey) {
        // The type is checked first because toBool also accepts other types: the string "no" would
        // become true.
        next.enableAnimations =
            value.metaType().id() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt;
    } else if (group == kdeGroup && key == animationFactorKey) {
        double factor = value.toDouble(&ok);
        next.animationDurationFactor = ok ? std::optional<double>(factor) : std::nullopt;
    } else {
        return;
    }
    if (next == values_)
        return;
    // Stored before the signal, so that a listener calling values() already reads the new state.
    values_ = next;
    emit valuesChanged();
}

} // namespace brevanto
