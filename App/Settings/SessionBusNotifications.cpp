/*
 * Talks to the desktop's notification service over D-Bus without blocking: each call returns at
 * once and its reply is handled later by a watcher. allowed() finds out whether the service can be
 * reached, and post() sends a notification. The ids that come back are kept in a map by
 * identifier, which lets a later post replace an earlier notification and which shownID() reads.
 */
#include "Settings/SessionBusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>
#include <QStringList>
#include <functional>
#include <memory>

namespace brevanto {
namespace {

/// Calls a method of the bus itself with one argument and hands its reply to `done`,
/// on the calling thread.
template <class Reply>
void askBus(QDBusConnection& bus, const QString& method, const QVariantList& arguments,
            std::function<void(std::optional<Reply>)> done) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    // The watcher has no parent and frees itself in its handler. deleteLater() waits for the event
    // loop, so the watcher outlives the call to `done`.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         QDBusPendingReply<Reply> reply = *call;
                         call->deleteLater();
                         // A failed call and a reply of the wrong type both arrive as nullopt.
                         done(reply.isError() ? std::nullopt : std::optional<Reply>(reply.value()));
                     });
}

} // namespace

SessionBusNotifications::SessionBusNotifications(QDBusConnection bus)
    : bus_(std::move(bus)) {}

QFuture<bool> SessionBusNotifications::allowed() {
    // Shared because QPromise can only be moved, while std::function needs a callable it can copy.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    auto answer = [promise](bool allowed) {
        promise->addResult(allowed);
        promise->finish();
    };
    if (!bus_.isConnected()) {
        answer(false);
        return future;
    }
    // The handler captures a copy of the connection, not `this`, so it does not depend on this
    // object still existing when the reply comes.
    askBus<bool>(bus_, QStringLiteral("NameHasOwner"), {serviceName},
                 [bus = bus_, answer](std::optional<bool> owned) mutable {
                     // An error answers false and a running service answers true. Only a clear "no
                     // owner" goes on to the second question, since the bus can start an
                     // activatable service when it is first called.
                     if (!owned || *owned) {
                         answer(owned.value_or(false));
                         return;
                     }
                     askBus<QStringList>(bus, QStringLiteral("ListActivatableNames"), {},
                                         [answer](std::optional<QStringList> names) {
                                             answer(names && names->contains(serviceName));
                                         });
                 });
    return future;
}

// Empty until the service has answered a post for this identifier.
std::optional<std::uint32_t> SessionBusNotifications::shownID(const QString& identifier) const {
    auto found = shown_->constFind(identifier);
    if (found == shown_->constEnd())
        return std::nullopt;
    return *found;
}

void SessionBusNotifications::post(const QString& identifier, const QString& title, const QString& body) {
    if (!bus_.isConnected())
        return;
    // A replaces_id of 0 asks for a new notification. If the first post is answered with 7, the
    // next one with the same identifier sends 7 and takes its place.
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
    // no icon, actions or hints, and the service's own time-out.
    message.setArguments({applicationName, QVariant::fromValue(shown_->value(identifier, 0)), QString(),
                          title, body, QStringList(), QVariantMap(), -1});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [shown = shown_, identifier](QDBusPendingCallWatcher* call) {
                         QDBusPendingReply<std::uint32_t> reply = *call;
                         call->deleteLater();
                         // On an error the map keeps the id it had, if any.
                         if (!reply.isError())
                             shown->insert(identifier, reply.value());
                     });
}

} // namespace brevanto
