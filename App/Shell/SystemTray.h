#pragma once
// The desktop's system tray, where Brevanto keeps its icon while the user wants one.
// The application's tray is Qt's (`QtSystemTray`); tests give a fake. Many desktops
// have no tray (GNOME without an extension, a bare X server): there the icon never
// shows.

#include <QObject>

class QMenu;

namespace brevanto {

class SystemTray : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether the desktop has a tray to put an icon in.
    virtual bool isAvailable() const = 0;
    /// Shows or removes the icon.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    /// The menu of the icon; it stays the caller's.
    virtual void setMenu(QMenu* menu) = 0;

signals:
    /// The icon was clicked (not for its menu).
    void clicked();
};

} // namespace brevanto
