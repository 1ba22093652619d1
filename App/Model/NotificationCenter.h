#pragma once
// Whether the desktop can show this application's notifications. On Linux no consent
// is asked: a notification service on the session bus shows whatever it is sent.
// Tests put a fake in its place.

#include <QFuture>

namespace brevanto {

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    /// Whether notifications can be shown now; false when the question fails. Finished
    /// on the GUI thread.
    virtual QFuture<bool> allowed() = 0;
};

} // namespace brevanto
