#pragma once
// What the menus use of the update check.

#include <QObject>

namespace brevanto {

class UpdaterModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether a check may start now; false while no update feed is configured.
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged();
};

} // namespace brevanto
