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
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         QDBusPendingReply<Reply> reply = *call;
                         call->deleteLater();
                         done(reply.isError() ? std::nullopt : std::optional<Reply>(reply.value()));
                     });
}

} // namespace

SessionBusNotifications::SessionBusNotifications(QDBusConnection bus)
    : bus_(std::move(bus)) {}

QFuture<bool> SessionBusNotifications::allowed() {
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
    askBus<bool>(bus_, QStringLiteral("NameHasOwner"), {serviceName},
                 [bus = bus_, answer](std::optional<bool> owned) mutable {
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

} // namespace brevanto
