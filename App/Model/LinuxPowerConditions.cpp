/*
 * Gathers one power reading from two sources that are asked side by side: the power profile
 * service over D-Bus, and the system sampler through the work queue. Both requests are started
 * before either is awaited, and a coroutine joins their answers. A bus that is missing, refuses or
 * answers too late counts as no power saver, so the reading still completes.
 */
#include "Model/SystemPowerConditions.h"
#include "Model/Task.h"
#include "SystemMonitor/SystemSampler.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPromise>
#include <memory>
#include <utility>

namespace brevanto {

namespace {

// The daemon answers at once when it runs; a bus that holds the call longer is not
// waited for.
constexpr int answerMilliseconds = 5'000;

struct Machine {
    bool hot = false;
    bool onBattery = false;
};

// The futures are taken by value so that they live in the coroutine's frame while it is suspended.
// Awaiting one after the other costs no extra time, since both are already running.
Task<PowerReading> combined(QFuture<bool> saver, QFuture<Machine> machine) {
    bool powerSaver = co_await saver;
    Machine read = co_await machine;
    co_return PowerReading{powerSaver, read.hot, read.onBattery};
}

} // namespace

SystemPowerConditions::SystemPowerConditions(AsyncWork& work, QDBusConnection bus)
    : work_(work)
    , bus_(std::move(bus)) {}

QFuture<PowerReading> SystemPowerConditions::read() {
    QFuture<bool> saver = powerSaver();
    QFuture<Machine> machine = work_.run([] {
        ThermalState heat = SystemSampler::thermalState();
        return Machine{heat == ThermalState::serious || heat == ThermalState::critical,
                       SystemSampler::isOnBattery()};
    });
    return combined(std::move(saver), std::move(machine));
}

QFuture<bool> SystemPowerConditions::powerSaver() {
    if (!bus_.isConnected())
        return readyFuture(false);
    QDBusMessage message = QDBusMessage::createMethodCall(
        serviceName, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({serviceName, QStringLiteral("ActiveProfile")});
    // Asking must not start a daemon that is installed but not running.
    message.setAutoStartService(false);
    // QPromise can only be moved, so a shared pointer lets the slot's lambda hold it after this
    // method has returned.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, answerMilliseconds));
    // The watcher is also the context object, and it deletes itself once its single answer has
    // been handled.
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [promise](QDBusPendingCallWatcher* call) {
            QDBusPendingReply<QDBusVariant> reply = *call;
            call->deleteLater();
            // The error test comes first, so the value is looked at only in a valid reply; an
            // error or a timeout gives false.
            promise->addResult(!reply.isError() && reply.value().variant().toString() == powerSaverProfile);
            promise->finish();
        });
    return future;
}

} // namespace brevanto
