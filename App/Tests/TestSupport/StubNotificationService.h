#pragma once
// A freedesktop.org notification service for a test's private bus: it records every
// "Notify" and answers with a new id, or with the id a notification replaces, as a
// desktop's service does.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <vector>

namespace brevanto::test {

class StubNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString application;
        std::uint32_t replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        /// The id it was answered with.
        std::uint32_t id = 0;
    };

    std::vector<Notification> shown;

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        uint id = replaces != 0 ? replaces : ++lastID_;
        shown.push_back({application, replaces, icon, summary, body, actions, hints, timeout, id});
        return id;
    }

private:
    uint lastID_ = 40;
};

} // namespace brevanto::test
