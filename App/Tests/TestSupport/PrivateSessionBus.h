#pragma once
// A D-Bus session bus of a test's own: a dbus-daemon listening in the test's temporary
// folder under a configuration of its own, so that no service of this machine can be
// started on it and only what the test registers is there. Stopped with the object.

#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {

class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const TempTree& tree) {
        QString executable = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        installed_ = !executable.isEmpty();
        if (!installed_)
            return;
        QString config = QString::fromStdString(tree.path("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow send_type=\"signal\"/><allow "
                           "own=\"*\"/></policy></busconfig>")
                .arg(QString::fromStdString(tree.root()))
                .toUtf8());
        file.close();
        daemon_.start(executable, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                   QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10'000))
            return;
        if (!QTest::qWaitFor([&] { return daemon_.canReadLine() || daemon_.state() != QProcess::Running; },
                             10'000))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5'000))
            daemon_.kill();
        daemon_.waitForFinished(5'000);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    /// dbus-daemon is on this machine: without it a test skips.
    bool installed() const { return installed_; }
    /// The bus's address; empty when the daemon did not start.
    const QString& address() const { return address_; }

    /// A connection to the bus by that name, closed with the bus once every copy of it
    /// is gone.
    QDBusConnection connect(const QString& name) {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    bool installed_ = false;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

/// A test over a private bus of its own: skips where dbus-daemon is missing.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.installed())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(bus.address().isEmpty());
    }

    QDBusConnection connect(const QString& name) { return bus.connect(name); }

    TempTree tree;
    PrivateSessionBus bus{tree};
};

} // namespace brevanto::test
