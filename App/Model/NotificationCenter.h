#pragma once
// The desktop's notifications for this application: whether they can be shown, and
// showing one. On Linux no consent is asked: a notification service on the session bus
// shows whatever it is sent. Tests put a fake in its place.

#include <QFuture>
#include <QString>

namespace brevanto {

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    /// Whether notifications can be shown now; false when the question fails. Finished
    /// on the GUI thread.
    virtual QFuture<bool> allowed() = 0;
    /// Shows a notification with only this title and body, now, without waiting for the
    /// desktop's answer. One posted under the same `identifier` earlier in this run is
    /// replaced. A refusal is not observed.
    virtual void post(const QString& identifier, const QString& title, const QString& body) = 0;
};

} // namespace brevanto
